// The pager's numbered errors: their numbers and messages, and the one error type that carries
// a number and the code location of the step that failed.
#pragma once

#include <cstdint>
#include <exception>
#include <source_location>
#include <string_view>

namespace pager {

enum class ErrorNumber : std::uint8_t {
    kIllegalFunctionCall = 5,
    kOverflow = 6,
    kOutOfMemory = 7,
    kSubscriptOutOfRange = 9,
    kOutOfStringSpace = 14,
    kDeviceTimeout = 24,
    kDeviceFault = 25,
    kOutOfPaper = 27,
    kBadFileNameOrNumber = 52,
    kFileNotFound = 53,
    kDeviceIoError = 57,
    kInputPastEndOfFile = 62,
    kBadFileName = 64,
    kDeviceUnavailable = 68,
    kPermissionDenied = 70,
    kDiskNotReady = 71,
    kDiskMediaError = 72,
    kPathFileAccessError = 75,
    kPathNotFound = 76,
};

// The message the error report shows; "Unprintable error" for a number that has none.
std::string_view errorMessage(int number);

// Where an error was raised, as the report shows it: "SSSS:OOOO". The segment names the source
// file (sourceFileId of its name), the offset is the line of the raise.
struct CodeLocation {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
};

// FNV-1a of the file's base name, folded to 16 bits: the same in every build and checkout.
constexpr std::uint16_t sourceFileId(std::string_view path) {
    const auto slash = path.find_last_of('/');
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    std::uint32_t h = 2166136261u;
    for (char c : path)
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return static_cast<std::uint16_t>(h ^ (h >> 16));
}

CodeLocation codeLocationOf(const std::source_location& where);

class PagerError : public std::exception {
  public:
    PagerError(ErrorNumber number, CodeLocation where) : number_(number), where_(where) {}
    ErrorNumber number() const { return number_; }
    CodeLocation where() const { return where_; }
    const char* what() const noexcept override;

  private:
    ErrorNumber number_;
    CodeLocation where_;
};

// Raises an error at the caller's location.
[[noreturn]] void raiseError(ErrorNumber number,
                             std::source_location where = std::source_location::current());

// Runs one operation for its caller: an error raised anywhere inside it is raised again at the
// caller's location, so that the report names the caller's step.
template <typename Operation>
decltype(auto) forCaller(const std::source_location& where, Operation&& operation) {
    try {
        return operation();
    } catch (const PagerError& error) {
        throw PagerError(error.number(), codeLocationOf(where));
    }
}

}  // namespace pager
