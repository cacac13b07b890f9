// What /proc/PID/stat says of a process: its state and the CPU time it has used; and the CPU
// time it uses beside a busy test; the system call it waits in.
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

// The number of the system call the process is blocked in (sleeping in it, state S or D); none
// when it runs, is stopped, has gone, or waits outside a system call. Needs the right to trace
// it (a child of the test's, or the same user where tracing is not restricted).
std::optional<long> blockedSystemCall(pid_t pid);

// What blockedSystemCall() gives, told apart: the numbers are this program's ABI's, or under a
// user-mode emulator the host's (the process /proc shows is the emulator).
// Whether a system call only sleeps for a time (nanosleep, clock_nanosleep).
bool isSleepCall(long number);
// Whether a system call waits for input: read, poll, select and their kin.
bool isInputWait(long number);

// The CPU time the process uses while the calling thread keeps busy until it has itself used
// `reference` seconds of CPU time. A process that waits uses next to none of it, one that spins
// about as much as the caller, however loaded the machine: the two share it alike, where a wait
// by the clock would give a spinning process less the more the machine is loaded. None when
// the process has gone.
std::optional<double> cpuSecondsWhileBusy(pid_t pid, double reference);

}  // namespace testsupport
