// The colour mode's rules as a table.
#include "platform/terminal/colour_mode.h"

#include <array>
#include <cstdlib>
#include <cstring>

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

ColourMode chooseColourMode(const char* noColor, const char* colorterm,
                            const TerminfoColours& terminfo) {
    const Facts facts{noColor, colorterm, terminfo};
    for (const Rule& rule : kRules) {
        if (rule.holds(facts)) return rule.mode;
    }
    return ColourMode::kAnsi16;
}

ColourMode colourModeFromEnvironment(const TerminfoColours& terminfo) {
    return chooseColourMode(std::getenv("NO_COLOR"), std::getenv("COLORTERM"), terminfo);
}

}  // namespace platform
