// Fuzz target: the name rules of the open and the matching of a canonical path to host files.
// Any name: the canonical path is built or refused with error 64 or 68 (68 exactly when a
// relative name's drive has no current directory); a path that is built holds no refused
// byte, no wildcard and no "." or ".." part, stays within 129 characters, keeps its parts in
// the shape the part rules give them, and builds itself again unchanged. The matching picks
// the best entry of a directory by its three kinds, and a path is only ever matched to host
// files it names, within the directory it starts from.
//
// Input: one byte choosing the drives (the current directory of C:), one byte giving the
// name's length, the name, then directory entries separated by "/" for the matching.
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pager/canonical_path.h"
#include "pager/errors.h"
#include "pager/host_files.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;
using pager::ErrorNumber;

constexpr std::string_view kRefusedInPart = "\"+,:;<=>[]|";

struct DrivesCase {
    pager::Drives drives;
    bool partsShaped;  // every part of the current directory is upper-case and shape-stable
};

// The current directories a name is judged against.
const std::vector<DrivesCase>& drivesCases() {
    static const std::vector<DrivesCase> cases = {
        {{pager::kCurrentDrive, std::vector<std::string>{"TMP", "X"}}, true},
        {{pager::kCurrentDrive, std::vector<std::string>{}}, true},
        // as a host directory gives them, not as the rules would shape them
        {{pager::kCurrentDrive, std::vector<std::string>{"tmp", "pgfuzzAbC123xyz", "a+b"}}, false},
        {{pager::kCurrentDrive, std::nullopt}, true},
        // a deep one, so that names run into the length limit
        {{pager::kCurrentDrive, std::vector<std::string>(9, "ABCDEFGH.IJK")}, true},
    };
    return cases;
}

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

char upperCase(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool hasLowerCase(std::string_view text) {
    for (char c : text) {
        if (c >= 'a' && c <= 'z') return true;
    }
    return false;
}

// Whether the name is relative to a drive that has no current directory, which is error 68.
bool needsMissingDirectory(std::string_view name, const pager::Drives& drives) {
    char drive = pager::kCurrentDrive;
    if (name.size() >= 2 && name[1] == ':') {
        drive = upperCase(name[0]);
        name.remove_prefix(2);
    }
    const bool relative = name.empty() || !isSeparator(name.front());
    return relative && (drive != pager::kCurrentDrive || !drives.currentDirectoryOfC);
}

void checkPath(std::string_view name, const DrivesCase& c, const pager::CanonicalPath& path) {
    const std::string shown = fuzzing::escaped(name) + " -> " + fuzzing::escaped(path.text);
    fuzzing::check(path.text.size() <= pager::kMaxPathLength, "path longer than 129", shown);
    fuzzing::check(path.text.size() >= 3 && path.text[0] == path.drive && path.text[1] == ':' &&
                       isSeparator(path.text[2]),
                   "path does not start with its drive and the root", shown);
    fuzzing::check(name.find_first_of("*?") == std::string_view::npos, "wildcard accepted", shown);
    for (std::size_t i = 2; i < path.text.size(); ++i) {
        const auto b = static_cast<unsigned char>(path.text[i]);
        fuzzing::check(b >= 0x20, "control byte in the path", shown);
    }
    // The parts, as the text shows them.
    std::vector<std::string> textParts;
    std::string part;
    for (std::size_t i = 3; i <= path.text.size(); ++i) {
        if (i == path.text.size() || isSeparator(path.text[i])) {
            textParts.push_back(part);
            part.clear();
        } else {
            part += path.text[i];
        }
    }
    fuzzing::check(textParts == path.parts, "the parts differ from the text", shown);
    const auto& directory = c.drives.currentDirectoryOfC;
    for (const std::string& p : path.parts) {
        const bool fromDirectory =
            directory && std::find(directory->begin(), directory->end(), p) != directory->end();
        if (fromDirectory && !c.partsShaped) continue;  // taken as it stands
        fuzzing::check(p != "." && p != ".." && (p.empty() || p.front() != '.'),
                       "a dot part in the path", shown);
        fuzzing::check(p.find_first_of(kRefusedInPart) == std::string::npos,
                       "a refused byte in a part", shown);
        fuzzing::check(!hasLowerCase(p), "a lower-case letter in a part", shown);
        const std::optional<std::string> shaped = pager::shapePart(p);
        fuzzing::check(shaped && *shaped == p, "a part the rules would shape again", shown);
    }
    if (c.partsShaped) {
        const pager::CanonicalPath again = pager::canonicalPath(path.text, c.drives);
        fuzzing::check(again.text == path.text && again.parts == path.parts,
                       "the path does not build itself again",
                       shown + " -> " + fuzzing::escaped(again.text));
    }
}

// The kinds of match, best first; -1: none.
int matchKind(const std::string& entry, std::string_view part) {
    if (entry == part) return 0;
    std::string upper = entry;
    for (char& ch : upper)
        ch = upperCase(ch);
    std::string upperPart(part);
    for (char& ch : upperPart)
        ch = upperCase(ch);
    if (upper == upperPart) return 1;
    if (upper.front() == '.') return -1;
    const std::optional<std::string> shaped = pager::shapePart(upper);
    return shaped && *shaped == part ? 2 : -1;
}

void checkMatch(const std::vector<std::string>& entries, std::string_view part) {
    const int found = pager::matchPart(entries, part);
    const std::string shown = fuzzing::escaped(part);
    if (part.empty()) {
        fuzzing::check(found == -1, "an empty part matched", shown);
        return;
    }
    int bestKind = -1;
    std::size_t best = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& e = entries[i];
        if (e.empty() || e == "." || e == "..") continue;
        const int kind = matchKind(e, part);
        if (kind < 0) continue;
        if (bestKind < 0 || kind < bestKind || (kind == bestKind && e < entries[best])) {
            bestKind = kind;
            best = i;
        }
    }
    if (bestKind < 0) {
        fuzzing::check(found == -1, "a part matched no entry of its kinds", shown);
        return;
    }
    fuzzing::check(found >= 0 && static_cast<std::size_t>(found) < entries.size(),
                   "the best entry was not found", shown);
    fuzzing::check(entries[static_cast<std::size_t>(found)] == entries[best],
                   "not the best entry matched",
                   shown + ": " + fuzzing::escaped(entries[static_cast<std::size_t>(found)]) +
                       " instead of " + fuzzing::escaped(entries[best]));
}

