// The grammar of the control sequences that reach libtermkey: the shapes that the keys of the key
// table send, with parameters bounded well inside a 32-bit long, and the key strings of the
// terminal's terminfo entry. Any other complete control sequence at the start of the input is no
// key: the keyboard consumes it whole, as one key without a PC code, before termkey parses it.
// (libtermkey 0.22 reads outside its tables, or memory it never wrote, on many malformed shapes;
// a list of them is never complete, a grammar is.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// What the keyboard does with the bytes at the start of termkey's buffer.
enum class SequenceVerdict : std::uint8_t {
    kPass,  // termkey decodes them: no control sequence starts there, or one the grammar accepts
    kWait,  // an unfinished control sequence, or the beginning of one of the entry's key strings
    kDrop,  // a complete control sequence that no key sends: its `length` bytes are one unknown key
};

struct SequenceScan {
    SequenceVerdict verdict = SequenceVerdict::kPass;
    std::size_t length = 0;  // of the sequence to drop
};

// `bytes`: what termkey holds, from the start of its next key. `entryKeys`: the key strings that
// termkey's terminfo driver holds, which it matches byte for byte before its own parser sees
// them. `final`: nothing more comes in time (the wait time has passed, or the input has ended);
// then an unfinished sequence goes to termkey, which gives its introducer as an Alt key without
// parsing a parameter, and the beginning of a key string is taken as what it is.
SequenceScan scanKeySequence(std::string_view bytes, std::span<const std::string> entryKeys,
                             bool final);

}  // namespace platform
