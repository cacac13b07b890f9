// The renderer's updates and their one write.
#include "pager/renderer.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/cp437.h"

namespace pager {
namespace {

// Sequences (ECMA-48; DECTCEM as xterm documents it).
constexpr std::string_view kResetColours = "\x1b[0m";  // SGR 0, 8.3.117
constexpr std::string_view kEraseDisplay = "\x1b[2J";  // ED 2, 8.3.39
constexpr std::string_view kHideCursor = "\x1b[?25l";  // DECTCEM reset
constexpr std::string_view kShowCursor = "\x1b[?25h";  // DECTCEM set
constexpr char kBellByte = 7;

void appendNumber(std::string& out, int value) {
    out += std::to_string(value);
}

// CUP, 8.3.21: ESC [ row ; column H.
void appendCursorPosition(std::string& out, int row, int column) {
    out += "\x1b[";
    appendNumber(out, row);
    out += ';';
    appendNumber(out, column);
    out += 'H';
}

// The bytes of CUP to (row, column).
std::size_t cursorPositionBytes(int row, int column) {
    return 4 + std::to_string(row).size() + std::to_string(column).size();
}

bool tooSmall(TerminalSize size) {
    return size.rows < kScreenRows || size.columns < kScreenColumns;
}

}  // namespace

Renderer::Renderer(int fd, pc::ColourMode mode) : fd_(fd), mode_(mode) {}

void Renderer::invalidate() {
    forgetCells();
    // The terminal's colours and cursor may have been set by another (a shell, while the
    // program was stopped): sent again.
    attribute_.reset();
    cursorHidden_ = false;
    // A notice shown is drawn again, as for a terminal of another size.
    if (notice_) notice_ = TerminalSize{};
}

void Renderer::forgetCells() {
    for (auto& row : shown_) {
        for (Shown& s : row)
            s.known = false;
    }
    cursorRow_ = 0;
    shownVersion_.reset();
}

void Renderer::moveTo(std::string& out, int row, int column) {
    if (row == cursorRow_ && column == cursorColumn_) return;
    appendCursorPosition(out, row, column);
    cursorRow_ = row;
    cursorColumn_ = column;
}

// Erases the whole terminal in its own colours; everything must be drawn again.
void Renderer::eraseDisplay(std::string& out) {
    out += kResetColours;
    out += kEraseDisplay;
    attribute_.reset();
    forgetCells();
}

// Before a changed cell further along the cursor's row: the unchanged cells in between are
// written again, as the terminal shows them, where that takes fewer bytes than a cursor
// position. Each must be one the program wrote and the terminal shows, in the colours now set,
// so that writing it changes nothing on the screen.
void Renderer::bridgeGap(std::string& out, const ScreenModel& model, int row, int column) {
    if (row != cursorRow_ || cursorColumn_ == 0 || cursorColumn_ >= column || !attribute_) return;
    const std::size_t limit = cursorPositionBytes(row, column);
    std::size_t bytes = 0;
    for (int c = cursorColumn_; c < column; ++c) {
        const Shown& shown = shown_[row - 1][c - 1];
        if (!shown.known || !model.written(row, c) || shown.cell != model.cell(row, c) ||
            shown.cell.attribute != *attribute_) {
            return;
        }
        bytes += pc::glyphUtf8(shown.cell.character).size();
        if (bytes >= limit) return;
    }
    for (int c = cursorColumn_; c < column; ++c)
        out += pc::glyphUtf8(shown_[row - 1][c - 1].cell.character);
    cursorColumn_ = column;
}

void Renderer::drawCell(std::string& out, int row, int column, Cell cell) {
    moveTo(out, row, column);
    if (attribute_ != cell.attribute) {
        // The terminal's state is unknown at first: reset it so that no bold or underline of
        // an earlier program stays.
        if (!attribute_) out += kResetColours;
        pc::appendSgr(out, cell.attribute, mode_);
        attribute_ = cell.attribute;
    }
    out += pc::glyphUtf8(cell.character);
    shown_[row - 1][column - 1] = Shown{cell, true};
    // After column 80 the terminal waits to wrap: the next cell is placed explicitly.
    cursorColumn_ = column < kScreenColumns ? column + 1 : 0;
    if (cursorColumn_ == 0) cursorRow_ = 0;
}

void Renderer::showNotice(std::string& out, TerminalSize size) {
    eraseDisplay(out);
    std::string notice = "This screen is " + std::to_string(size.columns) + "x" +
                         std::to_string(size.rows) + "; the pager needs 80x25.";
    if (size.columns > 0 && notice.size() > static_cast<std::size_t>(size.columns))
        notice.resize(static_cast<std::size_t>(size.columns));
    appendCursorPosition(out, 1, 1);
    out += notice;
    cursorRow_ = 0;
    notice_ = size;
}

std::string Renderer::update(const ScreenModel& model, TerminalSize size) {
    std::string out;
    if (shownVersion_ == model.version() && shownSize_ == size) return out;

    if (model.cursorHidden() && !cursorHidden_) {
        out += kHideCursor;
        cursorHidden_ = true;
    }
    if (tooSmall(size)) {
        if (notice_ != size) showNotice(out, size);
    } else {
        // The notice goes away, and the first whole-screen clear also erases what lies
        // beyond the model on a larger terminal.
        const bool firstClear = model.wholeScreenClears() > 0 && !outsideCleared_;
        if (notice_ || firstClear) eraseDisplay(out);
        notice_.reset();
        if (model.wholeScreenClears() > 0) outsideCleared_ = true;
        for (int row = 1; row <= kScreenRows; ++row) {
            for (int column = 1; column <= kScreenColumns; ++column) {
                if (!model.written(row, column)) continue;
                const Cell cell = model.cell(row, column);
                const Shown& shown = shown_[row - 1][column - 1];
                if (!shown.known || shown.cell != cell) {
                    bridgeGap(out, model, row, column);
                    drawCell(out, row, column, cell);
                }
            }
        }
    }
    shownVersion_ = model.version();
    shownSize_ = size;
    return out;
}

std::string Renderer::ending(const ScreenModel& model, TerminalSize size) {
    std::string out = update(model, size);
    if (notice_) {
        appendCursorPosition(out, 2, 1);
    } else {
        const int column =
            model.cursorColumn() > kScreenColumns ? kScreenColumns : model.cursorColumn();
        appendCursorPosition(out, model.cursorRow(), column);
    }
    out += kShowCursor;
    out += kResetColours;
    cursorRow_ = 0;
    cursorHidden_ = false;
    attribute_.reset();
    shownVersion_.reset();
    return out;
}

TerminalSize Renderer::terminalSize() const {
    winsize ws{};
    if (fd_ >= 0 && ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
        return {ws.ws_row, ws.ws_col};
    return {kScreenRows, kScreenColumns};
}

void Renderer::render(const ScreenModel& model) {
    write(update(model, terminalSize()));
}

void Renderer::finish(const ScreenModel& model) {
    write(ending(model, terminalSize()));
}

void Renderer::bell() {
    write(std::string(1, kBellByte));
}

void Renderer::writeRaw(std::string_view bytes) {
    write(std::string(bytes));
}

// One write per update; a short write or an interrupted one goes on where it stopped.
void Renderer::write(const std::string& bytes) {
    std::size_t done = 0;
    while (!failed_ && fd_ >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{fd_, POLLOUT, 0};
            ::poll(&p, 1, -1);
        } else if (!(n < 0 && errno == EINTR)) {
            // The terminal has gone (hung up): there is no one to show anything to. The
            // keyboard meets the same end and ends the program.
            failed_ = true;
        }
    }
}

}  // namespace pager
