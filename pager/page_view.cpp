// The page view. Page numbers and line bounds are ints, and every value computed from them is
// a whole number: a line count is at most 32767 (the table's upper bound is a 16-bit integer),
// so a page number is at most 1561 and a bound (21 times a page number, that less 21, or the
// line count less the remainder and one) at most 32781. An int holds each of these exactly, so
// every sum, product and comparison here is exact.
#include "pager/page_view.h"

#include "pager/base/text.h"
#include "platform/terminal/palette.h"
#include "platform/terminal/pc_keys.h"

namespace pager {
namespace {

constexpr int kHeaderTop = 1, kHeaderBottom = 3;
constexpr int kPageTop = 4, kPageBottom = 25;
constexpr int kHintRow = 2, kHintColumn = 61;

constexpr std::string_view kKeyBar =
    " [PgUp] = Previous Page \xB3 [PgDn] = Next Page \xB3 [Home] = Beginning \xB3 [End] = End";
static_assert(kKeyBar.size() == 79);
constexpr std::string_view kViewing = " Viewing file:  ";
constexpr std::string_view kEscHint = "Press [Esc] to Quit";

struct PageState {
    int currentPage = 1;
    int pageStart = 0;
    int pageEnd = 0;
};

// The lines the key loop pages through, and their page counts.
struct Pages {
    const LineTable& lineTable;
    int lineCount;
    PageCounts counts;
};

void printPage(Console& console, const Pages& pages, const PageState& page) {
    for (int index = page.pageStart; index <= page.pageEnd; ++index) {
        console.printLine(pages.lineTable.text(index));
    }
}

// The ordinary rule prints 22 entries, from the last line of the page before (entry 0 for page
// 1): the new line after the 22nd scrolls that first one out of the window.
void ordinaryPage(PageState& page, int pageNumber) {
    page.pageEnd = kLinesPerPage * pageNumber;
    page.pageStart = page.pageEnd - kLinesPerPage;
}

// The last page ends at the last line; a partly filled one also shows the last two lines of the
// page before it.
void lastPage(PageState& page, const Pages& pages) {
    const int lineCount = pages.lineCount;
    const int remainder = pages.counts.pageRemainder;
    page.pageEnd = lineCount;
    page.pageStart = remainder > 0 ? lineCount - (remainder + 1) : lineCount - kLinesPerPage;
}

void redraw(Console& console, const Pages& pages, const PageState& page) {
    console.clearTextWindow();
    printPage(console, pages, page);
}

// Next and Previous beep where there is no such page; First and Last beep when the file has no
// second page, so that on a file of two or more pages Home and End always redraw. An empty file
// has no page at all: every move beeps and nothing outside the table is printed.
void nextPage(Console& console, const Pages& pages, PageState& page) {
    if (page.currentPage >= pages.counts.pageCount) return console.beep();
    page.currentPage += 1;
    if (page.currentPage == pages.counts.pageCount) {
        lastPage(page, pages);
    } else {
        ordinaryPage(page, page.currentPage);
    }
    redraw(console, pages, page);
}

void previousPage(Console& console, const Pages& pages, PageState& page) {
    if (page.currentPage == 1) return console.beep();
    page.currentPage -= 1;
    ordinaryPage(page, page.currentPage);
    redraw(console, pages, page);
}

void firstPage(Console& console, const Pages& pages, PageState& page) {
    if (pages.counts.pageCount <= 1) return console.beep();
    page.currentPage = 1;
    page.pageStart = 1;
    page.pageEnd = kLinesPerPage;
    redraw(console, pages, page);
}

void finalPage(Console& console, const Pages& pages, PageState& page) {
    if (pages.counts.pageCount <= 1) return console.beep();
    page.currentPage = pages.counts.pageCount;
    lastPage(page, pages);
    redraw(console, pages, page);
}

Text nextKey(Console& console) {
    for (;;) {
        Text key = console.pollKeyboard();
        if (!key.empty()) return key;
        console.waitForKeyboard();
    }
}

}  // namespace

PageCounts pageCountsFor(int lineCount) {
    PageCounts counts;
    counts.pageCount = lineCount / kLinesPerPage;
    counts.pageRemainder = lineCount % kLinesPerPage;
    if (counts.pageRemainder > 0) counts.pageCount += 1;
    return counts;
}

void resetScreen(Console& console) {
    console.setWholeScreenWindow();
    console.selectTextMode0();
    console.setColours(platform::kLightGrey, platform::kBlack);
    console.clearWholeScreen();
}

void leave(Console& console) {
    resetScreen(console);
    console.endProgram();
}

void drawHeader(Console& console, std::string_view fileName) {
    console.setTextWindow(kHeaderTop, kHeaderBottom);
    console.selectTextMode0();
    console.setColours(platform::kBlue, platform::kLightGrey);
    console.clearTextWindow();
    console.setColours(platform::kRed, platform::kLightGrey);
    console.printLine(kKeyBar);
    console.setColours(platform::kBlue, platform::kLightGrey);
    console.print(kViewing);
    console.print(fileName);
    console.moveCursor(kHintRow, kHintColumn);
    console.printLine(kEscHint);
    console.setTextWindow(kPageTop, kPageBottom);
    console.selectTextMode0();
    console.setColours(platform::kBrightWhite, platform::kBlue);
    console.clearTextWindow();
}

void showAndBrowse(Console& console, const LineTable& lineTable, int lineCount) {
    const Pages pages{lineTable, lineCount, pageCountsFor(lineCount)};
    PageState page;
    page.pageStart = 1;
    page.pageEnd = lineCount < kLinesPerPage ? lineCount : kLinesPerPage;
    printPage(console, pages, page);

    for (;;) {
        const Text key = nextKey(console);
        if (textLength(key) == 1) {
            if (textFirstCode(key) == platform::kCharEsc) leave(console);
            console.beep();
            continue;
        }
        switch (platform::scanCodeOf(key)) {
            case platform::kScanPgDn:
                nextPage(console, pages, page);
                break;
            case platform::kScanPgUp:
                previousPage(console, pages, page);
                break;
            case platform::kScanHome:
                firstPage(console, pages, page);
                break;
            case platform::kScanEnd:
                finalPage(console, pages, page);
                break;
            default:
                console.beep();
                break;
        }
    }
}

}  // namespace pager
