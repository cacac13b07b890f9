// The name rules of the open: a file name as the user gave it becomes the canonical path
// ("C:\DIR\FILE.TXT"), or is refused with error 64 (a name that breaks a rule) or 68 (a drive
// that does not exist). The rules decide which names are refused; the path's length counts in
// the open channel's room.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pager {

constexpr char kCurrentDrive = 'C';
constexpr std::size_t kMaxPathLength = 129;  // the path buffer holds 130 bytes

// The drives as this host has them: drive C: alone, the current one.
struct Drives {
    char currentDrive = kCurrentDrive;
    // The current directory of C: as its parts, root first (empty at the root); nothing when
    // it cannot be given.
    std::optional<std::vector<std::string>> currentDirectoryOfC;
};

struct CanonicalPath {
    char drive = kCurrentDrive;
    // The parts after the root, in order. The last names the file; it is empty when the path
    // ends with a separator (or is the root itself), which names no file.
    std::vector<std::string> parts;
    // The path as built: drive, ":", the parts with their separators ("\" or "/" as written,
    // "\" between the current directory's parts).
    std::string text;
};

// Builds the canonical path of `name` (upper-casing, the drive, the current directory for a
// relative name, "." and "..", the part rules, "*" and "?", the length). Raises error 64 or
// 68.
CanonicalPath canonicalPath(std::string_view name, const Drives& drives);

// Puts one part through the part rules: a byte below 20h or one of "+,:;<=>[]| is refused, as
// is a second "."; a "." is put in before a ninth character when the part has none, and the
// extension keeps its first three characters. Letters are left as they are. Nothing when the
// part breaks a rule.
std::optional<std::string> shapePart(std::string_view part);

}  // namespace pager
