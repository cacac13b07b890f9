// Fuzz target: the line reader and the load. Any bytes are a file; the pager's open and load
// run on it in a data area of a chosen size, and what they give is held against a plain
// reading of the same bytes: the lines, the room the data area accounts for, and the error
// where the room runs out.
//
// Input: one byte of choices, then the file's bytes. Bit 80h: a small data area (560 bytes and
// 48 more for each step of the low six bits), so that the limits come within reach of short
// files; else the full 60,768 bytes. Bit 40h: the bytes come after nearly 64 KiB of NUL bytes
// (dropped from the first line; the low six bits move the end of the run), so that they cross
// the boundaries of large reads.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pager/canonical_path.h"
#include "pager/data_area.h"
#include "pager/errors.h"
#include "pager/file_channel.h"
#include "pager/host_files.h"
#include "pager/line_store.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr std::string_view kFileName = "F.TXT";
constexpr std::uint8_t kSmallAreaBit = 0x80;
constexpr std::uint8_t kPaddingBit = 0x40;
constexpr std::uint8_t kStepBits = 0x3F;
constexpr std::size_t kSmallAreaBase = 560;
constexpr std::size_t kSmallAreaStep = 48;
constexpr std::size_t kPaddingBase = 65535;
constexpr std::size_t kPaddingStep = 7;

