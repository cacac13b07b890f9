// The console over the screen model, the renderer and the keyboard, and the redirections of
// standard input and output.
#include "pager/screen/console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <utility>

#include "pager/screen/renderer.h"
#include "platform/host/write_all.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal_capabilities.h"
#include "platform/terminal/terminal_guard.h"
#include "platform/terminal/terminal_sequences.h"
#include "platform/terminal/terminal_size.h"

namespace pager {

// The process's terminal: the descriptors the console opened, its raw mode and the renderer.
// The members are destroyed in the reverse of their order here: the keyboard first, then the
// guard, which restores the terminal before the descriptor it is on closes.
struct ConsoleDevices {
    int keyboardFd = -1;              // standard input when it is a terminal, else -1
    platform::ScreenTerminal screen;  // the terminal drawn on; fd -1: the model alone
    std::unique_ptr<platform::TerminalGuard> guard;
    std::unique_ptr<Renderer> renderer;
    std::optional<std::string> term;  // $TERM: the terminfo entry for the key sequences

    // The keyboard (standard input is a terminal), set up at its first use: termkey then reads
    // the terminfo entry, a good part of the program's start-up, and the first screen is shown
    // before that.
    platform::Keyboard& keyboard() {
        if (keyboardReader == nullptr) {
            keyboardReader =
                std::make_unique<platform::Keyboard>(keyboardFd, term ? term->c_str() : nullptr);
        }
        return *keyboardReader;
    }
    std::unique_ptr<platform::Keyboard> keyboardReader;  // none until keyboard() is first called
};

namespace {

constexpr std::size_t kStreamChunk = 512;

// Waits until fd is readable or the terminal is resized; true when fd is readable (or at its
// end or broken, which the following read reports).
bool waitReadable(int fd) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {platform::TerminalGuard::resizeFd(), POLLIN, 0}};
    const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
    for (;;) {
        const int n = ::poll(fds, count, -1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return true;  // the read after it reports what is wrong
        if (fds[0].revents != 0) return true;
        if (count == 2 && fds[1].revents != 0) return false;
    }
}

using Poll = KeyInput::Poll;

// Standard input that is not a terminal: each poll gives its next byte as a one-character
// key text, waiting for it; its end (or a failed read) is the end of input.
class StreamKeys final : public KeyInput {
  public:
    explicit StreamKeys(int fd) : fd_(fd) {}
    Poll poll() override {
        while (next_ == filled_) {
            if (ended_) return {Poll::Kind::kEnded, {}};
            if (!waitReadable(fd_)) return {Poll::Kind::kResized, {}};
            const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n <= 0) {
                ended_ = true;
                continue;
            }
            filled_ = static_cast<std::size_t>(n);
            next_ = 0;
        }
        return {Poll::Kind::kKey, Text(1, buffer_[next_++])};
    }
    bool pollBlocks() const override { return true; }
    void wait() override {}

  private:
    int fd_;
    char buffer_[kStreamChunk];
    std::size_t filled_ = 0;
    std::size_t next_ = 0;
    bool ended_ = false;
};

// The terminal's keys through the PC key table.
class TerminalKeys final : public KeyInput {
  public:
    explicit TerminalKeys(ConsoleDevices& devices) : devices_(devices) {}
    Poll poll() override {
        platform::Keyboard& keyboard = devices_.keyboard();
        Text key = keyboard.poll();
        if (key.empty() && keyboard.inputEnded()) return {Poll::Kind::kEnded, {}};
        return {Poll::Kind::kKey, std::move(key)};
    }
    // The first poll sets the keyboard up, which takes a moment: the screen is shown before.
    bool pollBlocks() const override { return devices_.keyboardReader == nullptr; }
    // Whatever ended the wait (a key, a resize, the end), the next poll tells.
    void wait() override { devices_.keyboard().wait(platform::TerminalGuard::resizeFd()); }
    Watch watch(int fd) override {
        const int resizeFd = platform::TerminalGuard::resizeFd();
        if (devices_.keyboardReader == nullptr) {
            // The keyboard is set up (which takes a moment) only once something is typed.
            pollfd fds[3] = {
                {fd, POLLIN, 0}, {devices_.keyboardFd, POLLIN, 0}, {resizeFd, POLLIN, 0}};
            if (::poll(fds, 3, fd < 0 ? 0 : -1) < 0) {
                return errno == EINTR ? Watch::kInterrupted : Watch::kReadable;
            }
            if (fds[1].revents == 0) {
                return fd < 0 || fds[0].revents != 0 ? Watch::kReadable : Watch::kInterrupted;
            }
        }
        switch (devices_.keyboard().watch(fd, resizeFd)) {
            case platform::Keyboard::Watch::kReadable:
                return Watch::kReadable;
            case platform::Keyboard::Watch::kEsc:
                return Watch::kEsc;
            case platform::Keyboard::Watch::kEnded:
                return Watch::kEnded;
            case platform::Keyboard::Watch::kInterrupted:
                break;
        }
        return Watch::kInterrupted;
    }
    void discardTypeAhead() override { devices_.keyboard().discardTypeAhead(); }
    // Any key, or the end of input: either ends the wait.
    void awaitKey(const std::function<void()>& redraw) override {
        devices_.keyboard().readKey(platform::TerminalGuard::resizeFd(), redraw);
    }

