// pager: shows a plain text file on the PC's 80x25 colour text screen, 21 lines a page.
#include <unistd.h>

#include <exception>
#include <string>
#include <system_error>

#include "pager/base/errors.h"
#include "pager/error_report.h"
#include "pager/main_sequence.h"
#include "pager/screen/console.h"
#include "platform/host/message_text.h"
#include "platform/host/standard_streams.h"

namespace {

// A failure of the host, not of the program: /dev/null, the terminal, a pipe or the key decoder
// could not be set up.
constexpr int kExitHostFailure = 1;

int runOnConsole(int argc, char** argv) {
    pager::Console console = pager::Console::forProcess(argc, argv);
    try {
        pager::runPager(console);
    } catch (const pager::ProgramEnd&) {
        // The normal end: the screen stays as the program left it.
    } catch (const pager::PagerError& error) {
        console.endWithErrorReport(pager::errorReportText(error));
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
        return runOnConsole(argc, argv);
    } catch (const std::exception& error) {
        platform::writeMessageLine(STDERR_FILENO, std::string("pager: ") + error.what());
    }
    return kExitHostFailure;
}
