// The file layer: channels, the byte reader over 512-byte blocks and the host's read-ahead
// under them, the end-of-file test and closing. Line reading is in line_reader.cpp.
#include "pager/lines/file_layer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "pager/lines/line_rules.h"
#include "pager/names/canonical_path.h"

namespace pager {
namespace {

bool validChannel(int number) {
    return number >= kFirstChannel && number <= kLastChannel;
}

}  // namespace

FileLayer::FileLayer() : FileLayer(std::make_shared<DataArea>()) {}

FileLayer::FileLayer(std::shared_ptr<DataArea> area) : area_(std::move(area)) {}

// Every descriptor still open is closed by its platform::OwnedFd; the records give their room back.
FileLayer::~FileLayer() = default;

bool FileLayer::isOpen(int number) const {
    return validChannel(number) && channels_[static_cast<std::size_t>(number)] != nullptr;
}

const FileChannel& FileLayer::channel(int number) const {
    if (!isOpen(number)) raiseError(ErrorNumber::kBadFileNameOrNumber);
    return *channels_[static_cast<std::size_t>(number)];
}

FileChannel& FileLayer::openChannel(int number) {
    if (!isOpen(number)) raiseError(ErrorNumber::kBadFileNameOrNumber);
    return *channels_[static_cast<std::size_t>(number)];
}

// The open's checks of the channel and the name, and the canonical path.
CanonicalPath FileLayer::checkedPath(int number, std::string_view name) const {
    // A channel already open is not one this open can use.
    if (name.empty() || !validChannel(number) || isOpen(number)) {
        raiseError(ErrorNumber::kBadFileNameOrNumber);
    }
    return canonicalPath(name, hostDrives());
}

// Takes the record's room and makes the channel: on the host file, or on kept lines.
void FileLayer::install(int number, CanonicalPath path, OpenedHostFile file,
                        std::unique_ptr<KeptLines> keptLines) {
    // No room for the record: the host file closes again with `file`.
    Room room = Room::take(area_, channelRoom(path.text.size()), ErrorNumber::kOutOfMemory);

    auto channel = std::make_unique<FileChannel>();
    channel->number = static_cast<std::uint8_t>(number);
    channel->handle = std::move(file.fd);
    channel->moreData = true;
    channel->isDevice = file.isDevice;
    channel->awaitsWriter = file.isFifo;
    channel->readsCacheFirst = !file.isDevice;
    channel->bufferFill = 0;
    channel->readPosition = 0;
    channel->path = std::move(path.text);
    channel->room = std::move(room);
    if (keptLines) {
        channel->keptLines = std::move(keptLines);
    } else {
        channel->readAhead = std::unique_ptr<unsigned char[]>(new unsigned char[kReadAheadSize]);
    }
    channels_[static_cast<std::size_t>(number)] = std::move(channel);
}

void FileLayer::openForReading(int number, std::string_view name) {
    CanonicalPath path = checkedPath(number, name);
    OpenedHostFile file = openHostFile(path);
    install(number, std::move(path), std::move(file), nullptr);
}

void FileLayer::openOnKeptLines(int number, std::string_view name, KeptLines lines) {
    CanonicalPath path = checkedPath(number, name);
    OpenedHostFile none;
    none.isDevice = true;  // the file they came from was one
    install(number, std::move(path), std::move(none),
            std::make_unique<KeptLines>(std::move(lines)));
}

// Whether the read watch looks before this read, by the pace of kWatchEveryBytes and
// kWatchEveryTime: a look at each read of the host would cost more than the read itself takes
// on a file in memory. A clock's read is cheap.
bool FileLayer::watchDue(FileChannel& channel) {
    const std::chrono::steady_clock::time_point now = clock_();
    if (channel.watched && channel.readSinceWatch < kWatchEveryBytes &&
        now - channel.watchedAt < kWatchEveryTime) {
        return false;
    }
    channel.watched = true;
    channel.readSinceWatch = 0;
    channel.watchedAt = now;
    return true;
}

// Reads the next block of up to 512 bytes into the buffer, as a read of the file would give
// it; false at the file's end (the channel is then at its end for good). The blocks come from
// the read-ahead, which is filled by one host read when it is used up.
bool FileLayer::refill(FileChannel& channel) {
    if (channel.readAheadPosition == channel.readAheadFill) {
        const int fd = channel.handle.get();
        if (readWatch_) {
            if (watchDue(channel)) readWatch_(-1);
            if (channel.isDevice && !channel.nonBlocking) {
                const int flags = ::fcntl(fd, F_GETFL);
                channel.nonBlocking = flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
            }
        }
        if (channel.awaitsWriter) awaitWriter(channel);
        ssize_t got = 0;
        for (;;) {
            got = readHost(channel);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && channel.nonBlocking) {
                readWatch_(fd);
                continue;
            }
            break;
        }
        if (got < 0) raiseError(hostError(errno, HostStep::kReadOrClose, channel.isDevice));
        if (got == 0) {
            channel.moreData = false;
            return false;
        }
        channel.readAheadFill = static_cast<std::size_t>(got);
        channel.readAheadPosition = 0;
        channel.readSinceWatch += channel.readAheadFill;
    }
    const std::size_t block =
        std::min(kChannelBufferSize, channel.readAheadFill - channel.readAheadPosition);
    std::memcpy(channel.readBuffer.data(), channel.readAhead.get() + channel.readAheadPosition,
                block);
    channel.readAheadPosition += block;
    channel.bufferFill = block;
    channel.readPosition = 0;
    return true;
}

