// The stored texts: replacing and giving back their bytes and their room.
#include "pager/lines/stored_text.h"

#include <cstring>
#include <utility>

namespace pager {

// A table of 900 lines holds 900 of them: they stay small.
static_assert(sizeof(TextBytes) <= 16);

void TextBytes::replace(DataArea& area, std::string_view bytes) {
    if (bytes.size() > kTextMaxLength) raiseError(ErrorNumber::kIllegalFunctionCall);
    const std::size_t newRoom = textRoom(bytes.size());
    if (newRoom > area.freeRoom()) raiseError(ErrorNumber::kOutOfStringSpace);
    area.used_ = area.used_ + newRoom - room();  // the old room was still held
    size_ = 0;
    if (bytes.empty()) {
        releaseBytes(area);
        return;
    }
    if (capacity_ < bytes.size()) {
        // New bytes from the area (copied before the old ones are given back, which `bytes`
        // may lie in).
        const std::size_t capacity = DataArea::capacityFor(bytes.size());
        char* const fresh = area.takeBytes(capacity);
        std::memcpy(fresh, bytes.data(), bytes.size());
        releaseBytes(area);
        bytes_ = fresh;
        capacity_ = static_cast<std::uint16_t>(capacity);
    } else {
        std::memmove(bytes_, bytes.data(), bytes.size());
    }
    size_ = static_cast<std::uint16_t>(bytes.size());
}

void TextBytes::release(DataArea& area) noexcept {
    area.used_ -= room();
    size_ = 0;
    releaseBytes(area);
}

void TextBytes::releaseBytes(DataArea& area) noexcept {
    if (bytes_ != nullptr) area.giveBytes(bytes_, capacity_);
    bytes_ = nullptr;
    capacity_ = 0;
}

StoredText::StoredText(StoredText&& other) noexcept
    : area_(std::move(other.area_)), text_(std::exchange(other.text_, {})) {}

StoredText& StoredText::operator=(StoredText&& other) noexcept {
    if (this != &other) {
        giveBack();
        area_ = std::move(other.area_);
        text_ = std::exchange(other.text_, {});
    }
    return *this;
}

StoredText::~StoredText() {
    giveBack();
}

void StoredText::giveBack() noexcept {
    if (area_) text_.release(*area_);
    area_.reset();
}

StoredText StoredText::store(const std::shared_ptr<DataArea>& area, std::string_view bytes) {
    StoredText text;
    text.replace(area, bytes);
    return text;
}

void StoredText::replace(const std::shared_ptr<DataArea>& area, std::string_view bytes) {
    if (area_ && area_ != area) {
        // A text of another area: the new value is made in this one, then the old one goes back
        // to its own.
        TextBytes fresh;
        fresh.replace(*area, bytes);
        text_.release(*area_);
        text_ = fresh;
    } else {
        text_.replace(*area, bytes);
    }
    if (text_.empty()) {
        area_.reset();
    } else if (area_ != area) {
        area_ = area;
    }
}

}  // namespace pager
