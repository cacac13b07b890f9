// The renderer: the only code that writes the screen to the terminal. It keeps what the
// terminal shows and sends only the cells of the model that differ (and a few unchanged ones
// between them, where writing them again is shorter than moving the cursor), each update built
// in one buffer and written at once, with standard sequences only: cursor position (CUP, its
// parameters of 1 left out where it may), cursor forward (CUF) and CR LF into the next row,
// colours (SGR, sent only when the attribute changes, with the parts that change), erase in
// display (ED), erase in line (EL) and erase characters (ECH) for blanks where they are shorter
// (only on a terminal that erases in the colours set, where the first clear of the whole screen
// on a terminal of the model's size erases in the colours of the most blanks too; elsewhere
// blanks are written), and cursor visibility (DECTCEM). Where the terminal wraps at the next glyph
// after its last column (am with xenl) and is 80 columns wide, a glyph in column 1 may follow the
// one in column 80 of the row above with nothing between; never from the last row shown, so nothing
// ever scrolls. Every character byte goes out as its code page 437 glyph, so no byte of a file ever
// reaches the terminal as a control.
//
// The screen the program ends with is drawn in the terminal's own colours where it holds the
// attribute 07h (the cleared screen of the end, a not-found message on it): the colours reset,
// the whole terminal erased, its text in the terminal's own foreground, so that a light-themed
// terminal is not left with a black block. The model keeps its 07h.
//
// The terminal's size decides what it shows:
//   25 rows or more, 80 columns or more   the model at the top left, exactly
//   24 rows, 80 columns or more           the model with one row left out (leftOutRow)
//   smaller                               a notice that says what to do (noticeLines); a
//                                         program that ends so writes the rows that hold text
//                                         plainly after the terminal is restored (plainText)
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pager/screen/screen_model.h"
#include "platform/terminal/palette.h"
#include "platform/terminal/terminal_capabilities.h"
#include "platform/terminal/terminal_size.h"

namespace pager {

using platform::TerminalSize;

// The smallest terminal that shows the screen: 24 rows, one of them left out, of 80 columns.
constexpr TerminalSize kSmallestTerminal{kScreenRows - 1, kScreenColumns};

// The row a terminal of 24 rows leaves out: the first of rows 25, 3, 24, 23 ... 4, 2, 1 that
// holds no text (ScreenModel::holdsText) and is not where a shown cursor stands. In the header
// and page views that is row 25, where the cursor waits, or else row 3, the header's last row.
// When every row holds text (or the cursor), row 1 goes, as the terminal would scroll it away;
// row 2 when the shown cursor stands in row 1.
int leftOutRow(const ScreenModel& model, bool cursorShown);

// The notice of a terminal too small for the screen, in lines that fit its width.
std::vector<std::string> noticeLines(TerminalSize size);

// The rows of the model that hold text, each a line of code page 437 glyphs in UTF-8 without
// its trailing blanks, ended by CR LF: the last screen as plain lines.
std::string plainText(const ScreenModel& model);

class Renderer {
  public:
    // fd: the terminal to write to, or -1 for a renderer that only builds its updates.
    Renderer(int fd, const platform::TerminalCapabilities& terminal);
    // A terminal that erases in the colours set.
    Renderer(int fd, platform::ColourMode mode);

    // --- Building (no writing; what render() and finish() send) ---
    // The bytes that make a terminal of `size` show the model; empty when nothing changed.
    std::string update(const ScreenModel& model, TerminalSize size);
    // The bytes of the end: the cursor to the model's cursor and shown, the colours reset to
    // the terminal's own. A notice is erased: plainText() takes its place (writeLastScreen).
    std::string ending(const ScreenModel& model, TerminalSize size);
    // Forget what the terminal shows, so that the next update draws every written cell again
    // and sets the colours and the cursor's visibility anew.
    void invalidate();

