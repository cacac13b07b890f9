// The pager's main sequence: from the command tail to the end of the program.
#pragma once

#include <string_view>

#include "pager/screen/console.h"

namespace pager {

// The file name cut from a prepared command tail: its first four characters are skipped, and
// the rest is taken up to the first "." and the three characters after it.
Text cutFileName(std::string_view tail);

// Runs the pager on the console with the command tail as the command line gives it
// (commandTailFromArguments), which it prepares as it reads it (prepareCommandTail). Never
// returns normally: it ends by Console::endProgram (ProgramEnd) or by a PagerError that the
// caller turns into the error report.
[[noreturn]] void runPager(Console& console, std::string_view commandTail);

}  // namespace pager
