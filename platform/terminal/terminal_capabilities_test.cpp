// The rules that turn TERM, TMUX, STY and the terminfo entry into the terminal's capabilities.
#include "platform/terminal/terminal_capabilities.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Feeds chooseCapabilities hand-built entries and passes TERM, TMUX and STY as arguments, so the
// results depend on neither the machine's terminfo nor its environment. One loop checks the three
// capabilities of each row, and a failure names the row's TERM.
TEST(TerminalCapabilities, TheRulesOverTheEntry) {
    const TerminfoEntry none{};
    const TerminfoEntry xterm{
        .found = true, .backColourErase = true, .placesCursor = true, .colours = {}};
    // Without bce in the entry, a true erasesInColour in these rows can come only from the tmux
    // rule.
    const TerminfoEntry noBce{
        .found = true, .backColourErase = false, .placesCursor = true, .colours = {}};
    const TerminfoEntry dumb{
        .found = true, .backColourErase = false, .placesCursor = false, .colours = {}};
    struct Case {
        const char* term;
        const char* tmux;
        const char* sty;
        TerminfoEntry entry;
        bool erasesInColour;
        bool placesCursor;
    };
    // TMUX counts only beside a screen name: with vt100 it changes nothing. STY cancels it for
    // screen, but not for a tmux name, which is accepted first.
    const Case cases[] = {
        // TERM     TMUX    STY    entry  erases in colour  places the cursor
        {nullptr, nullptr, nullptr, none, true, true},  // unset: an ANSI terminal
        {"", nullptr, nullptr, none, true, true},
        {"no-such-terminal", nullptr, nullptr, none, true, true},
        {"xterm", nullptr, nullptr, xterm, true, true},
        {"vt100", nullptr, nullptr, noBce, false, true},
        {"screen", nullptr, "1.pts-0", noBce, false, true},  // GNU screen
        {"screen", nullptr, nullptr, noBce, false, true},
        {"screen-256color", "/tmp/tmux-0/default,1,0", nullptr, noBce, true, true},  // tmux
        {"screen", "/tmp/tmux-0/default,1,0", "1.pts-0", noBce, false, true},  // screen in tmux
        {"tmux-256color", nullptr, nullptr, noBce, true, true},
        {"tmux", "/tmp/tmux-0/default,1,0", "1.pts-0", noBce, true, true},
        {"vt100", "/tmp/tmux-0/default,1,0", nullptr, noBce, false, true},
        {"dumb", nullptr, nullptr, dumb, false, false},
    };
    for (const Case& c : cases) {
        // kCube256 differs from the default kAnsi16, so a mode that is not passed through shows,
        // even in rows without an entry.
        const TerminalCapabilities got =
            chooseCapabilities(c.term, c.tmux, c.sty, ColourMode::kCube256, c.entry);
        // A null char pointer must not be streamed, so an unset TERM gets a printable name.
        const char* name = c.term != nullptr ? c.term : "(unset)";
        EXPECT_EQ(got.erasesInColour, c.erasesInColour)
            << name << " TMUX " << (c.tmux != nullptr) << " STY " << (c.sty != nullptr);
        EXPECT_EQ(got.placesCursor, c.placesCursor) << name;
        EXPECT_EQ(got.colours, ColourMode::kCube256) << name;
    }
}

}  // namespace
}  // namespace platform
