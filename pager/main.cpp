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
#include "platform/host/message_text.h"
#include "platform/host/standard_streams.h"

namespace {

// A failure of the host, not of the program: /dev/null, the terminal, a pipe or the key decoder
// could not be set up.
constexpr int kExitHostFailure = 1;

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
    if (const std::error_code error = platform::openClosedStandardStreams()) {
        platform::writeMessageLine(STDERR_FILENO,
                                   "pager: cannot open /dev/null: " + error.message());
        return kExitHostFailure;
    }
    // The console gives the terminal back as it ends, before the line is written.
    try {
        // The command line's tail is made of the arguments after the program's name.
        const std::vector<std::string> arguments(argv + 1, argv + argc);
        return runOnConsole(pager::commandTailFromArguments(arguments));
    } catch (const std::exception& error) {
        platform::writeMessageLine(STDERR_FILENO, std::string("pager: ") + error.what());
    }
    return kExitHostFailure;
}
