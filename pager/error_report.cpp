// The error report's line, built from the one table of messages.
#include "pager/error_report.h"

#include "platform/host/hex_word.h"

namespace pager {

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

}  // namespace pager
