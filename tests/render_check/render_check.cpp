// The screen-truth check: renders where the program renders and compares the emulator's cells
// with the model's after each one.
#include "tests/render_check/render_check.h"

#include <algorithm>

#include "platform/terminal/cp437.h"
#include "tests/pty/control_bytes.h"

namespace rendercheck {
namespace {

std::string where(int row, int column) {
    return "row " + std::to_string(row) + " column " + std::to_string(column);
}

// Being short in either dimension is enough. compare() uses this to skip the cell comparison for
// such a size.
bool tooSmall(pager::TerminalSize size) {
    return size.rows < pager::kSmallestTerminal.rows ||
           size.columns < pager::kSmallestTerminal.columns;
}

// Colours are given as PC numbers, so -1 stands for a default colour or an RGB value outside the
// palette. The raw indexes are added when the foreground was set by index; a background set as RGB
// then reads as index -1.
std::string describe(const ptytest::Cell& shown) {
    std::string text = "\"" + shown.text + "\" in " + std::to_string(shown.fg.pc()) + " on " +
                       std::to_string(shown.bg.pc());
    if (shown.fg.indexed)
        text += " (index " + std::to_string(shown.fg.index) + " on " +
                std::to_string(shown.bg.index) + ")";
    if (shown.bold) text += " bold";
    if (shown.reverse) text += " reverse";
    if (shown.blink) text += " blink";
    return text;
}

// Compares how a colour was set as well as what it looks like: blue sent as index 4 and the same
// blue sent as 24-bit colour count as different.
bool sameColour(const ptytest::Colour& a, const ptytest::Colour& b) {
    return a.isDefault == b.isDefault && a.indexed == b.indexed && a.index == b.index &&
           a.rgb == b.rgb;
}

// Neither `empty` nor `width` is compared, so an erased cell equals a written space that has the
// same colours and renditions.
bool sameCell(const ptytest::Cell& a, const ptytest::Cell& b) {
    return a.text == b.text && sameColour(a.fg, b.fg) && sameColour(a.bg, b.bg) &&
           a.bold == b.bold && a.blink == b.blink && a.underline == b.underline &&
           a.reverse == b.reverse && a.italic == b.italic;
}

// Whether the terminal's colours and renditions are those of the attribute in the mode.
bool showsAttribute(const ptytest::Cell& shown, std::uint8_t attribute, platform::ColourMode mode) {
    const platform::CellColours colours = platform::splitAttribute(attribute);
    // Blink is checked ahead of the mode, since it has to match in all of them, monochrome
    // included.
    if (shown.blink != colours.blink) return false;
    switch (mode) {
        case platform::ColourMode::kMonochrome:
            // No colours of its own: intensity as bold, a background as reverse video.
            return shown.fg.isDefault && shown.bg.isDefault &&
                   shown.bold == (colours.foreground >= 8) &&
                   shown.reverse == (colours.background != 0);
        case platform::ColourMode::kCube256:
            // The index itself is compared here, not pc(): a cell that shows the right RGB through
            // another index still fails.
            return shown.fg.indexed && shown.bg.indexed &&
                   shown.fg.index == platform::pcColourCube(colours.foreground) &&
                   shown.bg.index == platform::pcColourCube(colours.background);
        case platform::ColourMode::kAnsi16:
        case platform::ColourMode::kTrueColour:
            // pc() works from the RGB, so one test serves both modes. A default colour gives -1
            // and so never passes for black or light grey.
            return shown.fg.pc() == colours.foreground && shown.bg.pc() == colours.background;
    }
    return false;
}

}  // namespace

// Works in two passes: the parameters are split into numbers, then each number replaces the part
// of the look it sets, so a later one wins. After "0;1;33;44" the intensity is "1", the foreground
// "33" and the background "44". Expects nothing but digits and semicolons.
void SgrLook::apply(std::string_view parameters) {
    std::vector<int> numbers;
    // The bound is <= so that an empty parameter still counts as a 0: "" gives one 0, which makes
    // ESC [ m a reset, and "1;" gives 1 and 0.
    for (std::size_t at = 0; at <= parameters.size();) {
        std::size_t end = parameters.find(';', at);
        if (end == std::string_view::npos) end = parameters.size();
        int value = 0;
        for (const char digit : parameters.substr(at, end - at))
            value = value * 10 + (digit - '0');
        numbers.push_back(value);
        at = end + 1;
    }
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const int n = numbers[i];
        const std::string text = std::to_string(n);
        if (n == 0) {
            parts_ = {};
        } else if (n == 1 || n == 22) {
            parts_[kIntensity] = text;
        } else if (n == 5 || n == 25) {
            parts_[kBlink] = text;
        } else if (n == 7 || n == 27) {
            parts_[kReverse] = text;
        } else if (n == 38 || n == 48) {  // 38;5;n or 38;2;r;g;b, and the same for 48
            // Counts the numbers that belong to the colour after the 38 or 48: four for 2;r;g;b,
            // two for 5;n. The loop below also stops at the end of the list, so a colour cut short
            // keeps what is there.
            const std::size_t count = i + 1 < numbers.size() && numbers[i + 1] == 2 ? 4 : 2;
            std::string colour = text;
            for (std::size_t k = 1; k <= count && i + k < numbers.size(); ++k)
                colour += ";" + std::to_string(numbers[i + k]);
            parts_[n == 38 ? kForeground : kBackground] = colour;
            // Steps over the colour's own numbers, which would otherwise be read as renditions: in
            // 38;5;1 the 5 would set blink and the 1 bold.
            i += count;
        } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97) || n == 39) {
            parts_[kForeground] = text;
        } else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107) || n == 49) {
            parts_[kBackground] = text;
        }
    }
}

