// Error messages as one table, and the raise.
#include "pager/errors.h"

#include <array>
#include <utility>

namespace pager {
namespace {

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

// FNV-1a of the file's base name, folded to 16 bits: stable across builds and checkouts.
std::uint16_t fileId(std::string_view path) {
    auto slash = path.find_last_of('/');
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    std::uint32_t h = 2166136261u;
    for (char c : path)
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return static_cast<std::uint16_t>(h ^ (h >> 16));
}

}  // namespace

std::string_view errorMessage(int number) {
    for (const auto& [n, text] : kMessages) {
        if (static_cast<int>(n) == number) return text;
    }
    return kUnprintable;
}

CodeLocation codeLocationOf(const std::source_location& where) {
    return {fileId(where.file_name()), static_cast<std::uint16_t>(where.line())};
}

const char* PagerError::what() const noexcept {
    return errorMessage(static_cast<int>(number_)).data();
}

void raiseError(ErrorNumber number, std::source_location where) {
    throw PagerError(number, codeLocationOf(where));
}

}  // namespace pager
