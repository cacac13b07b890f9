// Fuzz target: the name rules of the open and the matching of a canonical path to host files.
// Any name: the canonical path is built or refused with ErrorNumber::kBadFileName or
// kDeviceUnavailable (the second exactly when a relative name's drive has no current
// directory); a path that is built holds no refused
// byte, no wildcard and no "." or ".." part (but the "..\" that lead a path relative to a
// working directory too long for DOS), stays within 129 characters, keeps its parts in the
// shape the part rules give them, and builds itself again unchanged. A too-long working
// directory adds nothing to a relative name's path. The matching picks the best entry of a
// directory by its five kinds (short names checked against a plain reference), every short name
// is a DOS name of its own, and a path is only ever matched to host files it names, within the
// directory it starts from, or to a device for a device name.
//
// Input: one byte choosing the drives (the current directory of C:), one byte giving the
// name's length, the name, then directory entries separated by "/" for the matching.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pager/base/errors.h"
#include "pager/names/canonical_path.h"
#include "pager/names/host_files.h"
#include "pager/names/host_names.h"
#include "tests/fuzz/fuzz_findings.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using pager::ErrorNumber;

constexpr std::string_view kRefusedInPart = "\"+,:;<=>[]|";
constexpr std::string_view kDeviceNames[] = {"CON",  "AUX",  "PRN",  "NUL",  "CLOCK$", "COM1",
                                             "COM2", "COM3", "COM4", "LPT1", "LPT2",   "LPT3"};

struct DrivesCase {
    pager::Drives drives;
    bool partsShaped;  // every part of the current directory is upper-case and shape-stable
};

// The current directories a name is judged against.
const std::vector<DrivesCase>& drivesCases() {
    static const std::vector<DrivesCase> cases = [] {
        std::vector<std::string> at63(4, "ABCDEFGH.IJK");
        at63.push_back("ABCDEFGH.IJ");
        return std::vector<DrivesCase>{
            {{pager::kCurrentDrive, std::vector<std::string>{"TMP", "X"}}, true},
            {{pager::kCurrentDrive, std::vector<std::string>{}}, true},
            // as a host directory gives them, not as the rules would shape them
            {{pager::kCurrentDrive, std::vector<std::string>{"tmp", "pgfuzzAbC123xyz", "a+b"}},
             false},
            {{pager::kCurrentDrive, std::nullopt}, true},
            // too long for DOS: relative names stay relative to it
            {{pager::kCurrentDrive, std::vector<std::string>(9, "ABCDEFGH.IJK")}, true},
            // the longest DOS gives, so that names run into the length limit
            {{pager::kCurrentDrive, at63}, true},
            {{pager::kCurrentDrive,
              std::vector<std::string>{"home", "someone", "projects with long names",
                                       "a directory of its own", "deeper still"}},
             false},
        };
    }();
    return cases;
}

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

