// The command tail: the text after the program's name on its command line, which here is made
// of the program's arguments, and its preparation as the program reads it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pager/base/text.h"

namespace pager {

// The longest tail the command line keeps: 127 bytes, the last of them its carriage return.
constexpr std::size_t kCommandTailMaxLength = 126;

// The arguments joined by single blanks, of which the first 126 bytes are kept.
Text commandTailFromArguments(const std::vector<std::string>& arguments);

// The tail as the program reads it: leading blanks (20h only) skipped, ended at the first
// carriage return or NUL, a-z upper-cased, every other byte unchanged.
Text prepareCommandTail(std::string_view raw);

}  // namespace pager
