// The canonical path: upper-casing, the drive, the current directory of a relative name, the
// "." and ".." parts, the part rules, wildcards and the length.
#include "pager/names/canonical_path.h"

#include <algorithm>

#include "pager/base/errors.h"

namespace pager {
namespace {

constexpr std::size_t kBaseLength = 8;       // characters before a "." is put in
constexpr std::size_t kExtensionLength = 3;  // characters an extension keeps
constexpr char kDriveSeparator = ':';
constexpr char kBackslash = '\\';
constexpr std::string_view kRootPrefix = "C:\\";  // what a path from the root begins with
constexpr char kSlash = '/';
constexpr char kDot = '.';

// The bytes a part may not hold besides those below 20h: " + , : ; < = > [ ] |
constexpr std::string_view kRefusedInPart = "\x22\x2B\x2C\x3A\x3B\x3C\x3D\x3E\x5B\x5D\x7C";
// The wildcards, refused anywhere in the name.
constexpr std::string_view kWildcards = "*?";

bool isSeparator(char c) {
    return c == kBackslash || c == kSlash;
}

// Whether DOS can give the current directory: its parts joined by "\" within 63 characters.
bool fitsAsCurrentDirectory(const std::vector<std::string>& parts) {
    std::size_t length = parts.empty() ? 0 : parts.size() - 1;
    for (const std::string& part : parts)
        length += part.size();
    return length <= kMaxCurrentDirectoryLength;
}

// One part of the path with the separator written after it (0 when none follows).
struct Entry {
    std::string part;
    char separatorAfter = 0;
};

}  // namespace

bool refusedInPart(char c) {
    return static_cast<unsigned char>(c) < 0x20 || kRefusedInPart.find(c) != std::string_view::npos;
}

std::string upperCased(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

std::optional<std::string> shapePart(std::string_view part) {
    std::string shaped;
    bool hasDot = false;
    std::size_t baseLength = 0;
    std::size_t extensionLength = 0;
    for (char c : part) {
        if (refusedInPart(c)) return std::nullopt;
        if (c == kDot) {
            if (hasDot) return std::nullopt;
            hasDot = true;
            shaped += c;
            continue;
        }
        if (!hasDot) {
            if (baseLength < kBaseLength) {
                shaped += c;
                ++baseLength;
                continue;
            }
            // A ninth character: a "." goes in before it, and it begins the extension.
            shaped += kDot;
            hasDot = true;
        }
        if (extensionLength < kExtensionLength) {
            shaped += c;
            ++extensionLength;
        }
    }
    return shaped;
}

CanonicalPath canonicalPath(std::string_view name, const Drives& drives) {
    const std::string upper = upperCased(name);
    std::string_view rest = upper;

    CanonicalPath path;
    path.drive = drives.currentDrive;
    if (rest.size() >= 2 && rest[1] == kDriveSeparator) {
        path.drive = rest[0];
        rest.remove_prefix(2);
    }

    std::vector<Entry> entries;
    char root = kBackslash;
    std::size_t levelsAbove = 0;  // directories above the working directory, for ".." parts
    if (rest.empty() || !isSeparator(rest.front())) {
        // Relative: the drive's current directory, its parts as they stand; one too long for
        // DOS to give is left out, and the path starts in the working directory.
        if (path.drive != kCurrentDrive || !drives.currentDirectoryOfC) {
            raiseError(ErrorNumber::kDeviceUnavailable);
        }
        const std::vector<std::string>& directory = *drives.currentDirectoryOfC;
        if (fitsAsCurrentDirectory(directory)) {
            for (const std::string& part : directory) {
                entries.push_back({part, kBackslash});
            }
            path.currentDirectoryParts = directory.size();
        } else {
            path.fromWorkingDirectory = true;
            levelsAbove = directory.size();
        }
    } else {
        root = rest.front();
        rest.remove_prefix(1);
    }

    // The parts of the name, judged as they come (a part that a later ".." takes out must
    // still be a valid one).
    while (!rest.empty()) {
        const auto end = std::find_if(rest.begin(), rest.end(), isSeparator);
        const std::string_view part(rest.begin(), end);
        const char separator = end == rest.end() ? '\0' : *end;
        rest.remove_prefix(part.size() + (separator != 0 ? 1 : 0));

        if (part == ".") continue;
        if (part == "..") {
            if (!entries.empty()) {
                entries.pop_back();
                path.currentDirectoryParts = std::min(path.currentDirectoryParts, entries.size());
            } else if (path.levelsUp < levelsAbove) {
                ++path.levelsUp;
            } else {
                raiseError(ErrorNumber::kBadFileName);
            }
            continue;
        }
        if (!part.empty() && part.front() == kDot) raiseError(ErrorNumber::kBadFileName);
        std::optional<std::string> shaped = shapePart(part);
        if (!shaped) raiseError(ErrorNumber::kBadFileName);
        entries.push_back({std::move(*shaped), separator});
    }

    if (name.find_first_of(kWildcards) != std::string_view::npos) {
        raiseError(ErrorNumber::kBadFileName);
    }

    path.text += path.drive;
    path.text += kDriveSeparator;
    if (path.fromWorkingDirectory) {
        for (std::size_t i = 0; i < path.levelsUp; ++i) {
            path.text += "..";
            path.text += kBackslash;
        }
        // An empty first part (the name .\\X) would put a separator right after "C:", which
        // is the root: a "." goes before it.
        if (path.levelsUp == 0 && !entries.empty() && entries.front().part.empty()) {
            path.text += kDot;
            path.text += kBackslash;
        }
    } else {
        path.text += root;
    }
    const std::size_t partsFrom = path.text.size();
    for (const Entry& entry : entries) {
        path.text += entry.part;
        if (entry.separatorAfter != 0) path.text += entry.separatorAfter;
        path.parts.push_back(entry.part);
    }
    // A path in the working directory's form counts at least as the same parts would from the
    // root (C:\ and them), so that a name is refused there when it is at the root, and also
    // where the "." before an empty first part makes the path itself longer than 129.
    const std::size_t length =
        path.fromWorkingDirectory
            ? std::max(path.text.size(), kRootPrefix.size() + (path.text.size() - partsFrom))
            : path.text.size();
    if (length > kMaxPathLength) raiseError(ErrorNumber::kBadFileName);
    // A path that ends with a separator names a directory: its last part, the file, is empty.
    if (entries.empty() || entries.back().separatorAfter != 0) path.parts.emplace_back();
    return path;
}

}  // namespace pager