std::string SgrLook::sequence() const {
    // The leading 0 clears whatever was set before, so parts that are empty can be left out. With
    // no part set the result is a plain reset.
    std::string out = "\x1b[0";
    for (const std::string& part : parts_) {
        if (!part.empty()) out += ";" + part;
    }
    return out + "m";
}

// `look` carries over from call to call, because an erase may depend on colours set in earlier
// bytes: use one SgrLook for one terminal and pass it all of that terminal's output in order. No
// other state is kept, so each call needs whole sequences.
std::string erasingInTerminalsColours(std::string_view bytes, SgrLook& look) {
    static constexpr std::string_view kCsi = "\x1b[";
    static constexpr std::string_view kReset = "\x1b[0m";
    std::string out;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t start = bytes.find(kCsi, at);
        if (start == std::string_view::npos) {
            out += bytes.substr(at);
            break;
        }
        out += bytes.substr(at, start - at);
        std::size_t end = start + kCsi.size();
        // A CSI sequence runs up to its final byte, which lies in 0x40-0x7E. In ESC [1;44m the
        // scan starts at offset 2 and stops at the m at offset 6.
        while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E))
            ++end;
        const std::string_view sequence = bytes.substr(start, end + 1 - start);
        const char final = sequence.back();
        // The 3 takes off ESC, [ and the m: of the 7 bytes of ESC [1;44m the 4 bytes "1;44"
        // remain.
        if (final == 'm') look.apply(sequence.substr(kCsi.size(), sequence.size() - 3));
        // EL, ECH and ED. With 37 and 44 set, ESC [K becomes ESC [0m ESC [K ESC [0;37;44m. The
        // added reset is not applied to `look`, which must still hold the colours to restore.
        if (final == 'K' || final == 'X' || final == 'J') {
            out += kReset;
            out += sequence;
            out += look.sequence();
        } else {
            out += sequence;
        }
        at = end + 1;
    }
    return out;
}

// DECAWM reset (as xterm documents it): no wrap after the last column.
constexpr std::string_view kAutowrapOff = "\x1b[?7l";

RenderedScreen::RenderedScreen(platform::ColourMode mode, Erases erases, Wraps wraps)
    : mode_(mode),
      erases_(erases),
      renderer_(-1,
                platform::TerminalCapabilities{.colours = mode,
                                               .erasesInColour = erases == Erases::kInColour,
                                               .placesCursor = true,
                                               .wrapsAtNextGlyph = wraps == Wraps::kAtNextGlyph}),
      terminal_(pager::kScreenRows, pager::kScreenColumns) {
    // Has to reach the emulator before the first render, as it wraps by default.
    if (wraps == Wraps::kNever) terminal_.write(kAutowrapOff);
}

void RenderedScreen::run(const Step& step) {
    using Kind = Step::Kind;
    // Handed to print() so that a beep renders and compares while the text is still half printed.
    const auto beep = [this] { render(); };
    switch (step.kind) {
        case Kind::kPrint:
            model_.print(step.text, false, beep);
            break;
        case Kind::kPrintLine:
            model_.print(step.text, true, beep);
            break;
        case Kind::kTeletype:
            // No beep callback goes along, so this text causes no render of its own; its effect is
            // compared at the next render.
            model_.writeTeletype(step.text);
            break;
        case Kind::kSetColours:
            model_.setColours(step.a, step.b);
            break;
        case Kind::kMoveCursor:
            model_.moveCursor(step.a, step.b);
            break;
        case Kind::kSetWindow:
            model_.setTextWindow(step.a, step.b);
            break;
        case Kind::kClearWindow:
            model_.clearTextWindow();
            break;
        case Kind::kClearScreen:
            model_.clearWholeScreen();
            break;
        case Kind::kResize:
            // As the console does after a resize: the terminal's contents are unknown.
            size_ = {step.a, step.b};
            // The emulator takes the new size before the render, so that bytes made for that size
            // meet a screen of that size.
            terminal_.resize(step.a, step.b);
            renderer_.invalidate();
            render();
            break;
        case Kind::kRender:
            render();
            break;
    }
}

