// The renderer's updates and their one write.
#include "pager/screen/renderer.h"

#include <algorithm>
#include <bit>
#include <string_view>

#include "platform/host/write_all.h"
#include "platform/terminal/cp437.h"
#include "platform/terminal/small_terminal.h"
#include "platform/terminal/terminal_sequences.h"

namespace pager {
namespace {

// Sequences of the renderer's own (ECMA-48); the others are
// platform/terminal/terminal_sequences.h's.
constexpr char kEraseCharacters = 'X';  // ECH n, 8.3.38: n cells from the cursor
constexpr char kCursorForward = 'C';    // CUF n, 8.3.20
// Room made in an update's buffer at once: a whole screen of text in one colour takes less.
constexpr std::size_t kUpdateReserve = 4096;

using platform::appendShortestCursorPosition;
using platform::decimalDigits;
using platform::kCrLf;
using platform::kEraseDisplay;
using platform::kEraseLine;
using platform::kHideCursor;
using platform::kSgrReset;
using platform::kShowCursor;
using platform::shortestCursorPositionBytes;

// ESC [ n final, the count left out where it is 1 (the sequences' default).
void appendCounted(std::string& out, int count, char final) {
    out += platform::kCsi;
    if (count != 1) platform::appendDecimal(out, static_cast<unsigned>(count));
    out += final;
}

std::size_t countedBytes(int count) {
    const std::size_t bytes = platform::kCsi.size() + 1;
    return count == 1 ? bytes : bytes + decimalDigits(static_cast<unsigned>(count));
}

// Whether CUF from column `from` (0: unknown, or waiting to wrap) to column `to` of the same
// row takes fewer bytes than CUP there.
bool forwardIsShorter(int row, int from, int to) {
    return from != 0 && to > from && countedBytes(to - from) < shortestCursorPositionBytes(row, to);
}

// The bytes of the shorter way from column `from` to column `to` in the same row: none, CUP,
// or CUF.
std::size_t moveBytes(int row, int from, int to) {
    if (from == to) return 0;
    return forwardIsShorter(row, from, to) ? countedBytes(to - from)
                                           : shortestCursorPositionBytes(row, to);
}

// The attribute of the PC's normal text, light grey on black, which the screen of the end shows
// in the terminal's own colours.
constexpr std::uint8_t kNormalAttribute = 0x07;

// 00h and 20h, which show as the same blank.
constexpr bool isBlank(Cell cell) {
    return cell.character == 0x00 || cell.character == kBlank;
}

// Whether a cell the program wrote holds the attribute 07h.
bool holdsNormalAttribute(const ScreenModel& model) {
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            if (model.written(row, column) &&
                model.cell(row, column).attribute == kNormalAttribute) {
                return true;
            }
        }
    }
    return false;
}

bool tooSmall(TerminalSize size) {
    return size.rows < kSmallestTerminal.rows || size.columns < kSmallestTerminal.columns;
}

// The row of the model that the terminal shows in `row`, when `leftOut` is left out (0: none).
int modelRowAt(int row, int leftOut) {
    return leftOut != 0 && row >= leftOut ? row + 1 : row;
}

// The model row left out on a terminal of this size; 0 when it shows every row.
int leftOutFor(const ScreenModel& model, TerminalSize size, bool cursorShown) {
    return size.rows < kScreenRows ? leftOutRow(model, cursorShown) : 0;
}

}  // namespace

int leftOutRow(const ScreenModel& model, bool cursorShown) {
    // The rows in the order they are tried: the two that the header and page views leave
    // blank, then the others from the bottom up, since new text comes in at the bottom.
    static constexpr std::array<int, kScreenRows> kOrder = {
        25, 3, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 2, 1};
    const int cursorRow = cursorShown ? model.cursorRow() : 0;
    for (const int row : kOrder) {
        if (row != cursorRow && !model.holdsText(row)) return row;
    }
    return cursorRow == 1 ? 2 : 1;
}

std::vector<std::string> noticeLines(TerminalSize size) {
    return platform::smallTerminalNotice(size.rows, size.columns, kSmallestTerminal.rows,
                                         kSmallestTerminal.columns, "press Esc to leave");
}

