// Host names as DOS sees them: the kinds of match of one part, the short names of long names,
// and the device names.
#include "pager/names/host_names.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <unordered_set>

#include "pager/names/canonical_path.h"

namespace pager {
namespace {

constexpr std::size_t kBaseLength = 8;
constexpr std::size_t kExtensionLength = 3;
constexpr std::size_t kTailGroupLength = 6;  // the basis' characters before "~1" to "~9"
constexpr unsigned kLastTail = 999999;
constexpr char kDot = '.';
constexpr char kBlank = ' ';
constexpr char kTail = '~';
constexpr char kReplacement = '_';

struct DeviceRow {
    std::string_view name;
    std::string_view hostPath;
};

// The DOS device names and the host files that stand for them. DOS reads from the console and
// the serial ports; a printer and the clock have nothing here to read, and read as NUL does.
constexpr DeviceRow kDevices[] = {
    //  name      host file
    {"CON", "/dev/tty"},      // the console: the terminal
    {"AUX", "/dev/ttyS0"},    // the first serial port
    {"COM1", "/dev/ttyS0"},   // the serial ports
    {"COM2", "/dev/ttyS1"},   //
    {"COM3", "/dev/ttyS2"},   //
    {"COM4", "/dev/ttyS3"},   //
    {"NUL", "/dev/null"},     // the empty device
    {"PRN", "/dev/null"},     // the printers: nothing to read
    {"LPT1", "/dev/null"},    //
    {"LPT2", "/dev/null"},    //
    {"LPT3", "/dev/null"},    //
    {"CLOCK$", "/dev/null"},  // the clock driver: no host counterpart
};

const DeviceRow* deviceNamed(std::string_view base) {
    const std::string upper = upperCased(base);
    for (const DeviceRow& row : kDevices) {
        if (row.name == upper) return &row;
    }
    return nullptr;
}

// A byte that DOS refuses in a short name: those the part rules refuse, the wildcards and the
// separators.
bool refusedInShortName(char c) {
    return refusedInPart(c) || c == '*' || c == '?' || c == '\\' || c == '/';
}

// The length of the UTF-8 sequence that starts at text[at], or 1 when none does.
std::size_t characterLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 1;
    if (at + length > text.size()) return 1;
    for (std::size_t i = at + 1; i < at + length; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 1;
    }
    return length;
}

// At most `limit` characters of `text` as a short name holds them: dots left out, letters
// upper-cased, a refused or non-ASCII character as "_" (which makes the name `lossy`).
std::string shortNameCharacters(std::string_view text, std::size_t limit, bool& lossy) {
    std::string out;
    for (std::size_t at = 0; at < text.size() && out.size() < limit;) {
        const char c = text[at];
        if (static_cast<unsigned char>(c) >= 0x80) {
            out += kReplacement;
            lossy = true;
            at += characterLength(text, at);
            continue;
        }
        ++at;
        if (c == kDot) continue;
        if (refusedInShortName(c)) {
            out += kReplacement;
            lossy = true;
        } else {
            out += c;
        }
    }
    return upperCased(out);
}

// The kinds of match, best first.
enum class MatchKind : int {
    kExact,
    kIgnoringCase,
    kThroughPartRules,
    kShortName,
    kPlainCut,
    kNone,
};

// How an entry matches the part (compared without trailing blanks and dots) by the kinds that
// need no other entry: itself, ignoring case, through the part rules.
MatchKind directKind(std::string_view entry, std::string_view part) {
    const std::string_view name = comparedName(entry);
    if (name == part) return MatchKind::kExact;
    const std::string upper = upperCased(name);
    if (upper == upperCased(part)) return MatchKind::kIgnoringCase;
    // Hidden names ("." first) are refused by the rules, so never reached this way.
    if (entry.front() != kDot) {
        const std::optional<std::string> shaped = shapePart(upper);
        if (shaped && comparedName(*shaped) == part) return MatchKind::kThroughPartRules;
    }
    return MatchKind::kNone;
}

bool isEntry(std::string_view name) {
    return !name.empty() && name != "." && name != "..";
}

}  // namespace

std::string_view comparedName(std::string_view name) {
    const std::size_t last = name.find_last_not_of(" .");
    return last == std::string_view::npos ? std::string_view() : name.substr(0, last + 1);
}

