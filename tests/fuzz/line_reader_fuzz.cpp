// Fuzz target: the line reader and the load. Any bytes are a file, a disk file or a device (a
// FIFO); the pager's open and load run on it in a data area of a chosen size, its host reads
// short or whole, one of them failing if the input asks, and what they give is held against a
// plain reading of the same bytes: the lines (1Ah ends only a disk file), the room the data
// area accounts for, the error where the room runs out, and the read error where the load
// must have met the failing read.
//
// Input: three bytes of choices, then the file's bytes.
//   First byte. Bit 80h: a small data area (560 bytes and 48 more for each step of the low six
//   bits), so that the limits come within reach of short files; else the full 60,768 bytes.
//   Bit 40h: the bytes come after nearly 64 KiB of NUL bytes (dropped from the first line; the
//   low six bits move the end of the run), so that they cross the boundaries of large reads.
//   Second byte. Bit 80h: the file is a FIFO, so the channel is a device (isDevice): its
//   bytes can be read only once, and both passes must still see them all. Bit 40h: each host read
//   gives at most one block of 512 bytes, as a slow device would. Bits 03h: a host read fails, with
//   1 EIO, 2 ENOMEDIUM, 3 ENXIO (0: none fails). Third byte: the host read that fails, counted from
//   1 over both passes (the byte + 1); a FIFO is read by the first pass alone.
//
// The host reads are the file layer's calls of read(2): the target is linked with
// --wrap=read, so each comes to hostRead() below first, which passes every other read on. Its
// waits on the FIFO come to hostPoll() the same way (--wrap=poll).
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pager/base/errors.h"
#include "pager/line_store.h"
#include "pager/lines/data_area.h"
#include "pager/lines/file_layer.h"
#include "pager/lines/stored_text.h"
#include "pager/names/canonical_path.h"
#include "pager/names/host_files.h"
#include "pager/page_view.h"
#include "tests/fuzz/fuzz_findings.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr std::string_view kFileName = "F.TXT";
constexpr std::uint8_t kSmallAreaBit = 0x80;
constexpr std::uint8_t kPaddingBit = 0x40;
constexpr std::uint8_t kStepBits = 0x3F;
constexpr std::size_t kSmallAreaBase = 560;
constexpr std::size_t kSmallAreaStep = 48;
constexpr std::size_t kPaddingBase = 65535;
constexpr std::size_t kPaddingStep = 7;
constexpr std::uint8_t kDeviceBit = 0x80;
constexpr std::uint8_t kShortReadsBit = 0x40;
constexpr std::uint8_t kFailureBits = 0x03;
constexpr int kFailureErrnos[] = {0, EIO, ENOMEDIUM, ENXIO};
constexpr std::size_t kBlockSize = 512;
constexpr int kFifoCapacity = 256 * 1024;  // more than the longest file: it never blocks

// The file layer's host reads of the file, as the input chooses them to go.
struct HostReads {
    bool armed = false;
    dev_t device = 0;  // the file's identity: reads of anything else pass untouched
    ino_t inode = 0;
    std::size_t limit = 0;  // the most bytes one read gives
    int failingRead = 0;    // the read that fails, counted from 1; 0: none
    int failingErrno = 0;
    int count = 0;  // reads of the file so far
    bool failed = false;
    // A FIFO: the writer end the target holds, and the bytes it gives, once.
    int writer = -1;
    std::string_view contents;
};
HostReads gReads;

// NOLINTNEXTLINE(bugprone-reserved-identifier): the name the linker's --wrap=read gives
extern "C" ssize_t __real_read(int fd, void* buffer, std::size_t count);