std::string plainText(const ScreenModel& model) {
    std::string out;
    for (int row = 1; row <= kScreenRows; ++row) {
        if (!model.holdsText(row)) continue;
        int end = kScreenColumns;
        while (end > 0 &&
               (!model.written(row, end) || platform::isBlankGlyph(model.cell(row, end).character)))
            --end;
        for (int column = 1; column <= end; ++column) {
            out += model.written(row, column)
                       ? platform::glyphUtf8(model.cell(row, column).character)
                       : std::string_view(" ");
        }
        out += platform::kCrLf;
    }
    return out;
}

Renderer::Renderer(int fd, const platform::TerminalCapabilities& terminal)
    : fd_(fd),
      mode_(terminal.colours),
      erasesInColour_(terminal.erasesInColour),
      wrapsAtNextGlyph_(terminal.wrapsAtNextGlyph) {}

Renderer::Renderer(int fd, platform::ColourMode mode)
    : Renderer(fd, platform::TerminalCapabilities{.colours = mode, .erasesInColour = true}) {}

void Renderer::invalidate() {
    forgetCells();
    // The terminal's colours and cursor may have been set by another (a shell, while the
    // program was stopped): sent again.
    attribute_.reset();
    reset_ = false;
    cursorHidden_ = false;
    // A notice shown is drawn again, as for a terminal of another size.
    if (notice_) notice_ = TerminalSize{};
    // Beyond the model too: the shell wrote there while the program was stopped, or a terminal
    // that grew brought older lines back into view.
    outsideStale_ = true;
}

void Renderer::forgetCells() {
    for (auto& row : shownKnown_)
        row.fill(false);
    cursorRow_ = 0;
    wrapRow_ = 0;
}

void Renderer::moveTo(std::string& out, int row, int column) {
    if (row == cursorRow_ && column == cursorColumn_) return;
    const int from = row == cursorRow_ ? cursorColumn_ : 0;
    if (forwardIsShorter(row, from, column)) {
        appendCounted(out, column - from, kCursorForward);
    } else {
        appendShortestCursorPosition(out, row, column);
    }
    cursorRow_ = row;
    cursorColumn_ = column;
    wrapRow_ = 0;
}

// Erases the whole terminal in its own colours, or in the attribute's (after a reset, so that
// no rendition of an earlier program stays); everything must be drawn again.
void Renderer::eraseDisplay(std::string& out, std::optional<std::uint8_t> attribute) {
    if (attribute) {
        platform::appendSgrAfterReset(out, *attribute, mode_);
        attribute_ = attribute;
        reset_ = false;
    } else {
        out += kSgrReset;
        attribute_.reset();
        reset_ = true;
    }
    out += kEraseDisplay;
    forgetCells();
}

// Where the terminal has no cell beyond the model's `rows` (which must stay in its own colours)
// and erases in the colours set, and the program wrote every cell: the attribute of the most
// blanks that an erase draws alike, to erase the whole display in, so that they need no drawing
// of their own. None otherwise.
std::optional<std::uint8_t> Renderer::mostBlanksColours(const ScreenModel& model, int rows,
                                                        int leftOut) const {
    std::array<int, 256> blanks{};  // by attribute
    for (int row = 1; row <= rows; ++row) {
        const int modelRow = modelRowAt(row, leftOut);
        for (int column = 1; column <= kScreenColumns; ++column) {
            if (!model.written(modelRow, column)) return std::nullopt;
            const Cell cell = model.cell(modelRow, column);
            if (erasesAlike(cell)) ++blanks[cell.attribute];
        }
    }
    const auto most = std::max_element(blanks.begin(), blanks.end());
    if (*most == 0) return std::nullopt;
    return static_cast<std::uint8_t>(most - blanks.begin());
}

// After the display was erased in the attribute's colours: the model's blanks in it are shown.
void Renderer::showErased(const ScreenModel& model, int rows, int leftOut, std::uint8_t attribute) {
    for (int row = 1; row <= rows; ++row) {
        const int modelRow = modelRowAt(row, leftOut);
        for (int column = 1; column <= kScreenColumns; ++column) {
            const Cell cell = model.cell(modelRow, column);
            if (isBlank(cell) && cell.attribute == attribute) show(row, column, cell);
        }
    }
}

