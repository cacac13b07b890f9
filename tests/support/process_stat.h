// What /proc/PID/stat says of a process: its state and the CPU time it has used.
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

}  // namespace testsupport
