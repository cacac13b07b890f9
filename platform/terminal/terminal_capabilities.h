// What the drawing of a screen needs to know of the terminal, from what it says of itself: the
// colour mode (platform/terminal/colour_mode.h), whether an erase blanks cells in the colours
// set, and whether the cursor can be placed at all. TERM's terminfo entry is read once for all.
#pragma once

#include "platform/terminal/colour_mode.h"
#include "platform/terminal/terminfo.h"

namespace platform {

struct TerminalCapabilities {
    ColourMode colours = ColourMode::kAnsi16;
    // EL and ECH blank cells in the background set (bce). Without it they blank them in the
    // terminal's own background, which only an erase after a reset of the colours wants.
    bool erasesInColour = true;
    bool placesCursor = true;  // cup: without it there is no screen to draw
    // After a glyph in the last column the cursor waits there, and the next glyph goes to the
    // next row's first column (am with xenl): a full row may run on into the next without a
    // cursor move.
    bool wrapsAtNextGlyph = false;
};

// The rules, the first that holds (null for a variable that is not set):
//   no entry found (TERM unset, empty or unknown)   an ANSI terminal: erases in colour and
//                                                   places the cursor
//   tmux: TERM tmux..., or screen... with TMUX set  erases in colour whatever its entry says
//   and STY not (GNU screen sets STY)               (tmux's own erases always take it), cup
//   otherwise                                       the entry's bce and cup
// and in both of the last two, the wrap at the next glyph where the entry has am and xenl (an
// ANSI terminal without an entry: not relied on).
TerminalCapabilities chooseCapabilities(const char* term, const char* tmux, const char* sty,
                                        ColourMode colours, const TerminfoEntry& entry);

// The process's terminal: the rules above over its environment and TERM's entry.
TerminalCapabilities terminalCapabilitiesFromEnvironment();

}  // namespace platform
