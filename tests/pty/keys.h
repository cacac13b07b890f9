// The bytes an xterm sends for keys (normal cursor-key mode, the only one our programs use),
// for Session::send. Modified keys: withModifiers(kPageDown, kCtrl) gives "\x1b[6;5~".
//
// A lone Esc is told from the start of a sequence only by time: send kEscape on its own and
// wait for its effect before sending the next key, or the two may be read as one Alt key.
#pragma once

#include <string>
#include <string_view>

namespace ptytest::keys {

// key                                         bytes (xterm)
inline constexpr std::string_view kEscape = "\x1b";
inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kTab = "\t";
inline constexpr std::string_view kBackspace = "\x7f";
inline constexpr std::string_view kUp = "\x1b[A";
inline constexpr std::string_view kDown = "\x1b[B";
inline constexpr std::string_view kRight = "\x1b[C";
inline constexpr std::string_view kLeft = "\x1b[D";
inline constexpr std::string_view kHome = "\x1b[H";     // xterm's own Home
inline constexpr std::string_view kEnd = "\x1b[F";      // xterm's own End
inline constexpr std::string_view kHomeVt = "\x1b[1~";  // Home as VT220-style terminals send it
inline constexpr std::string_view kEndVt = "\x1b[4~";   // End as VT220-style terminals send it
inline constexpr std::string_view kInsert = "\x1b[2~";
inline constexpr std::string_view kDelete = "\x1b[3~";
inline constexpr std::string_view kPageUp = "\x1b[5~";
inline constexpr std::string_view kPageDown = "\x1b[6~";
inline constexpr std::string_view kF1 = "\x1bOP";
inline constexpr std::string_view kF2 = "\x1bOQ";
inline constexpr std::string_view kF3 = "\x1bOR";
inline constexpr std::string_view kF4 = "\x1bOS";
inline constexpr std::string_view kF5 = "\x1b[15~";
inline constexpr std::string_view kF6 = "\x1b[17~";
inline constexpr std::string_view kF7 = "\x1b[18~";
inline constexpr std::string_view kF8 = "\x1b[19~";
inline constexpr std::string_view kF9 = "\x1b[20~";
inline constexpr std::string_view kF10 = "\x1b[21~";
inline constexpr std::string_view kF11 = "\x1b[23~";
inline constexpr std::string_view kF12 = "\x1b[24~";

// Modifier bits as xterm encodes them: the parameter sent is 1 + the sum.
inline constexpr int kShift = 1;
inline constexpr int kAlt = 2;
inline constexpr int kCtrl = 4;

// The key with modifiers, as xterm sends it: "\x1b[6~" -> "\x1b[6;5~", "\x1b[A" -> "\x1b[1;5A",
// "\x1bOP" -> "\x1b[1;5P". A key that is no sequence (a character, Enter, Tab) gets Alt as an
// Esc before it and ignores the other bits; use ctrl() for Ctrl with a letter.
std::string withModifiers(std::string_view key, int modifiers);

// Ctrl with a letter or one of @[\]^_ : the byte 0-31 it gives ('c' -> 3).
std::string ctrl(char letter);

}  // namespace ptytest::keys
