// Finding files by their DOS names in the host directories that stand for the drives.
#include "desktop/file_lookup.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>

namespace desktop {
namespace {

// Turns a DOS name into a host path in two steps: the drive prefix picks a directory, then the
// name is tried there as written and, failing that, against every entry ignoring case. Nothing is
// cached, so each lookup reads the file system afresh. Errors met while checking or listing files
// end as an empty result.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// Follows symbolic links; a missing path or dangling link gives false instead of throwing.
bool isRegularFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

std::optional<DosPlace> placeOf(std::string_view dosName,
                                const std::filesystem::path& workingDirectory,
                                const std::filesystem::path& driveA) {
    const std::filesystem::path* directory = &workingDirectory;
    if (dosName.size() >= 2 && dosName[1] == ':') {
        if (dosName[0] != 'A' && dosName[0] != 'a') return std::nullopt;
        directory = &driveA;
        // The shortened view still points into the caller's text, which must outlive the returned
        // DosPlace.
        dosName.remove_prefix(2);
    }
    // Tested after the prefix is cut, so "A:" alone counts as empty.
    if (dosName.empty() || dosName.find_first_of("\\/") != std::string_view::npos)
        return std::nullopt;
    return DosPlace{*directory, dosName};
}

std::optional<std::filesystem::path> findInDirectory(const std::filesystem::path& directory,
                                                     std::string_view name) {
    std::filesystem::path exact = directory / std::string(name);
    if (isRegularFile(exact)) return exact;
    std::error_code error;
    std::filesystem::directory_iterator it(directory, error);
    if (error) return std::nullopt;
    std::optional<std::string> best;
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::string entry = it->path().filename().string();
        if (!equalIgnoringCase(entry, name) || !isRegularFile(it->path())) continue;
        // Listing order is unspecified, so keeping the smallest name makes the choice repeatable.
        if (!best || entry < *best) best = entry;
    }
    // A failed increment also ends the loop; the partial scan's best is dropped.
    if (error || !best) return std::nullopt;
    return directory / *best;
}

std::optional<std::filesystem::path> findDosFile(std::string_view dosName,
                                                 const std::filesystem::path& workingDirectory,
                                                 const std::filesystem::path& driveA) {
    std::optional<DosPlace> place = placeOf(dosName, workingDirectory, driveA);
    if (!place) return std::nullopt;
    return findInDirectory(place->directory, place->name);
}

}  // namespace desktop
