// The stride step of the first pass and the block marks of plainEnd, each in every way, with
// one loop over the strides compiled once for each way; and the NUL runs.
#include "pager/lines/line_blocks.h"

#include <algorithm>
#include <bit>
#include <cstring>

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

// A stride's verdict: whether it breaks a rule (a NUL or end mark, a CR without its LF right
// after it, a LF from the stride's second byte to the byte after it without its CR right
// before it), and its CRs: bit i of word i / 64 stands for byte i.
constexpr std::size_t kStrideWords = kLineStride / 64;
struct StrideMarks {
    bool broken;
    std::uint64_t returns[kStrideWords];
};

StrideMarks portableStride(const unsigned char* stride, bool endMarkCounts) {
    StrideMarks marks{};
    for (std::size_t i = 0; i < kLineStride; ++i) {
        const unsigned char byte = stride[i];
        const bool isReturn = byte == kCarriageReturn;
        if (isReturn != (stride[i + 1] == kLineFeed) || byte == kNul ||
            isEndMark(byte, endMarkCounts)) {
            marks.broken = true;
        }
        if (isReturn) marks.returns[i / 64] |= std::uint64_t{1} << (i % 64);
    }
    return marks;
}

// The index of the highest mark of a stride that has one.
constexpr std::size_t lastMark(const std::uint64_t (&words)[kStrideWords]) {
    std::size_t word = kStrideWords - 1;
    while (words[word] == 0)
        --word;
    return 64 * word + highestBit(words[word]);
}

// The index of the lowest mark of a stride that has one.
constexpr std::size_t firstMark(const std::uint64_t (&words)[kStrideWords]) {
    std::size_t word = 0;
    while (words[word] == 0)
        ++word;
    return 64 * word + static_cast<std::size_t>(std::countr_zero(words[word]));
}

// The loop over the strides, for one way of judging them and of counting their bits. StrideOf
// and CountBits are lambdas, so that each way's calls are in line.
//
// The bookkeeping is per stride, and in most strides it is the count alone: where the stride
// before also had a CR, the first line of this one began after that CR, and is at most
// 2 x kLineStride - 3 bytes long. Only the first stride and one after a stride without a CR
// have their first line measured. Where a line begins follows from the last stride with a CR;
// its marks are made again where that is needed.
template <class StrideOf, class CountBits>
BlockRun runOfStrides(const unsigned char* data, std::size_t at, std::size_t fill,
                      bool endMarkCounts, std::size_t longestLine, StrideOf strideOf,
                      CountBits countBits) {
    // A LF that begins a line is kept in it; the strides see each LF from their second byte on.
    if (at < fill && data[at] == kLineFeed) return BlockRun{0, at, 0, 0, at};
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    // Where the line after the last CR of the stride at `stride` (kNone: none yet) begins.
    const auto lineAfter = [&](std::size_t stride) {
        if (stride == kNone) return at;
        return stride + lastMark(strideOf(data + stride, endMarkCounts).returns) + 2;
    };
    const bool nextIsShortEnough = longestLine >= 2 * kLineStride - 3;
    // Locals, not the result, which the compiler would have to store at every stride: the
    // bytes read might be it, for all it knows.
    std::int64_t lines = 0;
    std::size_t lastStride = kNone;        // the last stride with a CR
    std::size_t lastButOneStride = kNone;  // the one with a CR before it
    bool afterReturn = false;              // the stride before this one had a CR
    std::size_t stride = at;
    for (; stride + kLineStride < fill; stride += kLineStride) {
        const StrideMarks marks = strideOf(data + stride, endMarkCounts);
        if (marks.broken) break;
        int count = 0;
        for (const std::uint64_t word : marks.returns)
            count += countBits(word);
        if (count == 0) {
            // The line goes on; once it is longer than the longest, its CR cannot save it.
            if (stride + kLineStride - lineAfter(lastStride) > longestLine) break;
            afterReturn = false;
            continue;
        }
        if (!(nextIsShortEnough && afterReturn) &&
            stride + firstMark(marks.returns) - lineAfter(lastStride) > longestLine) {
            break;
        }
        lines += count;
        lastButOneStride = lastStride;
        lastStride = stride;
        afterReturn = true;
    }
    BlockRun run{lines, lineAfter(lastStride), 0, 0, stride};
    if (lines > 0) {
        StrideMarks last = strideOf(data + lastStride, endMarkCounts);
        const std::size_t lastReturn = lastMark(last.returns);
        run.lastEnd = lastStride + lastReturn;
        last.returns[lastReturn / 64] &= ~(std::uint64_t{1} << (lastReturn % 64));
        bool before = false;
        for (const std::uint64_t word : last.returns)
            before = before || word != 0;
        run.lastFrom =
            before ? lastStride + lastMark(last.returns) + 2 : lineAfter(lastButOneStride);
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

StrideMarks sse2Stride(const unsigned char* stride, bool endMarkCounts) {
    const __m128i carriageReturn = _mm_set1_epi8(static_cast<char>(kCarriageReturn));
    const __m128i lineFeed = _mm_set1_epi8(static_cast<char>(kLineFeed));
    const __m128i nul = _mm_setzero_si128();
    const __m128i endMark = _mm_set1_epi8(static_cast<char>(endMarkCounts ? kEndOfFileMark : kNul));
    __m128i broken = _mm_setzero_si128();
    StrideMarks marks{};
    for (unsigned offset = 0; offset < kLineStride; offset += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(stride + offset));
        const __m128i after =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(stride + offset + 1));
        const __m128i returns = _mm_cmpeq_epi8(bytes, carriageReturn);
        broken = _mm_or_si128(broken, _mm_xor_si128(returns, _mm_cmpeq_epi8(after, lineFeed)));
        broken = _mm_or_si128(
            broken, _mm_or_si128(_mm_cmpeq_epi8(bytes, nul), _mm_cmpeq_epi8(bytes, endMark)));
        marks.returns[offset / 64] |= placed(_mm_movemask_epi8(returns), 16, offset % 64);
    }
    marks.broken = _mm_movemask_epi8(broken) != 0;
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

// NUL and, where it counts, the end mark, in one compare: each byte picks an entry of this
// table by its low four bits (a byte from 80h on picks 0), and only 00h and 1Ah pick
// themselves. The other entries are 80h, which no byte below 80h equals.
[[gnu::target("avx2")]] __m256i othersTable(bool endMarkCounts) {
    constexpr char kNone = static_cast<char>(0x80);
    const char endMark = endMarkCounts ? static_cast<char>(kEndOfFileMark) : kNone;
    const __m128i table =
        _mm_setr_epi8(static_cast<char>(kNul), kNone, kNone, kNone, kNone, kNone, kNone, kNone,
                      kNone, kNone, endMark, kNone, kNone, kNone, kNone, kNone);
    static_assert((kEndOfFileMark & 0x0F) == 10 && (kNul & 0x0F) == 0);
    return _mm256_broadcastsi128_si256(table);
}

[[gnu::target("avx2")]] StrideMarks avx2Stride(const unsigned char* stride, bool endMarkCounts) {
    const __m256i others = othersTable(endMarkCounts);
    const __m256i carriageReturn = _mm256_set1_epi8(static_cast<char>(kCarriageReturn));
    const __m256i lineFeed = _mm256_set1_epi8(static_cast<char>(kLineFeed));
    __m256i broken = _mm256_setzero_si256();
    StrideMarks marks{};
    for (unsigned offset = 0; offset < kLineStride; offset += 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(stride + offset));
        const __m256i after =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(stride + offset + 1));
        const __m256i returns = _mm256_cmpeq_epi8(bytes, carriageReturn);
        broken =
            _mm256_or_si256(broken, _mm256_xor_si256(returns, _mm256_cmpeq_epi8(after, lineFeed)));
        broken =
            _mm256_or_si256(broken, _mm256_cmpeq_epi8(_mm256_shuffle_epi8(others, bytes), bytes));
        marks.returns[offset / 64] |= placed(_mm256_movemask_epi8(returns), 32, offset % 64);
    }
    marks.broken = _mm256_testz_si256(broken, broken) == 0;
    return marks;
}

