// The stand-in desktop the launcher runs on. It answers the service interrupt E0h (binding,
// probing and releasing modules, finding files, running programs) and the functions of its
// DMCSR module, reading and writing the caller's records and texts in place in the real-mode
// form (through the frames of platform/real_mode/desktop_calls.h), draws on the terminal, and
// traces every request. Its behaviour comes from its Settings.
#pragma once

#include <unistd.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/screen.h"
#include "desktop/settings.h"
#include "desktop/trace.h"
#include "platform/real_mode/desktop_contract.h"
#include "platform/real_mode/real_mode.h"

namespace desktop {

// What every message of the desktop begins with, after the program's name.
inline constexpr std::string_view kMessagePrefix = "desktop: ";

// The terminal the desktop draws on, and how it lends it to a program it runs.
struct Terminal {
    int fd = -1;                    // the screen's bytes go here; -1: nowhere
    std::function<void()> suspend;  // gives the terminal back in its normal modes (may be empty)
    std::function<void()> resume;   // takes it again afterwards
    int errorFd = STDERR_FILENO;    // where a reason for a failed run request is written
    // While a program runs: it stopped, so the desktop stops as a job too, until it is
    // continued (may be empty: the program is continued at once).
    std::function<void()> stop;
    // A signal to end by came while a program ran (SIGTERM, SIGHUP), and the program has ended:
    // gives the terminal back and ends by it (may be empty: the run request is answered).
    std::function<void(int)> end;
    // Keeps the bytes to write on the terminal when the program ends, whichever way it ends,
    // once the terminal is given back (may be empty: none are written).
    std::function<void(std::string_view)> keepEndBytes;
};

class StandInDesktop {
  public:
    // Lays the modules out in their segments and opens the trace file when the settings name
    // one. Throws SettingsError when the modules listed are more than the segments hold (then
    // no file is opened), std::system_error when the trace file cannot be opened.
    StandInDesktop(Settings settings, Terminal terminal);
    // Writes what is drawn and not yet written.
    ~StandInDesktop();
    StandInDesktop(const StandInDesktop&) = delete;
    StandInDesktop& operator=(const StandInDesktop&) = delete;

    // Sets the service interrupt on the machine and registers the entries of the modules that
    // are there. A module that is not there has no entry: it is never entered.
    void install(platform::Machine& machine);

    // Writes the drawing not yet written to the terminal, in one write; a notice instead when
    // the terminal is too small for it. The end bytes kept follow: at the end the cursor goes
    // to the start of a fresh line below the drawing, or, when a notice stands in for the
    // drawing, the notice is erased and the drawing's text written out as plain lines instead.
    void flush();
    // Draws the whole screen again, after the terminal was resized.
    void redraw();
    // The key wait's echo of one byte, at the terminal's cursor, written at once.
    void echo(platform::Byte byte);

  private:
    struct Module {
        platform::FarAddress entry;
        bool bound = false;
    };

    void service(platform::Machine& machine);
    void csrFunction(platform::Machine& machine);
    void otherModule(platform::Machine& machine, const std::string& name);
    platform::Word runProgram(std::string_view program, std::string_view parameters);
    // One line on the error descriptor, after kMessagePrefix; the outside texts in it are
    // escaped there.
    void report(const std::string& line) noexcept;
    void trace(const std::string& line);
    // Writes the bytes to the terminal; a failure is thrown, `what` saying what was being
    // written, but for a hang-up, after which the desktop has no terminal.
    void writeToTerminal(std::string_view bytes, const char* what);
    // Keeps the bytes that end the screen as it is now on a terminal of `size`.
    void keepEndBytes(TerminalSize size);

    Settings settings_;
    Terminal terminal_;
    std::optional<TraceFile> trace_;
    Screen screen_;
    std::map<std::string, Module, std::less<>> modules_;
};

}  // namespace desktop
