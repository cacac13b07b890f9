// The launcher's console on the host: the key read without echo, and the echo handed on.
#include "launcher/terminal_console.h"

#include <poll.h>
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
                                 platform::Keyboard* keyboard, int screenFd)
    : inFd_(inFd), screenFd_(screenFd), keyboard_(keyboard) {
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
        // Asked for no events, poll(2) gives the screen's hang-up only.
        pollfd watched[2] = {{inFd_, POLLIN, 0}, {screenFd_, 0, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;  // no wait can be made: no key can come either
        }
        if (watched[1].revents != 0) return std::nullopt;
        ssize_t n = ::read(inFd_, &byte, 1);
        if (n == 1) return byte;
        if (n == 0) return std::nullopt;
        if (errno == EINTR) continue;
        // A read error ends the input as surely as its end does: no key can come.
        return std::nullopt;
    }
}

}  // namespace launcher
