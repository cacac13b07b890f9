// The pager's main sequence: from the command tail to the end of the program.
#pragma once

#include <chrono>
#include <string_view>

#include "pager/screen/console.h"

namespace pager {

// The clock that times the load for the frame before it (the steady clock; tests give their
// own).
using LoadClock = std::chrono::steady_clock::time_point (*)();

// How long a load may last before the header and the empty page window are shown on their own.
// A load that ends sooner (most files) is shown in one frame, the header with the first page:
// nobody could see the frame before it, and on a slow link it costs its bytes. 25 ms is well
// below the tenth of a second a person notices. A load that waits for data (a FIFO, a device,
// a FIFO's writer) shows the header before it waits, at once.
constexpr std::chrono::milliseconds kPreLoadFrameDelay{25};

// The file name cut from a prepared command tail: its first four characters are skipped, and
// the rest is taken up to the first "." and the three characters after it.
Text cutFileName(std::string_view tail);

// Runs the pager on the console with the command tail as the command line gives it
// (commandTailFromArguments), which it prepares as it reads it (prepareCommandTail). Never
// returns normally: it ends by Console::endProgram (ProgramEnd) or by a PagerError that the
// caller turns into the error report. `now` times the load for its frame (kPreLoadFrameDelay).
[[noreturn]] void runPager(Console& console, std::string_view commandTail,
                           LoadClock now = &std::chrono::steady_clock::now);

}  // namespace pager