// The loop with the AVX2 strides and the POPCNT instruction, everything in line (flatten), so
// that the whole of it is compiled for those instructions and nothing else is.
[[gnu::target("avx2,popcnt"), gnu::flatten]] BlockRun avx2Run(const unsigned char* data,
                                                              std::size_t at, std::size_t fill,
                                                              bool endMarkCounts,
                                                              std::size_t longestLine) {
    return runOfStrides(
        data, at, fill, endMarkCounts, longestLine,
        [](const unsigned char* stride, bool endMark) { return avx2Stride(stride, endMark); },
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

BlockRun crLfLinesInStrides(const unsigned char* data, std::size_t at, std::size_t fill,
                            bool endMarkCounts, std::size_t longestLine, BlockScan scan) {
    switch (scan) {
#if PAGER_X86_64_SCANS
        case BlockScan::kSse2:
            return runOfStrides(
                data, at, fill, endMarkCounts, longestLine,
                [](const unsigned char* stride, bool endMark) {
                    return sse2Stride(stride, endMark);
                },
                bitsSet);
        case BlockScan::kAvx2:
            return avx2Run(data, at, fill, endMarkCounts, longestLine);
#endif
        default:
            return runOfStrides(
                data, at, fill, endMarkCounts, longestLine,
                [](const unsigned char* stride, bool endMark) {
                    return portableStride(stride, endMark);
                },
                bitsSet);
    }
}

// Eight bytes at a time: the words of a stride read as they lie in memory (memcpy is what
// reads them without a claim on their alignment), which compilers take many at a time.
std::size_t nulRunEnd(const unsigned char* data, std::size_t at, std::size_t fill) {
    constexpr std::size_t kWord = sizeof(std::uint64_t);
    while (at + kLineStride <= fill) {
        std::uint64_t any = 0;
        for (std::size_t i = 0; i < kLineStride; i += kWord) {
            std::uint64_t word = 0;
            std::memcpy(&word, data + at + i, kWord);
            any |= word;
        }
        if (any != 0) break;
        at += kLineStride;
    }
    while (at < fill && data[at] == kNul)
        ++at;
    return at;
}

}  // namespace pager
