// Matching the canonical path to host files, and opening them.
#include "pager/names/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>

#include "pager/names/host_names.h"

// Files of 2 GiB and more, and 64-bit inode numbers and directory positions, on every
// architecture: the build defines _FILE_OFFSET_BITS=64 (a 32-bit off_t fails them with EOVERFLOW).
static_assert(sizeof(off_t) == 8, "build with _FILE_OFFSET_BITS=64");

namespace pager {
namespace {

[[noreturn]] void raiseHostError(int hostErrno) {
    raiseError(hostError(hostErrno, HostStep::kOpen));
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// The names in a host directory, "." and ".." left out. A directory that cannot be listed
// raises its error as a missing directory of the path, or by the table.
std::vector<std::string> directoryEntries(const std::string& hostDirectory) {
    std::unique_ptr<DIR, DirCloser> dir(::opendir(hostDirectory.c_str()));
    if (!dir) raiseHostError(errno == ENOENT ? ENOTDIR : errno);
    std::vector<std::string> names;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) break;
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    if (errno != 0) raiseHostError(errno);
    return names;
}

// The directory the path's parts start in: the root, or the working directory and the levels
// above it.
std::string startDirectory(const CanonicalPath& path) {
    if (!path.fromWorkingDirectory) return "/";
    std::string start = "./";
    for (std::size_t i = 0; i < path.levelsUp; ++i)
        start += "../";
    return start;
}

// The name part i is looked up by: the current directory's parts as they stand, the name's own
// without their trailing blanks and dots.
std::string_view lookupName(const CanonicalPath& path, std::size_t i) {
    return i < path.currentDirectoryParts ? std::string_view(path.parts[i])
                                          : comparedName(path.parts[i]);
}

// The host path that names every part exactly, when one lstat finds it there. The walk gives
// the same then: at each part it takes an entry of exactly that name first, and every directory
// on the way exists. Nothing for a path that ends with a device name (which the walk takes
// first) or that has an empty part (which names no entry).
std::optional<std::string> exactHostPath(const CanonicalPath& path) {
    if (path.parts.empty() || deviceHostPath(lookupName(path, path.parts.size() - 1))) {
        return std::nullopt;
    }
    std::string hostPath = startDirectory(path);
    for (std::size_t i = 0; i < path.parts.size(); ++i) {
        const std::string_view name = lookupName(path, i);
        if (name.empty()) return std::nullopt;
        if (i > 0) hostPath += '/';
        hostPath += name;
    }
    struct stat status {};
    if (::lstat(hostPath.c_str(), &status) != 0) return std::nullopt;
    return hostPath;
}

}  // namespace

Drives hostDrives() {
    Drives drives;
    // getcwd(nullptr, 0) allocates a buffer of the size needed (glibc, and POSIX 2024).
    const std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
    if (!cwd || cwd.get()[0] != '/') return drives;  // no current directory: "no such drive"
    std::vector<std::string> parts;
    std::string_view rest = cwd.get();
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        if (!part.empty()) parts.emplace_back(part);
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    drives.currentDirectoryOfC = std::move(parts);
    return drives;
}

std::string walkToHostFile(const CanonicalPath& path) {
    if (path.drive != kCurrentDrive) raiseError(ErrorNumber::kDeviceUnavailable);
    std::string hostPath = startDirectory(path);
    for (std::size_t i = 0; i < path.parts.size(); ++i) {
        const bool isFile = i + 1 == path.parts.size();
        const std::string part(lookupName(path, i));
        // A device name is the device in every directory that exists, whatever files it holds.
        const std::optional<std::string_view> device = isFile ? deviceHostPath(part) : std::nullopt;
        if (device) {
            struct stat status {};
            if (::stat(hostPath.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
                raiseHostError(ENOTDIR);
            }
            return std::string(*device);
        }
        // An entry of exactly this name is the best match there can be; looking it up first
        // also reaches it through a directory that may be searched but not listed (a home
        // directory of mode 711 on the way to the working directory).
        struct stat status {};
        if (!part.empty() && ::lstat((hostPath + part).c_str(), &status) == 0) {
            hostPath += part;
        } else {
            const std::vector<std::string> entries = directoryEntries(hostPath);
            const int found = matchPart(entries, part);
            if (found < 0) raiseHostError(isFile ? ENOENT : ENOTDIR);
            hostPath += entries[static_cast<std::size_t>(found)];
        }
        if (!isFile) hostPath += '/';
    }
    return hostPath;
}

std::string findHostFile(const CanonicalPath& path) {
    if (path.drive == kCurrentDrive) {
        if (std::optional<std::string> exact = exactHostPath(path)) return std::move(*exact);
    }
    return walkToHostFile(path);
}

OpenedHostFile openHostFile(const CanonicalPath& path) {
    const std::string hostPath = findHostFile(path);
    // O_NONBLOCK only for the open itself: a FIFO that no program writes to yet would make a
    // plain open wait for a writer, and the terminal is in raw mode then, so neither Ctrl-C nor
    // Esc could end the wait. Opened this way, such a FIFO reads as an empty file until a writer
    // opens it: the file layer waits for that writer before its first read (FileLayer::
    // awaitWriter). Reads then wait for data as a device read does. A symbolic link anywhere on
    // the path is followed.
    OpenedHostFile file;
    file.fd =
        platform::OwnedFd(::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.fd.get() < 0) raiseHostError(errno);
    struct stat status {};
    if (::fstat(file.fd.get(), &status) != 0) raiseHostError(errno);
    if (S_ISDIR(status.st_mode)) raiseHostError(EISDIR);
    const int flags = ::fcntl(file.fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.fd.get(), F_SETFL, flags & ~O_NONBLOCK) < 0) {
        raiseHostError(errno);
    }
    file.isDevice = !S_ISREG(status.st_mode);
    file.isFifo = S_ISFIFO(status.st_mode);
    return file;
}

}  // namespace pager
