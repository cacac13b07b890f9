// What /proc/PID/stat says of a process: its state and the CPU time it has used; and the CPU
// time it uses beside a busy test.
#pragma once

#include <sys/types.h>

#include <optional>

namespace testsupport {

struct ProcessStat {
    char state = '?';         // R running, S sleeping, T stopped, Z a zombie, ...
    double cpuSeconds = 0.0;  // user and system time together
};

// None when there is no such process (any more).
std::optional<ProcessStat> processStat(pid_t pid);

// The CPU time the process uses while the calling thread keeps busy until it has itself used
// `reference` seconds of CPU time. A process that waits uses next to none of it, one that spins
// about as much as the caller, however loaded the machine: the two share it alike, where a wait
// by the clock would give a spinning process less the more the machine is loaded. None when
// the process has gone.
std::optional<double> cpuSecondsWhileBusy(pid_t pid, double reference);

}  // namespace testsupport
