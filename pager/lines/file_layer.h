// The pager's file layer: file channels 1 to 255 opened for reading on the canonical path,
// the end-of-file test, line reading (a line ends at a carriage return only; 1Ah ends a disk
// file; line_reader.cpp), closing, and the line table, all in one data area.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "pager/lines/data_area.h"
#include "pager/lines/line_blocks.h"
#include "pager/lines/line_table.h"
#include "pager/names/host_files.h"

namespace pager {

constexpr int kFirstChannel = 1;
constexpr int kLastChannel = 255;
constexpr std::size_t kPieceSize = 255;  // lines are gathered in pieces of this many bytes
// The host's reads under the channel's.
constexpr std::size_t kReadAheadSize = std::size_t{64} * 1024;

// One open channel.
struct FileChannel {
    enum class Mode : std::uint8_t { kReading };

    std::uint8_t number = 0;
    Mode mode = Mode::kReading;
    platform::OwnedFd handle;
    bool moreData = true;      // cleared for good at the file's end or at 1Ah
    bool isDevice = false;     // not a regular file; the 1Ah rule applies only when clear
    bool nonBlocking = false;  // a watched device: a read without data waits in the watch
    std::array<unsigned char, kChannelBufferSize> readBuffer{};
    std::size_t bufferFill = 0;
    std::size_t readPosition = 0;
    // Below the channel's reads of 512 bytes, the host reads ahead in larger blocks, so that
    // each of them is a copy instead of a system call. Host memory, not the channel's room:
    // kReadAheadSize bytes, left uninitialised (a small file touches only what it fills), and
    // given back once the end-of-file test has found the channel at its end.
    std::unique_ptr<unsigned char[]> readAhead;
    std::size_t readAheadFill = 0;
    std::size_t readAheadPosition = 0;
    std::string path;  // the canonical path
    Room room;         // the record's room in the data area
};

// Owns the data area and the channels 1..255. Closing is automatic when it is destroyed. Every
// operation that can fail raises its PagerError for the step under way (StepUnderWay).
class FileLayer {
  public:
    // A fresh data area of 60,768 bytes, every channel closed.
    FileLayer();
    explicit FileLayer(std::shared_ptr<DataArea> area);
    FileLayer(const FileLayer&) = delete;
    FileLayer& operator=(const FileLayer&) = delete;
    ~FileLayer();  // closes every channel still open

    // Opens the file for reading. An empty name, a channel outside 1..255 or one already open:
    // ErrorNumber::kBadFileNameOrNumber; then the name rules (kBadFileName, kDeviceUnavailable),
    // the host's answer (kPathNotFound, kPathFileAccessError, kFileNotFound, ...) and the
    // channel's room (kOutOfMemory).
    void openForReading(int channel, std::string_view name);
    // True at the file's end and at the first 1Ah of a disk file. A channel not open:
    // ErrorNumber::kBadFileNameOrNumber.
    bool endOfFile(int channel);
    // Reads the next line into target, whose old value gives its room back. Raises, as
    // ErrorNumber: a channel not open kBadFileNameOrNumber, at its end kInputPastEndOfFile, a line
    // over 32767 bytes kIllegalFunctionCall, no room kOutOfStringSpace, a failed read the
    // host-error table's number.
    void readLine(int channel, StoredText& target);
    // The same into entry `index` of `table` (outside the table: ErrorNumber::
    // kSubscriptOutOfRange, before anything is read).
    void readLine(int channel, LineTable& table, int index);
    // Reads on, as readLine into `target` would one line after another, the lines that stand
    // whole in what the host has given: plain bytes, at most a piece of them, ended by a CR
    // with the byte after it there. Returns how many; it stops before any other line (and
    // where the room could run short), which readLine then reads. For the first pass, where
    // only the count and the last line's room matter: the lines go by without a copy each.
    std::int64_t readBufferedLines(int channel, StoredText& target);
    // The second pass's form: reads on into the entries first..last of `table`, as readLine
    // into each would, the lines that stand whole in what the host has given (as above), and
    // stops before any other line and before a line whose text the free room cannot take
    // (readLine then raises where the room runs out). Returns how many entries it filled.
    int readBufferedLines(int channel, LineTable& table, int first, int last);
    // The way readBufferedLines finds the blocks it can count whole: the fastest this machine
    // has, unless a test asks for another one (of blockScansHere()).
    void useBlockScan(BlockScan scan) { blockScan_ = scan; }
    // Closes the file and gives the record's room back; a channel not open: nothing. A failed
    // close still frees the channel, then raises the table's number.
    void close(int channel);

    // Watches the reads from the host: called with -1 before each read, and, where a device has
    // no data yet, with its descriptor to wait until it can be read. It may end the program by
    // throwing. With a watch, devices are read without blocking.
    using ReadWatch = std::function<void(int waitFd)>;
    void watchReads(ReadWatch watch) { readWatch_ = std::move(watch); }

    // The line table (LineTable::create: kOverflow, kSubscriptOutOfRange, kOutOfMemory).
    LineTable createLineTable(float upperBound);
    // Keeps a text in the data area (StoredText::store: kIllegalFunctionCall, kOutOfStringSpace).
    StoredText storeText(std::string_view bytes);

    const std::shared_ptr<DataArea>& dataArea() const { return area_; }
    bool isOpen(int channel) const;
    // The open channel's record (ErrorNumber::kBadFileNameOrNumber when not open); for
    // inspection.
    const FileChannel& channel(int number) const;

  private:
    enum class Fetch : std::uint8_t { kByte, kEnd };
    FileChannel& openChannel(int number);
    void readNextLine(int channel, StoredText& target);
    std::int64_t readLinesInBuffer(int channel, StoredText& target);
    int readLinesInBuffer(int channel, LineTable& table, int first, int last);
    bool refill(FileChannel& channel);
    bool atEnd(FileChannel& channel);
    Fetch nextByte(FileChannel& channel, unsigned char& byte);
    bool keepPlainRun(FileChannel& channel, StoredText& line);
    void joinPiece(StoredText& line);

    std::shared_ptr<DataArea> area_;
    std::array<std::unique_ptr<FileChannel>, kLastChannel + 1> channels_;  // [0] unused
    std::array<char, kPieceSize> piece_{};
    std::size_t pieceFill_ = 0;
    ReadWatch readWatch_;
    BlockScan blockScan_ = fastestBlockScan();
};

}  // namespace pager
