// The tests' scratch directory.
#include "tests/support/scratch_dir.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace testsupport {
namespace {

namespace fs = std::filesystem;

// Gives the owner every permission on the directory and on every directory below it, so that
// all of it can be removed.
void openUp(const fs::path& directory) {
    std::error_code ignored;
    // Comes before the listing, which needs read and search permission on the directory itself.
    fs::permissions(directory, fs::perms::owner_all, fs::perm_options::add, ignored);
    // If the directory can't be opened, the iterator equals the end and the loop is skipped.
    for (const fs::directory_entry& entry : fs::directory_iterator(directory, ignored)) {
        // is_directory follows links, so the second test keeps permissions outside the tree
        // untouched.
        if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) openUp(entry.path());
    }
}

}  // namespace

ScratchDir::ScratchDir(std::string_view prefix, const fs::path& under) {
    std::string name = (under / prefix).string() + "XXXXXX";
    // Overwrites the six X's in place, so `name` holds the real path afterwards.
    if (::mkdtemp(name.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + name);
    }
    path_ = name;
}

ScratchDir::~ScratchDir() {
    // Without this, a directory that a test made read-only would keep its entries from being
    // removed.
    openUp(path_);
    std::error_code ignored;  // a leftover directory under /tmp harms no later test
    fs::remove_all(path_, ignored);
}

fs::path ScratchDir::write(const fs::path& relative, std::string_view bytes,
                           bool executable) const {
    fs::path file = path_ / relative;
    fs::create_directories(file.parent_path());
    {
        // The inner block closes the stream, so the bytes are flushed before the mode changes or a
        // caller uses the file.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + file.string());
    }
    if (executable && ::chmod(file.c_str(), 0755) != 0) {
        throw std::system_error(errno, std::generic_category(), "chmod " + file.string());
    }
    return file;
}

std::string ScratchDir::read(const fs::path& relative) const {
    std::ifstream in(path_ / relative, std::ios::binary);
    std::ostringstream bytes;
    // A file that can't be opened yields an empty string, not an error.
    bytes << in.rdbuf();
    return bytes.str();
}

void ScratchDir::makeDirectory(const fs::path& relative) const {
    fs::create_directories(path_ / relative);
}

// The old directory is recorded before the change, since the destructor goes back to it.
ScratchWorkingDir::ScratchWorkingDir(std::string_view prefix, const fs::path& under)
    : ScratchDir(prefix, under), previous_(fs::current_path()) {
    fs::current_path(path());
}

ScratchWorkingDir::~ScratchWorkingDir() {
    // Runs before the base destructor, so the process has left the directory when it is removed.
    fs::current_path(previous_);
}

fs::path fastScratchRoot() {
    // On Linux /dev/shm is normally held in memory, which spares tests the disk.
    return fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
}

}  // namespace testsupport
