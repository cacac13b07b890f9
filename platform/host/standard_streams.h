// The standard streams as a program finds them at its start. Started with one of descriptors 0,
// 1 and 2 closed (`pager ... >&-`, `<&-`), a program would hand that number to the next file it
// opens, its terminal, its resize pipe or its trace file, and then read its keys from its own
// pipe or write its output into its own file. So both programs begin by opening every closed one
// of them on /dev/null: a closed standard input reads as empty, a closed standard output or
// error takes everything and keeps nothing, exactly as if redirected from or to /dev/null.
#pragma once

#include <system_error>

namespace platform {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed: standard input for reading,
// the other two for writing. Call it first in main, before anything opens a file. The error of
// the open that failed, if one did (the descriptors before it are open by then).
std::error_code openClosedStandardStreams() noexcept;

}  // namespace platform