  private:
    ConsoleDevices& devices_;
};

// The process's standard output, and the bell: drawn by the renderer when standard output is
// the screen, else byte 7 on standard output.
class ProcessOutput final : public ConsoleOutput {
  public:
    explicit ProcessOutput(ConsoleDevices& devices) : devices_(devices) {}
    // A standard output that takes no more (a full disk; a closed pipe ends the program by
    // SIGPIPE first) gets nothing more: there is no other place to tell, and the screen and
    // the keys go on as before.
    void write(std::string_view bytes) override {
        if (!failed_) failed_ = platform::writeAll(STDOUT_FILENO, bytes) != 0;
    }
    void bell() override {
        if (devices_.screen.isStandardOutput) {
            devices_.renderer->bell();
        } else {
            write(std::string_view(&platform::kBellByte, 1));
        }
    }

  private:
    ConsoleDevices& devices_;
    bool failed_ = false;  // standard output took no more
};

bool isTerminal(int fd) {
    return ::isatty(fd) == 1;
}

}  // namespace

Console::Console() = default;
Console::Console(Console&&) noexcept = default;
Console& Console::operator=(Console&&) noexcept = default;

Console::~Console() {
    if (keys_ != nullptr) finish();
}

Console Console::forProcess() {
    Console console;
    const bool inputIsTerminal = isTerminal(STDIN_FILENO);
    auto devices = std::make_unique<ConsoleDevices>();
    // With standard output redirected, clearing, colours and the cursor still act on the
    // controlling terminal, if any.
    devices->screen = platform::openScreenTerminal();
    const bool outputIsTerminal = devices->screen.isStandardOutput;
    console.outputIsScreen_ = outputIsTerminal;
    console.interactive_ = inputIsTerminal && outputIsTerminal;

    // The keyboard does its own reads (termkey only decodes), so standard input serves as it
    // was opened.
    if (inputIsTerminal) devices->keyboardFd = STDIN_FILENO;
    const int screenFd = devices->screen.fd;
    if (screenFd >= 0) {
        const platform::TerminalCapabilities terminal =
            platform::terminalCapabilitiesFromEnvironment();
        // Before the guard: nothing is written and the terminal's modes stay as they are.
        if (!terminal.placesCursor) {
            const char* term = std::getenv("TERM");  // set: an entry was found
            throw CannotPlaceCursor(term != nullptr ? term : "");
        }
        devices->renderer = std::make_unique<Renderer>(screenFd, terminal);
    }
    const int terminalFd = devices->keyboardFd >= 0 ? devices->keyboardFd : screenFd;
    if (terminalFd >= 0) devices->guard = std::make_unique<platform::TerminalGuard>(terminalFd);
    if (devices->keyboardFd >= 0) {
        if (const char* term = std::getenv("TERM")) devices->term = term;
        console.keys_ = std::make_unique<TerminalKeys>(*devices);
    } else {
        console.keys_ = std::make_unique<StreamKeys>(STDIN_FILENO);
    }
    console.output_ = std::make_unique<ProcessOutput>(*devices);
    console.devices_ = std::move(devices);
    return console;
}

Console::Console(ConsoleParts parts)
    : outputIsScreen_(parts.outputIsScreen),
      keys_(std::move(parts.keys)),
      output_(std::move(parts.output)) {}

