// The texts kept in the data area: their bytes in the area's memory and the room their length
// takes in its account (data_area.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "pager/base/text.h"
#include "pager/lines/data_area.h"

namespace pager {

// The bytes of a text and their count, without the area that keeps them: what a StoredText
// holds besides its area, and what each entry of a line table holds (the table holds the area,
// once): 16 bytes. Its holder gives it back to its area (release) before it goes.
class TextBytes {
  public:
    std::string_view view() const { return {bytes_, size_}; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::size_t room() const { return textRoom(size_); }

  private:
    friend class StoredText;
    friend class LineTable;

    // StoredText::replace within `area`, which keeps this text's room and bytes.
    void replace(DataArea& area, std::string_view bytes);
    // Gives the room and the bytes back to `area`; the empty text after it.
    void release(DataArea& area) noexcept;
    void releaseBytes(DataArea& area) noexcept;

    char* bytes_ = nullptr;  // capacity_ bytes from the area (takeBytes); none when empty
    std::uint16_t size_ = 0;
    std::uint16_t capacity_ = 0;
};

// A text kept in the data area: 0 to 32767 bytes with the room they take, which follows from
// their length (textRoom). Move-only; assigning a new value gives the old value's room back
// (after the new value was made).
class StoredText {
  public:
    StoredText() = default;  // the empty text, which takes no room
    StoredText(StoredText&& other) noexcept;
    StoredText& operator=(StoredText&& other) noexcept;
    StoredText(const StoredText&) = delete;
    StoredText& operator=(const StoredText&) = delete;
    ~StoredText();

    // Keeps `bytes` as a text: longer than 32767 bytes raises ErrorNumber::kIllegalFunctionCall,
    // no room ErrorNumber::kOutOfStringSpace.
    static StoredText store(const std::shared_ptr<DataArea>& area, std::string_view bytes);

    // Replaces the value by `bytes`, as assigning store(area, bytes) would: the new room is
    // taken before the old value's is given back (either error leaves the value as it was),
    // but the old value's memory is used again where it is large enough.
    void replace(const std::shared_ptr<DataArea>& area, std::string_view bytes);

    std::string_view view() const { return text_.view(); }
    std::size_t size() const { return text_.size(); }
    bool empty() const { return text_.empty(); }
    std::size_t room() const { return text_.room(); }

  private:
    friend class LineTable;
    void giveBack() noexcept;

    std::shared_ptr<DataArea> area_;  // where the room and the bytes are taken; none when empty
    TextBytes text_;
};

}  // namespace pager
