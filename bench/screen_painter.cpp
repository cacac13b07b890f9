// screen_painter FILE: writes the bytes of FILE to standard output in one write, then waits
// until it is ended. The benchmark gives it the bytes of the pager's first screen, so that the
// time until that screen shows is what showing it costs in the same set-up, without any of the
// pager's work; the difference to the pager's own time is that work.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int kMaxScreenBytes = 64 * 1024;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    static char bytes[kMaxScreenBytes];
    const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 1;
    ssize_t size = 0;
    while (size < kMaxScreenBytes) {
        const ssize_t got = ::read(fd, bytes + size, kMaxScreenBytes - static_cast<size_t>(size));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return 1;
        if (got == 0) break;
        size += got;
    }
    ::close(fd);
    for (ssize_t done = 0; done < size;) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes + done, static_cast<size_t>(size - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 1;
        done += n;
    }
    for (;;)
        ::pause();  // until the benchmark ends it
}
