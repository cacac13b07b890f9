// The error report's line, built from the one table of messages.
#include "pager/error_report.h"

#include <cstdio>

namespace pager {
namespace {

std::string hex4(std::uint16_t value) {
    char digits[5];
    std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(value));
    return digits;
}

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
    text += hex4(where.segment);
    text += ':';
    text += hex4(where.offset);
    text += kReportNewLine;
    return text;
}

std::string errorReportText(const PagerError& error) {
    return errorReportText(static_cast<int>(error.number()), error.where());
}

}  // namespace pager
