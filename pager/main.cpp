// pager: shows a plain text file on the PC's 80x25 colour text screen, 21 lines a page.
#include <unistd.h>

#include <exception>
#include <string>
#include <system_error>
#include <vector>

#include "pager/base/errors.h"
#include "pager/command_tail.h"
#include "pager/error_report.h"
#include "pager/main_sequence.h"
#include "pager/screen/console.h"
#include "platform/host/command_line.h"
#include "platform/host/message_text.h"
#include "platform/host/standard_streams.h"

namespace {

// A failure of the host, not of the program: /dev/null, the terminal, a pipe or the key decoder
// could not be set up.
constexpr int kExitHostFailure = 1;

// The installed command's name (the build's PAGER_COMMAND): the name messages begin with when the
// program is started without one, and the name of its manual page.
constexpr const char* kInstalledName = PAGER_COMMAND_NAME;

// What --help prints.
std::string usage(const std::string& name) {
    return "usage: " + name +
           " SWITCH FILE\n"
           "Shows the text file FILE on the PC's 80x25 colour text screen, 21 lines a page.\n"
           "The first four characters of the command line are skipped: a switch of three\n"
           "characters and the blank after it, such as \"/X: \". FILE is then a DOS name,\n"
           "upper-cased and cut after its first \".\" and three characters. With no arguments\n"
           "the screen is cleared.\n"
           "Keys: PgDn the next page, PgUp the page before, Home the first page, End the last\n"
           "page, Esc leaves; every other key beeps.\n"
           "Lines end at a carriage return (CR LF or CR); a lone line feed is in the line.\n"
           "Every byte shows as its code page 437 glyph: convert UTF-8 text to CP437 first.\n"
           "The file must fit the 60,768-byte data area (some 900 lines of 60 characters).\n"
           "See " +
           std::string(kInstalledName) + "(1).\n";
}

int runOnConsole(const pager::Text& commandTail) {
    pager::Console console = pager::Console::forProcess();
    try {
        pager::runPager(console, commandTail);
    } catch (const pager::ProgramEnd&) {
        // The normal end: the screen stays as the program left it.
    } catch (const pager::PagerError& error) {
        pager::endWithErrorReport(console, pager::errorReportText(error));
    }
    console.finish();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // First of all, before the console opens its terminal and its resize pipe: a closed
    // standard stream is /dev/null from here on, so a closed standard output counts as output
    // redirected to nothing, and a closed standard input as input at its end.
    platform::setProgramName(argc > 0 ? argv[0] : nullptr, kInstalledName);
    if (const std::error_code error = platform::openClosedStandardStreams()) {
        platform::writeMessageLine(STDERR_FILENO, "cannot open /dev/null: " + error.message());
        return kExitHostFailure;
    }
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (const auto request = platform::commandRequest(arguments);
        request != platform::CommandRequest::kRun)
        return platform::answerRequest(request, usage(platform::programName()));
    // The console gives the terminal back as it ends, before the line is written.
    try {
        return runOnConsole(pager::commandTailFromArguments(arguments));
    } catch (const std::exception& error) {
        platform::writeMessageLine(STDERR_FILENO, error.what());
    }
    return kExitHostFailure;
}
