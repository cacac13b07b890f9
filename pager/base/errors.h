// The pager's numbered errors: their numbers and messages, and the one error type that carries
// a number and the step of the program that failed.
#pragma once

#include <cstdint>
#include <exception>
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

// The steps of the program that can fail. An error names the step under way when it was
// raised, and the report shows that step's fixed address (kStepAddresses in errors.cpp), so
// that the address stays the same however the code around the step changes.
enum class Step : std::uint8_t {
    kUnnamed,            // no step of the load under way: the screen's and the texts' checks
    kFirstOpen,          // the main sequence opens the file
    kNameStore,          // the load keeps the file's name
    kFirstPassEndTest,   // the first pass's end-of-file test
    kFirstPassRead,      // the first pass reads a line
    kFirstPassClose,     // the first pass closes the channel
    kTableCreate,        // the line table is made
    kSecondOpen,         // the second pass opens the file again
    kSecondPassEndTest,  // the second pass's end-of-file test
    kSecondPassRead,     // the second pass reads a line into the table
};

// An address as the report shows it: "SSSS:OOOO".
struct CodeLocation {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
    friend bool operator==(const CodeLocation&, const CodeLocation&) = default;
};

CodeLocation addressOf(Step step);

// While it lives, `step` is the step under way; the one before it is again afterwards.
class StepUnderWay {
  public:
    explicit StepUnderWay(Step step);
    StepUnderWay(const StepUnderWay&) = delete;
    StepUnderWay& operator=(const StepUnderWay&) = delete;
    ~StepUnderWay();

  private:
    Step previous_;
};

class PagerError : public std::exception {
  public:
    PagerError(ErrorNumber number, Step step) : number_(number), step_(step) {}
    ErrorNumber number() const { return number_; }
    Step step() const { return step_; }
    CodeLocation where() const { return addressOf(step_); }
    const char* what() const noexcept override;

  private:
    ErrorNumber number_;
    Step step_;
};

// Raises an error that names the step under way.
[[noreturn]] void raiseError(ErrorNumber number);

}  // namespace pager
