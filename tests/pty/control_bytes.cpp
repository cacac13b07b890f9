// Scanning terminal output for control bytes outside CSI sequences.
#include "tests/pty/control_bytes.h"

#include <cstdio>

namespace ptytest {
namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kDel = 0x7F;
// CR LF: the renderer's way into the next row.
constexpr std::string_view kCrLf = "\r\n";

std::string escaped(std::string_view bytes) {
    std::string out;
    for (unsigned char b : bytes) {
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out += static_cast<char>(b);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    return out;
}

// The length of the CSI sequence at bytes[at] (which is ESC), or 0 when there is none there:
// ESC [, parameter bytes 30h-3Fh, intermediate bytes 20h-2Fh, one final byte 40h-7Eh.
size_t csiLength(std::string_view bytes, size_t at) {
    size_t i = at + 1;
    if (i >= bytes.size() || bytes[i] != '[') return 0;
    ++i;
    while (i < bytes.size() && bytes[i] >= 0x30 && bytes[i] <= 0x3F)
        ++i;
    while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x2F)
        ++i;
    if (i >= bytes.size() || bytes[i] < 0x40 || bytes[i] > 0x7E) return 0;
    return i + 1 - at;
}

bool isDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Whether a whole CSI sequence is one of the pager's own.
bool isOwnSequence(std::string_view sequence) {
    const std::string_view body = sequence.substr(2, sequence.size() - 3);  // after ESC [
    switch (sequence.back()) {
        case 'H': {  // CUP: row ; column, or row alone (column 1), or nothing (home)
            const std::size_t semicolon = body.find(';');
            if (semicolon == std::string_view::npos) return body.empty() || isDigits(body);
            return isDigits(body.substr(0, semicolon)) && isDigits(body.substr(semicolon + 1));
        }
        case 'm':  // SGR: numbers and semicolons
            return body.find_first_not_of("0123456789;") == std::string_view::npos;
        case 'J':  // ED: the whole display
            return body == "2";
        case 'K':  // EL: to the end of the line
            return body.empty();
        case 'C':  // CUF: columns forward
        case 'X':  // ECH: characters erased
            return body.empty() || isDigits(body);
        case 'h':  // DECTCEM
        case 'l':
            return body == "?25";
        default:
            return false;
    }
}

// The length of the valid UTF-8 character at bytes[at] (a lead byte 80h or above) and its code
// point, or 0 when the bytes are no valid UTF-8.
size_t utf8Length(std::string_view bytes, size_t at, char32_t& codePoint) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    size_t length;
    char32_t min;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, min = 0x80, codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, min = 0x800, codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, min = 0x10000, codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > bytes.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(bytes[at + i]);
        if ((b & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (b & 0x3F);
    }
    if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return 0;
    }
    return length;
}

}  // namespace

std::vector<std::string> unexpectedControls(std::string_view bytes, std::string_view allowed,
                                            Accepted accepted) {
    std::vector<std::string> found;
    auto report = [&](size_t at, size_t length, const char* what) {
        found.push_back("offset " + std::to_string(at) + ": " + what + " \"" +
                        escaped(bytes.substr(at, length)) + "\"");
    };
    size_t at = 0;
    while (at < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[at]);
        if (bytes.substr(at).starts_with(kCrLf)) {
            at += kCrLf.size();
        } else if (b == kEsc) {
            const size_t length = csiLength(bytes, at);
            if (length != 0 &&
                (accepted == Accepted::kAnyCsi || isOwnSequence(bytes.substr(at, length)))) {
                at += length;
            } else if (length != 0) {
                report(at, length, "a sequence the pager never writes");
                at += length;
            } else {
                report(at, 2, "escape outside a CSI sequence");
                ++at;
            }
        } else if (b < 0x20 || b == kDel) {
            if (allowed.find(static_cast<char>(b)) == std::string_view::npos) {
                report(at, 1, "control byte");
            }
            ++at;
        } else if (b < 0x80) {
            ++at;
        } else {
            char32_t codePoint = 0;
            size_t length = utf8Length(bytes, at, codePoint);
            if (length == 0) {
                report(at, 1, "invalid UTF-8");
                ++at;
            } else {
                if (codePoint >= 0x80 && codePoint <= 0x9F) report(at, length, "C1 control");
                at += length;
            }
        }
    }
    return found;
}

std::string withoutOwnSequences(std::string_view bytes) {
    std::string out;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t length = bytes[at] == kEsc ? csiLength(bytes, at) : 0;
        if (bytes.substr(at).starts_with(kCrLf)) {
            at += kCrLf.size();
        } else if (length != 0 && isOwnSequence(bytes.substr(at, length))) {
            at += length;
        } else {
            out += bytes[at++];
        }
    }
    return out;
}

}  // namespace ptytest
