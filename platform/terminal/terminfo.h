// The terminal's terminfo entry (named by TERM), read with unibilium: the one place that reads
// an entry's capabilities for the screen (libtermkey reads the key sequences on its own).
#pragma once

namespace platform {

// What the entry says about colours.
struct TerminfoColours {
    bool rgb = false;  // the RGB flag (ncurses' direct colour), or an RGB number above 0
    bool tc = false;   // the Tc flag (tmux's mark of a 24-bit colour terminal)
    int colours = 0;   // the colors number; 0 when the entry has none, or no entry was found
};

// The capabilities of an entry that the screen's drawing depends on.
struct TerminfoEntry {
    bool found = false;
    bool backColourErase = false;  // bce: an erase blanks cells in the background colour set
    bool placesCursor = false;     // cup: the cursor can be put on any cell
    bool autoRightMargin = false;  // am: a glyph written past the last column goes to the next row
    // xenl: after a glyph in the last column the cursor waits there, and the wrap comes with the
    // next glyph (a line feed right after it is not a second new line)
    bool eatsNewline = false;
    TerminfoColours colours;
};

// The entry `term` (looked up as ncurses does: TERMINFO, ~/.terminfo, TERMINFO_DIRS, the
// system's directories); not found, all unset, when there is none.
TerminfoEntry readTerminfo(const char* term);

}  // namespace platform
