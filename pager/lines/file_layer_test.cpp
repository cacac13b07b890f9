// The file layer: opening channels, the end-of-file test and line reading, closing, and the
// room a channel takes.
#include "pager/lines/file_layer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "pager/lines/stored_text.h"
#include "pager/testing/error_of.h"
#include "pager/testing/test_directory.h"
#include "tests/support/emulator_skip.h"

namespace pager {
namespace {

using pager::testkit::errorOf;

using pager::testkit::repeated;
using pager::testkit::TestDirectory;

class FileLayerTest : public testing::Test {
  protected:
    // Every line of channel 1, read as the load reads them: the test before each read.
    std::vector<std::string> readAll() {
        std::vector<std::string> lines;
        while (!files.endOfFile(1))
            lines.push_back(readLine(1));
        return lines;
    }
    // The next line of a channel, its pieces joined.
    std::string readLine(int channel) {
        std::string line;
        files.readLine(channel, [&line](std::string_view piece) { line += piece; });
        return line;
    }
    TestDirectory dir;
    FileLayer files;
};

using Lines = std::vector<std::string>;

TEST_F(FileLayerTest, ChannelNumbersAndNames) {
    dir.write("t.txt", "x");
    EXPECT_EQ(errorOf([&] { files.openForReading(1, ""); }), ErrorNumber::kBadFileNameOrNumber);
    EXPECT_EQ(errorOf([&] { files.openForReading(0, "t.txt"); }),
              ErrorNumber::kBadFileNameOrNumber);
    EXPECT_EQ(errorOf([&] { files.openForReading(256, "t.txt"); }),
              ErrorNumber::kBadFileNameOrNumber);
    EXPECT_EQ(errorOf([&] { files.endOfFile(1); }), ErrorNumber::kBadFileNameOrNumber);
    EXPECT_EQ(errorOf([&] { readLine(7); }), ErrorNumber::kBadFileNameOrNumber);
    EXPECT_EQ(errorOf([&] { files.openForReading(1, "a*.txt"); }), ErrorNumber::kBadFileName);
    EXPECT_EQ(errorOf([&] { files.openForReading(1, "none.txt"); }), ErrorNumber::kFileNotFound);
    files.close(1);    // not open: nothing
    files.close(300);  // no such channel: nothing
    files.openForReading(255, "t.txt");
    EXPECT_EQ(errorOf([&] { files.openForReading(255, "t.txt"); }),
              ErrorNumber::kBadFileNameOrNumber);
    files.openForReading(1, "t.txt");  // one file on two channels
    EXPECT_FALSE(files.endOfFile(1));
    EXPECT_FALSE(files.endOfFile(255));
    files.close(1);
    files.close(255);
    EXPECT_FALSE(files.isOpen(1));
    EXPECT_FALSE(files.isOpen(255));
    EXPECT_EQ(files.dataArea()->used(), 0u);
}

// Each operation raises for the step under way, wherever inside the layer the failure was
// found (the name rules, the host's open, the read, the data area): the report names the step.
TEST_F(FileLayerTest, AnErrorNamesTheStepUnderWay) {
    dir.write("t.txt", "");
    files.openForReading(2, "t.txt");
    const struct {
        Step step;
        std::function<void()> call;
    } cases[] = {
        {Step::kFirstOpen, [&] { files.openForReading(1, "a*.txt"); }},
        {Step::kSecondOpen, [&] { files.openForReading(1, "none.txt"); }},
        {Step::kFirstOpen, [&] { files.openForReading(2, "t.txt"); }},
        {Step::kFirstPassEndTest, [&] { files.endOfFile(3); }},
        {Step::kSecondPassRead, [&] { readLine(2); }},
        {Step::kFirstPassRead, [&] { files.readWholeLines(4); }},
        {Step::kSecondPassEndTest, [&] { files.channel(5); }},
        {Step::kNameStore, [&] { StoredText::store(files.dataArea(), std::string(40000, 'x')); }},
    };
    for (const auto& c : cases) {
        const int step = static_cast<int>(c.step);
        try {
            const StepUnderWay underWay(c.step);
            c.call();
            ADD_FAILURE() << "step " << step << ": no error";
        } catch (const PagerError& error) {
            EXPECT_EQ(error.step(), c.step) << step;
            EXPECT_EQ(error.where(), addressOf(c.step)) << step;
        }
    }
    // Outside every step, the same errors name none.
    EXPECT_EQ(errorOf([&] { files.endOfFile(3); }), ErrorNumber::kBadFileNameOrNumber);
    try {
        files.endOfFile(3);
    } catch (const PagerError& error) {
        EXPECT_EQ(error.step(), Step::kUnnamed);
    }
}

TEST_F(FileLayerTest, TheChannelRecord) {
    dir.write("readme.txt", "x");
    files.openForReading(1, "readme.txt");
    const FileChannel& channel = files.channel(1);
    const std::string path = dir.canonicalPrefix() + "README.TXT";
    EXPECT_EQ(channel.path, path);
    EXPECT_EQ(channel.number, 1);
    EXPECT_TRUE(channel.moreData);
    EXPECT_FALSE(channel.isDevice);
    EXPECT_EQ(channel.bufferFill, 0u);
    EXPECT_EQ(channel.readPosition, 0u);
    EXPECT_EQ(files.dataArea()->used(), (512 + path.size() + 1 + 32) / 2 * 2);
    files.close(1);
    EXPECT_EQ(files.dataArea()->used(), 0u);
}

std::size_t openDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

TEST_F(FileLayerTest, NoRoomForTheRecordIsOutOfMemoryAndKeepsNoFile) {
    dir.write("t.txt", "x");
    // Leave less room than the record needs.
    const std::size_t record = (512 + dir.canonicalPrefix().size() + 5 + 1 + 32) / 2 * 2;
    StoredText filler1 = StoredText::store(files.dataArea(), std::string(32767, 'f'));
    StoredText filler2 =
        StoredText::store(files.dataArea(), std::string(60768 - 32770 - record, 'g'));
    ASSERT_EQ(files.dataArea()->freeRoom(), record - 2);
    const std::size_t before = openDescriptors();
    EXPECT_EQ(errorOf([&] { files.openForReading(1, "t.txt"); }), ErrorNumber::kOutOfMemory);
    EXPECT_FALSE(files.isOpen(1));
    EXPECT_EQ(openDescriptors(), before);
    filler1 = StoredText();
    files.openForReading(1, "t.txt");
    EXPECT_TRUE(files.isOpen(1));
}

TEST_F(FileLayerTest, AFifoIsADeviceWhere1AhIsData) {
    ASSERT_EQ(::mkfifo((dir.path() / "pipe").c_str(), 0600), 0);
    // O_RDWR opens a FIFO without waiting; the bytes wait in the pipe for the reader.
    const int writer = ::open((dir.path() / "pipe").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const std::string bytes =
        "A\x1a"
        "B\r\nC\x1a";
    ASSERT_EQ(::write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    files.openForReading(1, "PIPE");
    ::close(writer);  // the reader sees the end once the bytes are read
    EXPECT_TRUE(files.channel(1).isDevice);
    EXPECT_EQ(readAll(), (Lines{"A\x1a"
                                "B",
                                "C\x1a"}));
}

// The writer of a FIFO: opens it for writing (the reader has it open already, so that the open
// does not wait), writes the bytes and closes it, on a thread of its own.
class FifoWriter {
  public:
    FifoWriter(const std::filesystem::path& fifo, std::string bytes)
        : thread_([fifo, bytes = std::move(bytes)] {
              // Not blocking, so that a reader that has gone makes the open fail (ENXIO) and
              // not wait for ever.
              const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
              if (fd < 0) return;
              ::fcntl(fd, F_SETFL, 0);
              (void)!::write(fd, bytes.data(), bytes.size());
              ::close(fd);
          }) {}
    ~FifoWriter() { thread_.join(); }
    FifoWriter(const FifoWriter&) = delete;
    FifoWriter& operator=(const FifoWriter&) = delete;

  private:
    std::thread thread_;
};

// A FIFO opened before any program writes to it waits for its first writer, in the watch, and
// its end is the end of that writer's data: one that writes lines gives them, one that comes and
// goes without a byte gives an empty file. The writer starts only once the load waits for it.
// Without a watch the first read waits itself.
TEST_F(FileLayerTest, AFifoOpenedBeforeItsWriterWaitsForIt) {
    const std::filesystem::path fifo = dir.path() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string bytes;
        Lines lines;
        bool watched;
    };
    const Case cases[] = {
        {"lines", "A\r\nB\r\n", {"A", "B"}, true},
        {"no byte", "", {}, true},
        {"lines, no watch", "A\r\nB", {"A", "B"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileLayer layer;
        std::optional<FifoWriter> writer;
        int waits = 0;
        if (c.watched) {
            layer.watchReads([&](int fd) {
                if (fd < 0) return;
                ++waits;
                if (!writer) writer.emplace(fifo, c.bytes);
                pollfd ready{fd, POLLIN, 0};
                ::poll(&ready, 1, -1);
            });
        }
        layer.openForReading(1, "pipe");
        if (!c.watched) writer.emplace(fifo, c.bytes);
        Lines lines;
        while (!layer.endOfFile(1)) {
            std::string line;
            layer.readLine(1, [&line](std::string_view piece) { line += piece; });
            lines.push_back(line);
        }
        EXPECT_EQ(lines, c.lines);
        if (c.watched) {
            EXPECT_GE(waits, 1);
        }
        layer.close(1);
        writer.reset();  // the writer has ended
    }
}

// The lines of a disk file by the rules alone, a byte at a time.
Lines linesByTheRules(std::string_view bytes) {
    Lines lines;
    std::string line;
    bool afterLineFeed = false;
    bool open = false;  // a line has begun
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == kEndOfFileMark) break;
        open = true;
        if (byte == kCarriageReturn && !afterLineFeed) {
            lines.push_back(std::exchange(line, {}));
            open = false;
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            continue;
        }
        afterLineFeed = byte == kLineFeed;
        if (byte != kNul) line += static_cast<char>(byte);
    }
    if (open) lines.push_back(line);
    return lines;
}

// The byte path (readLine) and the bulk path (readWholeLines, with and without a look at each
// line, then readLine where it stops) over the same bytes give the lines the rules give, at the
// edges where the paths hand over, with an end mark right after a CR LF, after a lone CR, or
// alone, the other bytes that are not plain, and runs of NUL bytes (within a line, after a LF,
// longer than a stride, a block or the read-ahead, up to an end mark). The file is lines of 8
// bytes ending in CR LF; the block step's strides of 128 bytes begin after the first line,
// which readLine reads.
TEST_F(FileLayerTest, TheBytePathAndTheBulkPathReadAlike) {
    static_assert(kLineStride == 128 && kReadAheadSize == 65536, "the edges below");
    const std::size_t edges[] = {
        63,    64,    65,     // a line's end and the next one's start
        71,    72,    73,     // within the first stride
        135,   136,   137,    // the first stride ends, the second begins
        263,   264,   265,    // the second ends, the third begins
        511,   512,   513,    // the channel's first block of 512 bytes ends
        65415, 65416, 65417,  // the last stride the step takes before the read-ahead's end
        65479, 65480, 65481,  // within the bytes after it, read line by line
        65535, 65536, 65537,  // the host's first read-ahead ends
    };
    const std::string nul(1, '\0');
    const std::string pieces[] = {
        "\x1a",
        "\r\n\x1a",
        "\r\x1a",
        "\r\n\r\n\x1a",
        "x\r",
        "x\r\r",
        "\r",
        "\n",
        "\r\r\n",
        "\n\r",
        nul,
        "ab" + nul + nul + nul + "cd\r\n",                // within a short line
        std::string(129, '\0'),                           // longer than a stride
        "\n" + std::string(600, '\0') + "\r",             // after a LF: the CR ends the line
        std::string(300, '\0') + "\x1a",                  // up to the end mark
        "\r" + std::string(kReadAheadSize + 1000, '\0'),  // a line of them, past a read-ahead
    };
    for (const std::size_t edge : edges) {
        for (const std::string& piece : pieces) {
            // Lines of 8 bytes ending in CR LF, with the piece put in so that it ends at the edge
            // (where it fits before it) and again so that it begins there.
            for (const std::size_t at : {edge - std::min(edge, piece.size()), edge}) {
                std::string bytes = repeated("abcdef\r\n", static_cast<int>(edge / 8 + 40));
                bytes.replace(at, piece.size(), piece);
                const Lines expected = linesByTheRules(bytes);
                SCOPED_TRACE(testing::PrintToString(std::string(piece)) + " at " +
                             std::to_string(at));
                dir.write("t.txt", bytes);
                for (const BlockScan scan : blockScansHere()) {
                    SCOPED_TRACE("block scan " + std::to_string(static_cast<int>(scan)));
                    files.useBlockScan(scan);
                    files.openForReading(1, "t.txt");
                    EXPECT_EQ(readAll(), expected);
                    files.close(1);

                    // Each line looked at, as the second pass reads.
                    files.openForReading(1, "t.txt");
                    Lines bulk;
                    while (!files.endOfFile(1)) {
                        bulk.push_back(readLine(1));
                        files.readWholeLines(1, [&bulk](std::string_view text) {
                            bulk.emplace_back(text);
                            return true;
                        });
                    }
                    EXPECT_EQ(bulk, expected);
                    files.close(1);

                    // Counted in blocks, as the first pass reads.
                    files.openForReading(1, "t.txt");
                    std::size_t count = 0;
                    std::string last;
                    while (!files.endOfFile(1)) {
                        ++count;
                        last = readLine(1);
                        const FileLayer::WholeLines read = files.readWholeLines(1);
                        count += static_cast<std::size_t>(read.count);
                        if (read.count > 0) last = read.last;
                    }
                    EXPECT_EQ(count, expected.size());
                    EXPECT_EQ(last, expected.empty() ? "" : expected.back());
                    files.close(1);
                }
            }
        }
    }
}

// The read watch looks (a call with -1) before the channel's first read, then before the read
// after a MiB has been read since its last look, or after its time has passed since then: with
// a clock that stands still it looks once per MiB, with one that moves on by that time at each
// read it looks before every read.
TEST_F(FileLayerTest, TheReadWatchLooksPerMibOrWhenItsTimeHasPassed) {
    SKIP_WHERE_EMULATED();
    static_assert(kWatchEveryBytes == 16 * kReadAheadSize, "the counts below");
    // 48 reads of a whole read-ahead, one of 100 bytes, and the read that finds the end.
    std::string bytes = repeated("abcdef\r\n", static_cast<int>(3 * kWatchEveryBytes / 8));
    bytes += std::string(100, 'x');
    dir.write("t.txt", bytes);
    struct Case {
        const char* name;
        std::chrono::milliseconds step;  // how far the clock moves at each read
        int looks;
    };
    const Case cases[] = {
        {"the clock stands still: before reads 1, 17, 33 and 49", std::chrono::milliseconds(0), 4},
        {"the clock moves on by the watch's time", kWatchEveryTime, 50},
        {"the clock moves on by less", kWatchEveryTime - std::chrono::milliseconds(1), 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::chrono::steady_clock::time_point now{};
        files.useWatchClock([&] { return now += c.step; });
        int looks = 0;
        files.watchReads([&looks](int fd) {
            EXPECT_EQ(fd, -1);  // a regular file never waits
            ++looks;
        });
        files.openForReading(1, "t.txt");
        std::size_t count = 0;
        while (!files.endOfFile(1)) {
            ++count;
            readLine(1);
            count += static_cast<std::size_t>(files.readWholeLines(1).count);
        }
        files.close(1);
        EXPECT_EQ(count, 3 * kWatchEveryBytes / 8 + 1);
        EXPECT_EQ(looks, c.looks);
    }
}

}  // namespace
}  // namespace pager
