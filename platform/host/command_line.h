// What both programs do as Linux commands: the name they were started as, which every message
// on standard error begins with, and the two command lines that ask about the program instead of
// running it, exactly `--help` or exactly `--version` as the whole argument list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The project's version, as `--version` prints it.
extern const std::string_view kProjectVersion;

// Takes the program's name from argv[0]: its base name, or `fallback` when argv[0] is missing
// or empty (a program may be started with no arguments at all). Call it first in main.
void setProgramName(const char* argv0, std::string_view fallback);
// The name set at start-up; empty before.
const std::string& programName();

// What a whole argument list asks for.
enum class CommandRequest {
    kRun,      // anything but the two below: the program reads its arguments as it always does
    kHelp,     // exactly "--help"
    kVersion,  // exactly "--version"
};
CommandRequest commandRequest(const std::vector<std::string>& arguments);

// Answers kHelp with `usage` and kVersion with "NAME VERSION", on standard output, and gives
// the exit status: 0, or 1 after a message line when standard output takes nothing.
int answerRequest(CommandRequest request, std::string_view usage);

}  // namespace platform