// The bytes of writing again the unchanged cells from column `from` to the one before `to`, as
// the terminal shows them; `limit` (no bridge) when that takes `limit` bytes or more, or when a
// cell is not one the program wrote and the terminal shows, in the colours now set, so that
// writing it would change the screen.
std::size_t Renderer::bridgeBytes(const ScreenModel& model, int row, int modelRow, int from, int to,
                                  std::size_t limit) const {
    if (!attribute_) return limit;
    std::size_t bytes = 0;
    const auto& cells = shownCells_[row - 1];
    const auto& known = shownKnown_[row - 1];
    for (int c = from; c < to; ++c) {
        const Cell shown = cells[c - 1];
        if (!known[c - 1] || !model.written(modelRow, c) || shown != model.cell(modelRow, c) ||
            shown.attribute != *attribute_) {
            return limit;
        }
        bytes += platform::glyphUtf8(shown.character).size();
        if (bytes >= limit) return limit;
    }
    return bytes;
}

// Before a changed cell further along the cursor's row: the unchanged cells in between are
// written again where that takes fewer bytes than moving the cursor.
void Renderer::bridgeGap(std::string& out, const ScreenModel& model, int row, int modelRow,
                         int column) {
    if (row != cursorRow_ || cursorColumn_ == 0 || cursorColumn_ >= column) return;
    const std::size_t limit = moveBytes(row, cursorColumn_, column);
    if (bridgeBytes(model, row, modelRow, cursorColumn_, column, limit) >= limit) return;
    const auto& cells = shownCells_[row - 1];
    for (int c = cursorColumn_; c < column; ++c)
        out += platform::glyphUtf8(cells[c - 1].character);
    cursorColumn_ = column;
}

// Into a row the cursor is not in, at its first changed cell: CR LF from the row above, or one
// for each row from a row further up (none of which can scroll, as the rows exist), where that and
// the way on to the cell (CUF, or the cells before it written again) take fewer bytes than CUP.
// After a glyph in column 80 the cursor's place is not known (the terminal waits to wrap), and CUP
// is used; but where the terminal wraps at the next glyph, the cells before the changed one written
// again from column 1 take the cursor there, where that is shorter (drawRun runs on to a changed
// cell in column 1).
void Renderer::enterRow(std::string& out, const ScreenModel& model, int row, int modelRow,
                        int column) {
    if (wrapRow_ != 0 && row == wrapRow_ + 1) {
        const std::size_t cup = shortestCursorPositionBytes(row, column);
        if (column == 1 || bridgeBytes(model, row, modelRow, 1, column, cup) >= cup) return;
        const auto& cells = shownCells_[row - 1];
        for (int c = 1; c < column; ++c)
            out += platform::glyphUtf8(cells[c - 1].character);
        cursorRow_ = row;
        cursorColumn_ = column;
        wrapRow_ = 0;
        return;
    }
    if (cursorRow_ == 0 || cursorColumn_ == 0 || row <= cursorRow_) return;
    const std::size_t cup = shortestCursorPositionBytes(row, column);
    const auto down = static_cast<std::size_t>(row - cursorRow_);  // a CR LF for each row
    std::size_t bytes = down * kCrLf.size();
    if (column > 1) {
        const std::size_t forward = countedBytes(column - 1);
        bytes += std::min(forward, bridgeBytes(model, row, modelRow, 1, column, forward));
    }
    if (bytes >= cup) return;
    for (std::size_t i = 0; i < down; ++i)
        out += kCrLf;
    cursorRow_ = row;
    cursorColumn_ = 1;
}

// Sends only the parts of the attribute that differ from the look the terminal has.
void Renderer::setAttribute(std::string& out, std::uint8_t attribute) {
    if (attribute_ == attribute) return;
    if (inTerminalColours_ && attribute == kNormalAttribute) {
        if (!reset_) out += kSgrReset;
        reset_ = true;
        attribute_ = attribute;
        return;
    }
    // The terminal's look is unknown at first: reset it so that no bold or underline of an
    // earlier program stays, in the same sequence.
    if (!attribute_ && !reset_) {
        platform::appendSgrAfterReset(out, attribute, mode_);
    } else {
        platform::appendSgrChange(out, reset_ ? std::nullopt : attribute_, attribute, mode_);
    }
    attribute_ = attribute;
    reset_ = false;
}

// Whether a glyph in the attribute, sent now, goes to the cell: straight on from a glyph in the
// last column of the row above where the terminal wraps at the next glyph, with nothing sent
// between (no colour either), into column 1.
bool Renderer::runsOnTo(int row, int column, std::uint8_t attribute) const {
    return wrapRow_ != 0 && row == wrapRow_ + 1 && column == 1 && attribute_ == attribute;
}