// Fills the FIFO with the file's bytes; the writer stays open until they are read.
void fillFifo() {
    gReads.writer = ::open(std::string(kFileName).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (gReads.writer < 0) fuzzing::fail("cannot open the FIFO for writing");
    if (::fcntl(gReads.writer, F_SETPIPE_SZ, kFifoCapacity) < kFifoCapacity) {
        fuzzing::fail("cannot make the FIFO large enough");
    }
    const ssize_t written = ::write(gReads.writer, gReads.contents.data(), gReads.contents.size());
    if (!gReads.contents.empty() && written != static_cast<ssize_t>(gReads.contents.size())) {
        fuzzing::fail("cannot fill the FIFO");
    }
}

void closeFifoWriter() {
    if (gReads.writer >= 0) ::close(gReads.writer);
    gReads.writer = -1;
}

// A read of the file: it fails where the input says, gives at most `limit` bytes, and on a
// FIFO ends the file (the writer goes, so the read sees the end) once the bytes are all read.
// The FIFO is never filled again: a second reading of it finds it at its end.
ssize_t hostRead(int fd, void* buffer, std::size_t count) {
    struct stat status {};
    if (!gReads.armed || ::fstat(fd, &status) != 0 || status.st_dev != gReads.device ||
        status.st_ino != gReads.inode) {
        return __real_read(fd, buffer, count);
    }
    if (++gReads.count == gReads.failingRead) {
        gReads.failed = true;
        errno = gReads.failingErrno;
        return -1;
    }
    int waiting = 0;
    const bool fifo = S_ISFIFO(status.st_mode);
    if (fifo && ::ioctl(fd, FIONREAD, &waiting) == 0 && waiting == 0) closeFifoWriter();
    return __real_read(fd, buffer, std::min(count, gReads.limit));
}

// NOLINTNEXTLINE(bugprone-reserved-identifier): the name the linker's --wrap=poll gives
extern "C" int __real_poll(pollfd* descriptors, nfds_t count, int timeout);

// A wait of the file layer: where it waits on the FIFO with every byte read (none was ever
// written, say, so that its first read waits for a writer's data), the writer goes, as it does
// at a read, so that the wait ends at the FIFO's end instead of lasting for ever.
int hostPoll(pollfd* descriptors, nfds_t count, int timeout) {
    for (nfds_t i = 0; gReads.armed && gReads.writer >= 0 && i < count; ++i) {
        struct stat status {};
        int waiting = 0;
        if (::fstat(descriptors[i].fd, &status) == 0 && status.st_dev == gReads.device &&
            status.st_ino == gReads.inode && S_ISFIFO(status.st_mode) &&
            ::ioctl(descriptors[i].fd, FIONREAD, &waiting) == 0 && waiting == 0) {
            closeFifoWriter();
        }
    }
    return __real_poll(descriptors, count, timeout);
}

}  // namespace

// NOLINTNEXTLINE(bugprone-reserved-identifier): the name the linker's --wrap=read calls
extern "C" ssize_t __wrap_read(int fd, void* buffer, std::size_t count) {
    return hostRead(fd, buffer, count);
}

// NOLINTNEXTLINE(bugprone-reserved-identifier): the name the linker's --wrap=poll calls
extern "C" int __wrap_poll(pollfd* descriptors, nfds_t count, int timeout) {
    return hostPoll(descriptors, count, timeout);
}

