// A terminal screen as an SVG picture: every cell of a ptytest::Screen on a grid of PC text
// cells, in its colours, its character as UTF-8 text in a monospace font.
#pragma once

#include <string>
#include <string_view>

#include "tests/pty/screen.h"

namespace pictures {

// The grid in SVG pixels: the PC's character cell of 9 x 16 pixels (80 x 25 cells make the
// 720 x 400 of its colour text mode).
inline constexpr int kCellWidth = 9;
inline constexpr int kCellHeight = 16;

// The whole screen as one SVG document whose title (its accessible name) is `title`. A cell
// in the terminal's default colours is drawn light grey on black, the PC's default colours; bold
// text is drawn bold, a reversed cell with its colours swapped, a visible cursor as an
// underline cursor, the console's own.
std::string screenSvg(const ptytest::Screen& screen, std::string_view title);

// The text with the five characters that XML gives a meaning (& < > " ') written as
// references, so that it stands for itself in character data and in attribute values.
std::string xmlEscaped(std::string_view text);

}  // namespace pictures