char upperCase(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upperCased(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        c = upperCase(c);
    return upper;
}

bool hasLowerCase(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// The name's drive and the rest of it.
std::pair<char, std::string_view> driveOf(std::string_view name) {
    if (name.size() >= 2 && name[1] == ':') return {upperCase(name[0]), name.substr(2)};
    return {pager::kCurrentDrive, name};
}

bool isRelative(std::string_view name) {
    const std::string_view rest = driveOf(name).second;
    return rest.empty() || !isSeparator(rest.front());
}

// Whether the name is relative to a drive that has no current directory, which raises
// ErrorNumber::kDeviceUnavailable.
bool needsMissingDirectory(std::string_view name, const pager::Drives& drives) {
    return isRelative(name) &&
           (driveOf(name).first != pager::kCurrentDrive || !drives.currentDirectoryOfC);
}

// Whether DOS could not give the current directory: longer than 63 characters.
bool tooLongForDos(const pager::Drives& drives) {
    if (!drives.currentDirectoryOfC) return false;
    std::string joined;
    for (const std::string& part : *drives.currentDirectoryOfC)
        joined += (joined.empty() ? "" : "\\") + part;
    return joined.size() > 63;
}

// The parts of a text after its first `from` bytes, split at every separator.
std::vector<std::string> partsOf(std::string_view text, std::size_t from) {
    std::vector<std::string> parts(1);
    for (std::size_t i = from; i < text.size(); ++i) {
        if (isSeparator(text[i])) {
            parts.emplace_back();
        } else {
            parts.back() += text[i];
        }
    }
    return parts;
}

void checkPath(std::string_view name, const DrivesCase& c, const pager::CanonicalPath& path) {
    const std::string shown = fuzzing::escaped(name) + " -> " + fuzzing::escaped(path.text);
    fuzzing::check(path.text.size() <= pager::kMaxPathLength, "path longer than 129", shown);
    fuzzing::check(name.find_first_of("*?") == std::string_view::npos, "wildcard accepted", shown);
    const bool relativeForm = isRelative(name) && tooLongForDos(c.drives);
    fuzzing::check(path.fromWorkingDirectory == relativeForm,
                   "the path starts in the working directory where it should not, or not where "
                   "it should",
                   shown);
    fuzzing::check(path.text.size() >= 2 && path.text[0] == path.drive && path.text[1] == ':',
                   "path does not start with its drive", shown);
    std::vector<std::string> textParts;
    if (path.fromWorkingDirectory) {
        std::string ups;
        for (std::size_t i = 0; i < path.levelsUp; ++i)
            ups += "..\\";
        fuzzing::check(path.text.compare(2, ups.size(), ups) == 0,
                       "a relative path does not start with its levels up", shown);
        fuzzing::check(path.levelsUp <= c.drives.currentDirectoryOfC->size(),
                       "more levels up than the working directory has", shown);
        // An empty first part keeps a "." before it, or the path would start at the root.
        const bool dotFirst = path.levelsUp == 0 && path.text.compare(2, 2, ".\\") == 0;
        textParts = partsOf(path.text, 2 + ups.size() + (dotFirst ? 2 : 0));
        fuzzing::check(path.text.size() == 2 || !isSeparator(path.text[2]),
                       "a relative path that reads as one from the root", shown);
    } else {
        fuzzing::check(path.levelsUp == 0, "levels up in a path from the root", shown);
        fuzzing::check(path.text.size() >= 3 && isSeparator(path.text[2]),
                       "path does not start with the root", shown);
        textParts = partsOf(path.text, 3);
    }
    for (std::size_t i = 2; i < path.text.size(); ++i) {
        const auto b = static_cast<unsigned char>(path.text[i]);
        fuzzing::check(b >= 0x20, "control byte in the path", shown);
    }
    fuzzing::check(textParts == path.parts, "the parts differ from the text", shown);
    const auto& directory = c.drives.currentDirectoryOfC;
    fuzzing::check(
        path.currentDirectoryParts <= path.parts.size() &&
            (path.currentDirectoryParts == 0 ||
             (directory && std::equal(path.parts.begin(),
                                      path.parts.begin() +
                                          static_cast<std::ptrdiff_t>(path.currentDirectoryParts),
                                      directory->begin()))),
        "the current directory's parts are not its first parts", shown);
    for (std::size_t i = 0; i < path.parts.size(); ++i) {
        const std::string& p = path.parts[i];
        if (i < path.currentDirectoryParts && !c.partsShaped) continue;  // taken as it stands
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
        fuzzing::check(again.text == path.text && again.parts == path.parts &&
                           again.levelsUp == path.levelsUp &&
                           again.fromWorkingDirectory == path.fromWorkingDirectory,
                       "the path does not build itself again",
                       shown + " -> " + fuzzing::escaped(again.text));
    }
}

// From a working directory too long for DOS, a relative name gives the path it gives at the
// root, without the root; only ".." parts that the root has no part for differ.
void checkTooLongDirectoryAddsNothing(std::string_view name, const pager::Drives& drives) {
    if (!tooLongForDos(drives) || !isRelative(name) || driveOf(name).first != 'C') return;
    const pager::Drives atRoot{pager::kCurrentDrive, std::vector<std::string>{}};
    std::optional<pager::CanonicalPath> deep, root;
    try {
        deep = pager::canonicalPath(name, drives);
    } catch (const pager::PagerError&) {
    }
    try {
        root = pager::canonicalPath(name, atRoot);
    } catch (const pager::PagerError&) {
    }
    const std::string shown = fuzzing::escaped(name);
    if (root) {
        std::string expected = root->text.substr(3);
        if (!expected.empty() && isSeparator(expected.front())) expected = ".\\" + expected;
        if (expected.size() + 2 > pager::kMaxPathLength) {
            // The "." before an empty first part makes the path one longer than at the root.
            fuzzing::check(!deep, "a path longer than 129 is taken", shown);
            return;
        }
        fuzzing::check(deep && deep->levelsUp == 0 && deep->text == "C:" + expected &&
                           deep->parts == root->parts,
                       "a too-long working directory changes a relative name's path", shown);
    } else if (deep) {
        fuzzing::check(deep->levelsUp > 0, "a name refused at the root is taken", shown);
    }
}

// A plain reference for the short names: every entry's basis, then the tails one by one in
// byte order, each the first that no name holds yet.
struct ReferenceBasis {
    std::string base, extension;
    bool isTheName = false;
};

std::optional<ReferenceBasis> referenceBasis(const std::string& entry) {
    if (entry.empty() || entry.front() == '.') return std::nullopt;
    std::string name = entry;
    while (!name.empty() && (name.back() == ' ' || name.back() == '.'))
        name.pop_back();
    std::string kept;
    for (char c : name) {
        if (c != ' ' && !(c == '.' && kept.empty())) kept += c;
    }
    if (kept.empty()) return std::nullopt;
    const std::size_t dot = kept.rfind('.');
    bool lossy = false;
    // A character outside ASCII is one "_": a lead byte and the continuation bytes after it.
    const auto convert = [&](std::string_view text, std::size_t limit) {
        std::string out;
        for (std::size_t i = 0; i < text.size() && out.size() < limit; ++i) {
            const auto b = static_cast<unsigned char>(text[i]);
            if (b == '.') continue;
            if (b >= 0x80) {
                const std::size_t more = b >= 0xF0 && b <= 0xF4   ? 3
                                         : b >= 0xE0 && b <= 0xEF ? 2
                                         : b >= 0xC2 && b <= 0xDF ? 1
                                                                  : 0;
                bool whole = i + more < text.size();
                for (std::size_t k = 1; whole && k <= more; ++k)
                    whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
                if (whole) i += more;
            }
            const bool refused = b < 0x20 || b >= 0x80 ||
                                 std::string_view("\"+,:;<=>[]|*?\\/").find(static_cast<char>(b)) !=
                                     std::string_view::npos;
            lossy = lossy || refused;
            out += refused ? '_' : upperCase(static_cast<char>(b));
        }
        return out;
    };
    ReferenceBasis basis;
    basis.base = convert(std::string_view(kept).substr(0, dot), 8);
    if (dot != std::string::npos)
        basis.extension = convert(std::string_view(kept).substr(dot + 1), 3);
    const std::string cut =
        basis.extension.empty() ? basis.base : basis.base + "." + basis.extension;
    const bool device = std::find(std::begin(kDeviceNames), std::end(kDeviceNames), basis.base) !=
                        std::end(kDeviceNames);
    basis.isTheName = !lossy && upperCased(name) == cut && !device;
    return basis;
}

std::string cutOf(const ReferenceBasis& basis) {
    return basis.extension.empty() ? basis.base : basis.base + "." + basis.extension;
}

bool isEntry(const std::string& e) {
    return !e.empty() && e != "." && e != "..";
}

std::vector<std::string> referenceShortNames(const std::vector<std::string>& entries) {
    std::vector<std::optional<ReferenceBasis>> bases;
    std::set<std::string> taken;
    for (const std::string& e : entries) {
        bases.push_back(isEntry(e) ? referenceBasis(e) : std::nullopt);
        if (bases.back() && bases.back()->isTheName) taken.insert(cutOf(*bases.back()));
    }
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return entries[a] < entries[b]; });
    std::vector<std::string> names(entries.size());
    for (std::size_t i : order) {
        if (!bases[i] || bases[i]->isTheName) continue;
        for (unsigned n = 1;; ++n) {
            ReferenceBasis tailed = *bases[i];
            const std::string tail = "~" + std::to_string(n);
            tailed.base = tailed.base.substr(0, 8 - tail.size()) + tail;
            if (taken.insert(cutOf(tailed)).second) {
                names[i] = cutOf(tailed);
                break;
            }
        }
    }
    return names;
}

