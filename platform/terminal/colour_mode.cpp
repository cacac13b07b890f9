// The colour mode's rules as a table, and the terminfo entry's colour capabilities.
#include "platform/terminal/colour_mode.h"

// unibilium.h declares C functions without extern "C".
extern "C" {
#include <unibilium.h>
}

#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace platform {
namespace {

// What one rule looks at.
struct Facts {
    const char* noColor;
    const char* colorterm;
    TerminfoColours terminfo;
};

bool isSetAndNotEmpty(const char* value) {
    return value != nullptr && value[0] != '\0';
}

bool saysTrueColour(const char* colorterm) {
    return colorterm != nullptr &&
           (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0);
}

constexpr int kCubeColours = 256;

struct Rule {
    bool (*holds)(const Facts&);
    ColourMode mode;
};

// The rules in the order they are tried; the first that holds gives the mode.
constexpr std::array<Rule, 5> kRules = {{
    // holds when                                                               mode
    {[](const Facts& f) { return isSetAndNotEmpty(f.noColor); }, ColourMode::kMonochrome},
    {[](const Facts& f) { return saysTrueColour(f.colorterm); }, ColourMode::kTrueColour},
    {[](const Facts& f) { return f.terminfo.rgb || f.terminfo.tc; }, ColourMode::kTrueColour},
    {[](const Facts& f) { return f.terminfo.colours >= kCubeColours; }, ColourMode::kCube256},
    {[](const Facts&) { return true; }, ColourMode::kAnsi16},
}};

}  // namespace

TerminfoColours readTerminfoColours(const char* term) {
    TerminfoColours colours;
    if (term == nullptr || term[0] == '\0') return colours;
    unibi_term* entry = unibi_from_term(term);
    if (entry == nullptr) return colours;
    colours.colours = unibi_get_num(entry, unibi_max_colors);
    if (colours.colours < 0) colours.colours = 0;  // absent or cancelled
    // RGB and Tc are extended capabilities; ncurses writes RGB as a flag, some entries as a
    // number of bits.
    for (std::size_t i = 0; i < unibi_count_ext_bool(entry); ++i) {
        const std::string_view name = unibi_get_ext_bool_name(entry, i);
        const bool set = unibi_get_ext_bool(entry, i) > 0;
        if (name == "RGB") colours.rgb = colours.rgb || set;
        if (name == "Tc") colours.tc = colours.tc || set;
    }
    for (std::size_t i = 0; i < unibi_count_ext_num(entry); ++i) {
        if (std::string_view(unibi_get_ext_num_name(entry, i)) == "RGB" &&
            unibi_get_ext_num(entry, i) > 0) {
            colours.rgb = true;
        }
    }
    unibi_destroy(entry);
    return colours;
}

ColourMode chooseColourMode(const char* noColor, const char* colorterm,
                            const TerminfoColours& terminfo) {
    const Facts facts{noColor, colorterm, terminfo};
    for (const Rule& rule : kRules) {
        if (rule.holds(facts)) return rule.mode;
    }
    return ColourMode::kAnsi16;
}

ColourMode colourModeFromEnvironment() {
    const char* noColor = std::getenv("NO_COLOR");
    const char* colorterm = std::getenv("COLORTERM");
    // The entry is read only when the variables leave the choice open.
    const ColourMode early = chooseColourMode(noColor, colorterm, TerminfoColours{});
    if (early != ColourMode::kAnsi16) return early;
    return chooseColourMode(noColor, colorterm, readTerminfoColours(std::getenv("TERM")));
}

}  // namespace platform