void Console::start() {
    if (started_) return;
    if (devices_ != nullptr && devices_->guard != nullptr) devices_->guard->enterRaw();
    // Only now: a terminal whose modes could not be set is left as it was, nothing drawn on it.
    started_ = true;
}

ScreenModel& Console::model() {
    start();
    return model_;
}

KeyInput& Console::keys() {
    start();
    return *keys_;
}

ConsoleOutput& Console::output() {
    start();
    return *output_;
}

void Console::render() {
    const ScreenModel& shown = model();
    if (devices_ == nullptr) {
        output().frame(shown);
        return;
    }
    if (devices_->renderer == nullptr) return;
    if (platform::TerminalGuard::takeResize()) devices_->renderer->invalidate();
    devices_->renderer->render(shown);
}

// The bell is byte 7 on standard output, after the screen is shown.
void Console::ringBell() {
    render();
    output().bell();
}

void Console::setTextWindow(int top, int bottom) {
    ScreenModel& screen = model();
    if (!outputIsScreen_) {
        // Printing does not reach the screen, and the window stays as it is; the arguments
        // are still checked.
        checkTextWindow(top, bottom);
        return;
    }
    screen.setTextWindow(top, bottom);
}

void Console::setWholeScreenWindow() {
    setTextWindow(1, kScreenRows);
}

void Console::selectTextMode0() {
    model();  // changes nothing, but is an operation: the first one starts the console
}

void Console::setColours(int foreground, int background) {
    model().setColours(foreground, background);
}

void Console::moveCursor(int row, int column) {
    model().moveCursor(row, column);
}

void Console::clearTextWindow() {
    model().clearTextWindow();
}

void Console::clearWholeScreen() {
    model().clearWholeScreen();
}

void Console::print(std::string_view text) {
    if (outputIsScreen_) {
        model().print(text, false, [this] { ringBell(); });
    } else {
        output().write(text);
    }
}

void Console::printLine(std::string_view text) {
    if (outputIsScreen_) {
        model().print(text, true, [this] { ringBell(); });
    } else {
        output().write(text);
        output().write(platform::kCrLf);
    }
}

void Console::beep() {
    ringBell();
}

Text Console::pollKeyboard() {
    KeyInput& input = keys();
    for (;;) {
        if (input.pollBlocks()) render();
        Poll polled = input.poll();
        switch (polled.kind) {
            case Poll::Kind::kEnded:
                endProgram();
            case Poll::Kind::kResized:
                continue;  // redrawn by the render before the next read
            case Poll::Kind::kKey:
                break;
        }
        if (polled.key.empty()) render();  // no key waits: show the screen while the program idles
        return std::move(polled.key);
    }
}

void Console::waitForKeyboard() {
    render();
    keys().wait();
}

bool Console::escTypedWhileWaitingFor(int fd) {
    KeyInput& input = keys();
    for (;;) {
        switch (input.watch(fd)) {
            case KeyInput::Watch::kReadable:
                return false;
            case KeyInput::Watch::kEsc:
                return true;
            case KeyInput::Watch::kEnded:
                endProgram();
            case KeyInput::Watch::kInterrupted:
                render();  // after a resize, the screen again
                break;
        }
    }
}

void Console::showScreen() {
    render();
}

void Console::endProgram() {
    throw ProgramEnd{};
}

// On the screen the text goes through the model as console output from the cursor, so that it
// is drawn like everything else and a resize keeps it.
void Console::writeTeletype(std::string_view text) {
    if (outputIsScreen_) {
        model().writeTeletype(text);
    } else {
        output().write(text);
    }
}

void Console::discardTypeAhead() {
    keys().discardTypeAhead();
}

void Console::awaitAnyKey() {
    keys().awaitKey([this] { render(); });
}

void Console::finish() {
    if (finished_) return;
    finished_ = true;
    if (devices_ == nullptr) return;
    if (started_ && devices_->renderer != nullptr) {
        if (platform::TerminalGuard::takeResize()) devices_->renderer->invalidate();
        devices_->renderer->finish(model_);
    }
    devices_->guard.reset();
    // A terminal too small for the screen showed a notice: the text comes now, as lines.
    if (started_ && devices_->renderer != nullptr) devices_->renderer->writeLastScreen(model_);
}

}  // namespace pager
