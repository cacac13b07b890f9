// The one way both programs write bytes to a descriptor: the terminal, redirected standard
// output, standard error, the desktop's trace file. Safe to call from a signal handler: it
// calls only write(2) and poll(2), and leaves errno as it was.
#pragma once

#include <string_view>

namespace platform {

// What writeAll does when the descriptor takes nothing for now (EAGAIN: it is non-blocking,
// and the terminal or pipe behind it is full).
enum class WhenFull {
    kWait,    // waits with poll(2) until it takes more, then writes on
    kGiveUp,  // leaves the rest unwritten: a signal handler must not wait behind a terminal
};

// Writes all of `bytes` to fd: a short write goes on where it stopped, an interrupted one
// (EINTR) is made again. Returns 0 once every byte is written, else the errno of the failure
// (EAGAIN only with WhenFull::kGiveUp); a write that takes no byte at all gives EIO, since a
// descriptor that does so takes nothing more.
[[nodiscard]] int writeAll(int fd, std::string_view bytes,
                           WhenFull whenFull = WhenFull::kWait) noexcept;

}  // namespace platform
