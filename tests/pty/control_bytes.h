// A check on the raw bytes a program wrote to its terminal: every control byte must be one the
// test allows or part of a control sequence (CSI, ECMA-48 5.4), or, stricter, of one of the
// pager's own sequences. So a test sees at once when a byte from a file (an Esc, a bell, an OSC
// title string) reached the terminal as it was, or when a sequence the renderer never writes
// did.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ptytest {

// Which control sequences a check accepts.
enum class Accepted {
    kAnyCsi,  // every whole CSI sequence (ESC [ parameters intermediates final)
    // Only the sequences the pager's renderer and the terminal guard's restore write, the ones
    // the pager's end-to-end tests know: cursor position (CUP, ESC [ row ; column H, ESC [ row H or
    // ESC [ H), cursor forward (CUF, ESC [ n C), CR LF into the next row, colours (SGR, ESC [
    // numbers m), erase in display (ED 2, ESC [ 2 J), erase in line (EL, ESC [ K), erase characters
    // (ECH, ESC [ n X) and cursor visibility (DECTCEM, ESC [ ? 25 l and h).
    kOwnOnly,
};

// Everything in `bytes` that is not printable UTF-8 text, a byte of `allowed`, CR LF (the
// renderer's way into the next row), or an accepted control sequence: C0 controls and DEL, an Esc
// that starts anything else (OSC, DCS, a lone Esc, a CSI sequence not accepted), C1 controls
// written as UTF-8 (U+0080-U+009F) and bytes that are no valid UTF-8. One entry per finding: its
// offset and the bytes in C-escape form.
std::vector<std::string> unexpectedControls(std::string_view bytes,
                                            std::string_view allowed = "\r\n\a",
                                            Accepted accepted = Accepted::kAnyCsi);

// `bytes` with the pager's own sequences (those of Accepted::kOwnOnly) taken out.
std::string withoutOwnSequences(std::string_view bytes);

}  // namespace ptytest
