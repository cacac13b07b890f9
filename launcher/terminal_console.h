// The DOS console of the launcher on the host: keys from standard input, read one byte at a
// time (a terminal's keys through the PC key table, a key with two codes as 0 and then its scan
// code; any other input byte by byte as it is), and the echo handed to the one writer of the
// terminal, the desktop's screen.
#pragma once

#include <functional>
#include <optional>

#include "launcher/console.h"
#include "platform/terminal/keyboard.h"

namespace launcher {

class TerminalConsole {
  public:
    // Keys from `keyboard` when given (standard input is a terminal), else the bytes of inFd;
    // each byte of the echo to `echo`. A hang-up of the terminal `screenFd` (-1: none), where
    // the prompt stands, ends the input as its end does: no one is left to answer the prompt.
    TerminalConsole(int inFd, std::function<void(Byte)> echo, platform::Keyboard* keyboard,
                    int screenFd = -1);
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    Console& console() { return console_; }
    // Called when the terminal is resized while a key is awaited from it.
    void onResize(std::function<void()> redraw) { onResize_ = std::move(redraw); }

  private:
    std::optional<Byte> readByte();

    int inFd_;
    int screenFd_;
    platform::Keyboard* keyboard_;
    std::function<void()> onResize_;
    std::optional<platform::KeyByteReader> keys_;
    Console console_;
};

}  // namespace launcher
