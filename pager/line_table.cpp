// The line table's entries and the room it takes.
#include "pager/line_table.h"

#include "pager/numbers.h"

namespace pager {

LineTable LineTable::create(const std::shared_ptr<DataArea>& area, float upperBound,
                            std::source_location where) {
    const int n = toInteger16(upperBound);
    // A negative bound gives no entry that could be indexed: refused like a table too large.
    if (n < 0) raiseError(ErrorNumber::kSubscriptOutOfRange, where);
    const auto count = static_cast<std::size_t>(n) + 1;
    if (kLineTableEntrySize * count > kLineTableMaxBytes) {
        raiseError(ErrorNumber::kSubscriptOutOfRange, where);
    }
    LineTable table;
    table.room_ = Room::take(area, lineTableRoom(static_cast<std::size_t>(n)),
                             ErrorNumber::kOutOfMemory, where);
    table.entries_.resize(count);
    return table;
}

StoredText& LineTable::entry(int index, std::source_location where) {
    if (index < 0 || index > upperBound()) raiseError(ErrorNumber::kSubscriptOutOfRange, where);
    return entries_[static_cast<std::size_t>(index)];
}

std::string_view LineTable::text(int index, std::source_location where) const {
    if (index < 0 || index > upperBound()) raiseError(ErrorNumber::kSubscriptOutOfRange, where);
    return entries_[static_cast<std::size_t>(index)].view();
}

}  // namespace pager
