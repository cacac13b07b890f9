// The lines of a file that can be read only once (a FIFO, a terminal, a character device): the
// load's first pass keeps their texts here, and its second pass reads them from here instead of
// from the file, so that both passes see one file. Host memory, not the data area's room, and
// bounded by what the data area could ever store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pager {

// The texts of a file's first lines, in file order, as the line reading gives them (NULs and
// line ends left out), up to the bound below.
//
// The bound: lines are kept until the table's room for their entries (lineTableRoom of their
// count) and their texts' room (textRoom of each) together exceed the size of the data area;
// the line that makes them exceed it is the last one kept. That is enough, for the second pass
// can store a line only while the area holds at once the table (made for every counted line,
// so for at least as many as were kept) and the texts of all lines before it and its own: it
// can never store the last kept line, and ends there at the latest, with kOutOfStringSpace. It
// never asks for a line after it, whatever the file holds there. The lines after it still
// count: the first pass reads them all, and their number decides the table's errors (6, 9 and
// 7) as it does for a regular file.
//
// So the memory is bounded: the texts before the last line take at most the area's size, the
// last one at most 32,767 bytes (a longer line ends the first pass), and the count is at most
// (size - 8) / 4, since empty lines take no room but their entries do. A stream of NUL bytes
// of any length is one empty line.
class KeptLines {
  public:
    explicit KeptLines(std::size_t areaSize) : areaSize_(areaSize) {}

    // Whether the lines kept are all that a second pass in the area can ever use.
    bool enough() const;
    // Keeps the next line's text; once enough() holds, the line is left out.
    void keep(std::string_view text);

    std::size_t count() const { return ends_.size(); }
    // The text of kept line `index`, 0..count() - 1.
    std::string_view text(std::size_t index) const;

  private:
    std::size_t areaSize_;
    std::size_t textsRoom_ = 0;        // the room the kept texts would take
    std::string bytes_;                // the kept texts, one after another
    std::vector<std::uint32_t> ends_;  // where each text ends in bytes_
};

}  // namespace pager
