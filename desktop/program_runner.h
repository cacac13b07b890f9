// Runs a program file for the stand-in desktop's run request: as a child process, directly
// (never through a shell), and waits for it to end.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace desktop {

struct RunOutcome {
    bool ran = false;
    std::string reason;  // why it could not be run, when it was not
};

// Runs `file` with `parameters` as its one argument when that is not empty, and waits for it.
// While it runs, Ctrl-C and Ctrl-\ typed at the terminal are for the child alone: the desktop
// ignores SIGINT and SIGQUIT as system(3) does, and the child gets their default actions.
RunOutcome runChild(const std::filesystem::path& file, std::string_view parameters);

}  // namespace desktop
