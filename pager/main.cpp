// pager: shows a plain text file on the PC's 80x25 colour text screen, 21 lines a page.
#include "pager/console.h"
#include "pager/error_report.h"
#include "pager/errors.h"
#include "pager/main_sequence.h"

int main(int argc, char** argv) {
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
