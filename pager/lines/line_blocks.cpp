// The block step of the first pass: the marks in each way, and one loop over the blocks,
// compiled once for each way.
#include "pager/lines/line_blocks.h"

#include <algorithm>
#include <bit>

#if defined(__x86_64__)
#include <immintrin.h>
#define PAGER_X86_64_SCANS 1
// glibc's header is C that g++ takes (_Bool); clang's C++ does not.
#if __has_include(<sys/platform/x86.h>) && !defined(__clang__)
#include <sys/platform/x86.h>  // glibc's account of the processor, made once at start-up
#define PAGER_GLIBC_CPU_FEATURES 1
#endif
#endif

namespace pager {
namespace {

ByteMarks portableMarks(const unsigned char* block, bool endMarkCounts) {
    ByteMarks marks{};
    for (std::size_t i = 0; i < kLineBlockSize; ++i) {
        const unsigned char byte = block[i];
        const std::uint64_t bit = std::uint64_t{1} << i;
        if (byte == kCarriageReturn) marks.carriageReturns |= bit;
        if (byte == kLineFeed) marks.lineFeeds |= bit;
        if (byte == kNul || isEndMark(byte, endMarkCounts)) marks.others |= bit;
    }
    return marks;
}

// The bits set in a word, in a few instructions: std::popcount is a library call where the
// machine's baseline lacks the instruction (x86-64 before POPCNT).
constexpr int bitsSet(std::uint64_t word) {
    word -= (word >> 1) & 0x5555555555555555u;
    word = (word & 0x3333333333333333u) + ((word >> 2) & 0x3333333333333333u);
    word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<int>((word * 0x0101010101010101u) >> 56);
}

// The index of the highest bit set in a word that is not 0.
constexpr std::size_t highestBit(std::uint64_t word) {
    return static_cast<std::size_t>(std::bit_width(word)) - 1;
}

// The loop over the blocks, for one way of making the marks and of counting their bits.
// Marks and CountBits are lambdas, so that each way's calls are in line.
template <class Marks, class CountBits>
BlockRun runOfBlocks(const unsigned char* data, std::size_t at, std::size_t fill,
                     bool endMarkCounts, std::size_t longestLine, Marks marksOf,
                     CountBits countBits) {
    BlockRun run{};
    run.next = at;
    std::uint64_t carry = 0;  // the block before ended in a CR: its LF is this one's first byte
    // The last block with a CR, its CRs and where its first line began: the last line counted
    // is found from them at the end.
    std::size_t lastBlock = 0;
    std::uint64_t lastReturns = 0;
    std::size_t lastBlockFrom = 0;
    std::size_t block = at;
    for (; block + kLineBlockSize < fill; block += kLineBlockSize) {
        const ByteMarks marks = marksOf(data + block, endMarkCounts);
        const std::uint64_t returns = marks.carriageReturns;
        if (marks.others != 0 || marks.lineFeeds != ((returns << 1) | carry)) break;
        carry = returns >> (kLineBlockSize - 1);
        if (carry != 0 && data[block + kLineBlockSize] != kLineFeed) break;
        if (returns == 0) continue;
        const std::size_t first = block + static_cast<std::size_t>(std::countr_zero(returns));
        if (first - run.next > longestLine) break;
        run.lines += countBits(returns);
        lastBlock = block;
        lastReturns = returns;
        lastBlockFrom = run.next;
        run.next = block + highestBit(returns) + 2;
    }
    run.stoppedAt = block;
    if (lastReturns != 0) {
        run.lastEnd = lastBlock + highestBit(lastReturns);
        const std::uint64_t before = lastReturns & ~(std::uint64_t{1} << highestBit(lastReturns));
        run.lastFrom = before != 0 ? lastBlock + highestBit(before) + 2 : lastBlockFrom;
    }
    return run;
}

// plainEnd with one way of making the marks: a block at a time while one is there, then a
// byte at a time.
template <class Marks>
std::size_t plainEndWith(const unsigned char* data, std::size_t at, std::size_t stop,
                         std::size_t readable, bool endMarkCounts, Marks marksOf) {
    while (at < stop && at + kLineBlockSize <= readable) {
        const ByteMarks marks = marksOf(data + at, endMarkCounts);
        const std::uint64_t special = marks.carriageReturns | marks.lineFeeds | marks.others;
        if (special != 0)
            return std::min(stop, at + static_cast<std::size_t>(std::countr_zero(special)));
        at += kLineBlockSize;
    }
    for (; at < stop; ++at) {
        if (!isPlain(data[at], endMarkCounts)) return at;
    }
    return std::min(at, stop);
}

#if PAGER_X86_64_SCANS
// One movemask's bits, placed at `shift` in the block's word.
std::uint64_t placed(int movemask, unsigned width, unsigned shift) {
    const std::uint64_t bits = static_cast<std::uint32_t>(movemask);
    return (width == 16 ? bits & 0xFFFF : bits) << shift;
}

ByteMarks sse2Marks(const unsigned char* block, bool endMarkCounts) {
    const __m128i carriageReturn = _mm_set1_epi8(static_cast<char>(kCarriageReturn));
    const __m128i lineFeed = _mm_set1_epi8(static_cast<char>(kLineFeed));
    const __m128i nul = _mm_setzero_si128();
    // Where the end mark does not count, NUL stands in for it: the same bits again.
    const __m128i endMark = _mm_set1_epi8(static_cast<char>(endMarkCounts ? kEndOfFileMark : kNul));
    ByteMarks marks{};
    for (unsigned offset = 0; offset < kLineBlockSize; offset += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + offset));
        marks.carriageReturns |=
            placed(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, carriageReturn)), 16, offset);
        marks.lineFeeds |= placed(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lineFeed)), 16, offset);
        marks.others |= placed(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, nul),
                                                              _mm_cmpeq_epi8(bytes, endMark))),
                               16, offset);
    }
    return marks;
}

