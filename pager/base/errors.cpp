// Error messages and the steps' addresses as tables, the step under way, and the raise.
#include "pager/base/errors.h"

#include <array>
#include <utility>

namespace pager {
namespace {

constexpr std::array<std::pair<ErrorNumber, std::string_view>, 19> kMessages = {{
    {ErrorNumber::kIllegalFunctionCall, "Illegal function call"},
    {ErrorNumber::kOverflow, "Overflow"},
    {ErrorNumber::kOutOfMemory, "Out of memory"},
    {ErrorNumber::kSubscriptOutOfRange, "Subscript out of range"},
    {ErrorNumber::kOutOfStringSpace, "Out of string space"},
    {ErrorNumber::kDeviceTimeout, "Device timeout"},
    {ErrorNumber::kDeviceFault, "Device fault"},
    {ErrorNumber::kOutOfPaper, "Out of paper"},
    {ErrorNumber::kBadFileNameOrNumber, "Bad file name or number"},
    {ErrorNumber::kFileNotFound, "File not found"},
    {ErrorNumber::kDeviceIoError, "Device I/O error"},
    {ErrorNumber::kInputPastEndOfFile, "Input past end of file"},
    {ErrorNumber::kBadFileName, "Bad file name"},
    {ErrorNumber::kDeviceUnavailable, "Device unavailable"},
    {ErrorNumber::kPermissionDenied, "Permission denied"},
    {ErrorNumber::kDiskNotReady, "Disk not ready"},
    {ErrorNumber::kDiskMediaError, "Disk-media error"},
    {ErrorNumber::kPathFileAccessError, "Path/File access error"},
    {ErrorNumber::kPathNotFound, "Path not found"},
}};

constexpr std::string_view kUnprintable = "Unprintable error";

// The steps' addresses: one code segment, and an offset for each step, in the order the
// program reaches them.
struct StepAddress {
    Step step;
    CodeLocation address;
};
constexpr std::uint16_t kCodeSegment = 0x1F4A;
constexpr std::array<StepAddress, 10> kStepAddresses = {{
    // step, its address {segment, offset}, and what the step does
    {Step::kUnnamed, {kCodeSegment, 0x0010}},            // outside the load
    {Step::kFirstOpen, {kCodeSegment, 0x01C6}},          // the first open
    {Step::kNameStore, {kCodeSegment, 0x0254}},          // the name kept for the second open
    {Step::kFirstPassEndTest, {kCodeSegment, 0x027E}},   // the first pass's end-of-file test
    {Step::kFirstPassRead, {kCodeSegment, 0x02A3}},      // the first pass's read
    {Step::kFirstPassClose, {kCodeSegment, 0x02D1}},     // the close after the first pass
    {Step::kTableCreate, {kCodeSegment, 0x02F0}},        // the line table's creation
    {Step::kSecondOpen, {kCodeSegment, 0x0318}},         // the second open
    {Step::kSecondPassEndTest, {kCodeSegment, 0x033D}},  // the second pass's end-of-file test
    {Step::kSecondPassRead, {kCodeSegment, 0x0369}},     // the second pass's read
}};

// Each step's row stands at the step's own number.
constexpr bool rowsInStepOrder() {
    for (std::size_t i = 0; i < kStepAddresses.size(); ++i) {
        if (static_cast<std::size_t>(kStepAddresses[i].step) != i) return false;
    }
    return true;
}
static_assert(rowsInStepOrder());

// The step under way: the program runs on one thread.
Step gStepUnderWay = Step::kUnnamed;

}  // namespace

std::string_view errorMessage(int number) {
    for (const auto& [n, text] : kMessages) {
        if (static_cast<int>(n) == number) return text;
    }
    return kUnprintable;
}

CodeLocation addressOf(Step step) {
    return kStepAddresses[static_cast<std::size_t>(step)].address;
}

StepUnderWay::StepUnderWay(Step step) : previous_(gStepUnderWay) {
    gStepUnderWay = step;
}

StepUnderWay::~StepUnderWay() {
    gStepUnderWay = previous_;
}

const char* PagerError::what() const noexcept {
    return errorMessage(static_cast<int>(number_)).data();
}

void raiseError(ErrorNumber number) {
    throw PagerError(number, gStepUnderWay);
}

}  // namespace pager
