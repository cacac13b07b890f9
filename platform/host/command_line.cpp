// The program's name, its version, and the answers to --help and --version.
#include "platform/host/command_line.h"

#include <unistd.h>

#include <cstring>

#include "platform/host/message_text.h"
#include "platform/host/write_all.h"

namespace platform {
namespace {

constexpr std::string_view kHelpOption = "--help";
constexpr std::string_view kVersionOption = "--version";

enum ExitStatus : int {
    kExitAnswered = 0,
    kExitNotWritten = 1,
};

// A static inside the function is built on the first call, so the name can be set or read at any
// point of start-up, and it is empty until then.
std::string& nameStore() {
    static std::string name;
    return name;
}

}  // namespace

// QUILLEX_VERSION comes from the build: the project's version in CMakeLists.txt.
const std::string_view kProjectVersion = QUILLEX_VERSION;

void setProgramName(const char* argv0, std::string_view fallback) {
    std::string_view name = argv0 != nullptr ? argv0 : "";
    const std::size_t slash = name.rfind('/');
    // The name is what follows the last slash: "/usr/bin/" leaves nothing, so the fallback is
    // taken, and "pager" has no slash and stays whole.
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    // Copied into the store, so neither argv0 nor the fallback has to outlive the call.
    nameStore() = name.empty() ? std::string(fallback) : std::string(name);
}

const std::string& programName() {
    return nameStore();
}

CommandRequest commandRequest(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) return CommandRequest::kRun;
    if (arguments[0] == kHelpOption) return CommandRequest::kHelp;
    if (arguments[0] == kVersionOption) return CommandRequest::kVersion;
    return CommandRequest::kRun;
}

int answerRequest(CommandRequest request, std::string_view usage) {
    // Only kVersion is tested for; any other request, kRun too, gets `usage`, so a caller sorts
    // out kRun beforehand.
    const std::string text = request == CommandRequest::kVersion
                                 ? programName() + " " + std::string(kProjectVersion) + "\n"
                                 : std::string(usage);
    // writeAll gives 0 on success and otherwise the error number, which strerror turns into words
    // for standard error.
    if (const int error = writeAll(STDOUT_FILENO, text)) {
        writeMessageLine(STDERR_FILENO,
                         std::string("cannot write to standard output: ") + std::strerror(error));
        return kExitNotWritten;
    }
    return kExitAnswered;
}

}  // namespace platform