[[gnu::target("avx2")]] ByteMarks avx2Marks(const unsigned char* block, bool endMarkCounts) {
    const __m256i carriageReturn = _mm256_set1_epi8(static_cast<char>(kCarriageReturn));
    const __m256i lineFeed = _mm256_set1_epi8(static_cast<char>(kLineFeed));
    const __m256i nul = _mm256_setzero_si256();
    const __m256i endMark =
        _mm256_set1_epi8(static_cast<char>(endMarkCounts ? kEndOfFileMark : kNul));
    ByteMarks marks{};
    for (unsigned offset = 0; offset < kLineBlockSize; offset += 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + offset));
        marks.carriageReturns |=
            placed(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, carriageReturn)), 32, offset);
        marks.lineFeeds |=
            placed(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, lineFeed)), 32, offset);
        marks.others |=
            placed(_mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, nul),
                                                        _mm256_cmpeq_epi8(bytes, endMark))),
                   32, offset);
    }
    return marks;
}

// The loop with the AVX2 marks and the POPCNT instruction, everything in line (flatten), so
// that the whole of it is compiled for those instructions and nothing else is.
[[gnu::target("avx2,popcnt"), gnu::flatten]] BlockRun avx2Run(const unsigned char* data,
                                                              std::size_t at, std::size_t fill,
                                                              bool endMarkCounts,
                                                              std::size_t longestLine) {
    return runOfBlocks(
        data, at, fill, endMarkCounts, longestLine,
        [](const unsigned char* block, bool endMark) { return avx2Marks(block, endMark); },
        [](std::uint64_t word) { return std::popcount(word); });
}

// plainEnd with the AVX2 marks, all in line.
[[gnu::target("avx2,bmi"), gnu::flatten]] std::size_t avx2PlainEnd(const unsigned char* data,
                                                                   std::size_t at, std::size_t stop,
                                                                   std::size_t readable,
                                                                   bool endMarkCounts) {
    return plainEndWith(
        data, at, stop, readable, endMarkCounts,
        [](const unsigned char* block, bool endMark) { return avx2Marks(block, endMark); });
}

// Asked of the C library where it tells: it has asked the processor already, and every CPUID
// costs a trap to the hypervisor on a virtual machine (the compiler's own __builtin_cpu_supports
// asks again, at start-up, from a constructor of its runtime).
bool machineHasAvx2() {
#if PAGER_GLIBC_CPU_FEATURES
    return CPU_FEATURE_ACTIVE(AVX2) && CPU_FEATURE_ACTIVE(POPCNT);
#else
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
#endif
}
#endif

}  // namespace

std::vector<BlockScan> blockScansHere() {
    std::vector<BlockScan> scans{BlockScan::kPortable};
#if PAGER_X86_64_SCANS
    scans.push_back(BlockScan::kSse2);
    if (machineHasAvx2()) scans.push_back(BlockScan::kAvx2);
#endif
    return scans;
}

BlockScan fastestBlockScan() {
#if PAGER_X86_64_SCANS
    return machineHasAvx2() ? BlockScan::kAvx2 : BlockScan::kSse2;
#else
    return BlockScan::kPortable;
#endif
}

ByteMarks blockMarks(const unsigned char* block, bool endMarkCounts, BlockScan scan) {
    switch (scan) {
#if PAGER_X86_64_SCANS
        case BlockScan::kSse2:
            return sse2Marks(block, endMarkCounts);
        case BlockScan::kAvx2:
            return avx2Marks(block, endMarkCounts);
#endif
        default:
            return portableMarks(block, endMarkCounts);
    }
}

std::size_t plainEnd(const unsigned char* data, std::size_t at, std::size_t stop,
                     std::size_t readable, bool endMarkCounts, BlockScan scan) {
    switch (scan) {
#if PAGER_X86_64_SCANS
        case BlockScan::kSse2:
            return plainEndWith(
                data, at, stop, readable, endMarkCounts,
                [](const unsigned char* block, bool endMark) { return sse2Marks(block, endMark); });
        case BlockScan::kAvx2:
            return avx2PlainEnd(data, at, stop, readable, endMarkCounts);
#endif
        default:
            return plainEndWith(data, at, stop, readable, endMarkCounts,
                                [](const unsigned char* block, bool endMark) {
                                    return portableMarks(block, endMark);
                                });
    }
}

BlockRun crLfLinesInBlocks(const unsigned char* data, std::size_t at, std::size_t fill,
                           bool endMarkCounts, std::size_t longestLine, BlockScan scan) {
    switch (scan) {
#if PAGER_X86_64_SCANS
        case BlockScan::kSse2:
            return runOfBlocks(
                data, at, fill, endMarkCounts, longestLine,
                [](const unsigned char* block, bool endMark) { return sse2Marks(block, endMark); },
                bitsSet);
        case BlockScan::kAvx2:
            return avx2Run(data, at, fill, endMarkCounts, longestLine);
#endif
        default:
            return runOfBlocks(
                data, at, fill, endMarkCounts, longestLine,
                [](const unsigned char* block, bool endMark) {
                    return portableMarks(block, endMark);
                },
                bitsSet);
    }
}

}  // namespace pager
