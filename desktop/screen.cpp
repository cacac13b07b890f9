// The stand-in desktop's drawing and echo as terminal bytes: CUP (ECMA-48 8.3.21), ED (8.3.39),
// SGR (8.3.117) and DECTCEM for the cursor.
#include "desktop/screen.h"

#include <algorithm>
#include <utility>

#include "platform/terminal/cp437.h"
#include "platform/terminal/small_terminal.h"
#include "platform/terminal/terminal_sequences.h"

namespace desktop {
namespace {

using platform::appendCursorPosition;
using platform::kHideCursor;
using platform::kShowCursor;

// Erases the whole terminal, normal style first so that the erased cells take the terminal's
// own colours.
void appendEraseAll(std::string& out) {
    out += platform::kSgrReset;
    out += platform::kCursorHome;
    out += platform::kEraseDisplay;
}

std::string_view styleSequence(bool bold) {
    return bold ? platform::kSgrBold : platform::kSgrNormal;
}

// Bytes the console output acts on as controls.
enum ConsoleControl : std::uint8_t {
    kBell = platform::kBellByte,
    kBackspace = 0x08,
    kLineFeed = 0x0A,
    kCarriageReturn = 0x0D,
};

}  // namespace

std::string echoBytes(std::uint8_t byte) {
    switch (byte) {
        case kBell:
        case kBackspace:
        case kLineFeed:
        case kCarriageReturn:
            return std::string(1, static_cast<char>(byte));
        default:
            return std::string(platform::glyphUtf8(byte));
    }
}

std::vector<std::string> smallWindowNotice(TerminalSize size, TerminalSize needed) {
    return platform::smallTerminalNotice(size.rows, size.columns, needed.rows, needed.columns,
                                         "press any key when ready to go on");
}

void Screen::clear() {
    out_ += platform::kSgrReset;
    out_ += kHideCursor;
    out_ += platform::kCursorHome;
    out_ += platform::kEraseDisplay;
    terminalBold_ = false;
    position_ = {1, 1};
    drawn_ = {};
    after_ = {1, 1};
    outPlacesCursor_ = true;
    cursorVisible_ = false;
    notice_.reset();  // the clear erases a notice too: it is shown again in full
}

void Screen::setStyle(std::uint8_t style) {
    bold_ = style != 0;
}

void Screen::setPosition(std::uint16_t horizontal, std::uint16_t vertical) {
    position_ = cellOf(horizontal, vertical);
}

void Screen::drawText(std::string_view bytes) {
    if (position_.row < 1 || position_.row > kScreenRows || position_.column > kScreenColumns)
        return;
    int room = kScreenColumns - position_.column + 1;
    if (bytes.size() > static_cast<std::size_t>(room)) bytes = bytes.substr(0, room);
    if (bytes.empty()) return;
    sendStyle(bold_);
    appendCursorPosition(out_, position_.row, position_.column);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(bytes[i]);
        out_ += platform::glyphUtf8(byte);
        drawn_[position_.row - 1][position_.column - 1 + i] = {byte, bold_, true};
    }
    after_ = {position_.row, position_.column + static_cast<int>(bytes.size())};
    outPlacesCursor_ = true;
}

void Screen::showCursor(bool visible) {
    out_ += visible ? kShowCursor : kHideCursor;
    cursorVisible_ = visible;
}

void Screen::resetStyle() {
    sendStyle(false);
}

std::string Screen::echo(std::uint8_t byte, TerminalSize size) {
    if (byte == kLineFeed) {
        if (cursorRow_ >= size.rows && size.rows < kScreenRows) return "";
        cursorRow_ = std::min(cursorRow_ + 1, size.rows);  // on the last row it scrolls
    }
    return echoBytes(byte);
}

void Screen::sendStyle(bool bold) {
    if (bold == terminalBold_) return;
    out_ += styleSequence(bold);
    terminalBold_ = bold;
}

TerminalSize Screen::needed() const {
    TerminalSize extent{0, 0};
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            if (!drawn_[row - 1][column - 1].drawn) continue;
            extent.rows = row;
            extent.columns = std::max(extent.columns, column);
        }
    }
    return extent;
}

