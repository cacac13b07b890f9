// Fuzz target: the console's printing, and what the renderer makes of it. Any bytes are
// printed, with and without a new line, in any text window, from any cursor position, in any
// colours, among clears and window changes: the cursor stays on the screen and in the window,
// rows outside the window never change (only row 25, cleared by a form feed or written at a
// cursor that stands there below the window), every byte 7 beeps once. The renderer's updates,
// fed to a terminal emulator when the input asks and at the end (with terminal resizes between
// them), hold nothing but its own sequences (CUP, CUF, SGR, ED 2, EL, ECH, DECTCEM: the list the
// end-to-end tests use) and printable UTF-8, and make the terminal show every cell of the model:
// its code page 437 glyph and its colours.
//
// Input: the first window (two bytes), the colour mode (one byte), then operations, each an
// operation byte and its argument bytes.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pager/screen/console.h"
#include "pager/screen/renderer.h"
#include "pager/screen/screen_model.h"
#include "pager/testing/scripted_console.h"
#include "platform/terminal/cp437.h"
#include "platform/terminal/palette.h"
#include "tests/fuzz/fuzz_findings.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/pty/control_bytes.h"
#include "tests/pty/screen.h"

namespace {

using pager::kScreenColumns;
using pager::kScreenRows;

enum Operation : std::uint8_t {
    kPrint,
    kPrintLine,
    kPrintRun,  // one byte many times: long texts without long inputs
    kSetColours,
    kMoveCursor,
    kSetWindow,
    kClearWindow,
    kClearScreen,
    kResizeTerminal,
    kRender,  // the renderer's update of the screen so far
    kOperationCount,
};

// The terminal sizes a resize picks from: 24 rows leave a row out, smaller ones show the
// renderer's notice.
constexpr std::array<pager::TerminalSize, 5> kSizes = {
    {{25, 80}, {24, 80}, {25, 79}, {30, 100}, {25, 80}}};

// The cells of the rows outside the window (top..bottom), the others left blank.
using Rows = std::array<std::array<pager::Cell, kScreenColumns>, kScreenRows>;

Rows rowsOutside(const pager::ScreenModel& model, int top, int bottom) {
    Rows rows{};
    for (int r = 1; r <= kScreenRows; ++r) {
        if (r >= top && r <= bottom) continue;
        for (int c = 1; c <= kScreenColumns; ++c)
            rows[r - 1][c - 1] = model.cell(r, c);
    }
    return rows;
}

std::string where(int row, int column) {
    return "row " + std::to_string(row) + " column " + std::to_string(column);
}

// The window (top, bottom) from two bytes: 1 <= top <= bottom <= 25.
std::pair<int, int> windowOf(std::uint8_t a, std::uint8_t b) {
    const int top = 1 + a % kScreenRows;
    const int bottom = top + b % (kScreenRows - top + 1);
    return {top, bottom};
}

class Run {
  public:
    explicit Run(platform::ColourMode mode) : renderer_(-1, mode) {}

    void step(fuzzing::Input& input) {
        const pager::ScreenModel& model = console_.screen();
        const int startRow = model.cursorRow();
        const int top = model.windowTop();
        const int bottom = model.windowBottom();
        const Rows before = rowsOutside(model, top, bottom);
        const bool startBelowWindow = !inWindow(startRow, top, bottom);
        const int beepsBefore = console_.beepCount();
        int bells = 0;
        bool formFeed = false;
        bool outsideMayChange = false;  // the operation may change rows outside the window

        const auto op = static_cast<Operation>(input.byte() % kOperationCount);
        auto printed = [&](std::string_view text) {
            bells = static_cast<int>(std::count(text.begin(), text.end(), '\x07'));
            formFeed = text.find('\x0c') != std::string_view::npos;
        };
        switch (op) {
            case kPrint:
            case kPrintLine: {
                const std::string text(input.take(input.byte()));
                printed(text);
                op == kPrint ? console_.print(text) : console_.printLine(text);
                break;
            }
            case kPrintRun: {
                const std::uint8_t count = input.byte();
                const std::string text(std::size_t{count} * 4, static_cast<char>(input.byte()));
                printed(text);
                console_.print(text);
                break;
            }
            case kSetColours: {
                const std::uint8_t foreground = input.byte();
                console_.setColours(foreground % 32, input.byte() % 16);
                break;
            }
            case kMoveCursor: {
                // A row in the window, or row 25 below a window that ends above it.
                const std::uint8_t pick = input.byte();
                const int span = bottom - top + 1 + (bottom < kScreenRows ? 1 : 0);
                const int offset = pick % span;
                const int row = top + offset <= bottom ? top + offset : kScreenRows;
                console_.moveCursor(row, 1 + input.byte() % kScreenColumns);
                break;
            }
            case kSetWindow: {
                const std::uint8_t a = input.byte();
                const auto [newTop, newBottom] = windowOf(a, input.byte());
                console_.setTextWindow(newTop, newBottom);
                fuzzing::check(model.cursorRow() == newTop && model.cursorColumn() == 1,
                               "setting the window does not put the cursor at its top");
                break;
            }
            case kClearWindow:
                console_.clearTextWindow();
                break;
            case kClearScreen:
                console_.clearWholeScreen();
                outsideMayChange = true;
                break;
            case kResizeTerminal:
                size_ = kSizes[input.byte() % kSizes.size()];
                terminal_.resize(size_.rows, size_.columns);
                renderer_.invalidate();  // as the console does after a resize
                show(renderer_.update(model, size_));
                break;
            case kRender:
                show(renderer_.update(model, size_));
                break;
            case kOperationCount:
                break;
        }

        // The cursor.
        const int row = model.cursorRow();
        const int column = model.cursorColumn();
        fuzzing::check(
            row >= 1 && row <= kScreenRows && column >= 1 && column <= pager::kColumnPastEnd,
            "cursor off the screen", [&] { return where(row, column); });
        const bool stayedBelow = startBelowWindow && row == startRow;
        fuzzing::check(
            inWindow(row, model.windowTop(), model.windowBottom()) || stayedBelow ||
                (row == kScreenRows && model.windowBottom() < kScreenRows && op == kMoveCursor),
            "cursor outside the window", [&] { return where(row, column); });

        // The rows outside the window.
        const bool printing = op == kPrint || op == kPrintLine || op == kPrintRun;
        for (int r = 1; r <= kScreenRows; ++r) {
            if (inWindow(r, top, bottom)) continue;
            const bool row25 = r == kScreenRows;
            if (row25 && (outsideMayChange || (printing && (formFeed || startBelowWindow)))) {
                continue;
            }
            for (int c = 1; c <= kScreenColumns; ++c) {
                if (!(model.cell(r, c) == before[r - 1][c - 1])) {
                    fuzzing::fail("a row outside the window changed", where(r, c));
                }
            }
        }
        if (printing && formFeed && !startBelowWindow && bottom < kScreenRows) {
            // A form feed clears row 25 in the current colours, and nothing else goes there.
            for (int c = 1; c <= kScreenColumns; ++c) {
                const pager::Cell cell = model.cell(kScreenRows, c);
                const bool unchanged = cell == before[kScreenRows - 1][c - 1];
                const bool cleared =
                    cell.character == pager::kBlank && cell.attribute == model.attribute();
                fuzzing::check(unchanged || cleared, "row 25 neither kept nor cleared",
                               [&] { return where(kScreenRows, c); });
            }
        }
        fuzzing::check(console_.beepCount() == beepsBefore + bells, "beeps", [&] {
            return std::to_string(console_.beepCount() - beepsBefore) + " for " +
                   std::to_string(bells) + " bells";
        });
    }

