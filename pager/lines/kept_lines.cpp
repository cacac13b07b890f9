// The kept lines of a file read only once, and their bound.
#include "pager/lines/kept_lines.h"

#include "pager/lines/data_area.h"

namespace pager {

void KeptLines::keep(std::string_view text) {
    if (enough()) return;
    bytes_.append(text);
    ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
    textsRoom_ += textRoom(text.size());
}

bool KeptLines::enough() const {
    // The table for the entries 0..count() and every kept text.
    return lineTableRoom(count()) + textsRoom_ > areaSize_;
}

std::string_view KeptLines::text(std::size_t index) const {
    const std::size_t from = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(bytes_).substr(from, ends_[index] - from);
}

}  // namespace pager
