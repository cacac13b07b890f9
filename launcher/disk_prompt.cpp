// The disk-swap prompt: six texts at fixed positions in two styles, then the key wait between
// platform::kCsrBeforeKeyWait and platform::kCsrAfterKeyWait.
#include "launcher/disk_prompt.h"

namespace launcher {
namespace {

// Where each text goes, in the desktop's screen units (one text line is 220 high), and its
// style: 1 for the heading and the closing line, 0 for the rule and the body. The style is
// set again only where it changes.
struct PromptLine {
    Word horizontal;
    Word vertical;
    Byte style;
};

constexpr PromptLine kPromptLines[kPromptLineCount] = {
    // horizontal vertical style   line  text
    {100, 220, 1},   //  1  "PLEASE INSERT THE QUILLEX SYSTEM DISK"
    {100, 440, 0},   //  2  the rule of 56 bytes CDh
    {100, 880, 0},   //  4  "Please remove the DeskMate STARTUP disk from "
    {100, 1100, 0},  //  5  "drive A. Insert the Quillex SYSTEM disk in its"
    {100, 1320, 0},  //  6  "place."
    {100, 2640, 1},  // 12  "Press any key when ready to go on..."
};

}  // namespace

KeyWait promptForDisk(Services& services, ConsoleCalls& console) {
    csrCall(services, platform::kCsrClear);
    for (std::size_t i = 0; i < kPromptLineCount; ++i) {
        const PromptLine& line = kPromptLines[i];
        if (i == 0 || line.style != kPromptLines[i - 1].style)
            csrCall(services, platform::kCsrSetStyle, {byteArgument(line.style)});
        csrCall(services, platform::kCsrSetPosition,
                {wordArgument(line.horizontal), wordArgument(line.vertical)});
        csrCall(services, platform::kCsrDrawText, {textArgument(services.data.promptTexts[i])});
    }
    csrCall(services, platform::kCsrBeforeKeyWait);
    std::optional<Byte> key = console.readKey();
    if (key) console.write(*key);
    csrCall(services, platform::kCsrAfterKeyWait);
    return key ? KeyWait::kKeyPressed : KeyWait::kInputEnded;
}

}  // namespace launcher
