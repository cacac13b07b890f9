// The line store: every line of the file in memory, in file order, read in two passes over
// channel 1 (count, then fill a table of exactly that size), and the page counts of 21 lines.
// A file that can be read only once (a device) is read once: the first pass keeps the lines
// the second one needs, and the second reads them from there.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "pager/lines/file_layer.h"
#include "pager/lines/line_table.h"
#include "pager/lines/stored_text.h"

namespace pager {

constexpr int kLinesPerPage = 21;  // lines on a page
// The file's channel: the main sequence's first open and both passes of the load use it.
constexpr int kFileChannel = 1;

// The counters are ints, counted up by 1. In a load that completes they stay below 32768 (the
// table's bound is refused from there on), and the page counts are the integer quotient of
// lineCount by 21 and its remainder: whole numbers, exact in any arithmetic that holds them.
struct LineStore {
    int lineCount = 0;      // the lines the first pass read
    int lineIndex = 0;      // the entry the second pass filled last
    int pageCount = 0;      // pages of 21 lines; also the number of the last page
    int pageRemainder = 0;  // lineCount MOD 21: the lines of a partly filled last page

    LineTable lineTable;  // entries 0..lineCount; entry 0 is always empty
    StoredText scratch;   // receives each line of the first pass; never looked at
    StoredText fileName;  // the name both opens use, kept in the data area like every text
    // A device's lines, kept by the first pass for the second (host memory, not the area's).
    std::optional<KeptLines> keptLines;

    // Entry `index` of the table, 0..lineCount (outside: ErrorNumber::kSubscriptOutOfRange).
    std::string_view entry(int index) const;
};

// The load: channel 1 is open on fileName when called. Counts the lines, closes, creates the
// table, opens again and fills entries 1..lineCount, then computes the page counts. Channel 1
// stays open. Raises PagerError on any failure, with the store as far as it got.
void loadLines(FileLayer& files, std::string_view fileName, LineStore& store);

// The load's steps, for loadLines and for tests that change the file between the passes.
// The first pass: counts the lines of channel 1 into lineCount (each read into scratch), on a
// device keeping them into keptLines too, closes the channel and creates the table
// (LineTable::create's errors).
void countLines(FileLayer& files, LineStore& store);
// The second pass: opens channel 1 on store.fileName again (on the kept lines, for a device),
// fills entries 1..lineCount (never beyond) and computes pageCount and pageRemainder.
void fillLines(FileLayer& files, LineStore& store);

// Line reading into the data area, on the file's channel. The file layer hands a line's bytes a
// piece at a time; each piece is joined to the line so far as a new text, after which the text
// it replaces gives its room back, so a long line is held twice for a moment.
//
// Reads the next line into `target`, whose old value gives its room back once the new one is
// made. Raises FileLayer::readLine's errors, and a line over 32767 bytes ErrorNumber::
// kIllegalFunctionCall, no room kOutOfStringSpace (the target left as it was).
void readLineInto(FileLayer& files, StoredText& target);
// The same into entry `index` of `table` (outside the table: ErrorNumber::kSubscriptOutOfRange,
// before anything is read).
void readLineInto(FileLayer& files, LineTable& table, int index);
// Reads on, as readLineInto `target` would one line after another, the lines that stand whole
// in what the host has given (FileLayer::readWholeLines), and returns how many. Only the last
// one is kept: the texts in between would each be replaced by the next. Reads none where the
// room could run short, which readLineInto then reads.
std::int64_t readWholeLinesInto(FileLayer& files, StoredText& target);
// The second pass's form: reads on into the entries first..last of `table`, as readLineInto
// each would, the lines that stand whole in what the host has given, and stops before a line
// whose text the free room cannot take (readLineInto then raises where the room runs out).
// Returns how many entries it filled.
int readWholeLinesInto(FileLayer& files, LineTable& table, int first, int last);

// pageCount and pageRemainder for a line count.
struct PageCounts {
    int pageCount = 0;
    int pageRemainder = 0;
};
PageCounts pageCountsFor(int lineCount);

}  // namespace pager
