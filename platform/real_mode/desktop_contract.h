// The contract between the launcher and the desktop it runs on: the desktop's service interrupt
// and its requests, the modules by name, the functions of the DMCSR module, the version byte,
// and what each answer means. The launcher issues these (launcher/services.h); the stand-in
// desktop (desktop/desktop.h) and the launcher tests' scripted desktop answer them. Their
// registers and stack arguments are put and read back in one place, desktop_calls.h.
//
// A request of the service interrupt has its code in AX and near pointers in the caller's data
// segment (ES = DS); the desktop answers in AX. A DMCSR function is a far call to the entry that
// binding wrote into the module's record, with the code in AX, its argument words at SS:BP (the
// first at the lowest address; an 8-bit argument in the low byte of its word, a text by its
// offset in DS), and the answer in AX.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/real_mode/real_mode.h"

namespace platform {

constexpr Byte kServiceInterrupt = 0xE0;

// The requests of the service interrupt: what each passes, and what its answer means.
enum ServiceRequest : Word {
    // SS:BP: far pointers to the program name, then to the parameter text. kAnswerDone: it ran;
    // kAnswerFailed: it could not be run.
    kRunProgram = 0x0204,
    // ES:BX: the record's entry, ES:DX: its name. kAnswerNotThere, or else the entry was written.
    kBindModule = 0x0206,
    // ES:DX: the record's name. The answer is not examined.
    kReleaseModule = 0x0207,
    // ES:BX and ES:DX as for the binding. Above 0 (signed): the module is there.
    kProbeModule = 0x0208,
    // ES:DI: the file name ("A:" before it for drive A). kAnswerNotThere, or else it was found.
    kFindFile = 0x0604,
};

// The modules, by the names their records hold.
constexpr std::string_view kDmcsr = "DMCSR";  // the screen, the start-up and the shut-down
constexpr std::string_view kDmguf = "DMGUF";  // bound while the launcher runs; no function used
constexpr std::string_view kPrguf = "PRGUF";  // may be missing; its record leads to DMGUF

// The DMCSR functions, by their full codes. An old desktop takes them by their short codes, the
// low twelve bits (0D6h for 20D6h); the version query goes in that short form to every desktop.
enum CsrFunction : Word {
    // function                  arguments                        answer
    kCsrQueryVersion = 0x20D5,   // none                          low byte: the version byte
    kCsrStartUp = 0x20D6,        // none                          kAnswerFailed: it failed
    kCsrShutDown = 0x20D7,       // none                          not examined
    kCsrClear = 0x206A,          // none: a clear screen, for the run phase and each disk prompt
    kCsrSetStyle = 0x2049,       // one 8-bit value: 1 bold, 0 normal
    kCsrSetPosition = 0x2044,    // two words: horizontal, vertical position (a text line is 220)
    kCsrDrawText = 0x2052,       // one text, drawn at the position set last
    kCsrBeforeKeyWait = 0x20F8,  // none: the screen is shown, the cursor where the echo goes
    kCsrAfterKeyWait = 0x20F7,   // none
};

// The short form of a function code, and the full form (20xxh) of a short one.
constexpr Word shortCsrCode(Word code) {
    return static_cast<Word>(code & 0x0FFF);
}
constexpr Word fullCsrCode(Word code) {
    return static_cast<Word>(0x2000 | shortCsrCode(code));
}

// The argument words of a DMCSR function (by its full or its short code).
constexpr int csrArgumentWords(Word code) {
    switch (shortCsrCode(code)) {
        case shortCsrCode(kCsrSetPosition):
            return 2;
        case shortCsrCode(kCsrSetStyle):
        case shortCsrCode(kCsrDrawText):
            return 1;
        default:
            return 0;
    }
}

// The version byte, compared as a signed 8-bit number: up to kLastOldVersion an old desktop,
// which takes the functions by their short codes; up to kLastMiddleVersion a middle one; above
// that, a new one.
constexpr std::int8_t kLastOldVersion = 0x20;
constexpr std::int8_t kLastMiddleVersion = 0x37;

constexpr bool isOldDesktop(Byte version) {
    return static_cast<std::int8_t>(version) <= kLastOldVersion;
}

// Answers with a meaning of their own.
constexpr Word kAnswerFailed = 0xFFFF;  // -1: a failure, a released record, a code refused
constexpr Word kAnswerNotThere = 0;     // binding, probing, finding: the module or file is not
constexpr Word kAnswerThere = 1;        // the stand-in desktop's answer when it is; any other
                                        // value but 0 means the same
constexpr Word kAnswerDone = 0;         // a release, a run or a DMCSR function that was done

}  // namespace platform
