// The launcher program on the stand-in desktop: the desktop takes its settings and installs its
// service interrupt and modules in the launcher's real-mode form, and the launcher runs its
// main sequence on them. The terminal is raw from the start (keys typed ahead wait for the
// prompt, Ctrl-C is a key) and restored on every way out.
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <system_error>

#include "desktop/desktop.h"
#include "launcher/main_sequence.h"
#include "launcher/terminal_console.h"
#include "platform/host/message_text.h"
#include "platform/host/standard_streams.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal_guard.h"

namespace {

constexpr int kStdin = 0;
constexpr int kStdout = 1;
constexpr int kStderr = 2;

int run() {
    desktop::Settings settings = desktop::readSettings(std::getenv);
    bool keysFromTerminal = isatty(kStdin);
    platform::TerminalGuard guard(keysFromTerminal ? kStdin : kStdout);
    desktop::StandInDesktop desk(
        settings, {kStdout, [&guard] { guard.suspend(); }, [&guard] { guard.resume(); }, kStderr,
                   platform::TerminalGuard::stopAsJob, platform::TerminalGuard::endBySignal});
    guard.enterRaw();

    platform::Machine machine(launcher::kDataSegment, launcher::kStackTop);
    desk.install(machine);
    launcher::Services services(machine);
    std::optional<platform::Keyboard> keyboard;
    if (keysFromTerminal) keyboard.emplace(kStdin, std::getenv("TERM"));
    launcher::TerminalConsole console(kStdin, kStdout, keyboard ? &*keyboard : nullptr);
    console.onResize([&desk] { desk.redraw(); });

    int exitCode = launcher::runLauncher(services, console.console());
    desk.flush();
    // A notice on a terminal too small for the prompt gives way to the prompt's text, after
    // the terminal is restored.
    guard.suspend();
    desk.writeLastScreen();
    return exitCode;
}

}  // namespace

int main() {
    // First of all, before anything opens a file: a closed standard stream is /dev/null from
    // here on (and so for the engine, which inherits it).
    if (const std::error_code error = platform::openClosedStandardStreams()) {
        platform::writeMessageLine(kStderr, "launcher: cannot open /dev/null: " + error.message());
        return launcher::kExitServicesFailed;
    }
    // Failures of the host (a setting that cannot be used, a trace file that cannot be opened,
    // a terminal that cannot be written) end the program as the desktop's services failing to
    // start would: with exit code 1, after one line on standard error. The terminal is restored
    // by then. The line may hold names and values from outside: it is written escaped.
    try {
        return run();
    } catch (const desktop::SettingsError& e) {
        platform::writeMessageLine(kStderr, std::string("desktop: ") + e.what());
    } catch (const std::exception& e) {
        platform::writeMessageLine(kStderr, std::string("launcher: ") + e.what());
    }
    return launcher::kExitServicesFailed;
}