std::optional<BasisName> basisName(std::string_view hostName) {
    if (hostName.empty() || hostName.front() == kDot) return std::nullopt;
    const std::string_view name = comparedName(hostName);
    std::string kept;  // the name without its blanks and leading dots
    for (char c : name) {
        if (c == kBlank || (c == kDot && kept.empty())) continue;
        kept += c;
    }
    if (kept.empty()) return std::nullopt;
    const std::size_t lastDot = kept.rfind(kDot);
    const std::string_view all = kept;
    bool lossy = false;
    BasisName basis;
    basis.base = shortNameCharacters(all.substr(0, lastDot), kBaseLength, lossy);
    if (lastDot != std::string_view::npos) {
        basis.extension = shortNameCharacters(all.substr(lastDot + 1), kExtensionLength, lossy);
    }
    // A device's name is the device, so a host file of that name needs a short name.
    basis.isTheName =
        !lossy && upperCased(name) == plainCut(basis) && deviceNamed(basis.base) == nullptr;
    return basis;
}

std::string plainCut(const BasisName& basis) {
    return basis.extension.empty() ? basis.base : basis.base + kDot + basis.extension;
}

std::vector<std::string> shortNames(std::span<const std::string> entries) {
    std::vector<std::optional<BasisName>> bases;
    bases.reserve(entries.size());
    std::unordered_set<std::string> taken;  // the names and short names given so far
    for (const std::string& entry : entries) {
        bases.push_back(isEntry(entry) ? basisName(entry) : std::nullopt);
        if (bases.back() && bases.back()->isTheName) taken.insert(plainCut(*bases.back()));
    }
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // std::string compares its bytes as unsigned char: byte order.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return entries[a] < entries[b]; });

    // Bases that agree in their first six characters and their extension try the same
    // names, so each group goes on from the tail after the last it was given.
    std::map<std::string, unsigned> nextTail;
    std::vector<std::string> names(entries.size());
    for (const std::size_t i : order) {
        if (!bases[i] || bases[i]->isTheName) continue;
        const BasisName& basis = *bases[i];
        const std::string group = basis.base.substr(0, kTailGroupLength) + kDot + basis.extension;
        unsigned& tail = nextTail.try_emplace(group, 1).first->second;
        for (; tail <= kLastTail; ++tail) {
            const std::string suffix = kTail + std::to_string(tail);
            BasisName tailed = basis;
            tailed.base = basis.base.substr(0, kBaseLength - suffix.size()) + suffix;
            std::string name = plainCut(tailed);
            if (taken.insert(name).second) {
                names[i] = std::move(name);
                ++tail;
                break;
            }
        }
    }
    return names;
}

int matchPart(std::span<const std::string> entries, std::string_view part) {
    const std::string_view key = comparedName(part);
    if (key.empty()) return -1;
    int best = -1;
    MatchKind bestKind = MatchKind::kNone;
    // Whether entry i is a better match of `kind` than the best so far.
    const auto better = [&](std::size_t i, MatchKind kind) {
        return best < 0 || kind < bestKind ||
               (kind == bestKind && entries[i] < entries[static_cast<std::size_t>(best)]);
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!isEntry(entries[i])) continue;
        const MatchKind kind = directKind(entries[i], key);
        if (kind != MatchKind::kNone && better(i, kind)) {
            best = static_cast<int>(i);
            bestKind = kind;
        }
    }
    if (best >= 0) return best;

    // The short names, made only when no entry gives the part more directly.
    const std::vector<std::string> tailed = shortNames(entries);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!tailed[i].empty() && tailed[i] == key && better(i, MatchKind::kShortName)) {
            best = static_cast<int>(i);
            bestKind = MatchKind::kShortName;
        }
    }
    if (best >= 0) return best;
    int only = -1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!isEntry(entries[i])) continue;
        const std::optional<BasisName> basis = basisName(entries[i]);
        if (!basis || plainCut(*basis) != key) continue;
        if (only >= 0) return -1;  // two entries give it: it names neither
        only = static_cast<int>(i);
    }
    return only;
}

std::optional<std::string_view> deviceHostPath(std::string_view part) {
    const std::string_view name = comparedName(part);
    const DeviceRow* device = deviceNamed(comparedName(name.substr(0, name.find(kDot))));
    if (device == nullptr) return std::nullopt;
    return device->hostPath;
}

}  // namespace pager
