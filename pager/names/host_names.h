// Host names as DOS sees them: the names by which one part of a canonical path reaches an entry
// of a host directory (the entry's own name, the part rules' form of it, and the short names
// a FAT file system gives long names), and the DOS device names.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pager {

// A name as DOS compares names: without its trailing blanks and dots (DOS keeps a name as
// eight and three characters filled up with blanks, so "README.", "README " and "README" are
// one name).
std::string_view comparedName(std::string_view name);

// The basis of a host name's short name: the name without its trailing blanks and dots,
// upper-cased, its blanks and leading dots left out, every character DOS refuses in a name
// replaced by "_" (a character outside ASCII, one UTF-8 sequence, counts as one), then the
// first eight characters before the last dot (the other dots left out) and the first three
// after it.
struct BasisName {
    std::string base;       // 1 to 8 characters
    std::string extension;  // 0 to 3 characters
    // The name is already this 8.3 name, but for the case of its letters; it needs no
    // numeric tail.
    bool isTheName = false;
};

// Nothing for a hidden name (a leading ".") and for a name that leaves no character.
std::optional<BasisName> basisName(std::string_view hostName);

// The basis as one name: "BASE" or "BASE.EXT" (the plain cut of the host name).
std::string plainCut(const BasisName& basis);

// The short names with a numeric tail, one for each entry (empty where an entry has none: a
// hidden name, or one that is its own 8.3 name). Entries are numbered in the byte order of
// their names: the first of a basis gets "~1" after the basis' first six characters, the next
// "~2", and so on (fewer characters of the basis where the tail is longer), each the first tail
// that no other entry's name or short name holds yet.
std::vector<std::string> shortNames(std::span<const std::string> entries);

// Picks the directory entry that stands for one part of a canonical path, comparing both
// without trailing blanks and dots. Best first: an entry equal to the part, equal ignoring
// case, equal once put through the part rules, whose short name is the part, whose plain cut
// is the part when no other entry's is; within a kind the first in byte order. Hidden names are
// reached only by the first two (which the name rules never give). Returns the index into
// `entries`, or -1 when none matches.
int matchPart(std::span<const std::string> entries, std::string_view part);

// The host file that a DOS device name stands for, when the part is one (its extension does
// not count): CON the terminal, AUX and COM1 to COM4 the serial ports, NUL, PRN, LPT1 to LPT3
// and CLOCK$ the null device.
std::optional<std::string_view> deviceHostPath(std::string_view part);

}  // namespace pager
