// The name rules of the open: a file name as the user gave it becomes the canonical path
// ("C:\DIR\FILE.TXT"), or is refused with ErrorNumber::kBadFileName (a name that breaks a rule)
// or kDeviceUnavailable (a drive that does not exist). The rules decide which names are refused;
// the path's length counts in the open channel's room.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pager {

constexpr char kCurrentDrive = 'C';
constexpr std::size_t kMaxPathLength = 129;  // the path buffer holds 130 bytes
// DOS gives a drive's current directory in 64 bytes, its terminating byte included.
constexpr std::size_t kMaxCurrentDirectoryLength = 63;

// The drives as this host has them: drive C: alone, the current one.
struct Drives {
    char currentDrive = kCurrentDrive;
    // The current directory of C: as its parts, root first (empty at the root); nothing when
    // it cannot be given.
    std::optional<std::vector<std::string>> currentDirectoryOfC;
};

struct CanonicalPath {
    char drive = kCurrentDrive;
    // Where the parts start. Normally at the root of the drive. When the current directory is
    // too long for DOS to give (more than 63 characters), a relative name stays relative: the
    // parts start in the working directory, `levelsUp` directories above it, and the text is
    // "C:" followed by "..\" that many times and the name's parts.
    bool fromWorkingDirectory = false;
    std::size_t levelsUp = 0;
    // The parts after the start, in order. The last names the file; it is empty when the path
    // ends with a separator (or is the root itself), which names no file.
    std::vector<std::string> parts;
    // How many of the first parts are the current directory's, taken as they stand.
    std::size_t currentDirectoryParts = 0;
    // The path as built: drive, ":", the parts with their separators ("\" or "/" as written,
    // "\" between the current directory's parts).
    std::string text;
};

// Builds the canonical path of `name` (upper-casing, the drive, the current directory for a
// relative name, "." and "..", the part rules, "*" and "?", the length). Raises
// ErrorNumber::kBadFileName or kDeviceUnavailable.
CanonicalPath canonicalPath(std::string_view name, const Drives& drives);

// Puts one part through the part rules: a byte below 20h or one of "+,:;<=>[]| is refused, as
// is a second "."; a "." is put in before a ninth character when the part has none, and the
// extension keeps its first three characters. Letters are left as they are. Nothing when the
// part breaks a rule.
std::optional<std::string> shapePart(std::string_view part);

// Whether the part rules refuse this byte in a part: below 20h, or one of "+,:;<=>[]|.
bool refusedInPart(char c);

// The text with every letter a to z made A to Z, every other byte unchanged.
std::string upperCased(std::string_view text);

}  // namespace pager
