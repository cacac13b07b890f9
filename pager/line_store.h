// The line store: every line of the file in memory, in file order, read in two passes over
// channel 1 (count, then fill a table of exactly that size). A file that can be read only once (a
// device) is read once: the first pass keeps the lines the second one needs, and the second reads
// them from there.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "pager/lines/file_layer.h"
#include "pager/lines/line_table.h"
#include "pager/lines/stored_text.h"

namespace pager {

// The file's channel: the main sequence's first open and both passes of the load use it.
constexpr int kFileChannel = 1;

// The counters are ints, counted up by 1. In a load that completes they stay below 32768 (the
// table's bound is refused from there on).
struct LineStore {
    // What the load leaves for the page view.
    int lineCount = 0;    // the lines the first pass read
    LineTable lineTable;  // entries 0..lineCount; entry 0 is always empty

    // The load's own bookkeeping, which nothing after the load reads. Its texts keep their room
    // in the data area as long as the store lives, as the table's do.
    struct Load {
        int lineIndex = 0;    // the entry the second pass filled last
        StoredText scratch;   // receives each line of the first pass; never looked at
        StoredText fileName;  // the name both opens use, kept in the data area like every text
        // A device's lines, kept by the first pass for the second (host memory, not the area's).
        std::optional<KeptLines> keptLines;
    } load;

    // Entry `index` of the table, 0..lineCount (outside: ErrorNumber::kSubscriptOutOfRange).
    std::string_view entry(int index) const;
};

// The load: channel 1 is open on fileName when called. Counts the lines, closes, creates the
// table, opens again and fills entries 1..lineCount. Channel 1 stays open. Raises PagerError on any
// failure, with the store as far as it got.
void loadLines(FileLayer& files, std::string_view fileName, LineStore& store);

// The load's steps, for loadLines and for tests that change the file between the passes.
// The first pass: counts the lines of channel 1 into lineCount (each read into load.scratch),
// on a device keeping them into load.keptLines too, closes the channel and creates the table
// (LineTable::create's errors).
void countLines(FileLayer& files, LineStore& store);
// The second pass: opens channel 1 on load.fileName again (on the kept lines, for a device) and
// fills entries 1..lineCount (never beyond).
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

}  // namespace pager
