// Decimal parameters and cursor positions of terminal sequences.
#include "platform/terminal/terminal_sequences.h"

namespace platform {

void appendDecimal(std::string& out, unsigned value) {
    char digits[3];
    const std::size_t count = decimalDigits(value);
    // The remainder yields the lowest digit first, so the buffer fills from its end: 132 stores 2,
    // 3, then 1. The count taken beforehand makes 0 come out as one digit.
    for (std::size_t i = count; i > 0; --i, value /= 10)
        digits[i - 1] = static_cast<char>('0' + value % 10);
    out.append(digits, count);
}

void appendCursorPosition(std::string& out, int row, int column) {
    out += kCsi;
    appendDecimal(out, static_cast<unsigned>(row));
    out += ';';
    appendDecimal(out, static_cast<unsigned>(column));
    out += 'H';
}

void appendShortestCursorPosition(std::string& out, int row, int column) {
    // Row 1 with column 7 still writes both numbers; the lengths must stay equal to
    // shortestCursorPositionBytes().
    if (column != 1) {
        appendCursorPosition(out, row, column);
        return;
    }
    out += kCsi;
    if (row != 1) appendDecimal(out, static_cast<unsigned>(row));
    out += 'H';
}

}  // namespace platform