// Draws the changed cell at `column` and the changed cells after it in the same attribute that
// are no blanks (which an erase might draw); returns the last column drawn.
int Renderer::drawRun(std::string& out, const ScreenModel& model, int row, int modelRow, int column,
                      const std::array<bool, kScreenColumns + 1>& changed) {
    const Cell first = model.cell(modelRow, column);
    if (runsOnTo(row, column, first.attribute)) {
        cursorRow_ = row;
        cursorColumn_ = 1;
        wrapRow_ = 0;
    }
    moveTo(out, row, column);
    setAttribute(out, first.attribute);
    int last = column;
    for (Cell cell = first;;) {
        const std::string_view glyph = platform::glyphUtf8(cell.character);
        if (glyph.size() == 1) {
            out.push_back(glyph.front());  // most glyphs: no call
        } else {
            out += glyph;
        }
        show(row, last, cell);
        if (last == kScreenColumns || !changed[last + 1]) break;
        cell = model.cell(modelRow, last + 1);
        if (cell.attribute != first.attribute || isBlank(cell)) break;
        ++last;
    }
    // After column 80 the terminal waits to wrap: the next cell is placed explicitly, or, where
    // the terminal wraps at the next glyph, may be the first of the next row (wrapRow_).
    cursorColumn_ = last < kScreenColumns ? last + 1 : 0;
    if (cursorColumn_ == 0) {
        cursorRow_ = 0;
        if (runsOn_) wrapRow_ = row;
    }
    return last;
}

// Whether a cell erased in the attribute's colours looks exactly like the cell: a blank (00h
// and 20h show as one) whose attribute needs nothing that an erase leaves out. An erased cell
// takes the colours set, but no rendition: not blink, and in monochrome not the bold and
// reverse video that stand for the colours.
// A terminal that erases in its own colours draws no cell alike but the end's 07h blanks, which
// are drawn in its own colours.
bool Renderer::erasesAlike(Cell cell) const {
    if (!isBlank(cell)) return false;
    if (inTerminalColours_ && cell.attribute == kNormalAttribute) return true;
    if (!erasesInColour_) return false;
    if (mode_ == platform::ColourMode::kMonochrome) {
        const platform::CellColours colours = platform::splitAttribute(cell.attribute);
        return colours.foreground < 8 && colours.background == 0 && !colours.blink;
    }
    return (cell.attribute & kBlinkBit) == 0;
}

// At a changed cell that an erase can draw: the blanks in its attribute from there on (cells
// the program wrote, changed or not), ended by EL when they reach the end of the line or by
// ECH, where that and the move to the next changed cell after them take fewer bytes than
// writing the blanks. When the cursor stands before the cell in the same row with only such
// blanks between, the erase begins at the cursor. Returns the last column it drew, or 0 when
// it erased nothing.
int Renderer::eraseBlanks(std::string& out, const ScreenModel& model, int row, int modelRow,
                          int column, const std::array<bool, kScreenColumns + 1>& changed,
                          bool eraseToLineEnd) {
    const Cell blank = model.cell(modelRow, column);
    if (!erasesAlike(blank)) return 0;
    // A blank in the same attribute erases alike too.
    const auto sameBlank = [&](int c) {
        const Cell cell = model.cell(modelRow, c);
        return model.written(modelRow, c) && isBlank(cell) && cell.attribute == blank.attribute;
    };
    bool fromCursor = row == cursorRow_ && cursorColumn_ != 0 && cursorColumn_ < column;
    for (int c = cursorColumn_; fromCursor && c < column; ++c)
        fromCursor = sameBlank(c);
    const int start = fromCursor ? cursorColumn_ : column;
    int end = column;  // the last of the blanks
    int lastChanged = column;
    while (end < kScreenColumns && sameBlank(end + 1)) {
        ++end;
        if (changed[end]) lastChanged = end;
    }
    int next = end + 1;  // the next changed cell after them, if any
    while (next <= kScreenColumns && !changed[next])
        ++next;
    const bool toLineEnd = eraseToLineEnd && end == kScreenColumns;
    // Writing goes from the cursor (or from the cell, where the cursor must move there in
    // either case) over the blanks from the cell to the last changed one.
    std::size_t erasing = toLineEnd ? kEraseLine.size() : countedBytes(lastChanged - start + 1);
    std::size_t writing = static_cast<std::size_t>(lastChanged - column) + 1;
    if (fromCursor) {
        writing += std::min(moveBytes(row, cursorColumn_, column),
                            static_cast<std::size_t>(column - cursorColumn_));
    }
    if (next <= kScreenColumns) {
        erasing += moveBytes(row, start, next);
        writing += moveBytes(row, lastChanged < kScreenColumns ? lastChanged + 1 : 0, next);
    }
    if (erasing >= writing) return 0;

    if (!fromCursor) {
        bridgeGap(out, model, row, modelRow, column);
        moveTo(out, row, column);
    }
    setAttribute(out, blank.attribute);
    const int last = toLineEnd ? kScreenColumns : lastChanged;
    if (toLineEnd) {
        out += kEraseLine;
    } else {
        appendCounted(out, lastChanged - start + 1, kEraseCharacters);
    }
    for (int c = start; c <= last; ++c)
        show(row, c, model.cell(modelRow, c));
    return last;  // the cursor stays where the erase began
}

