// Reading /proc/PID/stat.
#include "tests/support/process_stat.h"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/emulator_limits.h"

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

namespace {

// The system calls a process sleeps in for a time, and those it waits in for input, by their
// numbers in one system-call ABI.
struct CallNumbers {
    std::vector<long> sleeps;
    std::vector<long> inputWaits;
};

// This program's own ABI.
CallNumbers ownNumbers() {
    CallNumbers numbers;
    numbers.sleeps = {
#ifdef SYS_nanosleep
        SYS_nanosleep,
#endif
#ifdef SYS_clock_nanosleep_time64
        SYS_clock_nanosleep_time64,
#endif
        SYS_clock_nanosleep,
    };
    numbers.inputWaits = {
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
    return numbers;
}

// The ELF machine of an x86-64 program.
constexpr std::uint16_t kMachineX8664 = 62;

// Under a user-mode emulator the process /proc shows is the emulator, a program of the host,
// which makes the host's system calls for the program's (its blocking ones by the same names):
// the numbers are then the host's. The host is told by the emulator's ELF header. Only an
// x86-64 host is known here (scripts/cross-test runs on one); on another no number matches.
CallNumbers emulatorHostNumbers() {
    std::ifstream elf("/proc/thread-self/exe", std::ios::binary);
    unsigned char header[20] = {};
    if (!elf.read(reinterpret_cast<char*>(header), sizeof header)) return {};
    // e_machine, at offset 18, in the file's byte order (byte 5: 1 little-endian, 2 big).
    const std::uint16_t machine = header[5] == 1
                                      ? static_cast<std::uint16_t>(header[18] | header[19] << 8)
                                      : static_cast<std::uint16_t>(header[18] << 8 | header[19]);
    if (machine != kMachineX8664) return {};
    // x86-64: nanosleep 35, clock_nanosleep 230; read 0, poll 7, select 23, pselect6 270,
    // ppoll 271.
    return {{35, 230}, {0, 7, 23, 270, 271}};
}

const CallNumbers& callNumbers() {
    static const CallNumbers numbers = underEmulator() ? emulatorHostNumbers() : ownNumbers();
    return numbers;
}

bool holds(const std::vector<long>& numbers, long number) {
    return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

}  // namespace

bool isSleepCall(long number) {
    return holds(callNumbers().sleeps, number);
}

bool isInputWait(long number) {
    return holds(callNumbers().inputWaits, number);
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
