// Terminal keys -> PC key texts. A key text is what one poll of the PC keyboard gives: empty (no
// key, or a combination the PC keyboard has no code for), one character (a key with a character
// code), or byte 0 followed by the key's PC scan code (cursor keys, function keys, Alt-letters
// ...). Keys arrive as libtermkey decodes them; one table (pc_keys.cpp) maps them to key texts.
#pragma once

#include <termkey.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/terminal/terminal_sequences.h"

namespace platform {

// Character codes of the keys that have one but no printable glyph of their own.
enum PcCharCode : std::uint8_t {
    kCharBackspace = 8,
    kCharTab = 9,
    kCharEnter = 13,
    kCharEsc = kEscByte,  // 27: the ESC byte
    kCharCtrlA = 1,       // Ctrl-A .. Ctrl-Z give 1 .. 26
    kCharCtrlBackslash = 28,
    kCharCtrlRightBracket = 29,
    kCharCtrlCaret = 30,       // Ctrl-6 on the PC's keyboard
    kCharCtrlUnderscore = 31,  // Ctrl-minus on the PC's keyboard
};

// PC keyboard scan codes (decimal) of the keys that arrive as byte 0 and the code. The letter
// rows are the keys' positions on the keyboard, which Alt with a letter reports.
enum PcScanCode : std::uint8_t {
    kScanNul = 3,  // Ctrl-2, the NUL key
    kScanShiftTab = 15,
    kScanQ = 16,
    kScanW = 17,
    kScanE = 18,
    kScanR = 19,
    kScanT = 20,
    kScanY = 21,
    kScanU = 22,
    kScanI = 23,
    kScanO = 24,
    kScanP = 25,
    kScanA = 30,
    kScanS = 31,
    kScanD = 32,
    kScanF = 33,
    kScanG = 34,
    kScanH = 35,
    kScanJ = 36,
    kScanK = 37,
    kScanL = 38,
    kScanZ = 44,
    kScanX = 45,
    kScanC = 46,
    kScanV = 47,
    kScanB = 48,
    kScanN = 49,
    kScanM = 50,
    kScanF1 = 59,  // F1 .. F10 are 59 .. 68
    kScanHome = 71,
    kScanUp = 72,
    kScanPgUp = 73,
    kScanLeft = 75,
    kScanRight = 77,
    kScanEnd = 79,
    kScanDown = 80,
    kScanPgDn = 81,
    kScanIns = 82,
    kScanDel = 83,
    kScanShiftF1 = 84,  // .. Shift-F10 = 93
    kScanCtrlF1 = 94,   // .. Ctrl-F10 = 103
    kScanAltF1 = 104,   // .. Alt-F10 = 113
    kScanCtrlPrtSc = 114,
    kScanCtrlLeft = 115,
    kScanCtrlRight = 116,
    kScanCtrlEnd = 117,
    kScanCtrlPgDn = 118,
    kScanCtrlHome = 119,
    kScanAlt1 = 120,  // .. Alt-9 = 128
    kScanAlt0 = 129,
    kScanAltMinus = 130,
    kScanAltEquals = 131,
    kScanCtrlPgUp = 132,
    kScanF11 = 133,
    kScanF12 = 134,
    kScanShiftF11 = 135,
    kScanShiftF12 = 136,
    kScanCtrlF11 = 137,
    kScanCtrlF12 = 138,
    kScanAltF11 = 139,
    kScanAltF12 = 140,
};

// The two-character key text of a key without a character code: byte 0, then the scan code.
std::string scanKeyText(std::uint8_t scanCode);

// The scan code of a key text of two characters (byte 0 and the code): its last byte. The first
// is not examined. The text must not be empty.
inline int scanCodeOf(std::string_view keyText) {
    return static_cast<unsigned char>(keyText.back());
}

// The key text of a key given as termkey's type, code (Unicode code point, TERMKEY_SYM_* or
// function number; for TERMKEY_TYPE_UNKNOWN_CSI the sequence's number) and TERMKEY_KEYMOD_*
// bits. Every key the table does not list gives the empty text.
std::string pcKeyText(TermKeyType type, long code, int modifiers);

// The key text of a key that termkey_getkey() has just returned on `tk`. Call it before the
// next termkey_getkey(): a sequence termkey does not know is read back from tk's buffer.
std::string pcKeyText(TermKey* tk, const TermKeyKey& key);

}  // namespace platform
