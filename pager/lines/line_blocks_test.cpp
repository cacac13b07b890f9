// The block step's ways of marking bytes give the same marks, its count of whole strides is
// exact where the strides allow it, and no way reads a byte past the data it is given, at
// every length of the data's last, partial stride or block; the load's own tests hold the
// counts against line by line reading.
#include "pager/lines/line_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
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

TEST(LineBlocksTest, RunsOfStridesAndWhereTheyStop) {
    static_assert(kLineStride == 128, "the cases below count in strides of 128 bytes");
    const std::string line = "0123456\r\n";  // 9 bytes
    std::string lines;
    while (lines.size() < 5 * kLineStride)
        lines += line;  // 72 lines, 648 bytes
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t at;
        std::int64_t lines;
        std::size_t stoppedAt;
    };
    const auto with = [&](std::size_t at, std::string_view bytes) {
        std::string changed = lines;
        changed.replace(at, bytes.size(), bytes);
        return changed;
    };
    const std::string longLine = std::string(200, 'a') + "\r\n";
    const Case cases[] = {
        // name, bytes, from, lines counted, stopped at
        {"every stride whole, to the last one before the end", lines, 0, 71, 640},
        {"from a later line", lines, 9, 57, 521},
        {"a LF alone in the first stride", with(100, "\n"), 0, 0, 0},
        {"a LF where the run begins", "\n" + lines, 0, 0, 0},
        {"a NUL in the second stride", with(200, std::string_view("\0", 1)), 0, 14, 128},
        {"an end mark in the third stride", with(300, "\x1a"), 0, 28, 256},
        {"a CR without its LF, at the end of the second stride", with(255, "\r"), 0, 14, 128},
        {"a CR LF across two strides", with(127, "\r\n"), 0, 72, 640},
        {"a LF alone at the start of the second stride", with(128, "\n"), 0, 0, 0},
        {"no line end in a piece's length", std::string(300, 'a') + lines, 0, 0, 128},
        {"a line of 255 bytes, then short ones", std::string(255, 'b') + "\r\n" + lines, 0, 72,
         896},
        {"a line of 256 bytes", std::string(256, 'b') + "\r\n" + lines, 0, 0, 128},
        {"a line of 260 bytes begun in a stride with a CR",
         lines.substr(0, 117) + std::string(260, 'c') + "\r\n" + lines, 0, 13, 256},
        {"lines of 200 bytes, strides without a CR among them",
         longLine + longLine + longLine + lines, 0, 63, 1152},
    };
    for (const Case& c : cases) {
        for (const BlockScan scan : blockScansHere()) {
            SCOPED_TRACE(std::string(c.name) + ", way " + std::to_string(static_cast<int>(scan)));
            const BlockRun run =
                crLfLinesInStrides(bytesOf(c.bytes), c.at, c.bytes.size(), true, 255, scan);
            EXPECT_EQ(run.lines, c.lines);
            EXPECT_EQ(run.stoppedAt, c.stoppedAt);
            if (run.lines > 0) {
                EXPECT_EQ(c.bytes.substr(run.lastFrom, run.lastEnd - run.lastFrom), "0123456");
                EXPECT_EQ(run.next, run.lastEnd + 2);
            } else {
                EXPECT_EQ(run.next, c.at);
            }
        }
    }
}

// The data in an allocation of exactly its size, so that the sanitizers see a read of the byte
// after it.
std::unique_ptr<unsigned char[]> exactCopy(const std::string& bytes) {
    auto copy = std::make_unique<unsigned char[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), copy.get());
    return copy;
}

// At every length of the data after whole strides, the run stops at the last stride that has
// the byte after it in the data, reads nothing past the data, and counts the CRs before it.
TEST(LineBlocksTest, RunsOfStridesReadNoByteAfterTheData) {
    for (const std::size_t at : {std::size_t{0}, std::size_t{8}}) {
        for (std::size_t strides = 1; strides <= 2; ++strides) {
            for (std::size_t tail = 0; tail < kLineStride; ++tail) {
                std::string bytes;
                while (bytes.size() < at + strides * kLineStride + tail)
                    bytes += "abcdef\r\n";
                bytes.resize(at + strides * kLineStride + tail);
                // The last byte a CR: the stride that ends before it would need the byte after.
                if (tail == 0) bytes.back() = '\r';
                const auto data = exactCopy(bytes);
                // The strides whose next byte is in the data: all but the last when the tail is 0.
                const std::size_t whole = tail == 0 ? strides - 1 : strides;
                const std::size_t stoppedAt = at + whole * kLineStride;
                const auto crs =
                    std::count(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                               bytes.begin() + static_cast<std::ptrdiff_t>(stoppedAt), '\r');
                for (const BlockScan scan : blockScansHere()) {
                    SCOPED_TRACE("from " + std::to_string(at) + ", " + std::to_string(strides) +
                                 " strides and " + std::to_string(tail) + " bytes, way " +
                                 std::to_string(static_cast<int>(scan)));
                    const BlockRun run =
                        crLfLinesInStrides(data.get(), at, bytes.size(), true, 255, scan);
                    EXPECT_EQ(run.stoppedAt, stoppedAt);
                    EXPECT_EQ(run.lines, crs);
                }
            }
        }
    }
}

// At every length of the data after whole blocks, with the plain bytes running to its end or
// ended by its last byte, plainEnd finds their end and reads nothing past the data.
TEST(LineBlocksTest, PlainEndReadsNoByteAfterTheData) {
    for (std::size_t blocks = 0; blocks <= 2; ++blocks) {
        for (std::size_t tail = 0; tail < kLineBlockSize; ++tail) {
            const std::size_t size = blocks * kLineBlockSize + tail;
            for (const bool endsInCr : {false, true}) {
                if (size == 0) continue;
                std::string bytes(size, 'p');
                if (endsInCr) bytes.back() = '\r';
                const auto data = exactCopy(bytes);
                for (const BlockScan scan : blockScansHere()) {
                    SCOPED_TRACE(std::to_string(size) + " bytes, way " +
                                 std::to_string(static_cast<int>(scan)));
                    EXPECT_EQ(plainEnd(data.get(), 0, size, size, true, scan),
                              endsInCr ? size - 1 : size);
                }
            }
        }
    }
}

// A run of NUL bytes ends at the first other byte, wherever it stands in or after a stride,
// or at the end of the data, which it does not read past.
TEST(LineBlocksTest, NulRunsEndAtTheFirstOtherByte) {
    for (std::size_t size = 1; size <= 3 * kLineStride + 1; ++size) {
        const std::string nuls(size, '\0');
        EXPECT_EQ(nulRunEnd(exactCopy(nuls).get(), 0, size), size) << size << " NULs";
        for (const std::size_t from : {std::size_t{0}, std::size_t{1}, size - 1}) {
            if (from >= size) continue;
            std::string bytes = nuls;
            bytes[size - 1] = '\x1a';  // another byte, last
            EXPECT_EQ(nulRunEnd(exactCopy(bytes).get(), from, size), size - 1)
                << size << " bytes from " << from;
        }
    }
    // Each byte that is not NUL ends the run, the end mark and the bytes from 80h too.
    for (int value = 1; value < 256; ++value) {
        std::string bytes(2 * kLineStride, '\0');
        bytes[kLineStride + 5] = static_cast<char>(value);
        EXPECT_EQ(nulRunEnd(bytesOf(bytes), 0, bytes.size()), kLineStride + 5) << value;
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
