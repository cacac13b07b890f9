// The line table's entries and the room it takes.
#include "pager/lines/line_table.h"

#include <utility>

#include "pager/base/numbers.h"

namespace pager {

// Keeps a fixed set of texts in a shared data area and sees to giving them back. create takes the
// room before it makes the entries; later access passes through checkIndex. giveBack, run by the
// destructor and before a move assignment, releases the entries while area_ is still held.
LineTable LineTable::create(const std::shared_ptr<DataArea>& area, float upperBound) {
    const int n = toInteger16(upperBound);
    // A negative bound gives no entry that could be indexed: refused like a table too large.
    if (n < 0) raiseError(ErrorNumber::kSubscriptOutOfRange);
    const auto count = static_cast<std::size_t>(n) + 1;
    // At 4 bytes an entry and 65,536 allowed, a bound of 16,383 passes and 16,384 is refused.
    if (kLineTableEntrySize * count > kLineTableMaxBytes) {
        raiseError(ErrorNumber::kSubscriptOutOfRange);
    }
    LineTable table;
    table.room_ =
        Room::take(area, lineTableRoom(static_cast<std::size_t>(n)), ErrorNumber::kOutOfMemory);
    table.area_ = area;
    table.entries_.resize(count);
    return table;
}

// The entries are exchanged for none, so the moved-from table's destructor releases nothing
// through its now null area.
LineTable::LineTable(LineTable&& other) noexcept
    : area_(std::move(other.area_)),
      entries_(std::exchange(other.entries_, {})),
      room_(std::move(other.room_)) {}

LineTable& LineTable::operator=(LineTable&& other) noexcept {
    if (this != &other) {
        giveBack();
        area_ = std::move(other.area_);
        entries_ = std::exchange(other.entries_, {});
        room_ = std::move(other.room_);
    }
    return *this;
}

LineTable::~LineTable() {
    giveBack();
}

void LineTable::giveBack() noexcept {
    for (TextBytes& entry : entries_)
        entry.release(*area_);
    entries_.clear();
    area_.reset();
    room_ = Room();
}

void LineTable::checkIndex(int index) const {
    // With no entries upperBound() is -1, so every index is refused before a null area_ could be
    // used.
    if (index < 0 || index > upperBound()) raiseError(ErrorNumber::kSubscriptOutOfRange);
}

std::string_view LineTable::text(int index) const {
    checkIndex(index);
    return entries_[static_cast<std::size_t>(index)].view();
}

void LineTable::replace(int index, std::string_view bytes) {
    checkIndex(index);
    entries_[static_cast<std::size_t>(index)].replace(*area_, bytes);
}

void LineTable::take(int index, StoredText&& text) {
    checkIndex(index);
    TextBytes& entry = entries_[static_cast<std::size_t>(index)];
    if (!text.empty() && text.area_ != area_) {
        // Copied before the source is cleared, as view() reads the source's bytes.
        entry.replace(*area_, text.view());
        text = StoredText();
        return;
    }
    entry.release(*area_);
    // text is left with neither bytes nor area, so only the table gives them back later.
    entry = std::exchange(text.text_, {});
    text.area_.reset();
}

}  // namespace pager
