// The data area: one room account of 60,768 bytes shared by every text the pager keeps, the
// line table and the open file channels. The bytes themselves live in ordinary memory; the
// account counts the room each of them takes by the sizes below, so that the pager runs out of
// memory at the same line of the same file on every host.
//
// Room is only ever held by a Room value or a stored text (stored_text.h: bytes together with
// the room their length takes), so the account cannot drift from the texts that exist: a text
// gives its room back when it is replaced or destroyed, a channel when it is closed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "pager/base/errors.h"

// Whether AddressSanitizer is on (g++ says so with a macro, clang with a feature).
#if defined(__SANITIZE_ADDRESS__)
#define PAGER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PAGER_ADDRESS_SANITIZER 1
#endif
#endif

namespace pager {

// The room each kind of thing takes, in bytes.
constexpr std::size_t kDataAreaSize = 60768;
constexpr std::size_t kChannelBufferSize = 512;
constexpr std::size_t kChannelRecordSize = 32;
constexpr std::size_t kLineTableEntrySize = 4;
constexpr std::size_t kLineTableOverhead = 8;
constexpr std::size_t kLineTableMaxBytes = 65536;

// A text of length L > 0: L rounded up to even, plus 2 bytes; the empty text takes nothing.
constexpr std::size_t textRoom(std::size_t length) {
    return length == 0 ? 0 : ((length + 1) & ~std::size_t{1}) + 2;
}

// The line table with the entries 0..n: 4 bytes an entry plus 8, that is 4n + 12.
constexpr std::size_t lineTableRoom(std::size_t upperBound) {
    return kLineTableEntrySize * (upperBound + 1) + kLineTableOverhead;
}

// An open channel: its buffer, its path with a terminating byte and its record, rounded down
// to even.
constexpr std::size_t channelRoom(std::size_t pathLength) {
    return (kChannelBufferSize + pathLength + 1 + kChannelRecordSize) & ~std::size_t{1};
}

class DataArea {
  public:
    explicit DataArea(std::size_t size = kDataAreaSize) : size_(size) {}
    DataArea(const DataArea&) = delete;
    DataArea& operator=(const DataArea&) = delete;

    std::size_t size() const { return size_; }
    std::size_t used() const { return used_; }
    std::size_t freeRoom() const { return size_ - used_; }

  private:
    friend class Room;
    friend class TextBytes;

    // Host memory for the texts' bytes, which is no part of the room account: a text of up to
    // kPooledBytes takes a slot of its size rounded up to 16 from blocks that the area keeps
    // until it ends, and that slot is reused once given back; a longer text takes memory of its
    // own. (The second pass makes a text for every line: one allocation each was a third of
    // its work.)
    static constexpr std::size_t kSlotStep = 16;
    static constexpr std::size_t kBlockBytes = std::size_t{16} * 1024;
#if PAGER_ADDRESS_SANITIZER
    static constexpr std::size_t kPooledBytes = 0;  // AddressSanitizer sees each text alone
#else
    static constexpr std::size_t kPooledBytes = 256;
#endif
    // The bytes a text of `size` is given.
    static std::size_t capacityFor(std::size_t size);
    char* takeBytes(std::size_t capacity);
    void giveBytes(char* bytes, std::size_t capacity) noexcept;

    std::size_t size_;
    std::size_t used_ = 0;
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* blockNext_ = nullptr;  // the part of the last block not yet given out
    std::size_t blockLeft_ = 0;
    // Slots given back, by size: each slot's first bytes hold the next one (or null).
    std::array<char*, kPooledBytes / kSlotStep + 1> freeSlots_{};
};

// A share of a data area, given back when the Room is destroyed or assigned over. Move-only.
// A Room keeps its area alive, so texts may outlive the file layer that made them.
class Room {
  public:
    Room() = default;  // no room
    // Takes `bytes` from the area. A request that fits in the free room is never refused;
    // one that does not fit takes nothing and raises `whenFull`.
    static Room take(const std::shared_ptr<DataArea>& area, std::size_t bytes,
                     ErrorNumber whenFull);

    Room(Room&& other) noexcept;
    Room& operator=(Room&& other) noexcept;
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;
    ~Room();

    std::size_t bytes() const { return bytes_; }

    // Takes `bytes` anew from the area and then gives back what this room held, as assigning
    // take(area, bytes, ...) would; when it already holds room of that area, only the count
    // changes (no second share of the area is made and dropped).
    void retake(const std::shared_ptr<DataArea>& area, std::size_t bytes, ErrorNumber whenFull);

  private:
    void giveBack() noexcept;
    std::shared_ptr<DataArea> area_;
    std::size_t bytes_ = 0;
};

}  // namespace pager
