// Trace lines and the trace file.
#include "desktop/trace.h"

#include <fcntl.h>

#include <cerrno>
#include <system_error>

#include "platform/host/hex_word.h"
#include "platform/host/message_text.h"
#include "platform/host/write_all.h"

namespace desktop {

// Builds trace lines as plain strings and appends them to a file. The two line builders copy their
// text arguments unchanged, so a caller passes text through traceText first; only the codes and
// answers are formatted here. TraceFile takes a finished line and knows nothing of its form.
std::string traceText(std::string_view bytes) {
    return platform::escapedText(bytes, platform::TextForm::kTrace);
}

std::string serviceTraceLine(std::uint16_t request, std::string_view argument,
                             std::uint16_t answer) {
    std::string line = "E0 " + platform::hexWord(request);
    if (!argument.empty()) {
        line += ' ';
        line += argument;
    }
    return line + " -> " + platform::hexWord(answer);
}

std::string moduleTraceLine(std::string_view caller, std::uint16_t code,
                            const std::vector<std::string>& arguments, std::uint16_t answer) {
    std::string line = std::string(caller) + " " + platform::hexWord(code);
    for (const std::string& a : arguments)
        line += " " + a;
    return line + " -> " + platform::hexWord(answer);
}

TraceFile::TraceFile(const std::filesystem::path& path) : path_(path) {
    // O_APPEND sends each write to the file's current end, so earlier content stays; O_CLOEXEC
    // closes the descriptor when the process execs another program.
    fd_ = platform::OwnedFd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (fd_.get() < 0)
        throw std::system_error(errno, std::generic_category(),
                                "cannot open the trace file " + path.string());
}

void TraceFile::append(std::string_view line) {
    std::string whole(line);
    whole += '\n';
    // writeAll returns the error number itself, 0 for success, so errno is not consulted here.
    if (const int error = platform::writeAll(fd_.get(), whole)) {
        throw std::system_error(error, std::generic_category(),
                                "cannot write the trace file " + path_.string());
    }
}

}  // namespace desktop