std::string withoutTrailing(std::string_view text) {
    std::string out(text);
    while (!out.empty() && (out.back() == ' ' || out.back() == '.'))
        out.pop_back();
    return out;
}

// The kinds of match that need no other entry, best first; -1: none.
int directKind(const std::string& entry, const std::string& key) {
    const std::string name = withoutTrailing(entry);
    if (name == key) return 0;
    if (upperCased(name) == upperCased(key)) return 1;
    if (entry.front() == '.') return -1;
    const std::optional<std::string> shaped = pager::shapePart(upperCased(name));
    return shaped && withoutTrailing(*shaped) == key ? 2 : -1;
}

// Every short name is a DOS name that the rules keep as it is, holds a tail, and is given to
// one entry only, none that an entry's own name holds.
void checkShortNames(const std::vector<std::string>& entries,
                     const std::vector<std::string>& names) {
    std::set<std::string> seen;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::optional<ReferenceBasis> basis =
            isEntry(entries[i]) ? referenceBasis(entries[i]) : std::nullopt;
        if (basis && basis->isTheName) seen.insert(cutOf(*basis));
    }
    for (const std::string& name : names) {
        if (name.empty()) continue;
        const std::optional<std::string> shaped = pager::shapePart(name);
        fuzzing::check(shaped && *shaped == name && !hasLowerCase(name) &&
                           name.find('~') != std::string::npos && name.size() <= 12 &&
                           name.front() != '.' && withoutTrailing(name) == name,
                       "a short name that is no DOS name", fuzzing::escaped(name));
        fuzzing::check(seen.insert(name).second, "a short name given twice",
                       fuzzing::escaped(name));
    }
}

