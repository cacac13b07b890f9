// The error report's line, built from the one table of messages, and its ending with the key
// prompt.
#include "pager/error_report.h"

#include <chrono>
#include <thread>

#include "platform/host/hex_word.h"

namespace pager {
namespace {

// The pause before the key wait, so that a key still held down is not taken.
constexpr auto kReportPause = std::chrono::milliseconds(500);

}  // namespace

std::string errorReportText(int number, CodeLocation where) {
    std::string text;
    text += kReportNewLine;
    text += errorMessage(number);
    text += kReportIn;
    text += kReportLine;
    text += kReportLineNumber;
    text += kReportOf;
    text += kReportModule;
    text += kReportModuleName;
    text += kReportAtAddress;
    text += platform::hexWord(where.segment);
    text += ':';
    text += platform::hexWord(where.offset);
    text += kReportNewLine;
    return text;
}

std::string errorReportText(const PagerError& error) {
    return errorReportText(static_cast<int>(error.number()), error.where());
}

void endWithErrorReport(Console& console, std::string_view report) {
    console.showScreen();
    console.writeTeletype(report);
    if (console.isInteractive()) {
        console.writeTeletype(kReportKeyPrompt);
        console.showScreen();
        std::this_thread::sleep_for(kReportPause);
        console.discardTypeAhead();
        console.awaitAnyKey();
        console.writeTeletype(kReportAfterKey);
    }
    console.finish();
}

}  // namespace pager
