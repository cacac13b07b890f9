// The screen-truth check: renders where the program renders and compares the emulator's cells
// with the model's after each one.
#include "tests/render_check/render_check.h"

#include <algorithm>

#include "platform/cp437.h"
#include "tests/pty/control_bytes.h"

namespace rendercheck {
namespace {

std::string where(int row, int column) {
    return "row " + std::to_string(row) + " column " + std::to_string(column);
}

bool tooSmall(pager::TerminalSize size) {
    return size.rows < pager::kScreenRows || size.columns < pager::kScreenColumns;
}

}  // namespace

RenderedScreen::RenderedScreen(pc::ColourMode mode)
    : renderer_(-1, mode), terminal_(pager::kScreenRows, pager::kScreenColumns) {}

void RenderedScreen::run(const Step& step) {
    using Kind = Step::Kind;
    const auto beep = [this] { render(); };
    switch (step.kind) {
        case Kind::kPrint:
            model_.print(step.text, false, beep);
            break;
        case Kind::kPrintLine:
            model_.print(step.text, true, beep);
            break;
        case Kind::kTeletype:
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
    terminal_.write(bytes);
    if (!failure_) compare(bytes);
}

void RenderedScreen::compare(const std::string& bytes) {
    const std::vector<std::string> stray = ptytest::unexpectedControls(bytes, "");
    if (!stray.empty()) {
        failure_ = "render " + std::to_string(renders_) + ": a stray control " + stray.front();
        return;
    }
    if (tooSmall(size_)) return;  // the notice stands in for the screen
    for (int row = 1; row <= pager::kScreenRows; ++row) {
        for (int column = 1; column <= pager::kScreenColumns; ++column) {
            if (!model_.written(row, column)) continue;
            const pager::Cell cell = model_.cell(row, column);
            const ptytest::Cell shown = terminal_.cell(row, column);
            const pc::CellColours colours = pc::splitAttribute(cell.attribute);
            const std::string glyph(pc::glyphUtf8(cell.character));
            if (shown.text != glyph || shown.fg.pc() != colours.foreground ||
                shown.bg.pc() != colours.background || shown.blink != colours.blink) {
                failure_ = "render " + std::to_string(renders_) + ", " + where(row, column) +
                           ": the terminal shows \"" + shown.text + "\" in " +
                           std::to_string(shown.fg.pc()) + " on " + std::to_string(shown.bg.pc()) +
                           ", the model holds \"" + glyph + "\" in " +
                           std::to_string(colours.foreground) + " on " +
                           std::to_string(colours.background);
                return;
            }
        }
    }
}

std::optional<std::string> check(const std::vector<Step>& steps, pc::ColourMode mode) {
    RenderedScreen screen(mode);
    for (const Step& step : steps) {
        screen.run(step);
        if (screen.failure()) break;
    }
    return screen.failure();
}

}  // namespace rendercheck
