// The error report: the line that names the error, the module and the code location, and its
// ending on the console with its texts (the key prompt when the console is not redirected).
#pragma once

#include <string>
#include <string_view>

#include "pager/base/errors.h"
#include "pager/screen/console.h"

namespace pager {

constexpr std::string_view kReportNewLine = "\r\n";
constexpr std::string_view kReportIn = " in ";
constexpr std::string_view kReportLine = "line ";
constexpr std::string_view kReportLineNumber = "0";
constexpr std::string_view kReportOf = " of ";
constexpr std::string_view kReportModule = "module ";
constexpr std::string_view kReportModuleName = "PAGER   ";  // the program's name, 8 characters
constexpr std::string_view kReportAtAddress = " at address ";

// Written after every file is closed when standard input and output are both the console:
// this prompt, then (after the pause and the key) kReportAfterKey.
constexpr std::string_view kReportKeyPrompt = "\r\nHit any key to return to system";
constexpr std::string_view kReportAfterKey = "\r\n";

// The report's exact bytes: CR LF, the message ("Unprintable error" for a number without
// one), " in line 0 of module PAGER    at address SSSS:OOOO" (upper-case hex), CR LF.
std::string errorReportText(int number, CodeLocation where);
std::string errorReportText(const PagerError& error);

// The error report's ending on the console: the screen shown, `report` written from the
// cursor over what is there (to standard output when that is not the screen); then, when
// standard input and output are both terminals, kReportKeyPrompt, a short pause, the
// type-ahead emptied, one key awaited without echo, and kReportAfterKey; then the console's
// finish().
void endWithErrorReport(Console& console, std::string_view report);

}  // namespace pager
