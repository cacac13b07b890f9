// The accepted grammar of key sequences (one table), how a control sequence is framed, and the
// verdict on the bytes at the start of termkey's buffer.
#include "platform/terminal/key_sequences.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/terminal/terminal_sequences.h"

namespace platform {
namespace {

// The kinds of control sequence termkey recognises at the start of its buffer.
enum class Form : std::uint8_t {
    kCsi,     // introducer, parameter and intermediate bytes, a final byte
    kSs3,     // introducer and one final byte
    kString,  // introducer, any bytes, then ST (a control string: DCS, OSC)
};

struct IntroducerRow {
    std::string_view bytes;
    Form form;
};

// clang-format off
constexpr IntroducerRow kIntroducers[] = {
    {"\x1b[", Form::kCsi},     // CSI
    {"\x9b",  Form::kCsi},     // CSI, 8-bit
    {"\x1bO", Form::kSs3},     // SS3
    {"\x8f",  Form::kSs3},     // SS3, 8-bit
    {"\x1bP", Form::kString},  // DCS
    {"\x90",  Form::kString},  // DCS, 8-bit
    {"\x1b]", Form::kString},  // OSC
    {"\x9d",  Form::kString},  // OSC, 8-bit
};
// clang-format on

constexpr unsigned char kStringTerminator = 0x9C;  // ST, 8-bit; "ESC \" in 7 bits
constexpr std::string_view kStringTerminator7 = "\x1b\\";

// A parameter has at most this many digits after its leading zeros: 10^7 - 1 is below a 32-bit
// long's largest value (2^31 - 1) more than 200 times over, so termkey's long never wraps, on any
// architecture. Leading zeros leave its value, and termkey's, at 0.
constexpr std::size_t kMaxParameterDigits = 7;
constexpr std::size_t kMaxParameters = 3;

struct Bound {
    std::uint32_t least;
    std::uint32_t most;
};
constexpr Bound kNone{0, 0};        // no such parameter in the row
constexpr Bound kModifiers{1, 16};  // xterm's 1 + Shift 1, Alt 2, Ctrl 4, Meta 8
constexpr Bound kCodePoint{1, 0x10FFFF};
static_assert(kCodePoint.most < 10'000'000, "a code point fits the digits a parameter may have");

struct SequenceRow {
    Form form;
    std::string_view finals;  // any one of these ends the sequence
    std::uint8_t fewest;      // parameters, "n;m;k", each digits (none empty)
    std::uint8_t most;
    std::array<Bound, kMaxParameters> bounds;  // of the first, second and third parameter
};

// The accepted grammar: a complete control sequence reaches termkey when one row fits its form,
// its final byte, its parameter count and each parameter's value, and it has no private marker,
// intermediate byte, colon or other byte among its parameters. termkey's handlers read only the
// parameters these counts give them (its "CSI u" reads one even when there is none, its "~" reads
// a third after 27), and index their tables only with the final bytes given here. The entry's key
// strings reach termkey as well, whatever their shape (scanKeySequence).
// clang-format off
constexpr SequenceRow kSequenceRows[] = {
    // form       finals                           count  first              second      third
    // Cursor keys, Begin, F1-F4 and Shift-Tab: "ESC [ A", "ESC [ 1 ; 5 D", "ESC [ 1 ; 2 P", "ESC [ Z".
    {Form::kCsi,  "ABCDEFHPQRSZ",                  0, 2, {{{1, 1},           kModifiers, kNone}}},
    // The editing keys and function keys, VT220-style: "ESC [ 6 ~", "ESC [ 15 ; 5 ~" ...
    {Form::kCsi,  "~",                             1, 2, {{{1, 26},          kModifiers, kNone}}},
    // ... up to F20's 34 (rxvt's and the Linux console's Shift-F keys); 27 is the form below.
    {Form::kCsi,  "~",                             1, 2, {{{28, 34},         kModifiers, kNone}}},
    // A character with modifiers, xterm's modifyOtherKeys: "ESC [ 27 ; 5 ; 97 ~".
    {Form::kCsi,  "~",                             3, 3, {{{27, 27},         kModifiers, kCodePoint}}},
    // rxvt's Ctrl with an editing or function key: "ESC [ 5 ^".
    {Form::kCsi,  "^",                             1, 1, {{{1, 34},          kNone,      kNone}}},
    // A character with modifiers, as a terminal that reports keys sends it: "ESC [ 97 ; 5 u".
    {Form::kCsi,  "u",                             1, 2, {{kCodePoint,       kModifiers, kNone}}},
    // SS3 keys: cursor keys in application mode, Begin, F1-F4, the keypad in application mode.
    {Form::kSs3,  "ABCDEFHPQRSMXjklmnopqrstuvwxy", 0, 0, {{kNone,            kNone,      kNone}}},
};
// clang-format on

struct Introducer {
    std::size_t length;  // with the Esc of Alt before it
    Form form;
};

// The introducer at the start of `bytes`. termkey reads what follows an Esc as a key of its own,
// with Alt, so an Esc may stand before an 8-bit introducer. (Before a 7-bit one it makes two Esc
// bytes in a row, which the keyboard takes as two Esc keys.)
std::optional<Introducer> introducerAt(std::string_view bytes) {
    for (const std::size_t alt : {std::size_t{0}, std::size_t{1}}) {
        if (alt == 1 && !bytes.starts_with(kEscByte)) break;
        const std::string_view rest = bytes.substr(std::min(alt, bytes.size()));
        for (const IntroducerRow& row : kIntroducers) {
            if (alt == 1 && row.bytes.size() != 1) continue;
            if (rest.starts_with(row.bytes)) return Introducer{alt + row.bytes.size(), row.form};
        }
    }
    return std::nullopt;
}

bool isFinalByte(unsigned char b) {
    // termkey ends a CSI or SS3 sequence at the first byte of 40h-7Fh (ECMA-48's final bytes are
    // 40h-7Eh): framing it so, what the keyboard takes as one sequence is what termkey would parse.
    return b >= 0x40 && b <= 0x7F;
}

enum class Frame : std::uint8_t {
    kComplete,    // `length` bytes, up to its final byte or its terminator
    kCut,         // `length` bytes before an Esc, which begins a key of its own
    kUnfinished,  // the rest has not come yet
    kNoSequence,  // an SS3 introducer and a byte that ends no sequence: termkey reads two keys
};

struct Framed {
    Frame frame;
    std::size_t length = 0;
};

Framed frameSequence(std::string_view bytes, const Introducer& introducer) {
    const std::size_t start = introducer.length;
    switch (introducer.form) {
        case Form::kCsi:
            // termkey passes over any other byte between the introducer and the final byte.
            for (std::size_t at = start; at < bytes.size(); ++at) {
                const auto b = static_cast<unsigned char>(bytes[at]);
                if (isFinalByte(b)) return {Frame::kComplete, at + 1};
                if (bytes[at] == kEscByte) return {Frame::kCut, at};
            }
            return {Frame::kUnfinished};
        case Form::kSs3:
            if (start == bytes.size()) return {Frame::kUnfinished};
            return isFinalByte(static_cast<unsigned char>(bytes[start]))
                       ? Framed{Frame::kComplete, start + 1}
                       : Framed{Frame::kNoSequence};
        case Form::kString:
            for (std::size_t at = start; at < bytes.size(); ++at) {
                if (static_cast<unsigned char>(bytes[at]) == kStringTerminator) {
                    return {Frame::kComplete, at + 1};
                }
                if (bytes.substr(at).starts_with(kStringTerminator7)) {
                    return {Frame::kComplete, at + kStringTerminator7.size()};
                }
            }
            return {Frame::kUnfinished};
    }
    return {Frame::kUnfinished};
}

// The parameters "n;m;k" of `body`, each digits; none when `body` is empty. False for any other
// byte, an empty parameter, too many, or one with too many digits.
bool readParameters(std::string_view body, std::array<std::uint32_t, kMaxParameters>& values,
                    std::size_t& count) {
    count = 0;
    if (body.empty()) return true;
    std::size_t digits = 0;
    std::size_t significant = 0;
    std::uint32_t value = 0;
    for (std::size_t at = 0; at <= body.size(); ++at) {
        if (at == body.size() || body[at] == ';') {
            if (digits == 0 || count == kMaxParameters) return false;
            values[count++] = value;
            digits = significant = 0;
            value = 0;
            continue;
        }
        const char c = body[at];
        if (c < '0' || c > '9') return false;
        ++digits;
        if (significant > 0 || c != '0') ++significant;
        if (significant > kMaxParameterDigits) return false;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return true;
}

// Whether a row of the grammar fits the complete sequence.
bool accepted(std::string_view sequence, const Introducer& introducer) {
    const char final = sequence.back();
    const std::string_view body =
        sequence.substr(introducer.length, sequence.size() - introducer.length - 1);
    std::array<std::uint32_t, kMaxParameters> values{};
    std::size_t count = 0;
    if (!readParameters(body, values, count)) return false;
    return std::any_of(std::begin(kSequenceRows), std::end(kSequenceRows), [&](const auto& row) {
        if (row.form != introducer.form || row.finals.find(final) == std::string_view::npos ||
            count < row.fewest || count > row.most) {
            return false;
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (values[i] < row.bounds[i].least || values[i] > row.bounds[i].most) return false;
        }
        return true;
    });
}

}  // namespace

SequenceScan scanKeySequence(std::string_view bytes, std::span<const std::string> entryKeys,
                             bool final) {
    const std::optional<Introducer> introducer = introducerAt(bytes);
    if (!introducer) return {};
    const Framed framed = frameSequence(bytes, *introducer);
    if (framed.frame == Frame::kNoSequence) return {};
    if (framed.frame == Frame::kComplete && accepted(bytes.substr(0, framed.length), *introducer)) {
        return {};
    }
    // termkey's terminfo driver takes the entry's key strings first, byte for byte: rxvt's
    // Shift-Delete "ESC [ 3 $" (which ends on no final byte), the Linux console's F1
    // "ESC [ [ A", cons25's PgDn "ESC [ G".
    const auto keyFirst = [&](const std::string& key) { return bytes.starts_with(key); };
    if (std::any_of(entryKeys.begin(), entryKeys.end(), keyFirst)) return {};
    const auto beginsKey = [&](const std::string& key) { return key.starts_with(bytes); };
    if (!final && (framed.frame == Frame::kUnfinished ||
                   std::any_of(entryKeys.begin(), entryKeys.end(), beginsKey))) {
        return {SequenceVerdict::kWait};
    }
    // Without a final byte termkey parses no parameter: it gives the introducer as Alt and its
    // last byte ("ESC [" is Alt-[), and what follows as keys of their own.
    if (framed.frame == Frame::kUnfinished) return {};
    return {SequenceVerdict::kDrop, framed.length};
}

}  // namespace platform
