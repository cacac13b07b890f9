// The first pass's fast step: strides of 128 bytes whose lines all end in CR LF, with no NUL
// and no end mark among their bytes, are counted without reading them byte by byte. In such a
// stride each CR ends a line exactly as the rules of line_rules.h read it, so the lines are its
// CRs. A stride is judged whole by vector compares: each byte against CR, the byte after it
// (a load one byte further on) against LF, and each byte against NUL and the end mark; only
// its CRs come out as bit marks, for the count and the lines' lengths. Each way of scanning
// does this: a portable loop, which every build compiles and the tests run; SSE2, 16 bytes at
// a time, on every x86-64; and AVX2, 32 at a time, where the machine has it. The same ways
// mark the bytes of 64-byte blocks for plainEnd. Runs of NUL bytes are skipped in bulk too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pager/lines/line_rules.h"

namespace pager {

constexpr std::size_t kLineBlockSize = 64;
constexpr std::size_t kLineStride = 128;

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

// What a run of such strides counted.
struct BlockRun {
    std::int64_t lines;
    std::size_t next;       // the start of the first line not counted
    std::size_t lastFrom;   // the last line counted (when lines > 0): its first byte,
    std::size_t lastEnd;    // and its CR
    std::size_t stoppedAt;  // the stride that broke a rule, or where too few bytes were left
};

// Counts the lines of the strides from `at`, which is where a line begins, up to the first
// stride that breaks a rule: a byte that is NUL or (where it counts) the end mark, a LF that
// does not follow a CR (the byte at `at` included), a CR not followed by a LF, or a line longer
// than `longestLine` bytes. Stops too where fewer than kLineStride + 1 bytes are left before
// `fill`: the byte after a stride's last byte is read, and nothing at or after `fill`.
BlockRun crLfLinesInStrides(const unsigned char* data, std::size_t at, std::size_t fill,
                            bool endMarkCounts, std::size_t longestLine, BlockScan scan);

// Where the plain bytes from `at` end: the first CR, LF, NUL or (where it counts) end mark at
// or after `at`, or `stop` when there is none before it. The bytes up to `readable` may be
// read (readable >= stop), 64 at a time where they are there.
std::size_t plainEnd(const unsigned char* data, std::size_t at, std::size_t stop,
                     std::size_t readable, bool endMarkCounts, BlockScan scan);

// Where the NUL bytes from `at` end: the first byte at or after `at` that is not NUL, or
// `fill`. Nothing at or after `fill` is read.
std::size_t nulRunEnd(const unsigned char* data, std::size_t at, std::size_t fill);

}  // namespace pager
