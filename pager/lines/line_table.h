// The line table: the texts of the file's lines, entries 0 to an upper bound, made once at
// its final size in the data area.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "pager/lines/stored_text.h"

namespace pager {

// The line table: texts with the entries 0 to an upper bound, each the empty text at first.
// Made once at its final size; its entries are never moved. The table holds its area once for
// all its entries, which give their room back to it when they are replaced or the table goes.
class LineTable {
  public:
    LineTable() = default;  // a table with no entries at all
    LineTable(LineTable&& other) noexcept;
    LineTable& operator=(LineTable&& other) noexcept;
    LineTable(const LineTable&) = delete;
    LineTable& operator=(const LineTable&) = delete;
    ~LineTable();

    // A table of the entries 0..n: n = upperBound converted by toInteger16 (ErrorNumber::
    // kOverflow); more than 65,536 bytes of entries (4 each), or a negative n, raises
    // kSubscriptOutOfRange; 4n + 12 bytes that do not fit in the area kOutOfMemory. The checks
    // come in that order.
    static LineTable create(const std::shared_ptr<DataArea>& area, float upperBound);

    // The highest entry, -1 for a table with no entries.
    int upperBound() const { return static_cast<int>(entries_.size()) - 1; }
    // Every operation on an entry outside 0..upperBound raises ErrorNumber::kSubscriptOutOfRange,
    // as this check does.
    void checkIndex(int index) const;
    std::string_view text(int index) const;
    // Replaces the entry by `bytes`, as StoredText::replace does in the table's area.
    void replace(int index, std::string_view bytes);
    // Makes `text` the entry, as assigning it to a StoredText would: its room and bytes pass to
    // the table, and the old entry's go back. A text of another area is copied into the table's.
    void take(int index, StoredText&& text);

  private:
    void giveBack() noexcept;  // every entry's room and bytes, and the table's own room

    std::shared_ptr<DataArea> area_;
    std::vector<TextBytes> entries_;
    Room room_;
};

}  // namespace pager
