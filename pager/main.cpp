// pager: shows a plain text file on the PC's 80x25 colour text screen, 21 lines a page.
#include <cstdio>
#include <exception>

#include "pager/console.h"
#include "pager/error_report.h"
#include "pager/errors.h"
#include "pager/main_sequence.h"

namespace {

// A failure of the host, not of the program: the terminal, a pipe or the key decoder could not
// be set up.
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
    // The console gives the terminal back as it ends, before the line is written.
    try {
        return runOnConsole(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pager: %s\n", error.what());
    }
    return kExitHostFailure;
}
