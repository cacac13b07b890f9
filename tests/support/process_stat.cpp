// Reading /proc/PID/stat.
#include "tests/support/process_stat.h"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace testsupport {

std::optional<ProcessStat> processStat(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    // The fields after the command name (field 2), which is in parentheses and may hold blanks
    // and parentheses of its own: the state is field 3, utime and stime fields 14 and 15.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(text.substr(close + 1));
    ProcessStat stat;
    std::string field;
    long long ticks = 0;
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 3) stat.state = field[0];
        if (number == 14 || number == 15) ticks += std::stoll(field);
    }
    stat.cpuSeconds = static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    return stat;
}

std::optional<long> blockedSystemCall(pid_t pid) {
    const std::optional<ProcessStat> stat = processStat(pid);
    if (!stat || (stat->state != 'S' && stat->state != 'D')) return std::nullopt;
    // "NR arguments... sp pc" in a system call, "-1 sp pc" outside one, "running".
    std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    if (!(file >> number) || number < 0) return std::nullopt;
    // It may have woken between the two reads: it is still asleep in the call only if so now.
    const std::optional<ProcessStat> still = processStat(pid);
    if (!still || (still->state != 'S' && still->state != 'D')) return std::nullopt;
    return number;
}

bool isSleepCall(long number) {
    static constexpr long kSleepCalls[] = {
#ifdef SYS_nanosleep
        SYS_nanosleep,
#endif
#ifdef SYS_clock_nanosleep_time64
        SYS_clock_nanosleep_time64,
#endif
        SYS_clock_nanosleep,
    };
    for (const long sleepCall : kSleepCalls) {
        if (number == sleepCall) return true;
    }
    return false;
}

bool isInputWait(long number) {
    static constexpr long kInputWaits[] = {
#ifdef SYS_poll
        SYS_poll,
#endif
#ifdef SYS_select
        SYS_select,
#endif
#ifdef SYS_ppoll_time64
        SYS_ppoll_time64,
#endif
#ifdef SYS_pselect6_time64
        SYS_pselect6_time64,
#endif
        SYS_ppoll,
        SYS_pselect6,
        SYS_read,
    };
    for (const long inputWait : kInputWaits) {
        if (number == inputWait) return true;
    }
    return false;
}

namespace {

double threadCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

std::optional<double> cpuSecondsWhileBusy(pid_t pid, double reference) {
    const std::optional<ProcessStat> before = processStat(pid);
    const double start = threadCpuSeconds();
    while (threadCpuSeconds() - start < reference) {
    }
    const std::optional<ProcessStat> after = processStat(pid);
    if (!before || !after) return std::nullopt;
    return after->cpuSeconds - before->cpuSeconds;
}

}  // namespace testsupport
