// The first pass's fast step: whole blocks of 64 bytes whose lines all end in CR LF, with no
// NUL and no end mark among their bytes, are counted without reading them byte by byte. In
// such a block each CR ends a line exactly as the rules of line_rules.h read it, so the lines
// are its CRs. The bytes that matter are found as bit marks (one bit per byte of the block) in one
// of three ways: a portable loop, which every build compiles and the tests run; SSE2, 16 bytes
// at a time, on every x86-64; and AVX2, 32 at a time, where the machine has it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pager/lines/line_rules.h"

namespace pager {

constexpr std::size_t kLineBlockSize = 64;

// The marks of a block's bytes: bit i stands for byte i.
struct ByteMarks {
    std::uint64_t carriageReturns;  // 0Dh
    std::uint64_t lineFeeds;        // 0Ah
    std::uint64_t others;           // 00h, and 1Ah where the end mark counts
    friend bool operator==(const ByteMarks&, const ByteMarks&) = default;
};

enum class BlockScan : std::uint8_t { kPortable, kSse2, kAvx2 };

// The ways this build can use on this machine, kPortable first and the fastest last.
std::vector<BlockScan> blockScansHere();
BlockScan fastestBlockScan();

// The marks of the 64 bytes at `block` (a way this machine has).
ByteMarks blockMarks(const unsigned char* block, bool endMarkCounts, BlockScan scan);

// What a run of such blocks counted.
struct BlockRun {
    std::int64_t lines;
    std::size_t next;       // the start of the first line not counted
    std::size_t lastFrom;   // the last line counted (when lines > 0): its first byte,
    std::size_t lastEnd;    // and its CR
    std::size_t stoppedAt;  // the block that broke a rule, or where too few bytes were left
};

// Counts the lines of the blocks from `at`, which is where a line begins, up to the first
// block that breaks a rule: a byte marked other, a LF that does not follow a CR, a CR not
// followed by a LF, or a line longer than `longestLine` bytes. Stops too where fewer than 65
// bytes are left before `fill`: the byte after a block's last CR must be there.
BlockRun crLfLinesInBlocks(const unsigned char* data, std::size_t at, std::size_t fill,
                           bool endMarkCounts, std::size_t longestLine, BlockScan scan);

// Where the plain bytes from `at` end: the first CR, LF, NUL or (where it counts) end mark at
// or after `at`, or `stop` when there is none before it. The bytes up to `readable` may be
// read (readable >= stop), 64 at a time where they are there.
std::size_t plainEnd(const unsigned char* data, std::size_t at, std::size_t stop,
                     std::size_t readable, bool endMarkCounts, BlockScan scan);

}  // namespace pager
