// The launcher program on the stand-in desktop: the desktop takes its settings and installs its
// service interrupt and modules in the launcher's real-mode form, and the launcher runs its
// main sequence on them. The terminal is raw from the start (keys typed ahead wait for the
// prompt, Ctrl-C is a key) and restored on every way out, with the desktop's end bytes after it:
// the shell's next words, or a message, begin on a fresh line below the drawing.
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "desktop/desktop.h"
#include "launcher/main_sequence.h"
#include "launcher/terminal_console.h"
#include "platform/host/command_line.h"
#include "platform/host/message_text.h"
#include "platform/host/standard_streams.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal_guard.h"
#include "platform/terminal/terminal_size.h"

namespace {

// The installed command's name (the build's LAUNCHER_COMMAND): the name messages begin with when
// the program is started without one, and the name of its manual page.
constexpr const char* kInstalledName = LAUNCHER_COMMAND_NAME;

// What --help prints.
std::string usage(const std::string& name) {
    return "usage: " + name +
           "\n"
           "Finds the Quillex engine ENGINE.PDM, in the working directory or else on drive A\n"
           "(asking for the Quillex system disk until it is there), and has the desktop run it.\n"
           "Any other arguments are ignored. The stand-in desktop's settings:\n"
           "  DESKTOP_DRIVE_A  the directory that stands for drive A\n"
           "  DESKTOP_MODULES  the desktop's modules, comma-separated\n"
           "  DESKTOP_VERSION  the version byte the desktop answers\n"
           "  DESKTOP_STARTUP  the desktop's answer to the start-up call\n"
           "  DESKTOP_TRACE    a file that gets one line for every request\n"
           "See " +
           std::string(kInstalledName) + "(1).\n";
}

// Runs the launcher on the desktop. Its end, by a return, an exception or a signal, gives the
// terminal back through the guard, which writes the desktop's end bytes after restoring it.
launcher::Outcome run() {
    desktop::Settings settings = desktop::readSettings(std::getenv);
    bool keysFromTerminal = isatty(STDIN_FILENO);
    // The desktop draws on the terminal: standard output when it is one; with standard output
    // redirected, the controlling terminal, as the drawing is no output; with neither, nowhere.
    const platform::ScreenTerminal screen = platform::openScreenTerminal();
    const int screenFd = screen.fd;
    platform::TerminalGuard guard(keysFromTerminal ? STDIN_FILENO
                                  : screenFd >= 0  ? screenFd
                                                   : STDOUT_FILENO);
    desktop::StandInDesktop desk(
        settings, desktop::Terminal{.fd = screenFd,
                                    .suspend = [&guard] { guard.suspend(); },
                                    .resume = [&guard] { guard.resume(); },
                                    .errorFd = STDERR_FILENO,
                                    .stop = platform::TerminalGuard::stopAsJob,
                                    .end = platform::TerminalGuard::endBySignal,
                                    .keepEndBytes =
                                        [screenFd](std::string_view bytes) {
                                            platform::TerminalGuard::setEndBytes(screenFd, bytes);
                                        }});
    guard.enterRaw();

    platform::Machine machine(launcher::kDataSegment, launcher::kStackTop);
    desk.install(machine);
    launcher::Services services(machine);
    std::optional<platform::Keyboard> keyboard;
    if (keysFromTerminal) keyboard.emplace(STDIN_FILENO, std::getenv("TERM"));
    launcher::TerminalConsole console(
        STDIN_FILENO, [&desk](platform::Byte byte) { desk.echo(byte); },
        keyboard ? &*keyboard : nullptr, screenFd);
    console.onResize([&desk] { desk.redraw(); });

    const launcher::Outcome outcome = launcher::runLauncher(services, console.console());
    desk.flush();
    return outcome;
}

}  // namespace

int main(int argc, char** argv) {
    platform::setProgramName(argc > 0 ? argv[0] : nullptr, kInstalledName);
    // First of all, before anything opens a file: a closed standard stream is /dev/null from
    // here on (and so for the engine, which inherits it).
    if (const std::error_code error = platform::openClosedStandardStreams()) {
        platform::writeMessageLine(STDERR_FILENO, "cannot open /dev/null: " + error.message());
        return launcher::kExitServicesFailed;
    }
    // The launcher takes no arguments; only these two whole argument lists are answered.
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (const auto request = platform::commandRequest(arguments);
        request != platform::CommandRequest::kRun)
        return platform::answerRequest(request, usage(platform::programName()));
    // Failures of the host (a setting that cannot be used, a trace file that cannot be opened,
    // a terminal that cannot be written) end the program as the desktop's services failing to
    // start would: with exit code 1, after one line on standard error. The terminal is restored
    // by then. The line may hold names and values from outside: it is written escaped.
    try {
        const launcher::Outcome outcome = run();
        if (const std::string_view why = launcher::messageOf(outcome); !why.empty())
            platform::writeMessageLine(STDERR_FILENO, why);
        return launcher::exitCodeOf(outcome);
    } catch (const desktop::SettingsError& e) {
        platform::writeMessageLine(STDERR_FILENO, std::string(desktop::kMessagePrefix) + e.what());
    } catch (const std::exception& e) {
        platform::writeMessageLine(STDERR_FILENO, e.what());
    }
    return launcher::kExitServicesFailed;
}
