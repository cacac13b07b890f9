// The DOS console of the launcher on the host: keys from standard input, read one byte at a
// time (a terminal's keys through the PC key table, a key with two codes as 0 and then its scan
// code; any other input byte by byte as it is), and the echo written to the terminal.
#pragma once

#include <functional>
#include <string>

#include "launcher/console.h"
#include "platform/terminal/keyboard.h"

namespace launcher {

// What the console output of one byte writes to the terminal: bell (07h), backspace (08h),
// line feed (0Ah) and carriage return (0Dh) as those controls, every other byte as its code page
// 437 glyph in UTF-8. The terminal's output processing is off, so a line feed only moves down.
std::string echoBytes(Byte byte);

class TerminalConsole {
  public:
    // Keys from `keyboard` when given (standard input is a terminal), else the bytes of inFd;
    // the echo to outFd (-1: nowhere).
    TerminalConsole(int inFd, int outFd, platform::Keyboard* keyboard);
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    Console& console() { return console_; }
    // Called when the terminal is resized while a key is awaited from it.
    void onResize(std::function<void()> redraw) { onResize_ = std::move(redraw); }

  private:
    std::optional<Byte> readByte();
    void write(Byte byte);

    int inFd_;
    int outFd_;
    platform::Keyboard* keyboard_;
    std::function<void()> onResize_;
    std::optional<platform::KeyByteReader> keys_;
    Console console_;
};

}  // namespace launcher