// The lines of the bytes, read the plain way: a CR ends a line unless a LF came just before it,
// a LF right after that CR goes with it, NUL bytes are dropped, 1Ah ends the file.
std::vector<std::string> plainLines(std::string_view bytes) {
    const std::size_t end = bytes.find('\x1a');
    if (end != std::string_view::npos) bytes = bytes.substr(0, end);
    std::vector<std::string> lines;
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::string line;
        bool afterLineFeed = false;
        for (; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (c == '\r' && !afterLineFeed) break;
            if (c != '\0') line += c;
            afterLineFeed = c == '\n';
        }
        if (i < bytes.size()) {  // stopped at the CR that ends the line
            ++i;
            if (i < bytes.size() && bytes[i] == '\n') ++i;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// What the load should come to: the error it ends with, or the room in use at its end.
struct Expected {
    std::optional<pager::ErrorNumber> error;
    std::size_t used = 0;
};

// The room account of the open and the load, step by step, in the order the program takes
// room: the channel, the kept name, each line of the first pass into the scratch text (which
// keeps the last one) (gathered in pieces of 255 bytes, every join a
// new text while the old one is still held, the target's old value given back last), the
// table, the channel again.
class RoomModel {
  public:
    explicit RoomModel(std::size_t size) : size_(size) {}

    // False (with the error) when the request does not fit.
    bool take(std::size_t bytes, pager::ErrorNumber whenFull) {
        if (bytes > size_ - used_) {
            error_ = whenFull;
            return false;
        }
        used_ += bytes;
        return true;
    }
    void giveBack(std::size_t bytes) { used_ -= bytes; }

    // Reads one line of `length` bytes into a target holding `targetRoom`; the line's room
    // afterwards, or nothing when an error came.
    std::optional<std::size_t> readLine(std::size_t length, std::size_t targetRoom) {
        std::size_t held = 0;
        std::size_t joined = 0;
        while (joined < length) {
            const std::size_t next = std::min(length, joined + pager::kPieceSize);
            if (next > pager::kTextMaxLength) {
                error_ = pager::ErrorNumber::IllegalFunctionCall;
                return std::nullopt;
            }
            if (!take(pager::textRoom(next), pager::ErrorNumber::OutOfStringSpace)) {
                return std::nullopt;
            }
            giveBack(held);
            held = pager::textRoom(next);
            joined = next;
        }
        giveBack(targetRoom);
        return held;
    }

    std::size_t used() const { return used_; }
    pager::ErrorNumber error() const { return error_; }

  private:
    std::size_t size_;
    std::size_t used_ = 0;
    pager::ErrorNumber error_{};  // the error of the request that did not fit
};

Expected expectedLoad(const std::vector<std::string>& lines, std::size_t areaSize,
                      std::size_t pathLength) {
    RoomModel room(areaSize);
    auto failed = [&] { return Expected{room.error(), 0}; };
    const std::size_t channel = pager::channelRoom(pathLength);
    if (!room.take(channel, pager::ErrorNumber::OutOfMemory)) return failed();
    if (!room.take(pager::textRoom(kFileName.size()), pager::ErrorNumber::OutOfStringSpace)) {
        return failed();
    }
    std::size_t scratch = 0;
    for (const std::string& line : lines) {
        const std::optional<std::size_t> held = room.readLine(line.size(), scratch);
        if (!held) return failed();
        scratch = *held;
    }
    room.giveBack(channel);
    const std::size_t count = lines.size();
    if (count > 32767) return {pager::ErrorNumber::Overflow, 0};
    if (pager::kLineTableEntrySize * (count + 1) > pager::kLineTableMaxBytes) {
        return {pager::ErrorNumber::SubscriptOutOfRange, 0};
    }
    if (!room.take(pager::lineTableRoom(count), pager::ErrorNumber::OutOfMemory)) {
        return failed();
    }
    if (!room.take(channel, pager::ErrorNumber::OutOfMemory)) return failed();
    for (const std::string& line : lines) {
        if (!room.readLine(line.size(), 0)) return failed();
    }
    return {std::nullopt, room.used()};
}

// The length of the canonical path of the file, which counts in the channel's room.
std::size_t pathLength() {
    static const std::size_t length =
        pager::canonicalPath(kFileName, pager::hostDrives()).text.size();
    return length;
}

std::string errorText(std::optional<pager::ErrorNumber> error) {
    return error ? std::to_string(static_cast<int>(*error)) : std::string("none");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::enterScratchDirectory("pglines");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Input input(data, size);
    const std::uint8_t choice = input.byte();
    const std::size_t step = choice & kStepBits;
    const std::size_t areaSize = (choice & kSmallAreaBit) != 0
                                     ? kSmallAreaBase + step * kSmallAreaStep
                                     : pager::kDataAreaSize;
    std::string padded;
    if ((choice & kPaddingBit) != 0) padded.assign(kPaddingBase - step * kPaddingStep, '\0');
    padded += input.rest();
    const std::string_view contents = padded;
    {
        std::ofstream out(std::string(kFileName), std::ios::binary | std::ios::trunc);
        out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
        if (!out) fuzzing::fail("cannot write the file");
    }

    const std::vector<std::string> lines = plainLines(contents);
    auto area = std::make_shared<pager::DataArea>(areaSize);
    std::optional<pager::ErrorNumber> error;
    {
        pager::FileLayer files(area);
        pager::LineStore store;
        try {
            files.openForReading(pager::kLoadChannel, kFileName);
            pager::loadLines(files, kFileName, store);
        } catch (const pager::PagerError& raised) {
            error = raised.number();
        }
        const Expected expected = expectedLoad(lines, areaSize, pathLength());
        if (error != expected.error) {
            fuzzing::fail("the load ended differently",
                          "error " + errorText(error) + ", expected " + errorText(expected.error) +
                              " (area " + std::to_string(areaSize) + ")");
        }
        if (!error) {
            fuzzing::check(
                store.lineCount == static_cast<int>(lines.size()), "line count",
                std::to_string(store.lineCount) + " for " + std::to_string(lines.size()));
            fuzzing::check(store.lineIndex == store.lineCount, "the second pass did not fill all");
            fuzzing::check(store.lineTable.upperBound() == store.lineCount, "table size");
            fuzzing::check(store.entry(0).empty(), "entry 0 is not empty");
            for (int i = 1; i <= store.lineCount; ++i) {
                const std::string_view got = store.entry(i);
                fuzzing::check(got.find('\0') == std::string_view::npos, "a line holds a NUL",
                               [&] { return fuzzing::escaped(got); });
                if (got != lines[static_cast<std::size_t>(i - 1)]) {
                    fuzzing::fail("line " + std::to_string(i) + " differs",
                                  fuzzing::escaped(got) + " for " +
                                      fuzzing::escaped(lines[static_cast<std::size_t>(i - 1)]));
                }
            }
            const int pages = store.lineCount / pager::kLinesPerPage +
                              (store.lineCount % pager::kLinesPerPage > 0 ? 1 : 0);
            fuzzing::check(store.pageCount == pages, "page count");
            fuzzing::check(store.pageRemainder == store.lineCount % pager::kLinesPerPage,
                           "page remainder");
            fuzzing::check(files.endOfFile(pager::kLoadChannel), "channel 1 not at its end");
            fuzzing::check(area->used() == expected.used, "room in use",
                           std::to_string(area->used()) + " for " + std::to_string(expected.used));
        }
    }
    // Every text, table and channel gave its room back.
    fuzzing::check(area->used() == 0, "room left over", std::to_string(area->used()));
    return 0;
}
