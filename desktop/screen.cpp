// The stand-in desktop's drawing as terminal bytes: CUP (ECMA-48 8.3.21), ED (8.3.39), SGR
// (8.3.117) and DECTCEM for the cursor.
#include "desktop/screen.h"

#include <utility>

#include "platform/cp437.h"

namespace desktop {

void Screen::clear() {
    // Normal style first, so that the erased cells take the terminal's own colours.
    out_ += "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
    terminalBold_ = false;
    position_ = {1, 1};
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
    out_ += "\x1b[" + std::to_string(position_.row) + ";" + std::to_string(position_.column) + "H";
    for (char c : bytes)
        out_ += pc::glyphUtf8(static_cast<std::uint8_t>(c));
}

void Screen::showCursor(bool visible) {
    out_ += visible ? "\x1b[?25h" : "\x1b[?25l";
}

void Screen::resetStyle() {
    sendStyle(false);
}

void Screen::sendStyle(bool bold) {
    if (bold == terminalBold_) return;
    out_ += bold ? "\x1b[1m" : "\x1b[22m";
    terminalBold_ = bold;
}

std::string Screen::takeOutput() {
    return std::exchange(out_, std::string());
}

}  // namespace desktop
