// The DOS console of the launcher on the host: keys from standard input, read one byte at a
// time (a terminal's keys through the PC key table, a key with two codes as 0 and then its scan
// code; any other input byte by byte as it is), and the echo handed to the one writer of the
// terminal, the desktop's screen.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "launcher/console_calls.h"
#include "platform/terminal/keyboard.h"

namespace launcher {

// Hands out the key texts of a Keyboard one byte at a time, as the console's key read takes
// them: a key with two codes gives 0 now and its scan code to the next read.
class KeyByteReader {
  public:
    explicit KeyByteReader(platform::Keyboard& keyboard) : keyboard_(keyboard) {}

    // The next byte, waiting for a key when none is pending; none when the input has ended.
    std::optional<Byte> readByte();

    // Bytes of the last key still to be read.
    bool hasPending() const { return pending_ < key_.size(); }

  private:
    platform::Keyboard& keyboard_;
    std::string key_;
    std::size_t pending_ = 0;
};

class TerminalConsole {
  public:
    // Keys from `keyboard` when given (standard input is a terminal), else the bytes of inFd;
    // each byte of the echo to `echo`. A hang-up of the terminal `screenFd` (-1: none), where
    // the prompt stands, ends the input as its end does: no one is left to answer the prompt.
    TerminalConsole(int inFd, std::function<void(Byte)> echo, platform::Keyboard* keyboard,
                    int screenFd = -1);
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    ConsoleCalls& console() { return console_; }
    // Called when the terminal is resized while a key is awaited from it.
    void onResize(std::function<void()> redraw) { onResize_ = std::move(redraw); }

  private:
    std::optional<Byte> readByte();

    int inFd_;
    int screenFd_;
    platform::Keyboard* keyboard_;
    std::function<void()> onResize_;
    std::optional<KeyByteReader> keys_;
    ConsoleCalls console_;
};

}  // namespace launcher