std::string Screen::takeOutput(TerminalSize size) {
    const TerminalSize need = needed();
    std::string out;
    if (size.rows >= need.rows && size.columns >= need.columns) {
        if (notice_ || stale_) {
            out = redraw();
        } else {
            out = std::move(out_);
            if (outPlacesCursor_) cursorRow_ = after_.row;
        }
        notice_.reset();
        stale_ = false;
    } else {
        if (notice_ != size || stale_) out = notice(size);
        stale_ = false;
        // The cursor shows where a key is awaited, as on the drawing.
        out += cursorVisible_ ? kShowCursor : kHideCursor;
    }
    out_.clear();
    outPlacesCursor_ = false;
    return out;
}

// Erases the terminal and draws every glyph drawn since the last clear, leaving the cursor
// where the last text left it.
std::string Screen::redraw() {
    std::string out;
    appendEraseAll(out);
    out += kHideCursor;
    terminalBold_ = false;
    for (int row = 1; row <= kScreenRows; ++row) {
        bool placed = false;
        for (int column = 1; column <= kScreenColumns; ++column) {
            const Glyph& g = drawn_[row - 1][column - 1];
            if (!g.drawn) {
                placed = false;
                continue;
            }
            if (g.bold != terminalBold_) {
                out += styleSequence(g.bold);
                terminalBold_ = g.bold;
            }
            if (!placed) appendCursorPosition(out, row, column);
            placed = true;
            out += platform::glyphUtf8(g.byte);
        }
    }
    if (terminalBold_ != bold_) {
        out += styleSequence(bold_);
        terminalBold_ = bold_;
    }
    appendCursorPosition(out, after_.row, std::min(after_.column, kScreenColumns));
    cursorRow_ = after_.row;
    if (cursorVisible_) out += kShowCursor;
    return out;
}

// The notice in place of the drawing, with the cursor after it, where an echo goes.
std::string Screen::notice(TerminalSize size) {
    std::string out;
    appendEraseAll(out);
    terminalBold_ = false;
    int row = 1;
    for (const std::string& line : smallWindowNotice(size, needed())) {
        appendCursorPosition(out, row++, 1);
        out += line;
    }
    if (row <= size.rows) appendCursorPosition(out, row, 1);
    cursorRow_ = std::min(row, size.rows);  // else after the last line's text
    notice_ = size;
    return out;
}

// The bytes that erase a notice, or else put the cursor at the start of a fresh line below the
// drawing.
std::string Screen::leaving(TerminalSize size) const {
    std::string out;
    const int below = std::max(needed().rows, after_.row) + 1;
    if (notice_) {
        appendEraseAll(out);
    } else if (needed().rows > 0 || after_.row > 1 || after_.column > 1) {
        appendCursorPosition(out, std::min(below, std::max(size.rows, 1)), 1);
        if (below > size.rows) out += platform::kCrLf;  // a new line at the bottom scrolls
    }
    return out;
}

std::string Screen::release(TerminalSize size) {
    std::string out = leaving(size);
    notice_.reset();
    drawn_ = {};
    after_ = {1, 1};
    cursorRow_ = 1;  // the terminal is left to others; the next clear puts the cursor there
    out_.clear();
    outPlacesCursor_ = false;
    return out;
}

std::string Screen::endBytes(TerminalSize size) const {
    return leaving(size) + (notice_ ? drawnText() : "");
}

std::string Screen::drawnText() const {
    int left = kScreenColumns;
    for (const auto& row : drawn_) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            const Glyph& g = row[column - 1];
            if (g.drawn && !platform::isBlankGlyph(g.byte)) left = std::min(left, column);
        }
    }
    std::string out;
    for (const auto& row : drawn_) {
        int end = kScreenColumns;
        while (end > 0 && (!row[end - 1].drawn || platform::isBlankGlyph(row[end - 1].byte)))
            --end;
        if (end == 0) continue;
        for (int column = left; column <= end; ++column)
            out += row[column - 1].drawn ? platform::glyphUtf8(row[column - 1].byte) : " ";
        out += platform::kCrLf;
    }
    return out;
}

}  // namespace desktop
