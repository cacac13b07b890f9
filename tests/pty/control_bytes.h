// A check on the raw bytes a program wrote to its terminal: every control byte must be one the
// test allows or part of a control sequence (CSI, ECMA-48 5.4). So a test sees at once when a
// byte from a file (an Esc, a bell, an OSC title string) reached the terminal as it was.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ptytest {

// Everything in `bytes` that is not printable UTF-8 text, a byte of `allowed`, or a whole CSI
// sequence (ESC [ parameters intermediates final): C0 controls and DEL, an Esc that starts
// anything else (OSC, DCS, a lone Esc), C1 controls written as UTF-8 (U+0080-U+009F) and bytes
// that are no valid UTF-8. One entry per finding: its offset and the bytes in C-escape form.
std::vector<std::string> unexpectedControls(std::string_view bytes,
                                            std::string_view allowed = "\r\n\a");

}  // namespace ptytest
