// Counting the floor of bytes between two screens.
#include "bench/byte_floor.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace bench {
namespace {

// SGR parameters (ECMA-48 8.3.117, with the aixterm bright colours and the ISO 8613-6 extended
// colours that xterm takes).
constexpr int kSgrBold = 1, kSgrItalic = 3, kSgrUnderline = 4, kSgrBlink = 5, kSgrReverse = 7;
constexpr int kSgrNoBold = 22, kSgrNoItalic = 23, kSgrNoUnderline = 24, kSgrNoBlink = 25,
              kSgrNoReverse = 27;
constexpr int kSgrForeground = 30, kSgrBackground = 40;               // + index 0-7
constexpr int kSgrBrightForeground = 90, kSgrBrightBackground = 100;  // + index 8-15 less 8
constexpr int kSgrExtendedForeground = 38, kSgrExtendedBackground = 48;
constexpr int kSgrDefaultForeground = 39, kSgrDefaultBackground = 49;

// The parameter text that sets one colour as the foreground or the background.
std::string colourParameter(const ptytest::Colour& c, bool foreground) {
    if (c.isDefault) {
        return std::to_string(foreground ? kSgrDefaultForeground : kSgrDefaultBackground);
    }
    const int extended = foreground ? kSgrExtendedForeground : kSgrExtendedBackground;
    if (c.indexed && c.index >= 0 && c.index < 8) {
        return std::to_string((foreground ? kSgrForeground : kSgrBackground) + c.index);
    }
    if (c.indexed && c.index >= 8 && c.index < 16) {
        return std::to_string((foreground ? kSgrBrightForeground : kSgrBrightBackground) + c.index -
                              8);
    }
    if (c.indexed) return std::to_string(extended) + ";5;" + std::to_string(c.index);
    return std::to_string(extended) + ";2;" + std::to_string((c.rgb >> 16) & 0xFF) + ";" +
           std::to_string((c.rgb >> 8) & 0xFF) + ";" + std::to_string(c.rgb & 0xFF);
}

bool sameColour(const ptytest::Colour& a, const ptytest::Colour& b) {
    if (a.isDefault || b.isDefault) return a.isDefault == b.isDefault;
    return a.rgb == b.rgb;
}

// The bytes of the SGR that turns the look `from` (none: unknown) into `to`.
std::size_t sgrBytes(const CellView* from, const CellView& to) {
    std::vector<std::string> parameters;
    if (from == nullptr || !sameColour(from->fg, to.fg))
        parameters.push_back(colourParameter(to.fg, true));
    if (from == nullptr || !sameColour(from->bg, to.bg))
        parameters.push_back(colourParameter(to.bg, false));
    struct Attribute {
        bool CellView::*flag;
        int on;
        int off;
    };
    constexpr Attribute kAttributes[] = {
        // flag                 set             clear
        {&CellView::bold, kSgrBold, kSgrNoBold},
        {&CellView::italic, kSgrItalic, kSgrNoItalic},
        {&CellView::underline, kSgrUnderline, kSgrNoUnderline},
        {&CellView::blink, kSgrBlink, kSgrNoBlink},
        {&CellView::reverse, kSgrReverse, kSgrNoReverse},
    };
    for (const Attribute& a : kAttributes) {
        const bool was = from != nullptr && from->*a.flag;
        if (to.*a.flag != was) parameters.push_back(std::to_string(to.*a.flag ? a.on : a.off));
    }
    std::size_t bytes = 3;  // ESC [ ... m
    for (std::size_t i = 0; i < parameters.size(); ++i)
        bytes += parameters[i].size() + (i > 0 ? 1 : 0);
    return bytes;
}

std::size_t cupBytes(int row, int col) {
    return 4 + std::to_string(row).size() + std::to_string(col).size();  // ESC [ r ; c H
}

}  // namespace

ByteFloor byteFloor(const Snapshot& before, const Snapshot& after) {
    if (before.rows() != after.rows() || before.cols() != after.cols()) {
        throw std::invalid_argument("byteFloor: the two screens differ in size");
    }
    ByteFloor floor;
    const CellView* previous = nullptr;
    for (int row = 1; row <= after.rows(); ++row) {
        bool inRun = false;
        for (int col = 1; col <= after.cols(); ++col) {
            const CellView& now = after.at(row, col);
            if (before.at(row, col).sameAs(now)) {
                inRun = false;
                continue;
            }
            ++floor.changedCells;
            if (!inRun) {
                ++floor.runs;
                floor.positionBytes += cupBytes(row, col);
                inRun = true;
            }
            if (previous == nullptr || !previous->sameLook(now)) {
                ++floor.lookChanges;
                floor.colourBytes += sgrBytes(previous, now);
            }
            // A wide glyph's right half reads as "": its bytes came with the left half.
            floor.glyphBytes += now.text.size();
            previous = &now;
        }
    }
    return floor;
}

}  // namespace bench
