// The room account: taking and giving back room, and the memory of the texts' bytes.
#include "pager/lines/data_area.h"

#include <cstring>
#include <utility>

namespace pager {

Room Room::take(const std::shared_ptr<DataArea>& area, std::size_t bytes, ErrorNumber whenFull) {
    Room room;
    if (bytes == 0) return room;
    if (bytes > area->freeRoom()) raiseError(whenFull);
    area->used_ += bytes;
    room.area_ = area;
    room.bytes_ = bytes;
    return room;
}

void Room::retake(const std::shared_ptr<DataArea>& area, std::size_t bytes, ErrorNumber whenFull) {
    // A request for 0 bytes goes this way too, so the room lets go of its area. take() runs before
    // the assignment gives anything back, so a refusal leaves the old room held.
    if (area_ != area || bytes == 0) {
        *this = take(area, bytes, whenFull);
        return;
    }
    if (bytes > area->freeRoom()) raiseError(whenFull);  // the old room still held
    // With 60 held and 30 asked, a count of 60 becomes 60 + 30 - 60 = 30.
    area->used_ = area->used_ + bytes - bytes_;
    bytes_ = bytes;
}

Room::Room(Room&& other) noexcept
    : area_(std::move(other.area_)), bytes_(std::exchange(other.bytes_, 0)) {}

Room& Room::operator=(Room&& other) noexcept {
    if (this != &other) {
        // Must come before the members are overwritten, since it reads the old area and count.
        giveBack();
        area_ = std::move(other.area_);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

Room::~Room() {
    giveBack();
}

void Room::giveBack() noexcept {
    // A moved-from room has no area and returns nothing. The count is settled before the reset,
    // which may end the area.
    if (area_) area_->used_ -= bytes_;
    area_.reset();
    bytes_ = 0;
}

std::size_t DataArea::capacityFor(std::size_t size) {
    // 17 becomes 32, while 257 stays 257.
    return size <= kPooledBytes ? (size + kSlotStep - 1) / kSlotStep * kSlotStep : size;
}

char* DataArea::takeBytes(std::size_t capacity) {
    if (capacity > kPooledBytes) return new char[capacity];
    char*& slot = freeSlots_[capacity / kSlotStep];
    if (slot != nullptr) {
        char* const taken = slot;
        // Pops the slot: the next free one's address, kept in its first bytes, becomes the list
        // head.
        std::memcpy(&slot, taken, sizeof slot);
        return taken;
    }
    // What is left of the old block is not used again.
    if (blockLeft_ < capacity) {
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockBytes));
        blockNext_ = blocks_.back().get();
        blockLeft_ = kBlockBytes;
    }
    char* const taken = blockNext_;
    blockNext_ += capacity;
    blockLeft_ -= capacity;
    return taken;
}

// `capacity` must be the one given to takeBytes, as it alone picks between delete[] and a slot
// list.
void DataArea::giveBytes(char* bytes, std::size_t capacity) noexcept {
    if (capacity > kPooledBytes) {
        delete[] bytes;
        return;
    }
    char*& slot = freeSlots_[capacity / kSlotStep];
    std::memcpy(bytes, &slot, sizeof slot);
    slot = bytes;
}

}  // namespace pager