// One read into the read-ahead. A read of a file on a file system may wait too, where the
// page cache does not hold its bytes (a slow or stalled disk, a network or FUSE file system, a
// file that says it is regular such as /proc/kmsg): the first such read of a watched channel is
// announced to the watch as a device's wait is, so that the screen is shown before the pager
// may stand still. The watch returns at once (poll(2) finds such a file always readable).
// RWF_NOWAIT reads only what is there without waiting; it fails (EAGAIN) where a wait is due,
// and a file system that cannot tell (EOPNOTSUPP) counts as one whose reads may wait.
ssize_t FileLayer::readHost(FileChannel& channel) {
    const int fd = channel.handle.get();
    if (readWatch_ && channel.readsCacheFirst) {
        iovec into{channel.readAhead.get(), kReadAheadSize};
        const ssize_t got = ::preadv2(fd, &into, 1, -1, RWF_NOWAIT);  // -1: at the file's offset
        if (got >= 0) return got;
        // Whatever stopped it, the plain read below tells what the file gives.
        channel.readsCacheFirst = false;
        readWatch_(fd);
    }
    return ::read(fd, channel.readAhead.get(), kReadAheadSize);
}

// A FIFO opened before any program writes to it reads as empty (a read gives 0 while it has no
// writer, as it does once the last writer has gone), so its first read waits for a writer.
// poll(2) tells the two apart without a race: on Linux a FIFO opened for reading while it has
// no writer shows neither POLLIN nor POLLHUP until a writer opens it; then POLLIN while bytes
// wait, and POLLHUP once every writer has closed it again (one that came and went without a
// byte: an empty file). So the end that the reads meet afterwards is the end of the first
// writer's data. A blocking open could not be left by Esc or a hang-up, and the FIFO opened for
// writing too would never see its writers' end; this wait goes through the watch, as every
// wait of a load does. A pipe (a shell's process substitution) has had its writer from the
// start: here it only waits for its first bytes.
void FileLayer::awaitWriter(FileChannel& channel) {
    pollfd ready{channel.handle.get(), POLLIN, 0};
    for (;;) {
        // With a watch, the wait is the watch's; whatever ended it, poll(2) says whether a
        // writer has come.
        const int n = ::poll(&ready, 1, readWatch_ ? 0 : -1);
        if (n > 0) break;  // readable, hung up, or failed: the read tells which
        if (n < 0 && errno != EINTR) {
            raiseError(hostError(errno, HostStep::kReadOrClose, channel.isDevice));
        }
        if (n == 0) readWatch_(ready.fd);
    }
    channel.awaitsWriter = false;
}

FileLayer::Fetch FileLayer::nextByte(FileChannel& channel, unsigned char& byte) {
    if (!channel.moreData) return Fetch::kEnd;
    if (channel.readPosition == channel.bufferFill && !refill(channel)) return Fetch::kEnd;
    byte = channel.readBuffer[channel.readPosition++];
    if (isEndMark(byte, !channel.isDevice)) {
        --channel.readPosition;  // stays unread
        channel.moreData = false;
        return Fetch::kEnd;
    }
    return Fetch::kByte;
}

// The end-of-file test: the next byte is taken and given back. One in the buffer that is not
// the end mark is looked at in place, which leaves the same state.
bool FileLayer::atEnd(FileChannel& channel) {
    if (channel.keptLines) {
        if (channel.nextKept == channel.keptLines->count()) channel.moreData = false;
        return !channel.moreData;
    }
    if (channel.moreData && channel.readPosition < channel.bufferFill &&
        !isEndMark(channel.readBuffer[channel.readPosition], !channel.isDevice)) {
        return false;
    }
    unsigned char byte = 0;
    if (nextByte(channel, byte) == Fetch::kEnd) {
        // At its end for good, the channel reads nothing more: its read-ahead goes back now, for
        // what the program sets up next (the keyboard), though the channel stays open.
        channel.readAhead.reset();
        channel.readAheadFill = 0;
        channel.readAheadPosition = 0;
        return true;
    }
    --channel.readPosition;  // given back
    return false;
}

bool FileLayer::endOfFile(int number) {
    FileChannel& channel = openChannel(number);
    return atEnd(channel);
}

void FileLayer::close(int number) {
    if (!isOpen(number)) return;
    // The record goes back whatever the host says.
    std::unique_ptr<FileChannel> channel = std::move(channels_[static_cast<std::size_t>(number)]);
    const bool isDevice = channel->isDevice;
    const int fd = channel->handle.release();
    channel.reset();
    if (fd < 0) return;  // a channel on kept lines has no host file
    // EINTR: Linux has released the descriptor all the same; nothing was lost on a read-only
    // file.
    if (::close(fd) != 0 && errno != EINTR) {
        raiseError(hostError(errno, HostStep::kReadOrClose, isDevice));
    }
}

}  // namespace pager