    // --- Writing to the terminal ---
    void render(const ScreenModel& model);
    void finish(const ScreenModel& model);
    // After finish() at a notice, once the terminal is restored: the model's plainText().
    void writeLastScreen(const ScreenModel& model);
    void bell();  // byte 7, for a terminal that is standard output

  private:
    void forgetCells();  // what invalidate() forgets of the cells and the cursor's place
    std::string endInTerminalColours(const ScreenModel& model, TerminalSize size);
    void show(int row, int column, Cell cell) {  // the terminal shows it now
        shownCells_[row - 1][column - 1] = cell;
        shownKnown_[row - 1][column - 1] = true;
    }
    std::string build(const ScreenModel& model, TerminalSize size, bool cursorShown);
    // Rows and columns are the terminal's; modelRow is the row of the model shown in `row`.
    std::size_t bridgeBytes(const ScreenModel& model, int row, int modelRow, int from, int to,
                            std::size_t limit) const;
    void bridgeGap(std::string& out, const ScreenModel& model, int row, int modelRow, int column);
    void enterRow(std::string& out, const ScreenModel& model, int row, int modelRow, int column);
    void drawRow(std::string& out, const ScreenModel& model, int row, int modelRow,
                 bool eraseToLineEnd);
    bool erasesAlike(Cell cell) const;
    int eraseBlanks(std::string& out, const ScreenModel& model, int row, int modelRow, int column,
                    const std::array<bool, kScreenColumns + 1>& changed, bool eraseToLineEnd);
    bool runsOnTo(int row, int column, std::uint8_t attribute) const;
    void setAttribute(std::string& out, std::uint8_t attribute);
    int drawRun(std::string& out, const ScreenModel& model, int row, int modelRow, int column,
                const std::array<bool, kScreenColumns + 1>& changed);
    void moveTo(std::string& out, int row, int column);
    void eraseDisplay(std::string& out, std::optional<std::uint8_t> attribute = std::nullopt);
    std::optional<std::uint8_t> mostBlanksColours(const ScreenModel& model, int rows,
                                                  int leftOut) const;
    void showErased(const ScreenModel& model, int rows, int leftOut, std::uint8_t attribute);
    void showNotice(std::string& out, TerminalSize size);
    void write(const std::string& bytes);

    int fd_;
    platform::ColourMode mode_;
    bool erasesInColour_;  // the terminal's EL and ECH blank in the background set (bce)
    // After a glyph in the terminal's last column the next glyph goes to the next row (am with
    // xenl); runsOn_: so in this update, whose terminal is 80 columns wide.
    bool wrapsAtNextGlyph_;
    bool runsOn_ = false;
    // Drawing the end in the terminal's own colours: 07h is the terminal's own colours (SGR 0).
    bool inTerminalColours_ = false;
    // What the terminal shows, by terminal row: each cell, and whether it is known. Two arrays,
    // so that a row is compared with the model's in one simple loop.
    std::array<std::array<Cell, kScreenColumns>, kScreenRows> shownCells_{};
    std::array<std::array<bool, kScreenColumns>, kScreenRows> shownKnown_{};
    std::optional<std::uint8_t> attribute_;  // the terminal's colours; none: unknown or reset_
    bool reset_ = false;  // the look SGR 0 leaves (its own colours, no rendition) is set
    int cursorRow_ = 0;   // the terminal's cursor; 0: unknown
    int cursorColumn_ = 0;
    // The row whose column 80 got a glyph last, the cursor waiting there to wrap at the next
    // glyph (with nothing sent since); 0: none.
    int wrapRow_ = 0;
    bool cursorHidden_ = false;
    bool outsideCleared_ = false;         // the first whole-screen clear also erases beyond 80x25
    bool outsideStale_ = false;           // since invalidate(): what lies beyond 80x25 is not known
    std::optional<TerminalSize> notice_;  // the size a notice was shown for
    bool endedAtNotice_ = false;          // the ending erased a notice: the rows go out plain
    bool failed_ = false;  // a write to the terminal failed: it is gone, nothing more is sent
};

}  // namespace pager
