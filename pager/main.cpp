// pager: shows a plain text file on the PC's 80x25 colour text screen, 21 lines a page.
#include <unistd.h>

#include <string>
#include <system_error>

#include "pager/console.h"
#include "pager/error_report.h"
#include "pager/errors.h"
#include "pager/main_sequence.h"
#include "platform/message_text.h"
#include "platform/standard_streams.h"

namespace {

constexpr int kExitHostFailure = 1;

}  // namespace

int main(int argc, char** argv) {
    // First of all, before the console opens its terminal and its resize pipe: a closed
    // standard stream is /dev/null from here on, so a closed standard output counts as output
    // redirected to nothing, and a closed standard input as input at its end.
    if (const std::error_code error = pc::openClosedStandardStreams()) {
        pc::writeMessageLine(STDERR_FILENO, "pager: cannot open /dev/null: " + error.message());
        return kExitHostFailure;
    }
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
