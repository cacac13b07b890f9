// Line reading on the file layer's channels, by the rules of line_rules.h, with lines gathered
// in pieces of 255 bytes. Lines that stand whole in what the host has given are taken in bulk:
// by readLine's first step, and by readWholeLines.
#include <algorithm>
#include <cstring>
#include <optional>

#include "pager/lines/file_layer.h"
#include "pager/lines/line_blocks.h"
#include "pager/lines/line_rules.h"

namespace pager {
namespace {

// Where reading goes on after a line that stands whole in data[..fill): its plain bytes end at
// `end` with a CR, and the byte after the CR is there too. A LF after the CR goes with it; any
// other byte, the end mark too, is where the next read begins. None when the line does not
// stand whole so.
std::optional<std::size_t> wholeLineEnd(const unsigned char* data, std::size_t end,
                                        std::size_t fill) {
    if (!(end + 1 < fill && data[end] == kCarriageReturn)) return std::nullopt;
    return data[end + 1] == kLineFeed ? end + 2 : end + 1;
}

// The channel's position within the host's read-ahead.
std::size_t readAheadPositionOf(const FileChannel& channel) {
    return channel.readAheadPosition - channel.bufferFill + channel.readPosition;
}

// The channel goes on from `at` in its read-ahead: its block is taken anew from there.
void continueAt(FileChannel& channel, std::size_t at) {
    channel.readAheadPosition = at;
    channel.bufferFill = 0;
    channel.readPosition = 0;
}

}  // namespace

// Hands the piece buffer to the line's keeper and starts it again empty.
void FileLayer::handPiece(const PieceSink& keep) {
    const std::size_t fill = pieceFill_;
    pieceFill_ = 0;
    keep({piece_.data(), fill});
}

// Takes the plain bytes that follow in the channel's buffer into the piece buffer, as the line
// reading would one by one (handing on each full piece); stops before any other byte and at the
// buffer's end. True when it took any.
bool FileLayer::keepPlainRun(FileChannel& channel, const PieceSink& keep) {
    const unsigned char* const data = channel.readBuffer.data();
    const bool endMarkCounts = !channel.isDevice;
    const std::size_t start = channel.readPosition;
    std::size_t at = start;
    while (at < channel.bufferFill) {
        const std::size_t stop = std::min(channel.bufferFill, at + (kPieceSize - pieceFill_));
        const std::size_t end =
            plainEnd(data, at, stop, channel.bufferFill, endMarkCounts, blockScan_);
        std::memcpy(piece_.data() + pieceFill_, data + at, end - at);
        pieceFill_ += end - at;
        at = end;
        channel.readPosition = at;
        if (pieceFill_ == kPieceSize) handPiece(keep);
        if (at < stop) break;  // a byte that is not plain
    }
    return at != start;
}

// Skips the NUL bytes that follow, as the gathering below would skip them one at a time (each
// leads to Plain): at once to the end of the run in the host's read-ahead, and on through the
// host's reads after it, up to the first other byte or the channel's end.
void FileLayer::skipNulRun(FileChannel& channel) {
    for (;;) {
        const std::size_t end =
            nulRunEnd(channel.readAhead.get(), readAheadPositionOf(channel), channel.readAheadFill);
        continueAt(channel, end);
        if (end < channel.readAheadFill || !refill(channel)) return;
    }
}

// A kept line is handed on in pieces as the gathering below hands the same text: each full
// piece, then the rest.
void FileLayer::readKeptLine(FileChannel& channel, const PieceSink& keep) {
    const std::string_view text = channel.keptLines->text(channel.nextKept++);
    for (std::size_t at = 0; at < text.size(); at += kPieceSize) {
        keep(text.substr(at, kPieceSize));
    }
}

void FileLayer::readLine(int number, const PieceSink& keep) {
    FileChannel& channel = openChannel(number);
    if (atEnd(channel)) raiseError(ErrorNumber::kInputPastEndOfFile);
    if (channel.keptLines) {
        readKeptLine(channel, keep);
        return;
    }
    unsigned char byte = 0;

    // Most lines stand whole in the buffer: plain bytes, at most a piece of them, then the CR,
    // with the byte after it in the buffer too. Such a line is handed on at once, as the
    // gathering below would hand it, with its CR and a LF after it.
    const unsigned char* const data = channel.readBuffer.data();
    const std::size_t from = channel.readPosition;
    const std::size_t end = plainEnd(data, from, std::min(channel.bufferFill, from + kPieceSize),
                                     channel.bufferFill, !channel.isDevice, blockScan_);
    if (const auto next = wholeLineEnd(data, end, channel.bufferFill)) {
        channel.readPosition = *next;
        if (end > from) keep({reinterpret_cast<const char*>(data) + from, end - from});
        return;
    }

    pieceFill_ = 0;

    // Plain: a CR ends the line. AfterLF (after one or more LFs): a CR is kept in the text and
    // does not end it. NUL is skipped in both and leads back to Plain; LF leads to AfterLF,
    // every other byte to Plain.
    enum class State : std::uint8_t { kPlain, kAfterLineFeed } state = State::kPlain;
    bool endedByCarriageReturn = false;
    for (;;) {
        // The plain bytes in the buffer, in bulk: each is kept and leads to Plain.
        if (keepPlainRun(channel, keep)) state = State::kPlain;
        // Then one byte: one that is not plain, or the first of the next block.
        if (nextByte(channel, byte) == Fetch::kEnd) break;
        if (state == State::kPlain && byte == kCarriageReturn) {
            endedByCarriageReturn = true;
            break;
        }
        if (byte == kNul) {
            state = State::kPlain;
            skipNulRun(channel);
            continue;
        }
        piece_[pieceFill_++] = static_cast<char>(byte);
        if (pieceFill_ == kPieceSize) handPiece(keep);
        state = byte == kLineFeed ? State::kAfterLineFeed : State::kPlain;
    }
    // A LF right after the ending CR goes with it; any other byte begins the next line.
    if (endedByCarriageReturn && nextByte(channel, byte) == Fetch::kByte && byte != kLineFeed) {
        --channel.readPosition;
    }
    if (pieceFill_ > 0) handPiece(keep);
}

FileLayer::WholeLines FileLayer::readWholeLines(int number, const LineFilter& take) {
    FileChannel& channel = openChannel(number);
    WholeLines read;
    // A channel on kept lines has no read-ahead: readLine gives its lines one at a time.
    if (!channel.moreData || channel.readAhead == nullptr) return read;
    const unsigned char* const data = channel.readAhead.get();
    const std::size_t fill = channel.readAheadFill;
    const bool endMarkCounts = !channel.isDevice;
    std::size_t at = readAheadPositionOf(channel);
    std::size_t lastFrom = 0;
    std::size_t lastEnd = 0;
    bool more = true;
    while (more) {
        // Without a look at each line: whole blocks at a time where they allow it,
        std::size_t lineByLineTo = fill;
        if (!take) {
            const BlockRun run =
                crLfLinesInStrides(data, at, fill, endMarkCounts, kPieceSize, blockScan_);
            if (run.lines > 0) {
                read.count += run.lines;
                lastFrom = run.lastFrom;
                lastEnd = run.lastEnd;
                at = run.next;
            }
            lineByLineTo = std::min(fill, run.stoppedAt + kLineStride);
        }
        // then line by line, to the end of the block that stopped them.
        do {
            // As readLine's own first step reads a line that stands whole in the buffer. The
            // end mark is not plain: a line that begins at it does not stand whole, and stays
            // for the end-of-file test.
            const std::size_t end = plainEnd(data, at, std::min(fill, at + kPieceSize), fill,
                                             endMarkCounts, blockScan_);
            const auto next = wholeLineEnd(data, end, fill);
            const std::string_view text{reinterpret_cast<const char*>(data) + at, end - at};
            if (!next || (take && !take(text))) {
                more = false;
                break;
            }
            ++read.count;
            lastFrom = at;
            lastEnd = end;
            at = *next;
        } while (at < lineByLineTo);
        if (at >= fill) more = false;
    }
    if (read.count == 0) return read;
    continueAt(channel, at);
    read.last = {reinterpret_cast<const char*>(data) + lastFrom, lastEnd - lastFrom};
    return read;
}

}  // namespace pager
