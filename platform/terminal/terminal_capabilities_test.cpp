// The rules that turn TERM, TMUX, STY and the terminfo entry into the terminal's capabilities.
#include "platform/terminal/terminal_capabilities.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Runs chooseCapabilities over a table of hand-made terminfo entries and variable values, so the
// outcome depends neither on the environment nor on an installed terminfo database. Each row pairs
// one entry with TERM, TMUX and STY and gives the three flags expected. A single loop checks them
// all, and since EXPECT_EQ does not stop the test, one failing row leaves the later ones still
// checked.
TEST(TerminalCapabilities, TheRulesOverTheEntry) {
    const TerminfoEntry none{};
    const TerminfoEntry xterm{.found = true,
                              .backColourErase = true,
                              .placesCursor = true,
                              .autoRightMargin = true,
                              .eatsNewline = true,
                              .colours = {}};
    // Differs from xterm in backColourErase alone, so where a row with this entry expects erasing
    // in colour, the answer can come only from the tmux rule.
    const TerminfoEntry noBce{.found = true,
                              .backColourErase = false,
                              .placesCursor = true,
                              .autoRightMargin = true,
                              .eatsNewline = true,
                              .colours = {}};
    const TerminfoEntry dumb{.found = true,
                             .backColourErase = false,
                             .placesCursor = false,
                             .autoRightMargin = true,
                             .eatsNewline = false,
                             .colours = {}};
    // am without xenl (ansi), and xenl without am (no wrap at all)
    const TerminfoEntry ansi{.found = true,
                             .backColourErase = false,
                             .placesCursor = true,
                             .autoRightMargin = true,
                             .eatsNewline = false,
                             .colours = {}};
    // Here eatsNewline alone must not turn the wrap on: true needs autoRightMargin as well.
    const TerminfoEntry noAm{.found = true,
                             .backColourErase = true,
                             .placesCursor = true,
                             .autoRightMargin = false,
                             .eatsNewline = true,
                             .colours = {}};
    struct Case {
        const char* term;
        const char* tmux;
        const char* sty;
        TerminfoEntry entry;
        bool erasesInColour;
        bool placesCursor;
        bool wrapsAtNextGlyph;
    };
    // The variables decide between rows that share noBce: "screen" with TMUX and STY both set
    // gives false, because STY rules tmux out, while "tmux" with the same two gives true, because
    // that prefix is accepted before either is looked at.
    const Case cases[] = {
        // TERM  TMUX  STY  entry  erases in colour  places the cursor  wraps at the next glyph
        {nullptr, nullptr, nullptr, none, true, true, false},  // unset: an ANSI terminal
        {"", nullptr, nullptr, none, true, true, false},
        {"no-such-terminal", nullptr, nullptr, none, true, true, false},
        {"xterm", nullptr, nullptr, xterm, true, true, true},
        {"vt100", nullptr, nullptr, noBce, false, true, true},
        {"screen", nullptr, "1.pts-0", noBce, false, true, true},  // GNU screen
        {"screen", nullptr, nullptr, noBce, false, true, true},
        {"screen-256color", "/tmp/tmux-0/default,1,0", nullptr, noBce, true, true, true},  // tmux
        {"screen", "/tmp/tmux-0/default,1,0", "1.pts-0", noBce, false, true, true},
        {"tmux-256color", nullptr, nullptr, noBce, true, true, true},
        {"tmux", "/tmp/tmux-0/default,1,0", "1.pts-0", noBce, true, true, true},
        {"vt100", "/tmp/tmux-0/default,1,0", nullptr, noBce, false, true, true},
        {"dumb", nullptr, nullptr, dumb, false, false, false},
        {"ansi", nullptr, nullptr, ansi, false, true, false},
        {"xterm", nullptr, nullptr, noAm, true, true, false},
    };
    for (const Case& c : cases) {
        // kCube256 is not the default kAnsi16, so a colour mode that was not passed on would show,
        // also in the rows without an entry, which return early.
        const TerminalCapabilities got =
            chooseCapabilities(c.term, c.tmux, c.sty, ColourMode::kCube256, c.entry);
        const char* name = c.term != nullptr ? c.term : "(unset)";
        // TERM alone does not identify a row ("screen" stands in three), so the message adds
        // whether TMUX and STY were given.
        EXPECT_EQ(got.erasesInColour, c.erasesInColour)
            << name << " TMUX " << (c.tmux != nullptr) << " STY " << (c.sty != nullptr);
        EXPECT_EQ(got.placesCursor, c.placesCursor) << name;
        EXPECT_EQ(got.wrapsAtNextGlyph, c.wrapsAtNextGlyph) << name;
        EXPECT_EQ(got.colours, ColourMode::kCube256) << name;
    }
}

}  // namespace
}  // namespace platform
