// The colour mode a terminal gets, chosen from what it says it can do: the NO_COLOR and
// COLORTERM variables, and its terminfo entry (named by TERM), read with unibilium.
#pragma once

#include "platform/terminal/palette.h"

namespace platform {

// What the terminfo entry says about colours.
struct TerminfoColours {
    bool rgb = false;  // the RGB flag (ncurses' direct colour), or an RGB number above 0
    bool tc = false;   // the Tc flag (tmux's mark of a 24-bit colour terminal)
    int colours = 0;   // the colors number; 0 when the entry has none, or no entry was found
};

// The colour capabilities of the terminfo entry `term` (looked up as ncurses does: TERMINFO,
// ~/.terminfo, TERMINFO_DIRS, the system's directories); all unset when there is none.
TerminfoColours readTerminfoColours(const char* term);

// The first rule that holds, in this order (null for a variable that is not set):
//   NO_COLOR set and not empty                kMonochrome
//   COLORTERM "truecolor" or "24bit"          kTrueColour
//   terminfo RGB or Tc                        kTrueColour
//   terminfo colors 256 or more               kCube256
//   otherwise                                 kAnsi16
ColourMode chooseColourMode(const char* noColor, const char* colorterm,
                            const TerminfoColours& terminfo);

// The process's colour mode: the rules above over its environment and TERM's entry.
ColourMode colourModeFromEnvironment();

}  // namespace platform
