// The terminal's capabilities from TERM, TMUX, STY and the terminfo entry.
#include "platform/terminal/terminal_capabilities.h"

#include <cstdlib>
#include <string_view>

namespace platform {
namespace {

constexpr std::string_view kTmuxTerms = "tmux";
constexpr std::string_view kScreenTerms = "screen";

bool isSet(const char* value) {
    return value != nullptr && value[0] != '\0';
}

// tmux names its panes' terminal "tmux..." or (its old default) "screen...", and sets TMUX;
// GNU screen uses "screen..." too and sets STY.
bool isTmux(const char* term, const char* tmux, const char* sty) {
    const std::string_view name = term != nullptr ? term : "";
    if (name.starts_with(kTmuxTerms)) return true;
    return name.starts_with(kScreenTerms) && isSet(tmux) && !isSet(sty);
}

}  // namespace

TerminalCapabilities chooseCapabilities(const char* term, const char* tmux, const char* sty,
                                        ColourMode colours, const TerminfoEntry& entry) {
    TerminalCapabilities capabilities;
    capabilities.colours = colours;
    if (!entry.found) return capabilities;
    capabilities.erasesInColour = entry.backColourErase || isTmux(term, tmux, sty);
    capabilities.placesCursor = entry.placesCursor;
    capabilities.wrapsAtNextGlyph = entry.autoRightMargin && entry.eatsNewline;
    return capabilities;
}

TerminalCapabilities terminalCapabilitiesFromEnvironment() {
    const char* term = std::getenv("TERM");
    const TerminfoEntry entry = readTerminfo(term);
    return chooseCapabilities(term, std::getenv("TMUX"), std::getenv("STY"),
                              colourModeFromEnvironment(entry.colours), entry);
}

}  // namespace platform
