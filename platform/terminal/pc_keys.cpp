// The key table: terminal keys, as libtermkey reports them, and the PC key text of each.
#include "platform/terminal/pc_keys.h"

#include <array>
#include <cstring>
#include <type_traits>

#include "platform/terminal/cp437.h"

namespace platform {
namespace {

// What a row gives for the key `first + k` of its range.
enum class Gives : std::uint8_t {
    kChar,   // the one-character text value + k
    kScan,   // byte 0 and the scan code value + k
    kCp437,  // the code page 437 byte of the character, or nothing when it has none
};

// Modifier sets, as termkey's TERMKEY_KEYMOD_* bits. A row matches exactly its set, except that
// kAnyShift matches a key with no modifier or with Shift alone: Shift changes nothing on the PC's
// cursor keys, Enter, Esc and Backspace.
constexpr int kPlain = 0;
constexpr int kShift = TERMKEY_KEYMOD_SHIFT;
constexpr int kAlt = TERMKEY_KEYMOD_ALT;
constexpr int kCtrl = TERMKEY_KEYMOD_CTRL;
constexpr int kAnyShift = 0x100;

struct KeyRow {
    TermKeyType type;
    long first;  // code point, TERMKEY_SYM_*, function number or rxvt key number ...
    long last;   // ... the range first..last, both included
    int modifiers;
    Gives gives;
    int value;
};

constexpr TermKeyType kChar = TERMKEY_TYPE_UNICODE;
constexpr TermKeyType kSym = TERMKEY_TYPE_KEYSYM;
constexpr TermKeyType kFn = TERMKEY_TYPE_FUNCTION;
// rxvt sends a Ctrl-cursor or Ctrl-function key as its "ESC [ n ~" sequence with the final byte
// "^"; termkey does not know these and hands the number over. (Its Shift forms, "ESC [ n $",
// are in rxvt's terminfo entry as far as it goes.)
constexpr TermKeyType kRxvt = TERMKEY_TYPE_UNKNOWN_CSI;

// Match order: top to bottom, the first row whose type, code range and modifiers fit the key
// wins; a key no row fits gives the empty text (consumed and dropped). Before matching, a
// character key loses Shift (the character already carries it: "A", "!") and a Ctrl- or
// Alt-letter is taken in lower case (the PC's Ctrl-A and Alt-A ignore Shift and Caps Lock).
// clang-format off
constexpr KeyRow kKeyTable[] = {
    // type   first                   last                    modifiers  gives         value
    // Characters: ASCII as it stands; any other character as its code page 437 byte.
    {kChar,  ' ',                    '~',                    kPlain,    Gives::kChar,  ' '},
    {kChar,  0x80,                   0x10FFFF,               kPlain,    Gives::kCp437, 0},
    // Ctrl with a letter; 0x08 arrives as Ctrl-H and gives Backspace's 8, the same byte.
    {kChar,  'a',                    'z',                    kCtrl,     Gives::kChar,  kCharCtrlA},
    // Ctrl with the signs whose control bytes are 1Ch-1Fh; a terminal that reports the key
    // rather than the byte (CSI u) sends Ctrl-6 and Ctrl-minus as such.
    {kChar,  '\\',                   '\\',                   kCtrl,     Gives::kChar,  kCharCtrlBackslash},
    {kChar,  ']',                    ']',                    kCtrl,     Gives::kChar,  kCharCtrlRightBracket},
    {kChar,  '^',                    '^',                    kCtrl,     Gives::kChar,  kCharCtrlCaret},
    {kChar,  '6',                    '6',                    kCtrl,     Gives::kChar,  kCharCtrlCaret},
    {kChar,  '_',                    '_',                    kCtrl,     Gives::kChar,  kCharCtrlUnderscore},
    {kChar,  '-',                    '-',                    kCtrl,     Gives::kChar,  kCharCtrlUnderscore},
    // Ctrl-2, the NUL key (byte 0x00 arrives as Ctrl-Space).
    {kChar,  ' ',                    ' ',                    kCtrl,     Gives::kScan,  kScanNul},
    {kChar,  '2',                    '2',                    kCtrl,     Gives::kScan,  kScanNul},
    {kChar,  '@',                    '@',                    kCtrl,     Gives::kScan,  kScanNul},
    // Alt with a letter: the letter key's scan code.
    {kChar,  'q',                    'q',                    kAlt,      Gives::kScan,  kScanQ},
    {kChar,  'w',                    'w',                    kAlt,      Gives::kScan,  kScanW},
    {kChar,  'e',                    'e',                    kAlt,      Gives::kScan,  kScanE},
    {kChar,  'r',                    'r',                    kAlt,      Gives::kScan,  kScanR},
    {kChar,  't',                    't',                    kAlt,      Gives::kScan,  kScanT},
    {kChar,  'y',                    'y',                    kAlt,      Gives::kScan,  kScanY},
    {kChar,  'u',                    'u',                    kAlt,      Gives::kScan,  kScanU},
    {kChar,  'i',                    'i',                    kAlt,      Gives::kScan,  kScanI},
    {kChar,  'o',                    'o',                    kAlt,      Gives::kScan,  kScanO},
    {kChar,  'p',                    'p',                    kAlt,      Gives::kScan,  kScanP},
    {kChar,  'a',                    'a',                    kAlt,      Gives::kScan,  kScanA},
    {kChar,  's',                    's',                    kAlt,      Gives::kScan,  kScanS},
    {kChar,  'd',                    'd',                    kAlt,      Gives::kScan,  kScanD},
    {kChar,  'f',                    'f',                    kAlt,      Gives::kScan,  kScanF},
    {kChar,  'g',                    'g',                    kAlt,      Gives::kScan,  kScanG},
    {kChar,  'h',                    'h',                    kAlt,      Gives::kScan,  kScanH},
    {kChar,  'j',                    'j',                    kAlt,      Gives::kScan,  kScanJ},
    {kChar,  'k',                    'k',                    kAlt,      Gives::kScan,  kScanK},
    {kChar,  'l',                    'l',                    kAlt,      Gives::kScan,  kScanL},
    {kChar,  'z',                    'z',                    kAlt,      Gives::kScan,  kScanZ},
    {kChar,  'x',                    'x',                    kAlt,      Gives::kScan,  kScanX},
    {kChar,  'c',                    'c',                    kAlt,      Gives::kScan,  kScanC},
    {kChar,  'v',                    'v',                    kAlt,      Gives::kScan,  kScanV},
    {kChar,  'b',                    'b',                    kAlt,      Gives::kScan,  kScanB},
    {kChar,  'n',                    'n',                    kAlt,      Gives::kScan,  kScanN},
    {kChar,  'm',                    'm',                    kAlt,      Gives::kScan,  kScanM},
    // Alt with the keys of the top row.
    {kChar,  '1',                    '9',                    kAlt,      Gives::kScan,  kScanAlt1},
    {kChar,  '0',                    '0',                    kAlt,      Gives::kScan,  kScanAlt0},
    {kChar,  '-',                    '-',                    kAlt,      Gives::kScan,  kScanAltMinus},
    {kChar,  '=',                    '=',                    kAlt,      Gives::kScan,  kScanAltEquals},
    // Keys with a character code. 0x7F arrives as Backspace (or as DEL without terminfo).
    {kSym,   TERMKEY_SYM_ENTER,      TERMKEY_SYM_ENTER,      kAnyShift, Gives::kChar,  kCharEnter},
    {kSym,   TERMKEY_SYM_KPENTER,    TERMKEY_SYM_KPENTER,    kAnyShift, Gives::kChar,  kCharEnter},
    {kSym,   TERMKEY_SYM_TAB,        TERMKEY_SYM_TAB,        kPlain,    Gives::kChar,  kCharTab},
    {kSym,   TERMKEY_SYM_TAB,        TERMKEY_SYM_TAB,        kShift,    Gives::kScan,  kScanShiftTab},
    {kSym,   TERMKEY_SYM_BACKSPACE,  TERMKEY_SYM_BACKSPACE,  kAnyShift, Gives::kChar,  kCharBackspace},
    {kSym,   TERMKEY_SYM_DEL,        TERMKEY_SYM_DEL,        kAnyShift, Gives::kChar,  kCharBackspace},
    {kSym,   TERMKEY_SYM_ESCAPE,     TERMKEY_SYM_ESCAPE,     kAnyShift, Gives::kChar,  kCharEsc},
    // Ctrl-Z, which the Linux console's terminfo entry names its suspend key (kspd).
    {kSym,   TERMKEY_SYM_SUSPEND,    TERMKEY_SYM_SUSPEND,    kPlain,    Gives::kChar,  kCharCtrlA + 25},
    // The keypad in application mode: its digits and signs.
    {kSym,   TERMKEY_SYM_KP0,        TERMKEY_SYM_KP9,        kPlain,    Gives::kChar,  '0'},
    {kSym,   TERMKEY_SYM_KPPLUS,     TERMKEY_SYM_KPPLUS,     kPlain,    Gives::kChar,  '+'},
    {kSym,   TERMKEY_SYM_KPMINUS,    TERMKEY_SYM_KPMINUS,    kPlain,    Gives::kChar,  '-'},
    {kSym,   TERMKEY_SYM_KPMULT,     TERMKEY_SYM_KPMULT,     kPlain,    Gives::kChar,  '*'},
    {kSym,   TERMKEY_SYM_KPDIV,      TERMKEY_SYM_KPDIV,      kPlain,    Gives::kChar,  '/'},
    {kSym,   TERMKEY_SYM_KPCOMMA,    TERMKEY_SYM_KPCOMMA,    kPlain,    Gives::kChar,  ','},
    {kSym,   TERMKEY_SYM_KPPERIOD,   TERMKEY_SYM_KPPERIOD,   kPlain,    Gives::kChar,  '.'},
    {kSym,   TERMKEY_SYM_KPEQUALS,   TERMKEY_SYM_KPEQUALS,   kPlain,    Gives::kChar,  '='},
    // Cursor keys. "ESC [1~" and "ESC [4~" arrive as Find and Select under some terminfo entries.
    {kSym,   TERMKEY_SYM_HOME,       TERMKEY_SYM_HOME,       kAnyShift, Gives::kScan,  kScanHome},
    {kSym,   TERMKEY_SYM_FIND,       TERMKEY_SYM_FIND,       kAnyShift, Gives::kScan,  kScanHome},
    {kSym,   TERMKEY_SYM_UP,         TERMKEY_SYM_UP,         kAnyShift, Gives::kScan,  kScanUp},
    {kSym,   TERMKEY_SYM_PAGEUP,     TERMKEY_SYM_PAGEUP,     kAnyShift, Gives::kScan,  kScanPgUp},
    {kSym,   TERMKEY_SYM_LEFT,       TERMKEY_SYM_LEFT,       kAnyShift, Gives::kScan,  kScanLeft},
    {kSym,   TERMKEY_SYM_RIGHT,      TERMKEY_SYM_RIGHT,      kAnyShift, Gives::kScan,  kScanRight},
    {kSym,   TERMKEY_SYM_END,        TERMKEY_SYM_END,        kAnyShift, Gives::kScan,  kScanEnd},
    {kSym,   TERMKEY_SYM_SELECT,     TERMKEY_SYM_SELECT,     kAnyShift, Gives::kScan,  kScanEnd},
    {kSym,   TERMKEY_SYM_DOWN,       TERMKEY_SYM_DOWN,       kAnyShift, Gives::kScan,  kScanDown},
    {kSym,   TERMKEY_SYM_PAGEDOWN,   TERMKEY_SYM_PAGEDOWN,   kAnyShift, Gives::kScan,  kScanPgDn},
    {kSym,   TERMKEY_SYM_INSERT,     TERMKEY_SYM_INSERT,     kAnyShift, Gives::kScan,  kScanIns},
    {kSym,   TERMKEY_SYM_DELETE,     TERMKEY_SYM_DELETE,     kAnyShift, Gives::kScan,  kScanDel},
    // Ctrl with cursor keys, and Ctrl-PrtSc.
    {kSym,   TERMKEY_SYM_LEFT,       TERMKEY_SYM_LEFT,       kCtrl,     Gives::kScan,  kScanCtrlLeft},
    {kSym,   TERMKEY_SYM_RIGHT,      TERMKEY_SYM_RIGHT,      kCtrl,     Gives::kScan,  kScanCtrlRight},
    {kSym,   TERMKEY_SYM_END,        TERMKEY_SYM_END,        kCtrl,     Gives::kScan,  kScanCtrlEnd},
    {kSym,   TERMKEY_SYM_SELECT,     TERMKEY_SYM_SELECT,     kCtrl,     Gives::kScan,  kScanCtrlEnd},
    {kSym,   TERMKEY_SYM_PAGEDOWN,   TERMKEY_SYM_PAGEDOWN,   kCtrl,     Gives::kScan,  kScanCtrlPgDn},
    {kSym,   TERMKEY_SYM_HOME,       TERMKEY_SYM_HOME,       kCtrl,     Gives::kScan,  kScanCtrlHome},
    {kSym,   TERMKEY_SYM_FIND,       TERMKEY_SYM_FIND,       kCtrl,     Gives::kScan,  kScanCtrlHome},
    {kSym,   TERMKEY_SYM_PAGEUP,     TERMKEY_SYM_PAGEUP,     kCtrl,     Gives::kScan,  kScanCtrlPgUp},
    {kSym,   TERMKEY_SYM_PRINT,      TERMKEY_SYM_PRINT,      kCtrl,     Gives::kScan,  kScanCtrlPrtSc},
    // Function keys with their modifier bits.
    {kFn,    1,                      10,                     kPlain,    Gives::kScan,  kScanF1},
    {kFn,    11,                     12,                     kPlain,    Gives::kScan,  kScanF11},
    {kFn,    1,                      10,                     kShift,    Gives::kScan,  kScanShiftF1},
    {kFn,    11,                     12,                     kShift,    Gives::kScan,  kScanShiftF11},
    {kFn,    1,                      10,                     kCtrl,     Gives::kScan,  kScanCtrlF1},
    {kFn,    11,                     12,                     kCtrl,     Gives::kScan,  kScanCtrlF11},
    {kFn,    1,                      10,                     kAlt,      Gives::kScan,  kScanAltF1},
    {kFn,    11,                     12,                     kAlt,      Gives::kScan,  kScanAltF11},
    // Function keys in terminfo's numbering, without modifier bits (xterm's entry): F13-F24
    // Shift, F25-F36 Ctrl, F37-F48 Ctrl-Shift (no PC code), F49-F60 Alt with F1-F12.
    {kFn,    13,                     22,                     kPlain,    Gives::kScan,  kScanShiftF1},
    {kFn,    23,                     24,                     kPlain,    Gives::kScan,  kScanShiftF11},
    {kFn,    25,                     34,                     kPlain,    Gives::kScan,  kScanCtrlF1},
    {kFn,    35,                     36,                     kPlain,    Gives::kScan,  kScanCtrlF11},
    {kFn,    49,                     58,                     kPlain,    Gives::kScan,  kScanAltF1},
    {kFn,    59,                     60,                     kPlain,    Gives::kScan,  kScanAltF11},
    // rxvt's Ctrl-keys, by their "ESC [ n ~" numbers.
    {kRxvt,  5,                      5,                      kCtrl,     Gives::kScan,  kScanCtrlPgUp},
    {kRxvt,  6,                      6,                      kCtrl,     Gives::kScan,  kScanCtrlPgDn},
    {kRxvt,  7,                      7,                      kCtrl,     Gives::kScan,  kScanCtrlHome},
    {kRxvt,  8,                      8,                      kCtrl,     Gives::kScan,  kScanCtrlEnd},
    {kRxvt,  11,                     15,                     kCtrl,     Gives::kScan,  kScanCtrlF1},
    {kRxvt,  17,                     21,                     kCtrl,     Gives::kScan,  kScanCtrlF1 + 5},
    {kRxvt,  23,                     24,                     kCtrl,     Gives::kScan,  kScanCtrlF11},
};
// clang-format on

bool modifiersFit(int rowModifiers, int modifiers) {
    if (rowModifiers == kAnyShift) return modifiers == kPlain || modifiers == kShift;
    return rowModifiers == modifiers;
}

std::string textOf(const KeyRow& row, long code) {
    const long value = row.value + (code - row.first);
    switch (row.gives) {
        case Gives::kChar:
            return std::string(1, static_cast<char>(value));
        case Gives::kScan:
            return scanKeyText(static_cast<std::uint8_t>(value));
        case Gives::kCp437: {
            // Only the bytes 80h-FFh: a character whose glyph sits on a control byte (a smiley,
            // an arrow) must not turn into Esc, Enter or a Ctrl-letter.
            const auto byte = cp437FromUnicode(static_cast<char32_t>(code));
            if (!byte || *byte < 0x80) return {};
            return std::string(1, static_cast<char>(*byte));
        }
    }
    return {};
}

}  // namespace

std::string scanKeyText(std::uint8_t scanCode) {
    return std::string{'\0', static_cast<char>(scanCode)};
}

std::string pcKeyText(TermKeyType type, long code, int modifiers) {
    modifiers &= kShift | kAlt | kCtrl;
    if (type == TERMKEY_TYPE_UNICODE) {
        modifiers &= ~kShift;
        if ((modifiers & (kCtrl | kAlt)) != 0 && code >= 'A' && code <= 'Z') code += 'a' - 'A';
    }
    for (const KeyRow& row : kKeyTable) {
        if (row.type == type && code >= row.first && code <= row.last &&
            modifiersFit(row.modifiers, modifiers)) {
            return textOf(row, code);
        }
    }
    return {};
}

std::string pcKeyText(TermKey* tk, const TermKeyKey& key) {
    // libtermkey 0.22 gives some malformed sequences ("ESC [ u", "ESC 9Bh u") as keys whose
    // fields it never wrote: the type and the code are read as plain integers, so that such a
    // value is never loaded as an enum, and a type no row knows gives no key.
    std::underlying_type_t<TermKeyType> type = 0;
    std::memcpy(&type, &key.type, sizeof type);
    switch (type) {
        case TERMKEY_TYPE_UNICODE:
            return pcKeyText(TERMKEY_TYPE_UNICODE, key.code.codepoint, key.modifiers);
        case TERMKEY_TYPE_KEYSYM: {
            std::underlying_type_t<TermKeySym> sym = 0;
            std::memcpy(&sym, &key.code, sizeof sym);
            return pcKeyText(TERMKEY_TYPE_KEYSYM, sym, key.modifiers);
        }
        case TERMKEY_TYPE_FUNCTION:
            return pcKeyText(TERMKEY_TYPE_FUNCTION, key.code.number, key.modifiers);
        case TERMKEY_TYPE_UNKNOWN_CSI: {
            // Of these only rxvt's Ctrl-keys, "ESC [ n ^", are keys the PC has. libtermkey 0.22
            // writes every parameter of the sequence (up to 17), whatever room the count it is
            // given says: the array has room for them all.
            std::array<long, 32> args{};
            std::size_t argCount = args.size();
            unsigned long command = 0;
            if (termkey_interpret_csi(tk, &key, args.data(), &argCount, &command) !=
                    TERMKEY_RES_KEY ||
                argCount != 1 || command != '^') {
                return {};
            }
            return pcKeyText(TERMKEY_TYPE_UNKNOWN_CSI, args[0], key.modifiers | kCtrl);
        }
        default:  // mouse reports, cursor position reports and other terminal answers
            return {};
    }
}

}  // namespace platform
