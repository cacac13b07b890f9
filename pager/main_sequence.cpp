// The main sequence. The one error the pager handles itself is a failed first open of the
// file, which ends the program with the two-line not-found message; every other error goes up
// to the caller and ends the program through the error report.
#include "pager/main_sequence.h"

#include "pager/command_tail.h"
#include "pager/line_store.h"
#include "pager/lines/file_layer.h"
#include "pager/page_view.h"

namespace pager {
namespace {

constexpr std::size_t kSkippedTailCharacters = 4;
constexpr std::size_t kExtensionLength = 3;

constexpr std::string_view kNotFound = " NOT FOUND!";
constexpr std::string_view kCheckName = "Make sure you have file name correct.";

// The frame of the header and the empty page window while the file loads: shown before the
// load first waits (for data, for a FIFO's writer, or in a read that the page cache cannot
// answer), or at the read watch's first look once kPreLoadFrameDelay has passed, whichever
// comes first; never when the load ends sooner, which the key loop then shows with the first
// page. The model is drawn in the order it always is; only the render waits.
class PreLoadFrame {
  public:
    PreLoadFrame(Console& console, LoadClock now)
        : console_(console), now_(now), due_(now() + kPreLoadFrameDelay) {}

    // Before a read of the load, at the read watch's pace (waitFd -1), and before each wait for
    // data (its descriptor).
    void beforeRead(int waitFd) {
        if (shown_) return;  // from here on the clock is not read again
        if (waitFd < 0 && now_() < due_) return;
        console_.showScreen();
        shown_ = true;
    }

  private:
    Console& console_;
    LoadClock now_;
    std::chrono::steady_clock::time_point due_;
    bool shown_ = false;
};

[[noreturn]] void reportNotFound(Console& console, std::string_view fileName) {
    resetScreen(console);
    Text line(fileName);
    line += kNotFound;
    console.printLine(line);
    console.printLine(kCheckName);
    console.endProgram();
}

}  // namespace

Text cutFileName(std::string_view tail) {
    if (tail.size() <= kSkippedTailCharacters) return {};
    std::string_view raw = tail.substr(kSkippedTailCharacters);
    const std::size_t dot = raw.find('.');
    if (dot == std::string_view::npos) return Text(raw);
    return Text(raw.substr(0, dot + 1 + kExtensionLength));
}

void runPager(Console& console, std::string_view commandTail, LoadClock now) {
    LineStore store;

    console.setWholeScreenWindow();
    console.selectTextMode0();
    const Text tail = prepareCommandTail(commandTail);
    if (tail.empty()) {
        console.clearWholeScreen();
        console.endProgram();
    }
    const Text fileName = cutFileName(tail);

    console.clearWholeScreen();
    drawHeader(console, fileName);
    // The header stands on the screen while the file loads, as soon as the load waits (a
    // slow device, a FIFO whose writer pauses or has not come yet) or lasts (a file of many
    // megabytes, a slow disk).
    PreLoadFrame frame(console, now);

    // Channel 1 is closed by the file layer's end when the program ends, whichever way.
    FileLayer files;
    // A load may never end (a device that never stops, a FIFO whose writer waits) or take long:
    // an Esc typed meanwhile ends the program as it would in the key loop right after, and so
    // does the end of input (a terminal that has hung up).
    files.watchReads([&console, &frame](int fd) {
        frame.beforeRead(fd);
        if (console.escTypedWhileWaitingFor(fd)) leave(console);
    });
    try {
        const StepUnderWay open(Step::kFirstOpen);
        files.openForReading(kFileChannel, fileName);
    } catch (const PagerError&) {
        // Whatever the error was, the user is told the same: the name is not right.
        reportNotFound(console, fileName);
    }
    loadLines(files, fileName, store);
    showAndBrowse(console, store.lineTable, store.lineCount);
}

}  // namespace pager