void RenderedScreen::render() {
    ++renders_;
    const std::string bytes = renderer_.update(model_, size_);
    // Must be taken before the bytes are written, or compare() would have nothing to tell a change
    // by.
    const std::vector<ptytest::Cell> before = outsideTheModel();
    terminal_.write(erases_ == Erases::kInColour ? bytes : erasingInTerminalsColours(bytes, look_));
    // Once a failure is kept, later renders still feed the terminal but are no longer compared, so
    // the message stays that of the first difference.
    if (!failure_) compare(bytes, before);
}

// The cells of a larger terminal beyond the model's 80x25, row by row.
std::vector<ptytest::Cell> RenderedScreen::outsideTheModel() const {
    std::vector<ptytest::Cell> cells;
    for (int row = 1; row <= terminal_.rows(); ++row) {
        // Rows within the model start just past its last column, rows below it at column 1. A
        // terminal of 30 by 100 gives 25 * 20 + 5 * 100 = 1000 cells, one of 25 by 80 none.
        for (int column = row > pager::kScreenRows ? 1 : pager::kScreenColumns + 1;
             column <= terminal_.cols(); ++column)
            cells.push_back(terminal_.cell(row, column));
    }
    return cells;
}

// Checks in turn the control bytes, the cells beyond the model, the choice of the row left out and
// the model's cells, and returns at the first that fails.
void RenderedScreen::compare(const std::string& bytes, const std::vector<ptytest::Cell>& before) {
    const std::vector<std::string> stray =
        ptytest::unexpectedControls(bytes, "", ptytest::Accepted::kOwnOnly);
    if (!stray.empty()) {
        failure_ = "render " + std::to_string(renders_) + ": a stray control " + stray.front();
        return;
    }
    // Beyond the model a render changes nothing but to erase it in the terminal's own colours
    // (the first clear of the whole screen does): no glyph and no colour of the model's there
    // (as an erase to the end of a line on a wider terminal would paint).
    const std::vector<ptytest::Cell> after = outsideTheModel();
    // Both lists come from the same terminal size, since a resize happens before render() starts,
    // so equal indexes mean the same cell.
    for (std::size_t i = 0; i < after.size() && i < before.size(); ++i) {
        const bool erased = after[i].empty && after[i].bg.isDefault && after[i].fg.isDefault;
        if (!erased && !sameCell(after[i], before[i])) {
            failure_ = "render " + std::to_string(renders_) +
                       ": a cell beyond the model changed: the terminal shows " +
                       describe(after[i]) + " instead of " + describe(before[i]);
            return;
        }
    }
    if (tooSmall(size_)) return;  // the notice stands in for the screen
    // On 24 rows one row of the model is left out, by the renderer's rule; it may hold text
    // only when every row does.
    int leftOut = 0;
    // `leftOut` stays 0 when the terminal has room for all the model's rows; the code below takes
    // 0 as no row left out.
    if (size_.rows < pager::kScreenRows) {
        leftOut = pager::leftOutRow(model_, !model_.cursorHidden());
        bool everyRowHoldsText = true;
        for (int row = 1; row <= pager::kScreenRows; ++row)
            everyRowHoldsText = everyRowHoldsText && model_.holdsText(row);
        if (model_.holdsText(leftOut) && !everyRowHoldsText) {
            failure_ = "render " + std::to_string(renders_) + ": row " + std::to_string(leftOut) +
                       " is left out though it holds text and another row does not";
            return;
        }
    }
    const int rows = leftOut != 0 ? pager::kScreenRows - 1 : pager::kScreenRows;
    for (int row = 1; row <= rows; ++row) {
        // Rows from the one left out onwards show the model's next row. With row 3 left out,
        // terminal row 2 shows model row 2, row 3 shows row 4 and row 24 shows row 25.
        const int modelRow = leftOut != 0 && row >= leftOut ? row + 1 : row;
        for (int column = 1; column <= pager::kScreenColumns; ++column) {
            // A cell the model has not written puts no demand on the terminal, whatever is shown
            // there.
            if (!model_.written(modelRow, column)) continue;
            const pager::Cell cell = model_.cell(modelRow, column);
            const ptytest::Cell shown = terminal_.cell(row, column);
            const std::string glyph(platform::glyphUtf8(cell.character));
            if (shown.text != glyph || !showsAttribute(shown, cell.attribute, mode_)) {
                const platform::CellColours colours = platform::splitAttribute(cell.attribute);
                failure_ = "render " + std::to_string(renders_) + ", " + where(row, column) +
                           " (model row " + std::to_string(modelRow) + "): the terminal shows " +
                           describe(shown) + ", the model holds \"" + glyph + "\" in " +
                           std::to_string(colours.foreground) + " on " +
                           std::to_string(colours.background) + (colours.blink ? " blink" : "");
                return;
            }
        }
    }
}

// Stops at the first step that fails, so the steps after it do not run.
std::optional<std::string> check(const std::vector<Step>& steps, platform::ColourMode mode,
                                 Erases erases, Wraps wraps) {
    RenderedScreen screen(mode, erases, wraps);
    for (const Step& step : steps) {
        screen.run(step);
        if (screen.failure()) break;
    }
    return screen.failure();
}

}  // namespace rendercheck