// The directory the real matching starts from, with names of every kind in it.
struct Fixture {
    fs::path root;
    pager::Drives drives;
};

const Fixture& fixture() {
    static const Fixture made = [] {
        Fixture f;
        f.root = fs::current_path();
        for (const char* file : {"README.TXT", "readme.txt", "ReadMe.txt", "notes.markdown",
                                 "longfilename", "a b.txt", "\x82t\xff", "DIR1/INNER.TXT",
                                 "dir1/inner.txt", "sub/deeper/x.y", "sub/Longdirectory/f"}) {
            fs::create_directories((f.root / file).parent_path());
            std::ofstream(f.root / file) << "x\r\n";
        }
        fs::create_symlink("README.TXT", f.root / "link.txt");
        f.drives = pager::hostDrives();
        return f;
    }();
    return made;
}

// Matches the path to host files when it stays within the fixture, and checks that each host
// name on the way is the one the matching gives for its part.
void checkHostFile(const pager::CanonicalPath& path) {
    const Fixture& f = fixture();
    const std::vector<std::string>& base = *f.drives.currentDirectoryOfC;
    if (path.drive != pager::kCurrentDrive || path.parts.size() <= base.size() ||
        !std::equal(base.begin(), base.end(), path.parts.begin())) {
        return;
    }
    std::string host;
    try {
        host = pager::findHostFile(path);
    } catch (const pager::PagerError& error) {
        const ErrorNumber n = error.number();
        fuzzing::check(n == ErrorNumber::FileNotFound || n == ErrorNumber::PathNotFound,
                       "an unexpected error of the matching",
                       std::to_string(static_cast<int>(n)) + " for " + fuzzing::escaped(path.text));
        return;
    }
    const std::string prefix = f.root.string() + "/";
    fuzzing::check(host.starts_with(prefix), "matched outside the directory", host);
    fs::path at = f.root;
    std::string_view rest = std::string_view(host).substr(prefix.size());
    for (std::size_t i = base.size(); i < path.parts.size(); ++i) {
        const std::size_t slash = rest.find('/');
        const std::string name(rest.substr(0, slash));
        rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
        const std::string& part = path.parts[i];
        if (name != part) {
            std::vector<std::string> entries;
            for (const auto& entry : fs::directory_iterator(at)) {
                entries.push_back(entry.path().filename().string());
            }
            const int found = pager::matchPart(entries, part);
            fuzzing::check(found >= 0 && entries[static_cast<std::size_t>(found)] == name,
                           "a host name the matching does not give", name + " for " + part);
        }
        at /= name;
    }
    fuzzing::check(rest.empty(), "the host path has more parts than the path", host);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::enterScratchDirectory("pgpath");
    fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Input input(data, size);
    const DrivesCase& c = drivesCases()[input.byte() % drivesCases().size()];
    const std::string name(input.take(input.byte()));
    std::vector<std::string> entries;
    while (!input.empty()) {
        entries.emplace_back(input.until('/'));
    }

    std::optional<pager::CanonicalPath> path;
    try {
        path = pager::canonicalPath(name, c.drives);
    } catch (const pager::PagerError& error) {
        const ErrorNumber n = error.number();
        fuzzing::check(n == ErrorNumber::BadFileName || n == ErrorNumber::DeviceUnavailable,
                       "a refusal with another error",
                       std::to_string(static_cast<int>(n)) + " for " + fuzzing::escaped(name));
        fuzzing::check(
            (n == ErrorNumber::DeviceUnavailable) == needsMissingDirectory(name, c.drives),
            "error 68 where the drive is not the question", fuzzing::escaped(name));
    }
    if (path) {
        fuzzing::check(!needsMissingDirectory(name, c.drives),
                       "a relative name built without a current directory", fuzzing::escaped(name));
        checkPath(name, c, *path);
        checkMatch(entries, path->parts.back());
    }
    checkMatch(entries, name);

    // The same name, against the host's own directory.
    try {
        checkHostFile(pager::canonicalPath(name, fixture().drives));
    } catch (const pager::PagerError&) {
        // Refused names were checked above.
    }
    return 0;
}
