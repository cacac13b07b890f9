// The SVG drawing of a screen: a background rectangle for each run of cells of one colour in a
// row, a text element for each run of characters of one colour and weight, then the cursor.
#include "tools/screen_pictures/screen_svg.h"

#include <cstdint>
#include <cstdio>
#include <utility>

namespace pictures {
namespace {

using ptytest::Cell;
using ptytest::Screen;

// The PC colours that stand for the terminal's default colours.
constexpr int kDefaultForeground = 7;  // light grey
constexpr int kDefaultBackground = 0;  // black

// Where a character's baseline lies below the top of its cell, and the font size that gives
// a monospace glyph about the cell's width.
constexpr int kBaseline = 12;
constexpr int kFontSize = 15;
// The underline cursor: its height, at the bottom of the cell.
constexpr int kCursorHeight = 2;

constexpr std::string_view kFontFamily =
    "'DejaVu Sans Mono', 'Liberation Mono', Menlo, Consolas, 'Courier New', monospace";

// How a cell looks: its colours as drawn, and its weight.
struct Look {
    std::uint32_t foreground;
    std::uint32_t background;
    bool bold;
    bool operator==(const Look&) const = default;
};

Look lookOf(const Cell& cell) {
    Look look{
        cell.fg.isDefault ? ptytest::pcRgb(kDefaultForeground) : cell.fg.rgb,
        cell.bg.isDefault ? ptytest::pcRgb(kDefaultBackground) : cell.bg.rgb,
        cell.bold,
    };
    if (cell.reverse) std::swap(look.foreground, look.background);
    return look;
}

std::string colourText(std::uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(rgb));
    return text;
}

bool isBlank(const Cell& cell) {
    return cell.text == " " || cell.text.empty();
}

// A filled rectangle, in pixels.
std::string rect(int x, int y, int width, int height, std::uint32_t fill) {
    return "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
           std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" fill=\"" +
           colourText(fill) + "\"/>\n";
}

// The background rectangles of one row (rows count from 1), a run of equal colours each.
void appendBackgrounds(std::string& out, const Screen& screen, int row) {
    for (int col = 1; col <= screen.cols();) {
        const std::uint32_t colour = lookOf(screen.cell(row, col)).background;
        int end = col + 1;
        while (end <= screen.cols() && lookOf(screen.cell(row, end)).background == colour)
            ++end;
        out += rect((col - 1) * kCellWidth, (row - 1) * kCellHeight, (end - col) * kCellWidth,
                    kCellHeight, colour);
        col = end;
    }
}

// The text of one row: for each run of cells of one foreground and weight, its characters
// from the first to the last non-blank one (blanks at either end show nothing), stretched to
// exactly their cells.
void appendTexts(std::string& out, const Screen& screen, int row) {
    for (int col = 1; col <= screen.cols();) {
        const Look look = lookOf(screen.cell(row, col));
        int end = col;  // one past the run
        int first = 0;  // the run's first and last non-blank columns, 0 while none
        int last = 0;
        for (; end <= screen.cols(); ++end) {
            const Cell cell = screen.cell(row, end);
            const Look next = lookOf(cell);
            if (next.foreground != look.foreground || next.bold != look.bold) break;
            if (isBlank(cell)) continue;
            if (first == 0) first = end;
            last = end;
        }
        if (first != 0) {
            out += "<text x=\"" + std::to_string((first - 1) * kCellWidth) + "\" y=\"" +
                   std::to_string((row - 1) * kCellHeight + kBaseline) + "\" textLength=\"" +
                   std::to_string((last - first + 1) * kCellWidth) +
                   "\" lengthAdjust=\"spacingAndGlyphs\" fill=\"" + colourText(look.foreground) +
                   "\"" + (look.bold ? " font-weight=\"bold\"" : "") + ">" +
                   xmlEscaped(screen.text(row, first, last - first + 1)) + "</text>\n";
        }
        col = end;
    }
}

}  // namespace

std::string xmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string screenSvg(const Screen& screen, std::string_view title) {
    const std::string width = std::to_string(screen.cols() * kCellWidth);
    const std::string height = std::to_string(screen.rows() * kCellHeight);
    // xml:space and white-space keep the blanks inside a text run, which place what follows.
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width +
                      "\" height=\"" + height + "\" viewBox=\"0 0 " + width + " " + height +
                      "\" xml:space=\"preserve\">\n";
    out += "<title>" + xmlEscaped(title) + "</title>\n";
    out += "<g shape-rendering=\"crispEdges\">\n";
    for (int row = 1; row <= screen.rows(); ++row)
        appendBackgrounds(out, screen, row);
    out += "</g>\n";
    out += "<g font-family=\"" + xmlEscaped(kFontFamily) + "\" font-size=\"" +
           std::to_string(kFontSize) + "\" style=\"white-space:pre\">\n";
    for (int row = 1; row <= screen.rows(); ++row)
        appendTexts(out, screen, row);
    out += "</g>\n";
    const ptytest::Cursor cursor = screen.cursor();
    if (cursor.visible) {
        out +=
            rect((cursor.col - 1) * kCellWidth, cursor.row * kCellHeight - kCursorHeight,
                 kCellWidth, kCursorHeight, lookOf(screen.cell(cursor.row, cursor.col)).foreground);
    }
    out += "</svg>\n";
    return out;
}

}  // namespace pictures
