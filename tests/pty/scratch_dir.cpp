// The end-to-end tests' scratch directory and row helpers.
#include "tests/pty/scratch_dir.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <fstream>
#include <stdexcept>
#include <system_error>

#include "platform/write_all.h"

namespace ptytest {

// Gives tests temporary files and FIFOs, turning failed system calls into exceptions. ScratchDir
// owns one directory from constructor to destructor, and HeldFifo owns one descriptor until
// close() or its destructor; trimmed() works on plain text alone.
ScratchDir::ScratchDir(std::string_view prefix) {
    std::string name = "/tmp/" + std::string(prefix) + "XXXXXX";
    // mkdtemp replaces the six X's in place, so the buffer must be writable and holds the real
    // path afterwards.
    if (::mkdtemp(name.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + name);
    }
    path_ = name;
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;  // a leftover directory under /tmp harms no later test
    std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::write(const std::filesystem::path& relative, std::string_view bytes) const {
    const std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

HeldFifo::HeldFifo(const std::filesystem::path& path, std::string_view first) {
    if (::mkfifo(path.c_str(), 0644) != 0) {
        throw std::system_error(errno, std::generic_category(), "mkfifo " + path.string());
    }
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "open " + path.string());
    write(first);
}

HeldFifo::~HeldFifo() {
    close();
}

void HeldFifo::write(std::string_view bytes) {
    if (const int error = pc::writeAll(fd_, bytes))
        throw std::system_error(error, std::generic_category(), "write to a FIFO");
}

void HeldFifo::close() {
    if (fd_ >= 0) ::close(fd_);
    // Marks the descriptor as gone, so the destructor does nothing after an explicit close().
    fd_ = -1;
}

std::string trimmed(std::string text) {
    // For "ab  " this erases from 1 + 1 = 2. In an all-blank text npos + 1 wraps to 0 and
    // everything goes.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace ptytest
