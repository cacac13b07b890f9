// What a directory tree holds, to show that a program wrote nothing into it.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace testsupport {

// Every file and directory under `root` (by its path relative to `root`) with its mode, size and
// modification time: two snapshots are equal when nothing under `root` was made, removed or
// written between them.
std::map<std::string, std::string> treeSnapshot(const std::filesystem::path& root);

}  // namespace testsupport
