// The rules by which bytes make lines, for the byte path (FileLayer::readLine's byte by byte
// gathering and the end-of-file test) and the bulk path (the plain runs, the lines that stand
// whole in the read-ahead and the block step of line_blocks.h) alike:
//
// - CR (0Dh) ends a line; a LF right after it goes with it. After one or more LFs, a CR is
//   kept in the text and does not end the line.
// - LF (0Ah) on its own is part of the line.
// - NUL (00h) is left out of the line.
// - 1Ah ends a disk file: it and everything after it are never read. On a device (a terminal,
//   a FIFO, a character device) it is a byte like any other.
// - Every other byte is plain: it is kept in the line as it is.
//
// The bulk path takes plain runs and lines of plain bytes ended by a CR; at any byte that is
// not plain it leaves the rest to the byte path.
#pragma once

namespace pager {

constexpr unsigned char kNul = 0x00;             // left out of a line
constexpr unsigned char kLineFeed = 0x0A;        // after a CR it goes with it
constexpr unsigned char kCarriageReturn = 0x0D;  // ends a line
constexpr unsigned char kEndOfFileMark = 0x1A;   // Ctrl-Z: the end of a disk file

// Whether the byte ends the file: the end mark, where it counts (on a disk file).
constexpr bool isEndMark(unsigned char byte, bool endMarkCounts) {
    return endMarkCounts && byte == kEndOfFileMark;
}

// Whether the byte is plain: kept in the line as it is, by the rules above.
constexpr bool isPlain(unsigned char byte, bool endMarkCounts) {
    return byte != kCarriageReturn && byte != kLineFeed && byte != kNul &&
           !isEndMark(byte, endMarkCounts);
}

}  // namespace pager
