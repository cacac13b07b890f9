// The launcher's fixed data and where it lies: the segments and the stack of its real-mode form,
// the three module records and every constant text, laid out once in the data segment. The
// desktop reads the records and texts there in place, by their offsets.
#pragma once

#include <array>
#include <string_view>

#include "platform/real_mode/real_mode.h"

namespace launcher {

using platform::Byte;
using platform::Word;

// The segments of the launcher's real-mode form. The stack lies in the data segment (SS = DS),
// so its arguments are reached by offsets like every other datum.
constexpr Word kDataSegment = 0x2000;
constexpr Word kCodeSegment = 0x1000;
constexpr Word kStackTop = 0xFFFE;
// Where the laid-out data begins; offset 0 is left unused so that no datum is at a null offset.
constexpr Word kFixedDataStart = 0x0100;

// The launcher's own far entry that answers -1 (FFFFh) and returns; see unboundEntry.
constexpr platform::FarAddress kUnboundEntry = {0x0100, kCodeSegment};

// ModuleRecord: entry offset (word), entry segment (word), then the module's name and a NUL.
constexpr Word kRecordEntryOffset = 0;
constexpr Word kRecordEntrySegment = 2;
constexpr Word kRecordName = 4;
// What the entry holds until the module is bound: the bytes CD AB BA DC.
constexpr std::array<Byte, 4> kUnboundSignature = {0xCD, 0xAB, 0xBA, 0xDC};

// The texts, as the launcher holds them.
constexpr std::string_view kEngineFile = "ENGINE.PDM";        // in the current directory
constexpr std::string_view kEngineOnDriveA = "A:ENGINE.PDM";  // on drive A
constexpr std::string_view kEngineProgram = "ENGINE";         // what the run request names
// The run request's parameter text. The launcher takes no arguments and reads no settings, so
// it has nothing to tell the engine: the empty text starts the engine as its name alone would.
constexpr std::string_view kParameterText = "";

// The disk-swap prompt's six texts, in the order they are drawn.
constexpr std::size_t kPromptLineCount = 6;
constexpr std::array<std::string_view, kPromptLineCount> kPromptTexts = {
    "PLEASE INSERT THE QUILLEX SYSTEM DISK",
    // A rule of 56 bytes CDh, the double horizontal line of code page 437.
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD",
    "Please remove the DeskMate STARTUP disk from ",
    "drive A. Insert the Quillex SYSTEM disk in its",
    "place.",
    "Press any key when ready to go on...",
};

// The offsets of everything laid out.
struct FixedData {
    Word dmcsr = 0;  // the ModuleRecord of each module
    Word dmguf = 0;
    Word prguf = 0;
    Word engineFile = 0;
    Word engineOnDriveA = 0;
    Word engineProgram = 0;
    Word parameterText = 0;
    std::array<Word, kPromptLineCount> promptTexts{};
};

// Lays the records (each with the signature in its entry) and the texts out one after another
// from kFixedDataStart.
FixedData layOutFixedData(platform::DataSegment& data);

}  // namespace launcher
