// Screen truth: a screen model driven through the console's operations, rendered where the
// program renders (at each beep inside a printed text, and before each key wait), and after
// every render a terminal emulator fed the renderer's bytes must show the model cell for cell,
// glyphs and colours (as the colour mode shows them), with nothing in those bytes but the
// renderer's own sequences. A terminal of 24 rows must show every row but the one the
// renderer's rule leaves out, which holds no text unless every row does; on a larger one a
// render changes nothing beyond the model's 80x25 cells but to erase them. The terminal may be
// one that erases in the colours set (bce, as libvterm does) or one that erases in its own
// colours (GNU screen at its defaults, vt100), which the emulator stands in for by resetting
// the colours around each erase it is fed. After a glyph in its last column the terminal may
// wrap at the next glyph (am with xenl, as libvterm, xterm, tmux and GNU screen do), which the
// renderer is told and may use, or not wrap at all (an entry without am: the emulator with
// autowrap off), which it is not told, so that a renderer that relies on the wrap anyway
// overwrites column 80. The unit test runs a table of scripted sequences through it and a fuzz
// target random ones.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pager/screen/renderer.h"
#include "pager/screen/screen_model.h"
#include "platform/terminal/palette.h"
#include "tests/pty/screen.h"

namespace rendercheck {

// One operation of a sequence.
struct Step {
    enum class Kind {
        kPrint,       // text, no new line; every byte 7 in it renders (the beep)
        kPrintLine,   // text, then a new line
        kTeletype,    // text through the error report's console output
        kSetColours,  // a = foreground 0-31, b = background 0-15
        kMoveCursor,  // a = row, b = column (must pass the console's check)
        kSetWindow,   // a = top, b = bottom
        kClearWindow,
        kClearScreen,
        kResize,  // a = rows, b = columns of the terminal
        kRender,  // before a key wait
    };
    Kind kind;
    std::string text;
    int a = 0;
    int b = 0;
};

// How the terminal erases (EL, ECH, ED).
enum class Erases {
    kInColour,            // in the background set (bce)
    kInTerminalsColours,  // in its own colours, whatever is set
};

// The look that the SGR sequences fed so far have set, part by part (the parameters that set
// each, empty for SGR 0's): what a terminal keeps across an erase.
// What the terminal does after a glyph in its last column.
enum class Wraps {
    kAtNextGlyph,  // waits there, and the next glyph goes to the next row (am with xenl)
    kNever,        // stays there: the next glyph overwrites it (no am)
};

class SgrLook {
  public:
    // Takes in the parameters of one SGR sequence (between ESC [ and m).
    void apply(std::string_view parameters);
    // One SGR sequence that sets this look from any other.
    std::string sequence() const;

  private:
    enum Part { kIntensity, kBlink, kReverse, kForeground, kBackground, kParts };
    std::array<std::string, kParts> parts_;
};

// The bytes as a terminal that erases in its own colours would act on them: each erase with the
// colours reset before it and the look set before it set again after it.
std::string erasingInTerminalsColours(std::string_view bytes, SgrLook& look);

class RenderedScreen {
  public:
    explicit RenderedScreen(platform::ColourMode mode, Erases erases = Erases::kInColour,
                            Wraps wraps = Wraps::kAtNextGlyph);

    const pager::ScreenModel& model() const { return model_; }
    // Runs one step. The first broken property, if any, is kept: see failure().
    void run(const Step& step);
    // Renders and compares the terminal with the model (done by kRender and every beep).
    void render();
    // The first difference found after a render: where and what, for a test's message.
    const std::optional<std::string>& failure() const { return failure_; }
    int renders() const { return renders_; }

  private:
    void compare(const std::string& bytes, const std::vector<ptytest::Cell>& before);
    std::vector<ptytest::Cell> outsideTheModel() const;

    platform::ColourMode mode_;
    Erases erases_;
    SgrLook look_;  // the look set, for a terminal that erases in its own colours
    pager::ScreenModel model_;
    pager::Renderer renderer_;
    ptytest::Screen terminal_;
    pager::TerminalSize size_{pager::kScreenRows, pager::kScreenColumns};
    std::optional<std::string> failure_;
    int renders_ = 0;
};

// Runs the steps on a new screen; the first broken property, or none.
std::optional<std::string> check(const std::vector<Step>& steps, platform::ColourMode mode,
                                 Erases erases = Erases::kInColour,
                                 Wraps wraps = Wraps::kAtNextGlyph);

}  // namespace rendercheck