    // The end: the renderer's last updates, then every written cell as the terminal shows it.
    static constexpr std::uint8_t kNormalAttribute = 0x07;  // light grey on black
    void finish() {
        const pager::ScreenModel& model = console_.screen();
        if (size_.rows < kScreenRows || size_.columns < kScreenColumns) {
            show(renderer_.update(model, size_));
            size_ = {kScreenRows, kScreenColumns};
            terminal_.resize(size_.rows, size_.columns);
            renderer_.invalidate();
        }
        show(renderer_.update(model, size_));
        show(renderer_.ending(model, size_));
        for (int r = 1; r <= kScreenRows; ++r) {
            for (int c = 1; c <= kScreenColumns; ++c) {
                if (!model.written(r, c)) continue;
                const pager::Cell cell = model.cell(r, c);
                const ptytest::Cell shown = terminal_.cell(r, c);
                const std::string expected(platform::glyphUtf8(cell.character));
                const platform::CellColours colours = platform::splitAttribute(cell.attribute);
                if (shown.text != expected) {
                    fuzzing::fail("the terminal shows another glyph",
                                  where(r, c) + ": " + fuzzing::escaped(shown.text) + " for " +
                                      fuzzing::escaped(expected));
                }
                // The end draws 07h in the terminal's own colours.
                const bool coloursShown =
                    cell.attribute == kNormalAttribute
                        ? shown.fg.isDefault && shown.bg.isDefault && !shown.blink
                        : shown.fg.pc() == colours.foreground &&
                              shown.bg.pc() == colours.background && shown.blink == colours.blink;
                fuzzing::check(coloursShown, "the terminal shows other colours",
                               [&] { return where(r, c); });
            }
        }
        const ptytest::Cursor cursor = terminal_.cursor();
        fuzzing::check(cursor.visible, "the cursor is not shown at the end");
        fuzzing::check(cursor.row == model.cursorRow() &&
                           cursor.col == std::min(model.cursorColumn(), kScreenColumns),
                       "the terminal's cursor is not the model's at the end",
                       [&] { return where(cursor.row, cursor.col); });
    }

  private:
    static bool inWindow(int row, int top, int bottom) { return row >= top && row <= bottom; }

    void show(const std::string& bytes) {
        // Only the renderer's own sequences, the ones the end-to-end tests know: any other,
        // even a well-formed CSI sequence, is a finding.
        const std::vector<std::string> stray =
            ptytest::unexpectedControls(bytes, "", ptytest::Accepted::kOwnOnly);
        if (!stray.empty()) fuzzing::fail("the renderer wrote a stray control", stray.front());
        terminal_.write(bytes);
    }

    pager::testkit::ScriptedConsole console_;
    pager::Renderer renderer_;
    ptytest::Screen terminal_{kScreenRows, kScreenColumns};
    pager::TerminalSize size_{kScreenRows, kScreenColumns};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Input input(data, size);
    const std::uint8_t a = input.byte();
    const auto [top, bottom] = windowOf(a, input.byte());
    const platform::ColourMode mode =
        input.byte() % 2 == 0 ? platform::ColourMode::kAnsi16 : platform::ColourMode::kTrueColour;
    Run run(mode);
    // The first window, as the pager sets its windows: cursor to its top row.
    std::string first = {static_cast<char>(kSetWindow), static_cast<char>(top - 1),
                         static_cast<char>(bottom - top)};
    fuzzing::Input firstWindow(reinterpret_cast<const std::uint8_t*>(first.data()), first.size());
    run.step(firstWindow);
    while (!input.empty())
        run.step(input);
    run.finish();
    return 0;
}
