// The launcher's console on the host: the key read without echo and the echo.
#include "launcher/terminal_console.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/host/write_all.h"
#include "platform/terminal/cp437.h"
#include "platform/terminal/terminal_guard.h"
#include "platform/terminal/terminal_sequences.h"

namespace launcher {
namespace {

// Bytes the console output acts on as controls.
enum ConsoleControl : Byte {
    kBell = platform::kBellByte,
    kBackspace = 0x08,
    kLineFeed = 0x0A,
    kCarriageReturn = 0x0D,
};

}  // namespace

std::string echoBytes(Byte byte) {
    switch (byte) {
        case kBell:
        case kBackspace:
        case kLineFeed:
        case kCarriageReturn:
            return std::string(1, static_cast<char>(byte));
        default:
            return std::string(platform::glyphUtf8(byte));
    }
}

TerminalConsole::TerminalConsole(int inFd, int outFd, platform::Keyboard* keyboard)
    : inFd_(inFd), outFd_(outFd), keyboard_(keyboard) {
    if (keyboard) keys_.emplace(*keyboard);
    console_.readKey = [this] { return readByte(); };
    console_.write = [this](Byte b) { write(b); };
}

std::optional<Byte> TerminalConsole::readByte() {
    if (keys_) {
        // The wait also ends at a resize, which redraws the screen for the new size.
        while (!keys_->hasPending() && keyboard_->wait(platform::TerminalGuard::resizeFd()) ==
                                           platform::Keyboard::Wait::kInterrupted) {
            if (platform::TerminalGuard::takeResize() && onResize_) onResize_();
        }
        return keys_->readByte();
    }
    Byte byte = 0;
    while (true) {
        ssize_t n = ::read(inFd_, &byte, 1);
        if (n == 1) return byte;
        if (n == 0) return std::nullopt;
        if (errno == EINTR) continue;
        // A read error ends the input as surely as its end does: no key can come.
        return std::nullopt;
    }
}

void TerminalConsole::write(Byte byte) {
    if (outFd_ < 0) return;  // no terminal: the echo is shown nowhere, as the drawing is
    if (const int error = platform::writeAll(outFd_, echoBytes(byte)))
        throw std::system_error(error, std::generic_category(), "cannot echo the key");
}

}  // namespace launcher
