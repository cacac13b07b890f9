// A tiny program for the terminal guard's end-to-end tests. It hides the cursor and sets a
// colour, takes its terminal (standard input) raw, keeps kEndBytes as its end bytes (for
// standard output), prints "READY", then acts on each key:
//   q  return from main (the guard's destructor restores)
//   x  std::exit(5) (the exit hook restores)
//   r  restore twice by hand, print "AFTER", return
//   z  suspend, print "SUSPENDED", read one line in the normal modes, resume, print "RESUMED"
//   s  a real segmentation fault      i  a trap instruction (__builtin_trap)
//   a  abort()                        e  an exception nobody catches
//   b  raise SIGBUS                   f  raise SIGFPE
//   any other byte: print "KEY n" (so Ctrl-C shows as "KEY 3")
// and whenever the resize pipe asks for a redraw (after a SIGWINCH, or when continued after a
// stop) prints "REDRAW rowsxcols". With the argument "nohup" it ignores SIGHUP before it takes
// the terminal, as nohup(1) would.
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/host/write_all.h"
#include "platform/terminal/terminal_guard.h"

namespace {

// What the guard writes at the end, after the restoring bytes.
constexpr std::string_view kEndBytes = "[END OF PROBE]\r\n";

void say(const std::string& text) {
    std::string line = text + "\r\n";  // raw mode sends a line feed as it is
    [[maybe_unused]] const int error = platform::writeAll(STDOUT_FILENO, line);
}

[[noreturn]] void segmentationFault() {
    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
    std::abort();  // not reached
}

// Reads one line in canonical mode (the terminal's own line editing).
void readLine() {
    char c = 0;
    while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n') {
    }
}

}  // namespace

// NOLINTNEXTLINE(bugprone-exception-escape): the e key's exception leaves main on purpose
int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "nohup") == 0) ::signal(SIGHUP, SIG_IGN);
    platform::TerminalGuard guard(STDIN_FILENO);
    say("\x1b[?25l\x1b[31mSTARTING");
    guard.enterRaw();
    platform::TerminalGuard::setEndBytes(STDOUT_FILENO, kEndBytes);
    say("READY");
    for (;;) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0},
                         {platform::TerminalGuard::resizeFd(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;  // EINTR: look again
        if (fds[1].revents != 0 && platform::TerminalGuard::takeResize()) {
            winsize size{};
            ::ioctl(STDIN_FILENO, TIOCGWINSZ, &size);
            say("REDRAW " + std::to_string(size.ws_row) + "x" + std::to_string(size.ws_col));
        }
        if (fds[0].revents == 0) continue;
        unsigned char key = 0;
        if (::read(STDIN_FILENO, &key, 1) != 1) return 1;
        switch (key) {
            case 'q':
                return 0;
            case 'x':
                std::exit(5);
            case 'r':
                platform::TerminalGuard::restoreNow();
                platform::TerminalGuard::restoreNow();
                say("AFTER");
                return 0;
            case 'z':
                guard.suspend();
                say("SUSPENDED");
                readLine();
                guard.resume();
                say("RESUMED");
                break;
            case 's':
                segmentationFault();
            case 'i':
                __builtin_trap();
            case 'a':
                std::abort();
            case 'e':
                throw std::runtime_error("nobody catches this");
            case 'b':
                ::raise(SIGBUS);
                break;
            case 'f':
                ::raise(SIGFPE);
                break;
            default:
                say("KEY " + std::to_string(key));
        }
    }
}