void checkMatch(const std::vector<std::string>& entries, std::string_view part) {
    const std::vector<std::string> names = pager::shortNames(entries);
    fuzzing::check(names == referenceShortNames(entries), "short names differ from the reference's",
                   [&] {
                       std::string all;
                       for (const std::string& e : entries)
                           all += fuzzing::escaped(e) + "/";
                       return all;
                   });
    checkShortNames(entries, names);

    const int found = pager::matchPart(entries, part);
    const std::string shown = fuzzing::escaped(part);
    const std::string key = withoutTrailing(part);
    int bestKind = -1;
    std::size_t best = 0;
    const auto consider = [&](std::size_t i, int kind) {
        if (bestKind < 0 || kind < bestKind || (kind == bestKind && entries[i] < entries[best])) {
            bestKind = kind;
            best = i;
        }
    };
    for (std::size_t i = 0; !key.empty() && i < entries.size(); ++i) {
        if (!isEntry(entries[i])) continue;
        const int kind = directKind(entries[i], key);
        if (kind >= 0) consider(i, kind);
        if (!names[i].empty() && names[i] == key) consider(i, 3);
    }
    if (bestKind < 0 && !key.empty()) {
        std::vector<std::size_t> cuts;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto basis = isEntry(entries[i]) ? referenceBasis(entries[i]) : std::nullopt;
            if (basis && cutOf(*basis) == key) cuts.push_back(i);
        }
        if (cuts.size() == 1) consider(cuts.front(), 4);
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

// The directory the real matching starts from, with names of every kind in it, and a
// directory below it too deep for DOS to give as the current directory.
struct Fixture {
    fs::path root;
    pager::Drives drives;
    fs::path deep;
    pager::Drives deepDrives;
};

const Fixture& fixture() {
    static const Fixture made = [] {
        Fixture f;
        f.root = fs::current_path();
        f.deep = f.root / "a long directory/below it/and one more/and the last";
        for (const fs::path file : {"README.TXT",
                                    "readme.txt",
                                    "ReadMe.txt",
                                    "notes.markdown",
                                    "longfilename",
                                    "a b.txt",
                                    "\x82t\xff",
                                    "DIR1/INNER.TXT",
                                    "dir1/inner.txt",
                                    "sub/deeper/x.y",
                                    "sub/Longdirectory/f",
                                    "changelog.txt",
                                    "changelog-old.txt",
                                    "my.notes.txt",
                                    "with space.txt",
                                    "readme",
                                    "readme.",
                                    "nul.txt",
                                    "r\xc3\xa9sum\xc3\xa9.txt",
                                    "a long directory/up.txt",
                                    "a long directory/below it/and one more/x.txt"}) {
            fs::create_directories((f.root / file).parent_path());
            std::ofstream(f.root / file) << "x\r\n";
        }
        fs::create_directories(f.deep);
        std::ofstream(f.deep / "changelog.txt") << "x\r\n";
        fs::create_symlink("README.TXT", f.root / "link.txt");
        f.drives = pager::hostDrives();
        fs::current_path(f.deep);
        f.deepDrives = pager::hostDrives();
        fs::current_path(f.root);
        return f;
    }();
    return made;
}

// Matches the path to host files when it starts within the fixture, and checks that each host
// name on the way is the one the matching gives for its part, or a device for a device name.
void checkHostFile(const pager::CanonicalPath& path, const fs::path& workingDirectory) {
    const Fixture& f = fixture();
    fs::path at;
    std::string prefix;
    std::size_t first = 0;
    if (path.fromWorkingDirectory) {
        at = workingDirectory;
        prefix = "./";
        for (std::size_t i = 0; i < path.levelsUp; ++i) {
            if (at == f.root) return;  // out of the fixture
            at = at.parent_path();
            prefix += "../";
        }
    } else {
        const std::vector<std::string>& base = *f.drives.currentDirectoryOfC;
        if (path.drive != pager::kCurrentDrive || path.parts.size() <= base.size() ||
            !std::equal(base.begin(), base.end(), path.parts.begin())) {
            return;
        }
        at = f.root;
        prefix = f.root.string() + "/";
        first = base.size();
    }
    std::string host;
    try {
        host = pager::findHostFile(path);
    } catch (const pager::PagerError& error) {
        const ErrorNumber n = error.number();
        fuzzing::check(n == ErrorNumber::kFileNotFound || n == ErrorNumber::kPathNotFound,
                       "an unexpected error of the matching",
                       std::to_string(static_cast<int>(n)) + " for " + fuzzing::escaped(path.text));
        return;
    }
    const std::string last = withoutTrailing(path.parts.back());
    const std::string lastBase = withoutTrailing(last.substr(0, last.find('.')));
    if (std::find(std::begin(kDeviceNames), std::end(kDeviceNames), lastBase) !=
        std::end(kDeviceNames)) {
        fuzzing::check(host.starts_with("/dev/"), "a device name matched a file", host);
        return;
    }
    fuzzing::check(host.starts_with(prefix), "matched outside the directory", host);
    std::string_view rest = std::string_view(host).substr(prefix.size());
    for (std::size_t i = first; i < path.parts.size(); ++i) {
        const std::size_t slash = rest.find('/');
        const std::string name(rest.substr(0, slash));
        rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
        std::vector<std::string> entries;
        for (const auto& entry : fs::directory_iterator(at)) {
            entries.push_back(entry.path().filename().string());
        }
        const int found = pager::matchPart(entries, path.parts[i]);
        fuzzing::check(found >= 0 && entries[static_cast<std::size_t>(found)] == name,
                       "a host name the matching does not give",
                       fuzzing::escaped(name) + " for " + fuzzing::escaped(path.parts[i]));
        at /= name;
    }
    fuzzing::check(rest.empty(), "the host path has more parts than the path", host);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The run's working directory, removed when the process ends normally.
    static const testsupport::ScratchWorkingDir scratch("pgpath", testsupport::fastScratchRoot());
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
        fuzzing::check(n == ErrorNumber::kBadFileName || n == ErrorNumber::kDeviceUnavailable,
                       "a refusal with another error",
                       std::to_string(static_cast<int>(n)) + " for " + fuzzing::escaped(name));
        fuzzing::check(
            (n == ErrorNumber::kDeviceUnavailable) == needsMissingDirectory(name, c.drives),
            "error 68 where the drive is not the question", fuzzing::escaped(name));
    }
    if (path) {
        fuzzing::check(!needsMissingDirectory(name, c.drives),
                       "a relative name built without a current directory", fuzzing::escaped(name));
        checkPath(name, c, *path);
        checkMatch(entries, path->parts.back());
    }
    checkTooLongDirectoryAddsNothing(name, c.drives);
    checkMatch(entries, name);

    // The same name, against the host's own directory, and from the deep one below it.
    const Fixture& f = fixture();
    try {
        checkHostFile(pager::canonicalPath(name, f.drives), f.root);
    } catch (const pager::PagerError&) {
        // Refused names were checked above.
    }
    try {
        const pager::CanonicalPath fromDeep = pager::canonicalPath(name, f.deepDrives);
        fs::current_path(f.deep);
        checkHostFile(fromDeep, f.deep);
        fs::current_path(f.root);
    } catch (const pager::PagerError&) {
        fs::current_path(f.root);
    }
    return 0;
}
