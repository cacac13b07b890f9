// Fuzz target: screen truth. Random sequences of console operations (printing with and without
// a new line, bells and every other control byte inside the texts, window and colour changes,
// clears, cursor moves, the error report's output, terminal resizes) with renders at random
// points and at every beep, as the program renders; after every render a terminal emulator fed
// the renderer's bytes must show the model cell for cell, glyphs and colours, and those bytes
// hold nothing but the renderer's own sequences.
//
// Input: the terminal (one byte: the colour mode, how it erases, whether it wraps at the next
// glyph after its last column or never), then operations, each an operation byte and its argument
// bytes. Arguments are brought into the ranges the console accepts, as the pager's constant
// arguments always are.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "pager/screen/screen_model.h"
#include "tests/fuzz/fuzz_findings.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/render_check/render_check.h"

namespace {

using Kind = rendercheck::Step::Kind;
using pager::kScreenColumns;
using pager::kScreenRows;

// The operations, in the order of their input byte (modulo the count).
constexpr std::array<Kind, 11> kKinds = {
    Kind::kPrint,       Kind::kPrintLine,  Kind::kPrint,     Kind::kTeletype,
    Kind::kSetColours,  Kind::kMoveCursor, Kind::kSetWindow, Kind::kClearWindow,
    Kind::kClearScreen, Kind::kResize,     Kind::kRender,
};

// The terminal sizes a resize picks from: 24 rows leave a row out, smaller ones show the
// renderer's notice.
constexpr std::array<std::array<int, 2>, 5> kSizes = {
    {{25, 80}, {24, 80}, {25, 79}, {30, 100}, {25, 80}}};

// A text: mostly letters, with control bytes (bells above all) mixed in; a length byte, then
// that many choice bytes, each a letter or, at its high values, a control byte as it stands.
std::string textFrom(fuzzing::Input& input) {
    const std::size_t length = input.byte();
    std::string text;
    for (std::size_t i = 0; i < length && !input.empty(); ++i) {
        const std::uint8_t b = input.byte();
        text += b >= 0xC0 ? static_cast<char>(b & 0x1F) : static_cast<char>('a' + b % 26);
        if (b == 0xBF) text += std::string(input.byte(), 'x');  // a long run: wraps, scrolls
    }
    return text;
}

rendercheck::Step stepFrom(fuzzing::Input& input, const pager::ScreenModel& model) {
    const Kind kind = kKinds[input.byte() % kKinds.size()];
    rendercheck::Step step{kind, {}};
    switch (kind) {
        case Kind::kPrint:
        case Kind::kPrintLine:
        case Kind::kTeletype:
            step.text = textFrom(input);
            break;
        case Kind::kSetColours:
            step.a = input.byte() % 32;
            step.b = input.byte() % 16;
            break;
        case Kind::kMoveCursor: {
            // A row in the window, or row 25 below a window that ends above it.
            const int top = model.windowTop();
            const int bottom = model.windowBottom();
            const int span = bottom - top + 1 + (bottom < kScreenRows ? 1 : 0);
            const int offset = input.byte() % span;
            step.a = top + offset <= bottom ? top + offset : kScreenRows;
            step.b = 1 + input.byte() % kScreenColumns;
            break;
        }
        case Kind::kSetWindow:
            step.a = 1 + input.byte() % kScreenRows;
            step.b = step.a + input.byte() % (kScreenRows - step.a + 1);
            break;
        case Kind::kResize: {
            const auto size = kSizes[input.byte() % kSizes.size()];
            step.a = size[0];
            step.b = size[1];
            break;
        }
        case Kind::kClearWindow:
        case Kind::kClearScreen:
        case Kind::kRender:
            break;
    }
    return step;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Input input(data, size);
    static constexpr platform::ColourMode kModes[] = {
        platform::ColourMode::kAnsi16, platform::ColourMode::kTrueColour,
        platform::ColourMode::kCube256, platform::ColourMode::kMonochrome};
    // The first byte: the colour mode, and (its next bits) how the terminal erases and wraps.
    const std::uint8_t terminal = input.byte();
    const platform::ColourMode mode = kModes[terminal % std::size(kModes)];
    const std::size_t flags = terminal / std::size(kModes);
    const rendercheck::Erases erases =
        flags % 2 == 0 ? rendercheck::Erases::kInColour : rendercheck::Erases::kInTerminalsColours;
    const rendercheck::Wraps wraps =
        flags / 2 % 2 == 0 ? rendercheck::Wraps::kAtNextGlyph : rendercheck::Wraps::kNever;
    rendercheck::RenderedScreen screen(mode, erases, wraps);
    while (!input.empty() && !screen.failure())
        screen.run(stepFrom(input, screen.model()));
    // The program renders before every key wait and at its end, at the size it started with.
    screen.run({Kind::kResize, {}, kScreenRows, kScreenColumns});
    if (screen.failure()) fuzzing::fail("the terminal is not the model", *screen.failure());
    return 0;
}
