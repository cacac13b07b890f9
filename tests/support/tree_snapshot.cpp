// A directory tree's entries with their mode, size and modification time.
#include "tests/support/tree_snapshot.h"

#include <sys/stat.h>

#include <system_error>

namespace testsupport {

namespace fs = std::filesystem;

std::map<std::string, std::string> treeSnapshot(const fs::path& root) {
    std::map<std::string, std::string> entries;
    std::error_code error;
    // With an error code instead of exceptions, a root that cannot be opened gives the end
    // iterator at once, so the map stays empty.
    for (auto it = fs::recursive_directory_iterator(root, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::path& p = it->path();
        struct stat st {};
        // lstat describes a symbolic link itself, not its target.
        if (::lstat(p.c_str(), &st) != 0) continue;
        // The mode is decimal and includes the file type: a regular 0644 file starts "33188".
        // Nanoseconds are unpadded, so ".5" means 5 ns.
        entries[fs::relative(p, root).string()] =
            std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
            std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    }
    return entries;
}

}  // namespace testsupport