// The changed cells of one row of the terminal, which shows row modelRow of the model.
void Renderer::drawRow(std::string& out, const ScreenModel& model, int row, int modelRow,
                       bool eraseToLineEnd) {
    std::array<bool, kScreenColumns + 1> changed{};  // by column; [0] unused
    const auto& cells = model.rowCells(modelRow);
    const auto& written = model.rowWritten(modelRow);
    const auto& shownCells = shownCells_[row - 1];
    const auto& known = shownKnown_[row - 1];
    // Without branches, and in bytes (the flags too: a negated bool is not something the
    // compiler takes many of at a time), so that the loop goes 16 cells at a time.
    std::uint8_t any = 0;
    for (std::size_t i = 0; i < kScreenColumns; ++i) {
        const auto differs =
            static_cast<std::uint8_t>((cells[i].character ^ shownCells[i].character) |
                                      (cells[i].attribute ^ shownCells[i].attribute));
        const auto isWritten = std::bit_cast<std::uint8_t>(written[i]);
        const auto isKnown = std::bit_cast<std::uint8_t>(known[i]);
        const auto cellChanged =
            static_cast<std::uint8_t>(isWritten & ((isKnown ^ 1) | (differs != 0)));
        changed[i + 1] = cellChanged != 0;
        any |= cellChanged;
    }
    if (any == 0) return;
    for (int column = 1; column <= kScreenColumns; ++column) {
        if (!changed[column]) continue;
        if (row != cursorRow_) enterRow(out, model, row, modelRow, column);
        // A blank that a run-on glyph draws takes a byte, less than a move to erase it.
        const Cell cell = model.cell(modelRow, column);
        if (isBlank(cell) && !runsOnTo(row, column, cell.attribute)) {
            if (const int last =
                    eraseBlanks(out, model, row, modelRow, column, changed, eraseToLineEnd)) {
                column = last;
                continue;
            }
        }
        bridgeGap(out, model, row, modelRow, column);
        column = drawRun(out, model, row, modelRow, column, changed);
    }
}

void Renderer::showNotice(std::string& out, TerminalSize size) {
    eraseDisplay(out);
    int row = 1;
    for (const std::string& line : noticeLines(size)) {
        appendShortestCursorPosition(out, row++, 1);
        out += line;
    }
    cursorRow_ = 0;
    notice_ = size;
}

std::string Renderer::update(const ScreenModel& model, TerminalSize size) {
    return build(model, size, !model.cursorHidden());
}

