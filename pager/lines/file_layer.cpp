// The file layer: channels, the byte reader over 512-byte blocks and the host's read-ahead
// under them, the end-of-file test and closing. Line reading is in line_reader.cpp.
#include "pager/lines/file_layer.h"

#include <fcntl.h>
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

// Reads the next block of up to 512 bytes into the buffer, as a read of the file would give
// it; false at the file's end (the channel is then at its end for good). The blocks come from
// the read-ahead, which is filled by one host read when it is used up.
bool FileLayer::refill(FileChannel& channel) {
    if (channel.readAheadPosition == channel.readAheadFill) {
        const int fd = channel.handle.get();
        if (readWatch_) {
            readWatch_(-1);
            if (channel.isDevice && !channel.nonBlocking) {
                const int flags = ::fcntl(fd, F_GETFL);
                channel.nonBlocking = flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
            }
        }
        ssize_t got = 0;
        for (;;) {
            got = ::read(fd, channel.readAhead.get(), kReadAheadSize);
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
