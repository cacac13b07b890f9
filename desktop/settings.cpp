// Reading the stand-in desktop's settings from its environment variables.
#include "desktop/settings.h"

#include <cctype>
#include <charconv>
#include <optional>
#include <string_view>

namespace desktop {
namespace {

// A whole number in decimal, "0x" hexadecimal, or either after a minus sign.
std::optional<long> parseNumber(std::string_view text) {
    // The sign comes off before the prefix is looked for, so "-0x80" is read as hexadecimal 80h
    // and then negated to -128.
    bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    int base = 10;
    // More than two characters are needed, so a bare "0x" stays decimal; from_chars then stops at
    // the x and the end check below refuses it.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // from_chars takes a minus sign itself: without this test "--1" would lose one sign here,
    // parse as -1 and come out as 1.
    if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
    long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // Digits that overflow a long set the error; text left over, such as the blank in "12 ",
    // leaves end short of the end.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return negative ? -value : value;
}

// The value of a number setting in [low, high], a negative value counting from the top of the
// unsigned range (so -1 is FFh or FFFFh).
long numberSetting(const char* name, const char* value, long low, long high, long span) {
    std::optional<long> n = parseNumber(value);
    // The range is checked before a negative value is wrapped; otherwise -129 would pass as the
    // version 127.
    if (!n || *n < low || *n > high)
        throw SettingsError(std::string(name) + ": '" + value + "' is not a number from " +
                            std::to_string(low) + " to " + std::to_string(high));
    // With a span of 256, -128 becomes 128 (80h); with 65536, -2 becomes 65534 (FFFEh).
    return *n < 0 ? *n + span : *n;
}

// Splits at commas and drops items that are empty or blank; order and duplicates are kept.
std::vector<std::string> moduleList(std::string_view text) {
    std::vector<std::string> modules;
    while (true) {
        std::size_t comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        while (!item.empty() && std::isspace(static_cast<unsigned char>(item.front())))
            item.remove_prefix(1);
        while (!item.empty() && std::isspace(static_cast<unsigned char>(item.back())))
            item.remove_suffix(1);
        if (!item.empty()) {
            std::string name(item);
            for (char& c : name)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            modules.push_back(name);
        }
        // This must come before the prefix is removed: npos + 1 wraps to 0, so the last item would
        // be read again without end.
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return modules;
}

}  // namespace

Settings readSettings(const EnvironmentLookup& lookup) {
    Settings s;
    auto given = [&lookup](const char* name) -> const char* {
        const char* value = lookup(name);
        return value && *value ? value : nullptr;
    };
    if (const char* v = given("DESKTOP_DRIVE_A")) s.driveA = v;
    // Uses lookup rather than given, so that an empty value reaches moduleList and replaces the
    // default list with an empty one.
    if (const char* v = lookup("DESKTOP_MODULES")) s.modules = moduleList(v);
    if (const char* v = given("DESKTOP_VERSION"))
        s.version = static_cast<std::uint8_t>(numberSetting("DESKTOP_VERSION", v, -128, 255, 256));
    if (const char* v = given("DESKTOP_STARTUP"))
        s.startUpAnswer =
            static_cast<std::uint16_t>(numberSetting("DESKTOP_STARTUP", v, -32768, 65535, 65536));
    if (const char* v = given("DESKTOP_TRACE")) s.tracePath = v;
    std::error_code error;
    // The error_code overload does not throw filesystem_error for a failed query, so the caller
    // gets a SettingsError here too.
    s.workingDirectory = std::filesystem::current_path(error);
    if (error) throw SettingsError("the working directory cannot be read: " + error.message());
    return s;
}

}  // namespace desktop
