// The stand-in desktop's trace: one line for every request, in the order the requests come.
//
//     E0 AAAA ARG -> RRRR      a request of the service interrupt: AAAA the request, ARG the
//                              module or file name (for platform::kRunProgram the program name and
//                              the parameter text, a blank between them)
//     CSR CCCC ARGS -> RRRR    a DMCSR function: CCCC the code as it reached the module, ARGS
//                              its argument words in decimal, a text as it stands
//
// Codes and answers are four upper-case hexadecimal digits; in texts, every byte outside
// 20h-7Eh is written as \xHH and a backslash as \\ (platform/host/message_text.h). A call into
// another module's entry is written like a DMCSR function, under the module's name instead of CSR.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/owned_fd.h"

namespace desktop {

// A text for a trace line: bytes 20h-7Eh as they are but the backslash (\\), every other byte
// as \xHH.
std::string traceText(std::string_view bytes);

// "E0 0206 DMCSR -> 0001"; with no argument "E0 0999 -> FFFF".
std::string serviceTraceLine(std::uint16_t request, std::string_view argument,
                             std::uint16_t answer);

// "CSR 2044 100 220 -> 0000"; with no arguments "CSR 206A -> 0000". `arguments` are already
// written out (numbers in decimal, texts through traceText). `caller` is "CSR" for DMCSR.
std::string moduleTraceLine(std::string_view caller, std::uint16_t code,
                            const std::vector<std::string>& arguments, std::uint16_t answer);

// The trace file, appended to line by line.
class TraceFile {
  public:
    // Opens (creating it if need be) for appending. Throws std::system_error naming the file.
    explicit TraceFile(const std::filesystem::path& path);

    // Appends the line and a line feed in one write. Throws std::system_error when the write
    // fails.
    void append(std::string_view line);

  private:
    platform::OwnedFd fd_;
    std::filesystem::path path_;
};

}  // namespace desktop
