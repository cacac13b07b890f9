// Texts from outside (file and directory names, setting values, paths) in what the programs
// write for a person to read: their messages on standard error and the desktop's trace. Such a
// text may hold any byte, and a control byte that reached the terminal as it is would act there
// (ESC ] 0 ; ... BEL sets the window's title, OSC 52 the clipboard). So every such text is
// written through escapedText(): each byte that could act, or that is no character at all,
// becomes the four characters \xHH (upper-case hexadecimal), and a backslash becomes \\, so
// that the four characters "\x07" in a name never read the same as the bell byte.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class TextForm {
    // Standard error: printable ASCII and valid UTF-8 stay as they are (a name in another
    // script reads as itself); escaped are the control bytes below 20h, DEL (7Fh), the C1
    // controls U+0080-U+009F (a terminal takes U+009B as CSI) and every byte that is not part
    // of valid UTF-8.
    kMessage,
    // The trace: only the bytes 20h-7Eh stay; the launcher's texts are code page 437, where
    // a byte 80h or above is one character of its own and never part of UTF-8.
    kTrace,
};

// `bytes` with the bytes the form does not keep written as \xHH, and a backslash as \\.
std::string escapedText(std::string_view bytes, TextForm form = TextForm::kMessage);

// Writes one line of a message: the program's name (platform::programName()) and ": " before
// `line`, all as escapedText() gives it (a name can hold any byte too), then a line feed, in as
// few writes as the descriptor allows. Before the name is set the line stands alone. A descriptor
// that takes nothing more gets nothing more: standard error is the last place to tell of a failure.
void writeMessageLine(int fd, std::string_view line) noexcept;

}  // namespace platform
