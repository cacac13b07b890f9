// The line table: the texts of the file's lines, entries 0 to an upper bound, made once at
// its final size in the data area.
#pragma once

#include <memory>
#include <source_location>
#include <string_view>
#include <vector>

#include "pager/data_area.h"

namespace pager {

// The line table: texts with the entries 0 to an upper bound, each the empty text at first.
// Made once at its final size; its entries are never moved.
class LineTable {
  public:
    LineTable() = default;  // a table with no entries at all

    // A table of the entries 0..n: n = upperBound converted by toInteger16 (ErrorNumber::
    // kOverflow); more than 65,536 bytes of entries (4 each), or a negative n, raises
    // kSubscriptOutOfRange; 4n + 12 bytes that do not fit in the area kOutOfMemory. The checks
    // come in that order.
    static LineTable create(const std::shared_ptr<DataArea>& area, float upperBound,
                            std::source_location where = std::source_location::current());

    // The highest entry, -1 for a table with no entries.
    int upperBound() const { return static_cast<int>(entries_.size()) - 1; }
    // An entry outside 0..upperBound raises ErrorNumber::kSubscriptOutOfRange.
    StoredText& entry(int index, std::source_location where = std::source_location::current());
    std::string_view text(int index,
                          std::source_location where = std::source_location::current()) const;

  private:
    std::vector<StoredText> entries_;
    Room room_;
};

}  // namespace pager
