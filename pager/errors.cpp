// Error messages as one table, and the raise.
#include "pager/errors.h"

#include <array>
#include <utility>

namespace pager {
namespace {

// Turns error numbers into their texts and throws errors that carry a place in the source. A raise
// packs the given source position into the PagerError; the text is looked up only when asked for.
// The array size must match the rows: one row too few would leave a zero entry with an empty text,
// which a lookup of 0 would find.
constexpr std::array<std::pair<ErrorNumber, std::string_view>, 19> kMessages = {{
    {ErrorNumber::IllegalFunctionCall, "Illegal function call"},
    {ErrorNumber::Overflow, "Overflow"},
    {ErrorNumber::OutOfMemory, "Out of memory"},
    {ErrorNumber::SubscriptOutOfRange, "Subscript out of range"},
    {ErrorNumber::OutOfStringSpace, "Out of string space"},
    {ErrorNumber::DeviceTimeout, "Device timeout"},
    {ErrorNumber::DeviceFault, "Device fault"},
    {ErrorNumber::OutOfPaper, "Out of paper"},
    {ErrorNumber::BadFileNameOrNumber, "Bad file name or number"},
    {ErrorNumber::FileNotFound, "File not found"},
    {ErrorNumber::DeviceIoError, "Device I/O error"},
    {ErrorNumber::InputPastEndOfFile, "Input past end of file"},
    {ErrorNumber::BadFileName, "Bad file name"},
    {ErrorNumber::DeviceUnavailable, "Device unavailable"},
    {ErrorNumber::PermissionDenied, "Permission denied"},
    {ErrorNumber::DiskNotReady, "Disk not ready"},
    {ErrorNumber::DiskMediaError, "Disk-media error"},
    {ErrorNumber::PathFileAccessError, "Path/File access error"},
    {ErrorNumber::PathNotFound, "Path not found"},
}};

constexpr std::string_view kUnprintable = "Unprintable error";

}  // namespace

std::string_view errorMessage(int number) {
    for (const auto& [n, text] : kMessages) {
        if (static_cast<int>(n) == number) return text;
    }
    return kUnprintable;
}

CodeLocation codeLocationOf(const std::source_location& where) {
    return {sourceFileId(where.file_name()), static_cast<std::uint16_t>(where.line())};
}

// data() drops the length, so the result ends where it should only because each text is a whole
// string literal with its closing NUL.
const char* PagerError::what() const noexcept {
    return errorMessage(static_cast<int>(number_)).data();
}

void raiseError(ErrorNumber number, std::source_location where) {
    throw PagerError(number, codeLocationOf(where));
}

}  // namespace pager
