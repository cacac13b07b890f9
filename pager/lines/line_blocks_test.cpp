// The block step's ways of marking bytes give the same marks, and its count of whole blocks
// is exact where the blocks allow it; the load's own tests hold it against line by line
// reading.
#include "pager/lines/line_blocks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace pager {
namespace {

// Holds each marking way that the machine offers against answers reached without it: marks and
// plain-run ends against a byte-by-byte reading of generated buffers, block counts against fixed
// figures for buffers of 9-byte lines. The generators have fixed seeds, so a failing round comes
// back with the same bytes. bytesOf lends the string's own buffer, so its pointer holds only while
// that string lives unchanged.
const unsigned char* bytesOf(const std::string& text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

TEST(LineBlocksTest, EveryWayMarksTheSameBytes) {
    // Bytes around the ones that matter, so that a compare that is off by one shows.
    const std::string alphabet("\x00\x01\x09\x0a\x0b\x0c\x0d\x0e\x19\x1a\x1b\x20\x80\x8d\xff", 15);
    std::mt19937 random(64);
    for (int round = 0; round < 2000; ++round) {
        std::string block(kLineBlockSize, 'a');
        for (char& byte : block) {
            // The alphabet is built with its length given: from the bare literal it would end at
            // its first byte, a NUL, and size() would be 0 in this remainder.
            if (random() % 3 == 0) byte = alphabet[random() % alphabet.size()];
        }
        for (const bool endMarkCounts : {true, false}) {
            ByteMarks expected{};
            for (std::size_t i = 0; i < kLineBlockSize; ++i) {
                const std::uint64_t bit = std::uint64_t{1} << i;
                const char byte = block[i];
                // The bytes are spelled out here and not taken from line_rules.h, so a wrong
                // constant there fails too.
                if (byte == '\r') expected.carriageReturns |= bit;
                if (byte == '\n') expected.lineFeeds |= bit;
                if (byte == '\0' || (endMarkCounts && byte == '\x1a')) expected.others |= bit;
            }
            for (const BlockScan scan : blockScansHere()) {
                EXPECT_EQ(blockMarks(bytesOf(block), endMarkCounts, scan), expected)
                    << "round " << round << ", way " << static_cast<int>(scan);
            }
        }
    }
}

TEST(LineBlocksTest, RunsOfBlocksAndWhereTheyStop) {
    const std::string line = "0123456\r\n";  // 9 bytes
    std::string lines;
    // Ends at 72 lines, 648 bytes. The 8 bytes past 640 matter: a block is taken only while more
    // than 64 bytes are left from its start, so with exactly 640 the tenth would not be.
    while (lines.size() < 10 * kLineBlockSize)
        lines += line;
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t at;
        std::int64_t lines;
        std::size_t stoppedAt;
    };
    const std::string lineFeedAlone = lines.substr(0, 100) + "\n" + lines.substr(101);
    const std::string nul = lines.substr(0, 200) + std::string(1, '\0') + lines.substr(201);
    // CRs stand at 7 + 9k, and the count is of those from the start to the stopping block: below
    // 640, k runs from 0 to 70, so 71 lines; from 9 to below 585, k runs from 1 to 64. In the last
    // case the first CR is at 307, in the block at 256, and 307 bytes are more than the 255
    // allowed.
    const Case cases[] = {
        // name, bytes, from, lines counted, stopped at
        {"every block whole, to the last one before the end", lines, 0, 71, 640},
        {"from a later line", lines, 9, 64, 585},
        {"a LF alone in the second block", lineFeedAlone, 0, 7, 64},
        {"a NUL in the fourth block", nul, 0, 21, 192},
        {"no line end in a piece's length", std::string(300, 'a') + lines, 0, 0, 256},
    };
    for (const Case& c : cases) {
        for (const BlockScan scan : blockScansHere()) {
            SCOPED_TRACE(std::string(c.name) + ", way " + std::to_string(static_cast<int>(scan)));
            const BlockRun run =
                crLfLinesInBlocks(bytesOf(c.bytes), c.at, c.bytes.size(), true, 255, scan);
            EXPECT_EQ(run.lines, c.lines);
            EXPECT_EQ(run.stoppedAt, c.stoppedAt);
            // Without a counted line, lastFrom and lastEnd say nothing. lastEnd is the CR itself,
            // so the text excludes it and next lies two bytes on, past the LF.
            if (run.lines > 0) {
                EXPECT_EQ(c.bytes.substr(run.lastFrom, run.lastEnd - run.lastFrom), "0123456");
                EXPECT_EQ(run.next, run.lastEnd + 2);
            }
        }
    }
}

TEST(LineBlocksTest, EveryWayFindsWherePlainBytesEnd) {
    const std::string alphabet("\x00\x09\x0a\x0d\x1a\x1b\x20\x41\x80\xff", 10);
    std::mt19937 random(255);
    for (int round = 0; round < 3000; ++round) {
        // Mostly plain bytes, the ones that end a run now and then, in a buffer of 0 to 300.
        std::string bytes(random() % 300, 'p');
        for (char& byte : bytes) {
            if (random() % 40 == 0) byte = alphabet[random() % alphabet.size()];
        }
        const std::size_t readable = bytes.size();
        const std::size_t at = readable == 0 ? 0 : random() % (readable + 1);
        // stop may fall inside a block that is readable to its end: with at 10, stop 20 and 100
        // bytes, a CR at 30 is marked, yet the answer must be 20. Equal at and stop give an empty
        // range.
        const std::size_t stop = at + random() % (readable - at + 1);
        const bool endMarkCounts = round % 2 == 0;
        std::size_t expected = at;
        while (expected < stop) {
            const char byte = bytes[expected];
            if (byte == '\r' || byte == '\n' || byte == '\0' || (endMarkCounts && byte == '\x1a'))
                break;
            ++expected;
        }
        for (const BlockScan scan : blockScansHere()) {
            EXPECT_EQ(plainEnd(bytesOf(bytes), at, stop, readable, endMarkCounts, scan), expected)
                << "round " << round << ", way " << static_cast<int>(scan);
        }
    }
}

}  // namespace
}  // namespace pager
