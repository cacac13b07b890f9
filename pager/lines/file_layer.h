// The pager's file layer: file channels 1 to 255 opened for reading on the canonical path,
// the end-of-file test, line reading (by the rules of line_rules.h; line_reader.cpp) and
// closing. It hands out bytes and lines' texts; keeping them is its caller's business, but a
// channel can also be opened on the lines a first pass kept of a file that can be read only
// once (kept_lines.h). Each open channel's record takes its room in the data area.
#pragma once

#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "pager/lines/data_area.h"
#include "pager/lines/kept_lines.h"
#include "pager/lines/line_blocks.h"
#include "pager/names/host_files.h"

namespace pager {

constexpr int kFirstChannel = 1;
constexpr int kLastChannel = 255;
constexpr std::size_t kPieceSize = 255;  // lines are gathered in pieces of this many bytes
// The host's reads under the channel's.
constexpr std::size_t kReadAheadSize = std::size_t{64} * 1024;
// The read watch's look that does not wait (FileLayer::watchReads) comes before a channel's
// first read, then before the read after this many bytes have been read since it looked last,
// or after this much time has passed since then (a slow disk), whichever comes first.
constexpr std::size_t kWatchEveryBytes = std::size_t{1} << 20;
constexpr std::chrono::milliseconds kWatchEveryTime{20};

// One open channel.
struct FileChannel {
    std::uint8_t number = 0;
    platform::OwnedFd handle;
    bool moreData = true;       // cleared for good at the file's end or at 1Ah
    bool isDevice = false;      // not a regular file; the 1Ah rule applies only when clear
    bool nonBlocking = false;   // a watched device: a read without data waits in the watch
    bool awaitsWriter = false;  // a FIFO not read yet: its first read waits for a writer
    // A file on a file system, until one of its reads is found to wait: each read first takes
    // only what the page cache holds (FileLayer::readHost).
    bool readsCacheFirst = false;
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
    // The read watch's last look: whether it has looked, what has been read since, and when.
    bool watched = false;
    std::size_t readSinceWatch = 0;
    std::chrono::steady_clock::time_point watchedAt{};
    std::string path;  // the canonical path
    Room room;         // the record's room in the data area
    // A channel opened on kept lines reads them, one after another, and no host file (it has
    // no handle, no read-ahead, and is a device).
    std::unique_ptr<KeptLines> keptLines;
    std::size_t nextKept = 0;  // the kept line that the next read gives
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
    // Opens the channel on the lines a first pass kept of the file `name`, a file that can be
    // read only once: as openForReading opens it, with the same checks of the channel and the
    // name and the same room, but the host is not asked again. The channel reads the kept
    // lines, then is at its end.
    void openOnKeptLines(int channel, std::string_view name, KeptLines lines);
    // True at the file's end and at the first 1Ah of a disk file. A channel not open:
    // ErrorNumber::kBadFileNameOrNumber.
    bool endOfFile(int channel);
    // Reads the next line and hands its bytes to `keep`, a piece of at most kPieceSize bytes at
    // a time, in order, as they are gathered (an empty line hands none); the line is the pieces
    // joined. Raises, as ErrorNumber: a channel not open kBadFileNameOrNumber, at its end
    // kInputPastEndOfFile, a failed read the host-error table's number, and whatever `keep`
    // raises, with the channel past the bytes handed so far.
    using PieceSink = std::function<void(std::string_view piece)>;
    void readLine(int channel, const PieceSink& keep);

    // What readWholeLines read: how many lines, and the last one's text (when there is one),
    // which lies in the channel's read-ahead and holds until the next read of the channel.
    struct WholeLines {
        std::int64_t count = 0;
        std::string_view last;
    };
    // Says of each line, given its text, whether readWholeLines reads it: false leaves it unread
    // and ends the reading.
    using LineFilter = std::function<bool(std::string_view text)>;
    // Reads on, as readLine would one line after another, the lines that stand whole in what the
    // host has given: plain bytes, at most a piece of them, ended by a CR with the byte after it
    // there. It stops before any other line, which readLine then reads, and before a line that
    // `take` refuses. Without `take` every such line is read, and runs of whole blocks of CR LF
    // lines are counted without a look at each (for the first pass, where only the count and
    // the last line matter).
    WholeLines readWholeLines(int channel, const LineFilter& take = {});
    // The way readWholeLines finds the blocks it can count whole: the fastest this machine
    // has, unless a test asks for another one (of blockScansHere()).
    void useBlockScan(BlockScan scan) { blockScan_ = scan; }
    // Closes the file and gives the record's room back; a channel not open: nothing. A failed
    // close still frees the channel, then raises the table's number.
    void close(int channel);

    // Watches the reads from the host: called with -1 before a read, at the pace of
    // kWatchEveryBytes and kWatchEveryTime (always before a channel's first), and, where a
    // device has no data yet or a FIFO no writer yet, with its descriptor to wait until it can
    // be read; so too, once, before the first read of a file on a file system that may wait
    // (its bytes are not in the page cache). With a watch, devices are read without blocking.
    // It may end the program by throwing (ProgramEnd, at an Esc typed while the load waits):
    // every layer the throw passes through, this one and the line store's reading included,
    // must stay safe when it is thrown through at any read, with each channel, text and room of
    // the data area owned by a value that gives it back as it is destroyed (CONTRIBUTING.md,
    // "The program's end").
    using ReadWatch = std::function<void(int waitFd)>;
    void watchReads(ReadWatch watch) { readWatch_ = std::move(watch); }
    // The clock that paces the watch: the monotonic clock, unless a test gives another.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    void useWatchClock(Clock clock) { clock_ = std::move(clock); }

    const std::shared_ptr<DataArea>& dataArea() const { return area_; }
    bool isOpen(int channel) const;
    // The open channel's record (ErrorNumber::kBadFileNameOrNumber when not open); for
    // inspection.
    const FileChannel& channel(int number) const;

  private:
    enum class Fetch : std::uint8_t { kByte, kEnd };
    FileChannel& openChannel(int number);
    CanonicalPath checkedPath(int number, std::string_view name) const;
    void install(int number, CanonicalPath path, OpenedHostFile file,
                 std::unique_ptr<KeptLines> keptLines);
    void readKeptLine(FileChannel& channel, const PieceSink& keep);
    bool watchDue(FileChannel& channel);
    bool refill(FileChannel& channel);
    ssize_t readHost(FileChannel& channel);
    void awaitWriter(FileChannel& channel);
    bool atEnd(FileChannel& channel);
    Fetch nextByte(FileChannel& channel, unsigned char& byte);
    bool keepPlainRun(FileChannel& channel, const PieceSink& keep);
    void skipNulRun(FileChannel& channel);
    void handPiece(const PieceSink& keep);

    std::shared_ptr<DataArea> area_;
    std::array<std::unique_ptr<FileChannel>, kLastChannel + 1> channels_;  // [0] unused
    std::array<char, kPieceSize> piece_{};
    std::size_t pieceFill_ = 0;
    ReadWatch readWatch_;
    Clock clock_ = [] { return std::chrono::steady_clock::now(); };
    BlockScan blockScan_ = fastestBlockScan();
};

}  // namespace pager
