// The load: both passes, the table, the page counts and the limits of the data area, each
// error checked where it comes.
#include "pager/line_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "pager/page_view.h"
#include "pager/testing/error_of.h"
#include "pager/testing/test_directory.h"
#include "platform/host/write_all.h"

namespace pager {
namespace {

using pager::testkit::errorOf;
using pager::testkit::repeated;
using pager::testkit::TestDirectory;

constexpr std::string_view kName = "T.TXT";

class LineStoreTest : public testing::Test {
  protected:
    // Writes the file and loads it as the main sequence does: open, then the load.
    void load(std::string_view contents) {
        dir.write("t.txt", contents);
        files.openForReading(kFileChannel, kName);
        loadLines(files, kName, store);
    }
    ErrorNumber loadError(std::string_view contents) {
        try {
            load(contents);
        } catch (const PagerError& error) {
            return error.number();
        }
        ADD_FAILURE() << "the load succeeded";
        return ErrorNumber{};
    }
    // The room of the open channel and of the kept name, from the sizes of the data area.
    std::size_t channelAndNameRoom() const {
        const std::size_t path = dir.canonicalPrefix().size() + kName.size();
        return (512 + path + 1 + 32) / 2 * 2 + (kName.size() + 1) / 2 * 2 + 2;
    }
    TestDirectory dir;
    FileLayer files;
    LineStore store;
};

TEST_F(LineStoreTest, PageCountsOfLoadedFiles) {
    struct Case {
        int lines, pageCount, pageRemainder;
    };
    const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {21, 1, 0}, {22, 2, 1}, {41, 2, 20}, {42, 2, 0}};
    for (const Case& c : cases) {
        FileLayer layer;
        LineStore loaded;
        dir.write("t.txt", repeated("line\r\n", c.lines));
        layer.openForReading(kFileChannel, kName);
        loadLines(layer, kName, loaded);
        EXPECT_EQ(loaded.lineCount, c.lines);
        EXPECT_EQ(loaded.load.lineIndex, c.lines);
        EXPECT_EQ(pageCountsFor(loaded.lineCount).pageCount, c.pageCount) << c.lines;
        EXPECT_EQ(pageCountsFor(loaded.lineCount).pageRemainder, c.pageRemainder) << c.lines;
        EXPECT_EQ(loaded.lineTable.upperBound(), c.lines);
        EXPECT_EQ(loaded.entry(0), "");
        EXPECT_TRUE(layer.isOpen(kFileChannel));  // open again, at the file's end
        EXPECT_TRUE(layer.endOfFile(kFileChannel));
    }
}

TEST_F(LineStoreTest, EntriesHoldTheLinesInFileOrder) {
    load(
        "one\r\n\r\nthree\nstill three\r\x1a"
        "four\r\n");
    EXPECT_EQ(store.lineCount, 3);
    EXPECT_EQ(store.entry(0), "");
    EXPECT_EQ(store.entry(1), "one");
    EXPECT_EQ(store.entry(2), "");
    EXPECT_EQ(store.entry(3), "three\nstill three");
    EXPECT_THROW(store.entry(4), PagerError);
    EXPECT_EQ(store.load.scratch.view(), "three\nstill three");  // the first pass's last line
}

TEST_F(LineStoreTest, FiveHundredLinesOfSixtyBytesLoad) {
    load(repeated(std::string(60, 'x') + "\r\n", 500));
    EXPECT_EQ(store.lineCount, 500);
    EXPECT_EQ(store.entry(500), std::string(60, 'x'));
    // Every line, the scratch line, the table, the channel and the name, and nothing else.
    EXPECT_EQ(files.dataArea()->used(), 500 * 62 + 62 + (4 * 500 + 12) + channelAndNameRoom());
}

TEST_F(LineStoreTest, AThousandLinesOfSixtyBytesRunOutInTheSecondPass) {
    EXPECT_EQ(loadError(repeated(std::string(60, 'x') + "\r\n", 1000)),
              ErrorNumber::kOutOfStringSpace);
    EXPECT_EQ(store.lineCount, 1000);
    // Room before the second pass's lines: the table, the first pass's last line, the channel
    // and the name; each line takes 62. The first line that does not fit is the error's.
    const std::size_t taken = (4 * 1000 + 12) + 62 + channelAndNameRoom();
    const auto firstNotFitting = static_cast<int>((60768 - taken) / 62 + 1);
    EXPECT_EQ(store.load.lineIndex, firstNotFitting);
    EXPECT_EQ(store.entry(firstNotFitting), "");
    EXPECT_EQ(store.entry(firstNotFitting - 1), std::string(60, 'x'));
}

TEST_F(LineStoreTest, AFortyThousandByteLineRunsOutInTheFirstPass) {
    EXPECT_EQ(loadError(std::string(40000, 'z')), ErrorNumber::kOutOfStringSpace);
    EXPECT_EQ(store.lineCount, 1);
    EXPECT_EQ(store.lineTable.upperBound(), -1);  // no table was made
    EXPECT_TRUE(files.isOpen(kFileChannel));
}

// Each failing step of the load names itself in the report's address: running out of room in
// the first pass and in the second are two steps, though both come from the same reading; the
// table's limits are its creation; a file gone before the second open is that open.
TEST_F(LineStoreTest, EachFailingStepOfTheLoadNamesItself) {
    struct Case {
        const char* name;
        std::string contents;
        ErrorNumber number;
        Step step;
    };
    const Case cases[] = {
        {"a line too long for two copies", std::string(40000, 'z'), ErrorNumber::kOutOfStringSpace,
         Step::kFirstPassRead},
        {"too many lines for the room", repeated(std::string(60, 'x') + "\r\n", 1000),
         ErrorNumber::kOutOfStringSpace, Step::kSecondPassRead},
        {"a table of 32768 entries", repeated("\r\n", 32768), ErrorNumber::kOverflow,
         Step::kTableCreate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileLayer layer;
        LineStore loaded;
        dir.write("t.txt", c.contents);
        layer.openForReading(kFileChannel, kName);
        try {
            loadLines(layer, kName, loaded);
            ADD_FAILURE() << "the load succeeded";
        } catch (const PagerError& error) {
            EXPECT_EQ(error.number(), c.number);
            EXPECT_EQ(error.step(), c.step);
            EXPECT_EQ(error.where(), addressOf(c.step));
        }
    }
    EXPECT_NE(addressOf(Step::kFirstPassRead), addressOf(Step::kSecondPassRead));

    dir.write("t.txt", "a\r\n");
    files.openForReading(kFileChannel, kName);
    store.load.fileName = StoredText::store(files.dataArea(), kName);
    countLines(files, store);
    std::filesystem::remove(dir.path() / "t.txt");
    try {
        fillLines(files, store);
        ADD_FAILURE() << "the second open succeeded";
    } catch (const PagerError& error) {
        EXPECT_EQ(error.number(), ErrorNumber::kFileNotFound);
        EXPECT_EQ(error.step(), Step::kSecondOpen);
    }
}

TEST_F(LineStoreTest, TableLimitsComeAfterTheFirstPass) {
    struct Case {
        int emptyLines;
        ErrorNumber expected;
    };
    const Case cases[] = {
        {32768, ErrorNumber::kOverflow},
        {16384, ErrorNumber::kSubscriptOutOfRange},
        {15500, ErrorNumber::kOutOfMemory},
    };
    for (const Case& c : cases) {
        FileLayer layer;
        LineStore loaded;
        dir.write("t.txt", repeated("\r\n", c.emptyLines));
        layer.openForReading(kFileChannel, kName);
        try {
            loadLines(layer, kName, loaded);
            ADD_FAILURE() << c.emptyLines << " lines loaded";
        } catch (const PagerError& error) {
            EXPECT_EQ(error.number(), c.expected) << c.emptyLines;
        }
        EXPECT_EQ(loaded.lineCount, c.emptyLines);  // the whole first pass ran
        EXPECT_EQ(loaded.load.lineIndex, 0);
        EXPECT_FALSE(layer.isOpen(kFileChannel));  // closed before the table
    }
}

TEST_F(LineStoreTest, TheSecondOpenFailingIsAnError) {
    dir.write("t.txt", "a\r\n");
    files.openForReading(kFileChannel, kName);
    store.load.fileName = StoredText::store(files.dataArea(), kName);
    countLines(files, store);
    std::filesystem::remove(dir.path() / "t.txt");
    EXPECT_THROW(fillLines(files, store), PagerError);
}

TEST_F(LineStoreTest, AFileThatGrowsBetweenThePassesKeepsTheCountedLines) {
    dir.write("t.txt", "a\r\nb\r\n");
    files.openForReading(kFileChannel, kName);
    store.load.fileName = StoredText::store(files.dataArea(), kName);
    countLines(files, store);
    const std::size_t before = files.dataArea()->used();
    dir.write("t.txt", "A\r\nB\r\nC\r\nD\r\n");
    fillLines(files, store);
    EXPECT_EQ(store.lineCount, 2);
    EXPECT_EQ(store.load.lineIndex, 2);
    EXPECT_EQ(store.entry(1), "A");
    EXPECT_EQ(store.entry(2), "B");
    EXPECT_EQ(pageCountsFor(store.lineCount).pageCount, 1);
    // The extra lines were not kept anywhere: only two lines and the channel took room.
    const std::size_t channel = files.dataArea()->used() - before - std::size_t{2} * 4;
    EXPECT_EQ(channel, (512 + dir.canonicalPrefix().size() + kName.size() + 1 + 32) / 2 * 2);
}

TEST_F(LineStoreTest, AFileThatShrinksLeavesTheLastEntriesEmpty) {
    dir.write("t.txt", "a\r\nb\r\nc\r\n");
    files.openForReading(kFileChannel, kName);
    store.load.fileName = StoredText::store(files.dataArea(), kName);
    countLines(files, store);
    dir.write("t.txt", "X\r\n");
    fillLines(files, store);
    EXPECT_EQ(store.lineCount, 3);
    EXPECT_EQ(store.load.lineIndex, 1);
    EXPECT_EQ(store.entry(1), "X");
    EXPECT_EQ(store.entry(2), "");
    EXPECT_EQ(store.entry(3), "");
    EXPECT_EQ(pageCountsFor(store.lineCount).pageCount, 1);
    EXPECT_EQ(pageCountsFor(store.lineCount).pageRemainder, 3);
}

// The first pass over `bytes` in an area of `areaSize`, line by line (no bulk step) and with
// the bulk step in each way of finding whole blocks that this machine has: the same count, the
// same error, the same last text with the same room, and the same room in the data area.
void expectBulkReadsAsLineByLine(TestDirectory& dir, const std::string& bytes,
                                 std::size_t areaSize) {
    dir.write("t.txt", bytes);
    FileLayer plain(std::make_shared<DataArea>(areaSize));
    plain.openForReading(kFileChannel, kName);
    StoredText plainScratch;
    int plainCount = 0;
    ErrorNumber plainError{};
    try {
        while (!plain.endOfFile(kFileChannel)) {
            ++plainCount;
            readLineInto(plain, plainScratch);
        }
    } catch (const PagerError& error) {
        plainError = error.number();
    }

    for (const BlockScan scan : blockScansHere()) {
        SCOPED_TRACE("block scan " + std::to_string(static_cast<int>(scan)));
        FileLayer bulk(std::make_shared<DataArea>(areaSize));
        bulk.useBlockScan(scan);
        bulk.openForReading(kFileChannel, kName);
        LineStore counted;
        ErrorNumber bulkError{};
        try {
            while (!bulk.endOfFile(kFileChannel)) {
                ++counted.lineCount;
                readLineInto(bulk, counted.load.scratch);
                counted.lineCount +=
                    static_cast<int>(readWholeLinesInto(bulk, counted.load.scratch));
            }
        } catch (const PagerError& error) {
            bulkError = error.number();
        }
        EXPECT_EQ(counted.lineCount, plainCount);
        EXPECT_EQ(bulkError, plainError);
        EXPECT_EQ(counted.load.scratch.view(), plainScratch.view());
        EXPECT_EQ(counted.load.scratch.room(), plainScratch.room());
        EXPECT_EQ(bulk.dataArea()->used(), plain.dataArea()->used());
    }
}

// Pieces of a file and their weights.
struct Piece {
    std::string_view bytes;
    int weight;
};

std::string randomFile(std::mt19937& random, std::span<const Piece> pieces, int count) {
    int total = 0;
    for (const Piece& piece : pieces)
        total += piece.weight;
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        int pick = static_cast<int>(random() % static_cast<unsigned>(total));
        for (const Piece& piece : pieces) {
            if (pick < piece.weight) {
                bytes += piece.bytes;
                break;
            }
            pick -= piece.weight;
        }
    }
    return bytes;
}

// The first pass takes the lines that stand whole in what has been read in bulk: on random
// files of every kind of line end, long and short lines, NUL and 1Ah bytes, it reads as line by
// line, in a data area of full size and in ones that are nearly full.
TEST_F(LineStoreTest, TheBulkFirstPassReadsAsLineByLine) {
    // Long runs of about a piece's length get more weight in the small areas, and the end mark
    // little, since it ends the file.
    const Piece pieces[] = {{"a", 40},
                            {"bc", 20},
                            {"\r\n", 15},
                            {"\r", 8},
                            {"\n", 5},
                            {"\n\r", 3},
                            {std::string_view("\0", 1), 3},
                            {"\r\x1a", 1}};
    std::mt19937 random(20261223);
    for (int round = 0; round < 200; ++round) {
        // Every fourth round in an area of 2000 bytes, every fourth in one that has room for
        // about two lines of a piece's length besides the channel's.
        const std::size_t areaSize = round % 4 == 0   ? 2000
                                     : round % 4 == 1 ? 1000 + random() % 100
                                                      : kDataAreaSize;
        std::string bytes;
        const int count = static_cast<int>(random() % 3000);
        const int longRuns = round % 4 == 1 ? 40 : 2;  // against the pieces' 95
        for (int i = 0; i < count; ++i) {
            int pick = static_cast<int>(random() % static_cast<unsigned>(95 + longRuns));
            if (pick < longRuns) {
                bytes += std::string(248 + random() % 10, 'w') + "\r";
                continue;
            }
            pick -= longRuns;
            for (const Piece& piece : pieces) {
                if (pick < piece.weight) {
                    bytes += piece.bytes;
                    break;
                }
                pick -= piece.weight;
            }
        }
        SCOPED_TRACE("round " + std::to_string(round));
        expectBulkReadsAsLineByLine(dir, bytes, areaSize);
    }
}

// Files of lines that end in CR LF with now and then another byte that matters, of up to
// 300 KB so that the blocks cross the host's reads: the block step counts them as line by line
// reading would, a rule broken in every place of a block and at its edges (a CR LF split by
// a block's end, a line just longer than a piece, a NUL, an end mark, a lone CR or LF).
TEST_F(LineStoreTest, TheBlockStepCountsAsLineByLine) {
    const std::string longest(255, 'x');
    const std::string tooLong(256, 'y');
    const Piece pieces[] = {{"\r\n", 300}, {"abcdefg", 300},
                            {"h", 200},    {"\t\x0c\x80\xff\x1b", 20},
                            {longest, 8},  {tooLong, 2},
                            {"\r\r\n", 2}, {"\n", 2},
                            {"\n\r", 1},   {std::string_view("\0", 1), 2}};
    std::mt19937 random(20261224);
    for (int round = 0; round < 60; ++round) {
        const std::size_t areaSize = round % 3 == 0 ? 1000 + random() % 200 : kDataAreaSize;
        const int count = static_cast<int>(random() % (round % 2 == 0 ? 2000 : 90000));
        std::string bytes = randomFile(random, pieces, count);
        // In every fourth file an end mark somewhere, right after a CR LF or not.
        if (round % 4 == 3 && !bytes.empty()) bytes.insert(random() % bytes.size(), "\x1a");
        SCOPED_TRACE("round " + std::to_string(round));
        expectBulkReadsAsLineByLine(dir, bytes, areaSize);
    }
}

// The second pass fills the entries in bulk as reading each line would: on random files, in
// data areas of full size and in ones where the room runs out in the second pass, the same
// entries, the same room in the data area, and the same error.
TEST_F(LineStoreTest, TheBulkSecondPassFillsAsLineByLine) {
    const Piece pieces[] = {{"\r\n", 30},
                            {"abcdefg", 30},
                            {"h", 20},
                            {"\r", 4},
                            {"\n", 3},
                            {"\n\r", 1},
                            {std::string_view("\0", 1), 2}};
    std::mt19937 random(20261225);
    for (int round = 0; round < 120; ++round) {
        const std::size_t areaSize = round % 3 == 0   ? 1500 + random() % 3000
                                     : round % 3 == 1 ? 20000
                                                      : kDataAreaSize;
        const std::string bytes =
            randomFile(random, pieces, static_cast<int>(random() % (round % 2 ? 30000 : 3000)));
        SCOPED_TRACE("round " + std::to_string(round));
        dir.write("t.txt", bytes);
        struct Outcome {
            std::vector<std::string> entries;
            std::size_t used = 0;
            std::optional<PagerError> error;
        };
        const auto outcome = [&](bool bulk) {
            FileLayer layer(std::make_shared<DataArea>(areaSize));
            LineStore loaded;
            Outcome o;
            try {
                layer.openForReading(kFileChannel, kName);
                if (bulk) {
                    loadLines(layer, kName, loaded);
                } else {
                    // Line by line: the first pass's count, then every line read on its own.
                    loaded.load.fileName = StoredText::store(layer.dataArea(), kName);
                    while (!layer.endOfFile(kFileChannel)) {
                        ++loaded.lineCount;
                        readLineInto(layer, loaded.load.scratch);
                    }
                    layer.close(kFileChannel);
                    loaded.lineTable =
                        LineTable::create(layer.dataArea(), static_cast<float>(loaded.lineCount));
                    layer.openForReading(kFileChannel, kName);
                    while (!layer.endOfFile(kFileChannel) &&
                           loaded.load.lineIndex < loaded.lineCount)
                        readLineInto(layer, loaded.lineTable, ++loaded.load.lineIndex);
                }
            } catch (const PagerError& error) {
                o.error = error;
            }
            for (int i = 0; i <= loaded.lineTable.upperBound(); ++i)
                o.entries.emplace_back(loaded.entry(i));
            o.used = layer.dataArea()->used();
            return o;
        };
        const Outcome plain = outcome(false);
        const Outcome bulk = outcome(true);
        EXPECT_EQ(bulk.entries, plain.entries);
        EXPECT_EQ(bulk.used, plain.used);
        ASSERT_EQ(bulk.error.has_value(), plain.error.has_value());
        // (The step each names is the load's here and none there; the load's own test checks
        // the steps.)
        if (plain.error) {
            EXPECT_EQ(bulk.error->number(), plain.error->number());
        }
    }
}

// What a load came to: the table, the counters, the room in use, and the error with its step.
struct LoadOutcome {
    std::vector<std::string> entries;
    int lineCount = 0;
    int lineIndex = 0;
    std::size_t used = 0;
    std::optional<ErrorNumber> error;
    Step step = Step::kUnnamed;
};

// Opens T.TXT and loads it as the main sequence does, in a data area of `areaSize`, and tells
// what came of it. `afterOpen` runs right after the open (the FIFO's writer starts there);
// `watch`, if given, watches the reads (FileLayer::watchReads).
LoadOutcome loadT(std::size_t areaSize, const std::function<void()>& afterOpen = {},
                  FileLayer::ReadWatch watch = {}) {
    FileLayer layer(std::make_shared<DataArea>(areaSize));
    if (watch) layer.watchReads(std::move(watch));
    LineStore loaded;
    LoadOutcome o;
    try {
        layer.openForReading(kFileChannel, kName);
        if (afterOpen) afterOpen();
        loadLines(layer, kName, loaded);
    } catch (const PagerError& error) {
        o.error = error.number();
        o.step = error.step();
    }
    for (int i = 0; i <= loaded.lineTable.upperBound(); ++i)
        o.entries.emplace_back(loaded.entry(i));
    o.lineCount = loaded.lineCount;
    o.lineIndex = loaded.load.lineIndex;
    o.used = layer.dataArea()->used();
    return o;
}

// Which comes first to T.TXT as a FIFO: its writer, already there when the load opens it, or the
// load, which then waits for the writer (the writer comes once the load waits, in its watch).
enum class FirstAtTheFifo : std::uint8_t { kWriter, kLoad };

// T.TXT as a FIFO whose bytes another thread writes while the load reads them, so that they can
// be read only once; the writer stops when the load closes the FIFO before their end.
LoadOutcome loadFromFifo(const TestDirectory& dir, std::string_view bytes, std::size_t areaSize,
                         FirstAtTheFifo first) {
    const std::filesystem::path fifo = dir.path() / "t.txt";
    std::filesystem::remove(fifo);
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // For the writer first: held open for reading and writing until the load has opened it, so
    // that the load's open finds a writer; then the writer alone, whose end is the FIFO's.
    const int holder =
        first == FirstAtTheFifo::kWriter ? ::open(fifo.c_str(), O_RDWR | O_CLOEXEC) : -1;
    int writer = -1;
    std::thread feed;
    std::signal(SIGPIPE, SIG_IGN);  // a load that stops early closes the FIFO under the writer
    const auto startWriter = [&] {
        // The load has the FIFO open for reading: this open does not wait.
        writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        if (holder >= 0) ::close(holder);
        feed = std::thread([&] {
            const int error = platform::writeAll(writer, bytes);
            EXPECT_TRUE(error == 0 || error == EPIPE) << error;
            ::close(writer);
        });
    };
    LoadOutcome o;
    if (first == FirstAtTheFifo::kWriter) {
        o = loadT(areaSize, startWriter);
    } else {
        // The watch of the main sequence, without the keyboard: the wait is a poll.
        o = loadT(areaSize, {}, [&](int fd) {
            if (fd < 0) return;
            if (!feed.joinable()) startWriter();
            pollfd ready{fd, POLLIN, 0};
            ::poll(&ready, 1, -1);
        });
    }
    if (feed.joinable()) {
        feed.join();
    } else if (holder >= 0) {
        ::close(holder);
    }
    std::filesystem::remove(fifo);
    return o;
}

// A file that can be read only once loads as its regular twin does: a FIFO giving the same
// bytes (no 1Ah, which ends only the disk file) comes to the same lines, the same counts, the
// same room in use, and the same error at the same step, also where the bytes go on far beyond
// what the data area can hold, as lines, as long lines or as NUL bytes; and whether its writer
// was there when the load opened it or came while the load waited for it.
TEST_F(LineStoreTest, AFifoLoadsAsItsRegularTwin) {
    const std::string sixty = std::string(60, 'x') + "\r\n";
    const std::string nuls(300000, '\0');
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t areaSize;
    };
    const Case cases[] = {
        {"empty", "", kDataAreaSize},
        {"line ends of every kind", "A\r\nB\rC\nD\n\rE\r\n\r\nF", kDataAreaSize},
        {"a LF, a NUL, then the CR that ends the line", std::string("A\n\0\rB\r\n", 7),
         kDataAreaSize},
        {"NUL bytes only", nuls, kDataAreaSize},
        {"NUL bytes between lines", "A\r\n" + nuls + "B\r\n" + nuls + "\r\nC", kDataAreaSize},
        {"long lines", std::string(20000, 'l') + "\r\n" + std::string(300, 'm') + "\r\n",
         kDataAreaSize},
        {"500 lines of 60 load", repeated(sixty, 500), kDataAreaSize},
        {"1000 lines of 60 run out in the second pass", repeated(sixty, 1000), kDataAreaSize},
        {"far beyond the room", repeated(sixty, 20000), kDataAreaSize},
        {"long lines far beyond the room", repeated(std::string(20000, 'z') + "\r", 40),
         kDataAreaSize},
        {"lines, then NUL bytes beyond the room", repeated(sixty, 400) + nuls + "\r\nEnd\r\n",
         kDataAreaSize},
        {"a line too long for two copies", std::string(40000, 'z') + "\r\nafter\r\n",
         kDataAreaSize},
        {"a table of 32768 entries", repeated("\r\n", 32768), kDataAreaSize},
        {"a table over 64 KiB", repeated("\r\n", 16384), kDataAreaSize},
        {"a table without room", repeated("\r\n", 15500), kDataAreaSize},
        {"a small area", repeated("line\r\n", 200), 1500},
        {"a larger area holds more", repeated(sixty, 1200), 90000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("t.txt", c.bytes);
        const LoadOutcome twin = loadT(c.areaSize);
        for (const FirstAtTheFifo first : {FirstAtTheFifo::kWriter, FirstAtTheFifo::kLoad}) {
            SCOPED_TRACE(first == FirstAtTheFifo::kWriter ? "the writer first" : "the load first");
            const LoadOutcome once = loadFromFifo(dir, c.bytes, c.areaSize, first);
            EXPECT_EQ(once.lineCount, twin.lineCount);
            EXPECT_EQ(once.lineIndex, twin.lineIndex);
            EXPECT_EQ(once.entries, twin.entries);
            EXPECT_EQ(once.used, twin.used);
            EXPECT_EQ(once.error, twin.error);
            EXPECT_EQ(once.step, twin.step);
        }
    }
}

// The second open of a file read only once does not go to the host again: its kept lines load,
// whatever its name leads to by then.
TEST_F(LineStoreTest, TheSecondPassOfAFifoReadsItsKeptLines) {
    const std::filesystem::path fifo = dir.path() / "t.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(platform::writeAll(writer, "a\r\nb\r\n"), 0);
    files.openForReading(kFileChannel, kName);
    ::close(writer);  // the FIFO's end comes after its bytes
    store.load.fileName = StoredText::store(files.dataArea(), kName);
    countLines(files, store);
    std::filesystem::remove(fifo);
    fillLines(files, store);
    EXPECT_EQ(store.load.lineIndex, 2);
    EXPECT_EQ(store.entry(1), "a");
    EXPECT_EQ(store.entry(2), "b");
    EXPECT_TRUE(files.channel(kFileChannel).isDevice);
    EXPECT_TRUE(files.endOfFile(kFileChannel));
    EXPECT_EQ(errorOf([&] { readLineInto(files, store.load.scratch); }),
              ErrorNumber::kInputPastEndOfFile);
}

// Line reading into the data area: the lines a file gives, and the room their texts take.
class LineReadingTest : public testing::Test {
  protected:
    // Every line of the file's channel, read as the load reads them: the test before each read.
    std::vector<std::string> readAll() {
        std::vector<std::string> lines;
        StoredText line;
        while (!files.endOfFile(kFileChannel)) {
            readLineInto(files, line);
            lines.emplace_back(line.view());
        }
        return lines;
    }
    std::vector<std::string> linesOf(std::string_view contents) {
        dir.write("t.txt", contents);
        files.openForReading(kFileChannel, "T.TXT");
        std::vector<std::string> lines = readAll();
        files.close(kFileChannel);
        return lines;
    }
    TestDirectory dir;
    FileLayer files;
};

using Lines = std::vector<std::string>;

TEST_F(LineReadingTest, ContentsAndTheLinesTheyGive) {
    using namespace std::string_literals;
    struct Case {
        std::string contents;
        Lines lines;
    };
    const std::string a511(511, 'a');
    const Case cases[] = {
        {""s, {}},
        {"A\r\nB"s, {"A", "B"}},
        {"A\r\n"s, {"A"}},
        {"A\r\n\r\n"s, {"A", ""}},
        {"A\rB"s, {"A", "B"}},
        {"A"s, {"A"}},
        {"\r"s, {""}},
        {"\0\0\0"s, {""}},
        {"A\nB\n"s, {"A\nB\n"}},
        {"A\n\rB\r\n"s, {"A\n\rB"}},
        {"A\n\n\rB\rC"s, {"A\n\n\rB", "C"}},
        {"A\n\0\rB\r"s, {"A\n", "B"}},  // a NUL after LF leads back to Plain
        {"\r\r\n\n\r"s, {"", "", "\n\r"}},
        {"A\r\x1a"s, {"A"}},
        {"A\r\n\x1a"s, {"A"}},
        {"AB\x1a"
         "CD\r\n"s,
         {"AB"}},
        {"\x1a"
         "AB"s,
         {}},
        {"A\tB\x0c"
         "C\r\n"s,
         {"A\tB\x0c"
          "C"}},
        {"\x80\xff\x1b[31m\r\n"s, {"\x80\xff\x1b[31m"}},
        {"A\0B\r\n"s, {"AB"}},
        // block boundaries: a LF that goes with its CR and a byte given back across 512
        {a511 + "\r\nB"s, {a511, "B"}},
        {a511 + "\rB"s, {a511, "B"}},
        {a511 + "\r\x1a"
                "B"s,
         {a511}},
        {std::string(512, 'b') + "\x1a"
                                 "C"s,
         {std::string(512, 'b')}},
        // piece boundaries and long lines, never split
        {std::string(255, 'p') + "\r\n"s, {std::string(255, 'p')}},
        {std::string(510, 'p') + "\r\n" + std::string(256, 'q'),
         {std::string(510, 'p'), std::string(256, 'q')}},
        {std::string(300, 'x') + "\r\n"s, {std::string(300, 'x')}},
        {std::string(20000, 'y') + "\r\n"s, {std::string(20000, 'y')}},
        // the bytes that are not plain, amid long runs, at a piece's and a block's end
        {std::string(254, 'a') + "\0bbb\r\n"s, {std::string(254, 'a') + "bbb"}},
        {std::string(300, 'c') + "\n\r" + std::string(300, 'd') + "\r"s,
         {std::string(300, 'c') + "\n\r" + std::string(300, 'd')}},
        {std::string(511, 'e') + "\n\rf\r"s, {std::string(511, 'e') + "\n\rf"}},
        // control bytes that are plain (tab, form feed, 1Bh) amid long runs
        {std::string(20, 't') + "\t" + std::string(20, 'u') + "\x0c\x1b" + std::string(20, 'v') +
             "\r\n"s,
         {std::string(20, 't') + "\t" + std::string(20, 'u') + "\x0c\x1b" + std::string(20, 'v')}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(linesOf(c.contents), c.lines) << testing::PrintToString(c.contents.substr(0, 20));
        EXPECT_EQ(files.dataArea()->used(), 0u);  // every line and the channel gave room back
    }
}

TEST_F(LineReadingTest, AFileLongerThanTheHostsReadsGivesEveryLineOnce) {
    // 700 lines of 100 bytes: lines and blocks of 512 bytes cross the host's 64 KiB reads.
    std::string contents;
    Lines expected;
    for (int i = 1; i <= 700; ++i) {
        std::string line = "line " + std::to_string(i);
        line.resize(98, i % 2 == 0 ? '.' : '\t');
        contents += line + "\r\n";
        expected.push_back(line);
    }
    EXPECT_EQ(linesOf(contents), expected);
    // An end mark past the first 64 KiB, in the middle of line 661, ends the file there.
    contents.replace(66050, 0, 1, '\x1a');
    Lines upToTheMark(expected.begin(), expected.begin() + 661);
    upToTheMark.back().resize(50);
    EXPECT_EQ(linesOf(contents), upToTheMark);
}

TEST_F(LineReadingTest, AfterTheEndEveryReadIsInputPastEnd) {
    dir.write("t.txt",
              "A\r\x1a"
              "B\r\n");
    files.openForReading(kFileChannel, "t.txt");
    StoredText line;
    readLineInto(files, line);
    EXPECT_TRUE(files.endOfFile(kFileChannel));
    EXPECT_EQ(errorOf([&] { readLineInto(files, line); }), ErrorNumber::kInputPastEndOfFile);
    EXPECT_TRUE(files.endOfFile(kFileChannel));
    EXPECT_EQ(line.view(), "A");  // a failed read leaves the target as it was
}

TEST_F(LineReadingTest, ReadLineReplacesTheTargetAndItsRoom) {
    dir.write("t.txt", "ABCDEFGHIJ\r\nK\r\n");
    files.openForReading(kFileChannel, "t.txt");
    const std::size_t channel = files.dataArea()->used();
    StoredText line;
    readLineInto(files, line);
    EXPECT_EQ(files.dataArea()->used(), channel + 12);
    readLineInto(files, line);
    EXPECT_EQ(files.dataArea()->used(), channel + 4);
}

TEST_F(LineReadingTest, ALineTooLongForTwoCopiesIsOutOfStringSpace) {
    dir.write("t.txt", std::string(40000, 'z'));
    files.openForReading(kFileChannel, "t.txt");
    const std::size_t channel = files.dataArea()->used();
    StoredText line;
    EXPECT_FALSE(files.endOfFile(kFileChannel));
    EXPECT_EQ(errorOf([&] { readLineInto(files, line); }), ErrorNumber::kOutOfStringSpace);
    // The half-made line gave its room back.
    EXPECT_EQ(files.dataArea()->used(), channel);
}

TEST_F(LineReadingTest, TheLongestLineFitsWhenTheAreaIsLarger) {
    // With room for both copies, 32767 bytes are the limit: one more is kIllegalFunctionCall.
    auto large = std::make_shared<DataArea>(200000);
    FileLayer roomy(large);
    dir.write("t.txt", std::string(32767, 'z') + "\r\n" + std::string(32768, 'w'));
    roomy.openForReading(kFileChannel, "t.txt");
    StoredText line;
    readLineInto(roomy, line);
    EXPECT_EQ(line.size(), 32767u);
    EXPECT_EQ(errorOf([&] { readLineInto(roomy, line); }), ErrorNumber::kIllegalFunctionCall);
}

}  // namespace
}  // namespace pager
