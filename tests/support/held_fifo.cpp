// The tests' held FIFO.
#include "tests/support/held_fifo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/host/write_all.h"

namespace testsupport {

// Makes a named pipe, keeps one read-write descriptor on it for the object's life, and sends all
// bytes through it.
HeldFifo::HeldFifo(const std::filesystem::path& path, std::string_view first) {
    if (::mkfifo(path.c_str(), 0644) != 0) {
        throw std::system_error(errno, std::generic_category(), "mkfifo " + path.string());
    }
    // Close-on-exec keeps a program the test starts from inheriting this writing end, which would
    // hold off its end of file.
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "open " + path.string());
    write(first);
}

HeldFifo::~HeldFifo() {
    close();
}

void HeldFifo::write(std::string_view bytes) {
    if (const int error = platform::writeAll(fd_, bytes))
        throw std::system_error(error, std::generic_category(), "write to a FIFO");
}

void HeldFifo::close() {
    if (fd_ >= 0) ::close(fd_);
    // Makes a repeated close harmless, as when the destructor follows an explicit one.
    fd_ = -1;
}

}  // namespace testsupport
