// Reading a terminfo entry's capabilities with unibilium.
#include "platform/terminal/terminfo.h"

// unibilium.h declares C functions without extern "C".
extern "C" {
#include <unibilium.h>
}

#include <string_view>

namespace platform {
namespace {

TerminfoColours coloursOf(const unibi_term* entry) {
    TerminfoColours colours;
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
    return colours;
}

}  // namespace

TerminfoEntry readTerminfo(const char* term) {
    TerminfoEntry read;
    if (term == nullptr || term[0] == '\0') return read;
    unibi_term* entry = unibi_from_term(term);
    if (entry == nullptr) return read;
    read.found = true;
    read.backColourErase = unibi_get_bool(entry, unibi_back_color_erase) > 0;
    read.placesCursor = unibi_get_str(entry, unibi_cursor_address) != nullptr;
    read.autoRightMargin = unibi_get_bool(entry, unibi_auto_right_margin) > 0;
    read.eatsNewline = unibi_get_bool(entry, unibi_eat_newline_glitch) > 0;
    read.colours = coloursOf(entry);
    unibi_destroy(entry);
    return read;
}

}  // namespace platform