namespace {

// Where a disk file ends for the line reading: at its first 1Ah, else at its last byte.
std::string_view diskFileBytes(std::string_view bytes) {
    return bytes.substr(0, bytes.find('\x1a'));
}

// The lines of the bytes, read the plain way: a CR ends a line unless a LF came just before it,
// a LF right after that CR goes with it, NUL bytes are dropped, 1Ah ends a disk file.
std::vector<std::string> plainLines(std::string_view bytes, bool isDevice) {
    if (!isDevice) bytes = diskFileBytes(bytes);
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
                error_ = pager::ErrorNumber::kIllegalFunctionCall;
                return std::nullopt;
            }
            if (!take(pager::textRoom(next), pager::ErrorNumber::kOutOfStringSpace)) {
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
    if (!room.take(channel, pager::ErrorNumber::kOutOfMemory)) return failed();
    if (!room.take(pager::textRoom(kFileName.size()), pager::ErrorNumber::kOutOfStringSpace)) {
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
    if (count > 32767) return {pager::ErrorNumber::kOverflow, 0};
    if (pager::kLineTableEntrySize * (count + 1) > pager::kLineTableMaxBytes) {
        return {pager::ErrorNumber::kSubscriptOutOfRange, 0};
    }
    if (!room.take(pager::lineTableRoom(count), pager::ErrorNumber::kOutOfMemory)) {
        return failed();
    }
    if (!room.take(channel, pager::ErrorNumber::kOutOfMemory)) return failed();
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

// The fewest host reads a pass needs to come to the end of the file, each giving at most
// `limit` bytes: every byte up to the first 1Ah of a disk file, or every byte and then the
// read that finds the end.
int fewestReadsOfAPass(std::string_view contents, bool isDevice, std::size_t limit) {
    auto readsFor = [limit](std::size_t bytes) {
        return static_cast<int>((bytes + limit - 1) / limit);
    };
    const std::string_view disk = diskFileBytes(contents);
    if (!isDevice && disk.size() < contents.size()) return readsFor(disk.size() + 1);
    return readsFor(contents.size()) + 1;
}

std::string errorText(std::optional<pager::ErrorNumber> error) {
    return error ? std::to_string(static_cast<int>(*error)) : std::string("none");
}

// Makes the file: a disk file holding `contents`, or a FIFO whose writer end the target holds,
// filled with them once.
void makeFile(std::string_view contents, bool isDevice) {
    std::error_code ignored;
    std::filesystem::remove(kFileName, ignored);
    if (!isDevice) {
        std::ofstream out(std::string(kFileName), std::ios::binary | std::ios::trunc);
        out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
        if (!out) fuzzing::fail("cannot write the file");
        return;
    }
    if (::mkfifo(std::string(kFileName).c_str(), 0600) != 0) fuzzing::fail("cannot make the FIFO");
    gReads.contents = contents;
    fillFifo();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The run's working directory, removed when the process ends normally.
    static const testsupport::ScratchWorkingDir scratch("pglines", testsupport::fastScratchRoot());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Input input(data, size);
    const std::uint8_t choice = input.byte();
    const std::uint8_t readChoice = input.byte();
    const int failingRead = input.byte() + 1;
    const std::size_t step = choice & kStepBits;
    const std::size_t areaSize = (choice & kSmallAreaBit) != 0
                                     ? kSmallAreaBase + step * kSmallAreaStep
                                     : pager::kDataAreaSize;
    const bool isDevice = (readChoice & kDeviceBit) != 0;
    const int failingErrno = kFailureErrnos[readChoice & kFailureBits];
    std::string padded;
    if ((choice & kPaddingBit) != 0) padded.assign(kPaddingBase - step * kPaddingStep, '\0');
    padded += input.rest();
    const std::string_view contents = padded;
    gReads = HostReads{};
    gReads.limit = (readChoice & kShortReadsBit) != 0 ? kBlockSize : pager::kReadAheadSize;
    gReads.failingRead = failingErrno != 0 ? failingRead : 0;
    gReads.failingErrno = failingErrno;
    makeFile(contents, isDevice);
    struct stat status {};
    if (::stat(std::string(kFileName).c_str(), &status) != 0) fuzzing::fail("no file");
    gReads.device = status.st_dev;
    gReads.inode = status.st_ino;
    gReads.armed = true;

    const std::vector<std::string> lines = plainLines(contents, isDevice);
    auto area = std::make_shared<pager::DataArea>(areaSize);
    std::optional<pager::ErrorNumber> error;
    {
        pager::FileLayer files(area);
        pager::LineStore store;
        try {
            files.openForReading(pager::kFileChannel, kFileName);
            pager::loadLines(files, kFileName, store);
        } catch (const pager::PagerError& raised) {
            error = raised.number();
        }
        gReads.armed = false;
        closeFifoWriter();
        const Expected expected = expectedLoad(lines, areaSize, pathLength());
        // A disk file is read by both passes, a FIFO by the first alone.
        const int passesThatRead = isDevice ? 1 : 2;
        const int fewestReads =
            passesThatRead * fewestReadsOfAPass(contents, isDevice, gReads.limit);
        if (gReads.failed) {
            // The failed read ends the load with its error, whatever came before.
            const pager::ErrorNumber readError =
                pager::hostError(failingErrno, pager::HostStep::kReadOrClose, isDevice);
            fuzzing::check(error == readError, "a failed read ended the load differently", [&] {
                return "error " + errorText(error) + ", expected " + errorText(readError) +
                       " at read " + std::to_string(failingRead);
            });
        } else if (error != expected.error) {
            fuzzing::fail("the load ended differently",
                          "error " + errorText(error) + ", expected " + errorText(expected.error) +
                              " (area " + std::to_string(areaSize) + ")");
        }
        // A load that comes to its end makes at least the reads it needs: a failing read among
        // them cannot have been missed.
        if (!expected.error && failingErrno != 0 && failingRead <= fewestReads) {
            fuzzing::check(gReads.failed, "the load never met the failing read", [&] {
                return "read " + std::to_string(failingRead) + " of at least " +
                       std::to_string(fewestReads) + ", " + std::to_string(gReads.count) + " made";
            });
        }
        if (!error) {
            fuzzing::check(files.channel(pager::kFileChannel).isDevice == isDevice,
                           "the channel is a device or not as the file is");
            fuzzing::check(gReads.count >= fewestReads, "fewer reads than the file needs");
            fuzzing::check(
                store.lineCount == static_cast<int>(lines.size()), "line count",
                std::to_string(store.lineCount) + " for " + std::to_string(lines.size()));
            fuzzing::check(store.load.lineIndex == store.lineCount,
                           "the second pass did not fill all");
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
            fuzzing::check(pager::pageCountsFor(store.lineCount).pageCount == pages, "page count");
            fuzzing::check(pager::pageCountsFor(store.lineCount).pageRemainder ==
                               store.lineCount % pager::kLinesPerPage,
                           "page remainder");
            fuzzing::check(files.endOfFile(pager::kFileChannel), "channel 1 not at its end");
            fuzzing::check(area->used() == expected.used, "room in use",
                           std::to_string(area->used()) + " for " + std::to_string(expected.used));
        }
    }
    // Every text, table and channel gave its room back.
    fuzzing::check(area->used() == 0, "room left over", std::to_string(area->used()));
    return 0;
}
