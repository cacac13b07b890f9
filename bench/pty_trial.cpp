// Timed runs in the pseudo-terminal, and the process figures from /proc.
#include "bench/pty_trial.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

namespace bench {
namespace {

// The program's CPU time in nanoseconds from /proc/PID/schedstat (its first field: time spent
// on a CPU), or from the clock ticks of /proc/PID/stat where the scheduler keeps no such
// account.
double processCpuSeconds(pid_t pid) {
    const std::string base = "/proc/" + std::to_string(pid);
    std::ifstream schedstat(base + "/schedstat");
    unsigned long long onCpuNs = 0;
    if (schedstat >> onCpuNs) return static_cast<double>(onCpuNs) / 1e9;

    std::ifstream statFile(base + "/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), {});
    // Fields after the command name, which is in parentheses and may hold blanks: state is
    // field 3, utime field 14, stime field 15.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) throw TrialFailure("cannot read " + base + "/stat");
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int n = 3; n <= 15 && fields >> field; ++n) {
        if (n == 14) utime = std::stoull(field);
        if (n == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

long processPeakResidentKib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    throw TrialFailure("no VmHWM for process " + std::to_string(pid));
}

// The private memory of a process from /proc/PID/smaps_rollup: the pages of its mappings that
// no other process has mapped, clean or dirty.
long processPrivateKib(pid_t pid) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    long kib = 0;
    bool found = false;
    while (std::getline(rollup, line)) {
        for (const char* field : {"Private_Clean:", "Private_Dirty:", "Private_Hugetlb:"}) {
            if (line.rfind(field, 0) == 0) {
                kib += std::stol(line.substr(std::string_view(field).size()));
                found = true;
            }
        }
    }
    if (!found) throw TrialFailure("no private memory counts for process " + std::to_string(pid));
    return kib;
}

}  // namespace

Trial::Trial(const ptytest::Options& options) : start_(Clock::now()), session_(options) {}

double Trial::since(Clock::time_point start) const {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Trial::fail(std::string_view what) const {
    throw TrialFailure(std::string(what) + ": not shown within " +
                       std::to_string(kStepTimeout.count()) + " s; the screen:\n" +
                       session_.screen().dump());
}

void Trial::waitUntil(const std::function<bool(const ptytest::Screen&)>& done,
                      std::string_view what) {
    if (!session_.waitUntil([&] { return done(session_.screen()); }, kStepTimeout)) fail(what);
}

double Trial::waitForScreen(const Snapshot& expected, std::string_view what) {
    if (!session_.waitUntil([&] { return screenShows(session_.screen(), expected); },
                            kStepTimeout)) {
        fail(what);
    }
    return since(start_);
}

// The line is modelled in steps of about a millisecond's bytes: a step is read once the line is
// free, and the clock waits (as the line would) until the step's last byte has arrived, before
// the screen is looked at. Output that is there when the line comes free goes on without a
// pause; output that is not is waited for as an event.
double Trial::waitForScreenAtRate(const Snapshot& expected, double bytesPerSecond,
                                  std::string_view what) {
    using Seconds = std::chrono::duration<double>;
    const auto step = static_cast<std::size_t>(std::max(1.0, bytesPerSecond / 1000));
    const Clock::time_point deadline = start_ + kStepTimeout;
    Clock::time_point lineFree = start_;
    while (Clock::now() < deadline) {
        Clock::time_point begin = lineFree;
        if (!session_.waitForOutputReady(std::chrono::milliseconds(0))) {
            if (!session_.waitForOutputReady(std::chrono::milliseconds(100))) continue;
            begin = std::max(Clock::now(), lineFree);
        }
        const std::size_t bytes = session_.readAtMost(step);
        lineFree = begin + std::chrono::duration_cast<Clock::duration>(
                               Seconds(static_cast<double>(bytes) / bytesPerSecond));
        std::this_thread::sleep_until(lineFree);
        if (screenShows(session_.screen(), expected)) return Seconds(lineFree - start_).count();
    }
    fail(what);
}

double Trial::waitForText(std::string_view text, std::string_view what) {
    if (!session_.waitForText(text, kStepTimeout)) fail(what);
    return since(start_);
}

// The clock stops when the process has ended, as a pidfd reports it at once; the session's own
// wait looks at the process only between reads of its output.
double Trial::waitForExit(std::string_view what) {
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, session_.pid(), 0));
    if (pidfd < 0) throw TrialFailure("pidfd_open failed for " + std::string(what));
    const Clock::time_point deadline = Clock::now() + kStepTimeout;
    bool ended = false;
    while (!ended && Clock::now() < deadline) {
        session_.pump();  // takes in what is there, so the program never waits on a full terminal
        pollfd p{pidfd, POLLIN, 0};
        ended = ::poll(&p, 1, 1) == 1;
    }
    const double seconds = since(start_);
    ::close(pidfd);
    if (!ended || !session_.waitForExit(kStepTimeout)) fail(what);
    return seconds;
}

double Trial::sendAndWait(std::string_view keys, const Snapshot& expected, std::string_view what) {
    const Clock::time_point sent = Clock::now();
    session_.send(keys);
    if (!session_.waitUntil([&] { return screenShows(session_.screen(), expected); },
                            kStepTimeout)) {
        fail(what);
    }
    return since(sent);
}

void Trial::settle(std::chrono::milliseconds quiet) {
    const Clock::time_point deadline = Clock::now() + kStepTimeout;
    if (session_.output().empty()) session_.pump(kStepTimeout);
    while (session_.pump(quiet) && Clock::now() < deadline) {
    }
}

void Trial::pass(std::chrono::milliseconds time) {
    const Clock::time_point end = Clock::now() + time;
    for (Clock::time_point now = Clock::now(); now < end; now = Clock::now())
        session_.pump(std::chrono::duration_cast<std::chrono::milliseconds>(end - now));
}

double Trial::cpuSeconds() const {
    return processCpuSeconds(session_.pid());
}

long Trial::privateKib() const {
    return processPrivateKib(session_.pid());
}

long Trial::peakResidentKibAtTheEnd(std::string_view quitKeys) {
    const long kib = processPeakResidentKib(session_.pid());
    session_.send(quitKeys);
    if (!session_.waitForExit(kStepTimeout)) fail("the end after the keys that end it");
    return kib;
}

}  // namespace bench
