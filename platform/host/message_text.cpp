// Escaping outside texts for messages and the trace, and writing a message line.
#include "platform/host/message_text.h"

#include "platform/host/command_line.h"
#include "platform/host/write_all.h"

namespace platform {
namespace {

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;
constexpr char kBackslash = '\\';
constexpr char32_t kLastC1 = 0x9F;
constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kLastSurrogate = 0xDFFF;

// The length of the valid UTF-8 character that starts at bytes[at] (a byte 80h or above), or
// 0 when no valid character starts there; its code point in `codePoint`.
std::size_t utf8CharacterLength(std::string_view bytes, std::size_t at, char32_t& codePoint) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    std::size_t length = 0;
    char32_t smallest = 0;  // the first code point of that length: shorter forms are refused
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, smallest = 0x80, codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, smallest = 0x800, codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, smallest = 0x10000, codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (bytes.size() - at < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    const bool surrogate = codePoint >= kFirstSurrogate && codePoint <= kLastSurrogate;
    if (codePoint < smallest || codePoint > kLastCodePoint || surrogate) return 0;
    return length;
}

void appendEscaped(std::string& out, unsigned char byte) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    out += kBackslash;
    out += 'x';
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
}

}  // namespace

std::string escapedText(std::string_view bytes, TextForm form) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte == kBackslash) {
            out += "\\\\";
            ++at;
        } else if (byte >= kFirstPrintable && byte < kDelete) {
            out += static_cast<char>(byte);
            ++at;
        } else if (byte < kFirstPrintable || byte == kDelete || form == TextForm::kTrace) {
            appendEscaped(out, byte);
            ++at;
        } else {
            char32_t codePoint = 0;
            const std::size_t length = utf8CharacterLength(bytes, at, codePoint);
            if (length != 0 && codePoint > kLastC1) {
                out.append(bytes, at, length);
                at += length;
            } else {
                // Not a character (or a C1 control): its bytes one by one, so that a valid
                // character right after a stray byte still reads as itself.
                for (std::size_t i = 0; i < (length != 0 ? length : 1); ++i)
                    appendEscaped(out, static_cast<unsigned char>(bytes[at + i]));
                at += length != 0 ? length : 1;
            }
        }
    }
    return out;
}

void writeMessageLine(int fd, std::string_view line) noexcept {
    // Standard error is the last place to tell: what it does not take is lost.
    const std::string& name = programName();
    const std::string whole = name.empty() ? std::string(line) : name + ": " + std::string(line);
    [[maybe_unused]] const int error = writeAll(fd, escapedText(whole) + "\n");
}

}  // namespace platform
