// One timed run of a program in the 80x25 pseudo-terminal of the end-to-end tests: its clock
// starts just before the program is started, and every figure is read from what the program
// wrote (decoded by the terminal emulator) or from the kernel's accounts of the process, never
// from a sleep.
#pragma once

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "bench/screen_snapshot.h"
#include "tests/pty/pty_driver.h"

namespace bench {

// A measurement that could not be made (the program showed something else, or nothing).
struct TrialFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The longest any step may take before the trial fails (a 100 MB load included).
inline constexpr std::chrono::seconds kStepTimeout{120};

class Trial {
  public:
    using Clock = std::chrono::steady_clock;

    explicit Trial(const ptytest::Options& options);

    // Until `done` holds for the screen (checked after every arrival of output).
    void waitUntil(const std::function<bool(const ptytest::Screen&)>& done, std::string_view what);
    // Seconds from the start until the screen shows `expected`.
    double waitForScreen(const Snapshot& expected, std::string_view what);
    // Seconds from the start until the screen shows `expected`, the program's output taken in as
    // a line of `bytesPerSecond` delivers it: each byte arrives 1/bytesPerSecond after the one
    // before it, or when it was written, whichever is later (the rest waits in the terminal).
    double waitForScreenAtRate(const Snapshot& expected, double bytesPerSecond,
                               std::string_view what);
    // Seconds from the start until the text stands within one row of the screen.
    double waitForText(std::string_view text, std::string_view what);
    // Seconds from the start until the program has ended and its output is all in.
    double waitForExit(std::string_view what);
    void send(std::string_view keys) { session_.send(keys); }
    // Sends keys; seconds from the send until the screen shows `expected`.
    double sendAndWait(std::string_view keys, const Snapshot& expected, std::string_view what);
    // Takes in output until none has come for `quiet` (at most kStepTimeout); when the
    // program has written nothing yet, waits for its first bytes first.
    void settle(std::chrono::milliseconds quiet);
    // Takes in whatever comes while `time` passes.
    void pass(std::chrono::milliseconds time);

    std::size_t outputBytes() const { return session_.output().size(); }
    // The CPU time the program has used so far, user and system, in seconds.
    double cpuSeconds() const;
    // The program's memory now that no other process shares (its private pages, clean and
    // dirty, resident), in KiB.
    long privateKib() const;
    // The program's peak resident size over its run so far (VmHWM), in KiB; then sends the keys
    // that end it and waits for its end. (The kernel's ru_maxrss, given when it is reaped, is
    // no measure here: it counts the pages of the benchmark that the child had between its fork
    // and its exec.)
    long peakResidentKibAtTheEnd(std::string_view quitKeys);
    Snapshot snapshot() const { return Snapshot::of(session_.screen()); }
    const ptytest::Session& session() const { return session_; }

  private:
    double since(Clock::time_point start) const;
    [[noreturn]] void fail(std::string_view what) const;

    Clock::time_point start_;
    ptytest::Session session_;
};

}  // namespace bench
