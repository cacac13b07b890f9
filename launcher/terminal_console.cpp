// The launcher's console on the host: the key read without echo, and the echo handed on.
#include "launcher/terminal_console.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/terminal/terminal_guard.h"

namespace launcher {

std::optional<Byte> KeyByteReader::readByte() {
    if (!hasPending()) {
        std::optional<std::string> key = keyboard_.readKey();
        if (!key) return std::nullopt;
        key_ = std::move(*key);
        pending_ = 0;
    }
    return static_cast<Byte>(key_[pending_++]);
}

TerminalConsole::TerminalConsole(int inFd, std::function<void(Byte)> echo,
                                 platform::Keyboard* keyboard)
    : inFd_(inFd), keyboard_(keyboard) {
    if (keyboard) keys_.emplace(*keyboard);
    console_.readKey = [this] { return readByte(); };
    console_.write = std::move(echo);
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

}  // namespace launcher
