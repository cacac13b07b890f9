// How the stand-in desktop finds a file by its DOS name: "A:" names the drive-A directory, a
// name without a drive the working directory, and the name is matched to the directory's
// entries ignoring case. Only regular files (or links to them) are found; other drive letters
// and names with a directory part find nothing.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace desktop {

// The directory a DOS name lies in and the name within it.
struct DosPlace {
    std::filesystem::path directory;
    std::string_view name;
};

// The place of a name: "A:ENGINE.PDM" on drive A, "ENGINE.PDM" in the working directory.
// None for another drive, an empty name, or a name with "\" or "/" in it.
std::optional<DosPlace> placeOf(std::string_view dosName,
                                const std::filesystem::path& workingDirectory,
                                const std::filesystem::path& driveA);

// The regular file in the directory whose name equals `name`, or else equals it ignoring case
// (the first such in byte order). None when there is none, or the directory cannot be read.
std::optional<std::filesystem::path> findInDirectory(const std::filesystem::path& directory,
                                                     std::string_view name);

// placeOf, then findInDirectory.
std::optional<std::filesystem::path> findDosFile(std::string_view dosName,
                                                 const std::filesystem::path& workingDirectory,
                                                 const std::filesystem::path& driveA);

}  // namespace desktop
