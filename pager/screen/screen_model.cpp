// The screen model's operations: printing with its control bytes, clearing and scrolling
// inside the text window, and the cursor, by the rules screen_model.h states.
#include "pager/screen/screen_model.h"

#include "pager/base/errors.h"
#include "platform/terminal/cp437.h"

namespace pager {
namespace {

constexpr int kMaxForeground = 31;
constexpr int kMaxBackground = 15;
constexpr int kTabWidth = 8;  // tab stops at columns 9, 17, ..., 73 and 81

[[noreturn]] void illegalFunctionCall() {
    raiseError(ErrorNumber::kIllegalFunctionCall);
}

bool atTabStop(int column) {
    return (column - 1) % kTabWidth == 0;
}

}  // namespace

void checkTextWindow(int top, int bottom) {
    if (top < 1 || top > bottom || bottom > kScreenRows) illegalFunctionCall();
}

ScreenModel::ScreenModel(int cursorRow, int cursorColumn)
    : cursorRow_(cursorRow), cursorColumn_(cursorColumn) {}

std::string ScreenModel::rowText(int row) const {
    std::string text;
    text.reserve(kScreenColumns);
    for (const Cell& c : cells_[row - 1])
        text += static_cast<char>(c.character);
    return text;
}

bool ScreenModel::holdsText(int row) const {
    for (int column = 1; column <= kScreenColumns; ++column) {
        if (written(row, column) && !platform::isBlankGlyph(cell(row, column).character))
            return true;
    }
    return false;
}

void ScreenModel::touchScreen() {
    cursorHidden_ = true;
}

void ScreenModel::setTextWindow(int top, int bottom) {
    checkTextWindow(top, bottom);
    touchScreen();
    windowTop_ = top;
    windowBottom_ = bottom;
    cursorRow_ = top;
    cursorColumn_ = 1;
}

void ScreenModel::setWholeScreenWindow() {
    setTextWindow(1, kScreenRows);
}

void ScreenModel::setColours(int foreground, int background) {
    if (foreground < 0 || foreground > kMaxForeground || background < 0 ||
        background > kMaxBackground) {
        illegalFunctionCall();
    }
    foreground_ = foreground;
    background_ = background;
}

void ScreenModel::moveCursor(int row, int column) {
    const bool rowAllowed = inWindow(row) || (row == kScreenRows && windowBottom_ < kScreenRows);
    if (column < 1 || column > kScreenColumns || !rowAllowed) illegalFunctionCall();
    touchScreen();
    cursorRow_ = row;
    cursorColumn_ = column;
}

void ScreenModel::fillRow(int row, std::uint8_t attribute) {
    for (int column = 1; column <= kScreenColumns; ++column) {
        at(row, column) = Cell{kBlank, attribute};
        written_[row - 1][column - 1] = true;
    }
}

void ScreenModel::clearTextWindow() {
    touchScreen();
    for (int row = windowTop_; row <= windowBottom_; ++row)
        fillRow(row, attribute());
    cursorRow_ = windowTop_;
    cursorColumn_ = 1;
}

void ScreenModel::clearWholeScreen() {
    clearTextWindow();
    fillRow(kScreenRows, attribute());
    ++wholeScreenClears_;
}

// The one scroll: rows top..bottom move up by one row, the top row's contents are lost, and
// the bottom row becomes blanks in `attribute`. Rows outside never move.
void ScreenModel::scrollUp(int top, int bottom, std::uint8_t blankAttribute) {
    for (int row = top; row < bottom; ++row) {
        cells_[row - 1] = cells_[row];
        written_[row - 1] = written_[row];
    }
    fillRow(bottom, blankAttribute);
}

// From the window's bottom row, and from row 25 below a window that ends higher, a new line
// scrolls the window and stays on its bottom row.
void ScreenModel::newLine() {
    cursorColumn_ = 1;
    if (cursorRow_ >= windowBottom_) {
        scrollUp(windowTop_, windowBottom_, attribute());
        cursorRow_ = windowBottom_;
    } else {
        ++cursorRow_;
    }
}

// The row is left only when the next character comes, so that writing column 80 leaves the
// cursor in column 81 and a following new line takes no blank row.
void ScreenModel::writeCharacter(std::uint8_t byte) {
    if (cursorColumn_ == kColumnPastEnd) newLine();
    at(cursorRow_, cursorColumn_) = Cell{byte, attribute()};
    written_[cursorRow_ - 1][cursorColumn_ - 1] = true;
    ++cursorColumn_;
}

void ScreenModel::tab() {
    do {
        writeCharacter(kBlank);
    } while (!atTabStop(cursorColumn_));
}

void ScreenModel::print(std::string_view text, bool withNewLine, const BellHandler& bell) {
    touchScreen();
    // Fit check: a text longer than the room left in the row starts on a new one, unless the
    // cursor already is at the start of a row. A longer text than a whole row just runs on.
    const std::size_t room = static_cast<std::size_t>(kColumnPastEnd - cursorColumn_);
    if (text.size() > room && cursorColumn_ != 1) newLine();

    for (const char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        switch (byte) {
            case kControlBell:
                if (bell) bell();
                break;
            case kControlTab:
                tab();
                break;
            case kControlLineFeed:
            case kControlCarriageReturn:
                newLine();
                break;
            case kControlHome:
                cursorRow_ = windowTop_;
                cursorColumn_ = 1;
                break;
            case kControlFormFeed:
                clearWholeScreen();
                break;
            case kControlRight:
                if (cursorColumn_ < kScreenColumns) {
                    ++cursorColumn_;
                } else if (inWindow(cursorRow_) && cursorRow_ < windowBottom_) {
                    ++cursorRow_;
                    cursorColumn_ = 1;
                }
                break;
            case kControlLeft:
                if (cursorColumn_ > 1) {
                    --cursorColumn_;
                } else if (inWindow(cursorRow_) && cursorRow_ > windowTop_) {
                    --cursorRow_;
                    cursorColumn_ = kScreenColumns;
                }
                break;
            case kControlUp:
                if (inWindow(cursorRow_) && cursorRow_ > windowTop_) --cursorRow_;
                break;
            case kControlDown:
                if (inWindow(cursorRow_) && cursorRow_ < windowBottom_) ++cursorRow_;
                break;
            default:
                writeCharacter(byte);
                break;
        }
    }
    if (withNewLine) newLine();
}

// Teletype output goes from row to row regardless of the window, and below row 25 the whole
// screen scrolls, the new row taking the attribute at the cursor.
void ScreenModel::teletypeLineFeed() {
    if (cursorRow_ < kScreenRows) {
        ++cursorRow_;
        return;
    }
    const int column = cursorColumn_ > kScreenColumns ? kScreenColumns : cursorColumn_;
    scrollUp(1, kScreenRows, at(kScreenRows, column).attribute);
}

void ScreenModel::writeTeletype(std::string_view text) {
    touchScreen();
    for (const char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte == kControlCarriageReturn) {
            cursorColumn_ = 1;
        } else if (byte == kControlLineFeed) {
            teletypeLineFeed();
        } else {
            if (cursorColumn_ == kColumnPastEnd) {
                cursorColumn_ = 1;
                teletypeLineFeed();
            }
            at(cursorRow_, cursorColumn_).character = byte;
            written_[cursorRow_ - 1][cursorColumn_ - 1] = true;
            ++cursorColumn_;
        }
    }
}

}  // namespace pager
