// Line reading on the file layer's channels: a line ends at a carriage return only (a LF
// after it goes with it; after a LF a CR is kept as text), NUL is left out, 1Ah ends a disk
// file, and lines are gathered in pieces of 255 bytes. Lines that stand whole in what the host
// has given are taken in bulk: by readLine's first step, and by readBufferedLines for both
// passes of the load.
#include <algorithm>
#include <cstring>
#include <optional>

#include "pager/lines/file_layer.h"
#include "pager/lines/line_blocks.h"

namespace pager {
namespace {

// Where reading goes on after a line that stands whole in data[..fill): its plain bytes end at
// `end` with a CR, and the byte after the CR is there too. A LF after the CR goes with it; an
// end mark there ends a disk file. None when the line does not stand whole so.
struct LineEnd {
    std::size_t next;
    bool endsFile;
};
std::optional<LineEnd> wholeLineEnd(const unsigned char* data, std::size_t end, std::size_t fill,
                                    bool endMarkCounts) {
    if (!(end + 1 < fill && data[end] == kCarriageReturn)) return std::nullopt;
    if (data[end + 1] == kLineFeed) return LineEnd{end + 2, false};
    return LineEnd{end + 1, endMarkCounts && data[end + 1] == kEndOfFileMark};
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

// Joins the piece buffer to the line so far as a new text; the old text gives its room back
// once the new one exists, so a long line is held twice for a moment.
void FileLayer::joinPiece(StoredText& line) {
    if (line.empty()) {
        line = StoredText::store(area_, {piece_.data(), pieceFill_});
        pieceFill_ = 0;
        return;
    }
    std::string joined;
    joined.reserve(line.size() + pieceFill_);
    joined.append(line.view());
    joined.append(piece_.data(), pieceFill_);
    pieceFill_ = 0;
    line = StoredText::store(area_, joined);
}

// Takes the plain bytes that follow in the channel's buffer and stores them, as the line
// reading would one by one (joining each full piece); stops before any other byte and at the
// buffer's end. True when it took any.
bool FileLayer::keepPlainRun(FileChannel& channel, StoredText& line) {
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
        if (pieceFill_ == kPieceSize) joinPiece(line);
        if (at < stop) break;  // a byte that is not plain
    }
    return at != start;
}

void FileLayer::readLine(int number, StoredText& target) {
    readNextLine(number, target);
}

void FileLayer::readLine(int number, LineTable& table, int index) {
    table.checkIndex(index);
    StoredText line;
    readNextLine(number, line);
    table.take(index, std::move(line));
}

void FileLayer::readNextLine(int number, StoredText& target) {
    FileChannel& channel = openChannel(number);
    if (atEnd(channel)) raiseError(ErrorNumber::kInputPastEndOfFile);
    unsigned char byte = 0;

    // Most lines stand whole in the buffer: plain bytes, at most a piece of them, then the CR,
    // with the byte after it in the buffer too. Such a line is kept at once, as the gathering
    // below would keep it, with its CR and a LF after it.
    const unsigned char* const data = channel.readBuffer.data();
    const std::size_t from = channel.readPosition;
    const std::size_t end = plainEnd(data, from, std::min(channel.bufferFill, from + kPieceSize),
                                     channel.bufferFill, !channel.isDevice, blockScan_);
    if (const auto lineEnd = wholeLineEnd(data, end, channel.bufferFill, !channel.isDevice)) {
        // An end mark after the CR ends the channel, as the byte fetch would.
        channel.readPosition = lineEnd->next;
        if (lineEnd->endsFile) channel.moreData = false;
        target.replace(area_, {reinterpret_cast<const char*>(data) + from, end - from});
        return;
    }

    pieceFill_ = 0;
    StoredText line;

    // Plain: a CR ends the line. AfterLF (after one or more LFs): a CR is kept in the text and
    // does not end it. NUL is skipped in both and leads back to Plain; LF leads to AfterLF,
    // every other byte to Plain.
    enum class State : std::uint8_t { kPlain, kAfterLineFeed } state = State::kPlain;
    bool endedByCarriageReturn = false;
    for (;;) {
        // The plain bytes in the buffer, in bulk: each is stored and leads to Plain.
        if (keepPlainRun(channel, line)) state = State::kPlain;
        // Then one byte: one that is not plain, or the first of the next block.
        if (nextByte(channel, byte) == Fetch::kEnd) break;
        if (state == State::kPlain && byte == kCarriageReturn) {
            endedByCarriageReturn = true;
            break;
        }
        if (byte == kNul) {
            state = State::kPlain;
            continue;
        }
        piece_[pieceFill_++] = static_cast<char>(byte);
        if (pieceFill_ == kPieceSize) joinPiece(line);
        state = byte == kLineFeed ? State::kAfterLineFeed : State::kPlain;
    }
    // A LF right after the ending CR goes with it; any other byte begins the next line.
    if (endedByCarriageReturn && nextByte(channel, byte) == Fetch::kByte && byte != kLineFeed) {
        --channel.readPosition;
    }
    if (pieceFill_ > 0) joinPiece(line);
    target = std::move(line);
}

std::int64_t FileLayer::readBufferedLines(int number, StoredText& target) {
    return readLinesInBuffer(number, target);
}

std::int64_t FileLayer::readLinesInBuffer(int number, StoredText& target) {
    FileChannel& channel = openChannel(number);
    // Each line's new text is made before the old one gives its room back: with room for two
    // of the longest such texts, no line here can run short of it.
    if (area_->freeRoom() + target.room() < 2 * textRoom(kPieceSize)) return 0;
    if (!channel.moreData || channel.readAhead == nullptr) return 0;
    const unsigned char* const data = channel.readAhead.get();
    const std::size_t fill = channel.readAheadFill;
    const bool endMarkCounts = !channel.isDevice;
    std::size_t at = readAheadPositionOf(channel);
    std::int64_t count = 0;
    std::size_t lastFrom = 0;
    std::size_t lastEnd = 0;
    bool more = true;
    while (more) {
        // Whole blocks at a time where they allow it,
        const BlockRun run =
            crLfLinesInBlocks(data, at, fill, endMarkCounts, kPieceSize, blockScan_);
        if (run.lines > 0) {
            count += run.lines;
            lastFrom = run.lastFrom;
            lastEnd = run.lastEnd;
            at = run.next;
        }
        // then line by line to the end of the block that stopped them.
        const std::size_t blockEnd = std::min(fill, run.stoppedAt + kLineBlockSize);
        do {
            if (at >= fill || (endMarkCounts && data[at] == kEndOfFileMark)) {
                more = false;
                break;
            }
            // As readLine's own first step reads a line that stands whole in the buffer.
            const std::size_t end = plainEnd(data, at, std::min(fill, at + kPieceSize), fill,
                                             endMarkCounts, blockScan_);
            const auto lineEnd = wholeLineEnd(data, end, fill, endMarkCounts);
            if (!lineEnd) {
                more = false;
                break;
            }
            ++count;
            lastFrom = at;
            lastEnd = end;
            at = lineEnd->next;
            if (lineEnd->endsFile) {
                channel.moreData = false;
                more = false;
                break;
            }
        } while (at < blockEnd);
    }
    if (count == 0) return 0;
    continueAt(channel, at);
    // The texts in between were each replaced by the next; the last one stays.
    target = StoredText();
    target.replace(area_, {reinterpret_cast<const char*>(data) + lastFrom, lastEnd - lastFrom});
    return count;
}

int FileLayer::readBufferedLines(int number, LineTable& table, int first, int last) {
    return readLinesInBuffer(number, table, first, last);
}

int FileLayer::readLinesInBuffer(int number, LineTable& table, int first, int last) {
    FileChannel& channel = openChannel(number);
    if (!channel.moreData || channel.readAhead == nullptr) return 0;
    const unsigned char* const data = channel.readAhead.get();
    const std::size_t fill = channel.readAheadFill;
    const bool endMarkCounts = !channel.isDevice;
    std::size_t at = readAheadPositionOf(channel);
    int index = first;
    while (index <= last && at < fill && !(endMarkCounts && data[at] == kEndOfFileMark)) {
        // As readLine's own first step reads a line that stands whole in the buffer.
        const std::size_t end =
            plainEnd(data, at, std::min(fill, at + kPieceSize), fill, endMarkCounts, blockScan_);
        const auto lineEnd = wholeLineEnd(data, end, fill, endMarkCounts);
        if (!lineEnd || textRoom(end - at) > area_->freeRoom()) break;
        table.replace(index, {reinterpret_cast<const char*>(data) + at, end - at});
        ++index;
        at = lineEnd->next;
        if (lineEnd->endsFile) {
            channel.moreData = false;
            break;
        }
    }
    if (index == first) return 0;
    continueAt(channel, at);
    return index - first;
}

}  // namespace pager
