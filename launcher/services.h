// The launcher's desktop service layer: the module records, the desktop's service interrupt E0h
// (bind, probe and release a module, find a file, run a program), the binding of DMCSR with its
// version query and the version class it sets, the mapping of DMCSR function codes by version
// class, and the far call of a DMCSR function through its record. The registers and the stack
// of each call are put by platform/real_mode/desktop_calls.h.
#pragma once

#include <initializer_list>

#include "launcher/fixed_data.h"
#include "platform/real_mode/desktop_calls.h"
#include "platform/real_mode/desktop_contract.h"
#include "platform/real_mode/real_mode.h"

namespace launcher {

// versionClass values.
enum VersionClass : Word {
    kOldClass = 0x0FFF,
    kMiddleClass = 0xFFFF,
    kNewClass = 0xEFFF,
};

// csrCall's answer for the one code the old class refuses apart (212Dh): -2. Every other
// refusal answers platform::kAnswerFailed (-1).
constexpr Word kAnswerRefused = 0xFFFE;

// The layer's state: the machine the launcher runs on, where its data lies, and versionClass.
struct Services {
    // Lays the fixed data out in the machine's data segment and registers unboundEntry.
    explicit Services(platform::Machine& m);

    platform::Machine& machine;
    FixedData data;
    Word versionClass = kOldClass;  // set when DMCSR is bound
};

// The arguments of a far call, as the register form passes them.
using platform::byteArgument;
using platform::CallArgument;
using platform::textArgument;
using platform::wordArgument;

// The far entry a record holds, and putting one into it.
platform::FarAddress recordEntry(const Services& services, Word record);
void setRecordEntry(Services& services, Word record, platform::FarAddress entry);

// The service interrupt's requests, for a record or a text laid out in the data segment. Each
// gives the desktop's answer.
Word bindModule(Services& services, Word record);
Word probeModule(Services& services, Word record);
Word releaseModule(Services& services, Word record);
Word findFile(Services& services, Word name);
Word runProgram(Services& services, Word program, Word parameters);

// The version class of a version byte, compared as a signed 8-bit number.
Word versionClassOf(Byte version);

// What the version class makes of a function code: the code that goes out, or a refusal with
// its answer.
struct MappedCode {
    bool refused;
    Word value;  // the code to issue, or the answer of the refusal
};
MappedCode mapCode(Word versionClass, Word code);

// A far call through the entry in a record: AX = code, the arguments as words from SS:BP (the
// first at the lowest address), DS = the data segment. Gives the answer in AX.
Word callThroughRecord(Services& services, Word record, Word code,
                       std::initializer_list<CallArgument> arguments = {});

// The version query that the binding of DMCSR makes: platform::kCsrQueryVersion in its short form
// under every version.
Word queryVersion(Services& services);

// One DMCSR function through the mapping: the module's answer, or -1 or -2 for a refused code
// (DMCSR is not called then).
Word csrCall(Services& services, Word code, std::initializer_list<CallArgument> arguments = {});

// The launcher's far entry for released records: answers -1 and does nothing else.
void unboundEntry(platform::Machine& m);

// Binds DMCSR and sets versionClass; gives the desktop's answer to the binding. When the desktop
// answers 0, the record is treated like a released one: it gets unboundEntry, so the version
// query and every later call answer -1 and nothing is entered that was not bound.
Word bindDmcsr(Services& services);
// Binds DMGUF and, with DMGUF's entry copied into its record, asks about PRGUF. False when DMGUF
// is not there (PRGUF is not asked about then).
bool bindDmgufAndPrguf(Services& services);
// Releases DMGUF and puts unboundEntry into the DMGUF and PRGUF records. PRGUF is never
// released by name.
void releaseDmguf(Services& services);
// Releases DMCSR; its entry stays as it is.
void releaseDmcsr(Services& services);

}  // namespace launcher
