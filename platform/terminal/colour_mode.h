// The colour mode a terminal gets, chosen from what it says it can do: the NO_COLOR and
// COLORTERM variables, and the colours of its terminfo entry (platform/terminal/terminfo.h).
#pragma once

#include "platform/terminal/palette.h"
#include "platform/terminal/terminfo.h"

namespace platform {

// The first rule that holds, in this order (null for a variable that is not set):
//   NO_COLOR set and not empty                kMonochrome
//   COLORTERM "truecolor" or "24bit"          kTrueColour
//   terminfo RGB or Tc                        kTrueColour
//   terminfo colors 256 or more               kCube256
//   otherwise                                 kAnsi16
ColourMode chooseColourMode(const char* noColor, const char* colorterm,
                            const TerminfoColours& terminfo);

// The process's colour mode: the rules above over its environment and the colours of TERM's
// entry.
ColourMode colourModeFromEnvironment(const TerminfoColours& terminfo);

}  // namespace platform