// cursorShown: whether the model's cursor will be seen, so that its row must be on the
// terminal.
std::string Renderer::build(const ScreenModel& model, TerminalSize size, bool cursorShown) {
    // Every render compares the whole model with what the terminal shows: a count of changes
    // kept beside the cells could miss a change made after a render in the same operation (a
    // beep inside a printed text renders halfway through it), and 2000 comparisons cost less
    // than a microsecond.
    std::string out;
    out.reserve(kUpdateReserve);
    // Between updates other bytes may reach the terminal (the bell): no wrap is waited on.
    wrapRow_ = 0;
    runsOn_ = wrapsAtNextGlyph_ && size.columns == kScreenColumns;
    if (model.cursorHidden() && !cursorHidden_) {
        out += kHideCursor;
        cursorHidden_ = true;
    }
    if (tooSmall(size)) {
        if (notice_ != size) showNotice(out, size);
    } else {
        // The notice goes away, and the first whole-screen clear also erases what lies
        // beyond the model on a larger terminal, as does the first render after invalidate().
        const bool larger = size.rows > kScreenRows || size.columns > kScreenColumns;
        const bool eraseOutside =
            model.wholeScreenClears() > 0 && (!outsideCleared_ || (outsideStale_ && larger));
        const int leftOut = leftOutFor(model, size, cursorShown);
        const int rows = leftOut != 0 ? kScreenRows - 1 : kScreenRows;
        if (notice_ || eraseOutside) {
            const std::optional<std::uint8_t> colours =
                larger ? std::nullopt : mostBlanksColours(model, rows, leftOut);
            eraseDisplay(out, colours);
            if (colours) showErased(model, rows, leftOut, *colours);
        }
        notice_.reset();
        if (model.wholeScreenClears() > 0) outsideCleared_ = true;
        outsideStale_ = false;
        // EL would erase beyond the model on a wider terminal: ECH stands in for it there.
        const bool eraseToLineEnd = size.columns == kScreenColumns;
        for (int row = 1; row <= rows; ++row)
            drawRow(out, model, row, modelRowAt(row, leftOut), eraseToLineEnd);
    }
    return out;
}

// The end's screen on a terminal that shows it: the colours reset and the whole terminal erased
// (also beyond the model), then every cell the program wrote but 07h blanks, 07h in the
// terminal's own colours.
std::string Renderer::endInTerminalColours(const ScreenModel& model, TerminalSize size) {
    std::string out;
    eraseDisplay(out);
    runsOn_ = wrapsAtNextGlyph_ && size.columns == kScreenColumns;
    attribute_ = kNormalAttribute;  // the reset set the terminal's own colours, which 07h is now
    notice_.reset();
    outsideCleared_ = true;
    const int leftOut = leftOutFor(model, size, true);
    const int rows = leftOut != 0 ? kScreenRows - 1 : kScreenRows;
    for (int row = 1; row <= rows; ++row) {
        const int modelRow = modelRowAt(row, leftOut);
        for (int column = 1; column <= kScreenColumns; ++column) {
            const Cell cell = model.cell(modelRow, column);
            if (model.written(modelRow, column) && isBlank(cell) &&
                cell.attribute == kNormalAttribute)
                show(row, column, cell);  // the erase drew it
        }
    }
    inTerminalColours_ = true;
    const bool eraseToLineEnd = size.columns == kScreenColumns;
    for (int row = 1; row <= rows; ++row)
        drawRow(out, model, row, modelRowAt(row, leftOut), eraseToLineEnd);
    inTerminalColours_ = false;
    return out;
}

std::string Renderer::ending(const ScreenModel& model, TerminalSize size) {
    std::string out = !tooSmall(size) && holdsNormalAttribute(model)
                          ? endInTerminalColours(model, size)
                          : build(model, size, true);
    endedAtNotice_ = notice_.has_value();
    if (notice_) {
        // The notice has done its work; the screen's text follows it plainly.
        eraseDisplay(out);
        appendShortestCursorPosition(out, 1, 1);
        notice_.reset();
    } else {
        const int leftOut = leftOutFor(model, size, true);
        const int row =
            leftOut != 0 && model.cursorRow() > leftOut ? model.cursorRow() - 1 : model.cursorRow();
        const int column =
            model.cursorColumn() > kScreenColumns ? kScreenColumns : model.cursorColumn();
        appendShortestCursorPosition(out, row, column);
    }
    out += kShowCursor;
    out += kSgrReset;
    cursorRow_ = 0;
    wrapRow_ = 0;
    cursorHidden_ = false;
    attribute_.reset();
    reset_ = true;
    return out;
}

void Renderer::render(const ScreenModel& model) {
    write(update(model, platform::terminalSize(fd_)));
}

void Renderer::finish(const ScreenModel& model) {
    write(ending(model, platform::terminalSize(fd_)));
}

void Renderer::writeLastScreen(const ScreenModel& model) {
    if (endedAtNotice_) write(plainText(model));
}

void Renderer::bell() {
    write(std::string(1, platform::kBellByte));
}

// One write per update.
void Renderer::write(const std::string& bytes) {
    if (failed_ || fd_ < 0) return;
    // A terminal that takes no more has gone (hung up): there is no one to show anything to.
    // The keyboard meets the same end and ends the program.
    failed_ = platform::writeAll(fd_, bytes) != 0;
}

}  // namespace pager
