// The desktop service layer in the real-mode form: the records' requests, far calls through the
// records, and the version mapping as one table.
#include "launcher/services.h"

#include <cstdint>

namespace launcher {
namespace {

// What the mapping does with a code in one column of its table.
enum class Rule : std::uint8_t { kUnchanged, kLow12Bits, kRefuseMinus1, kRefuseMinus2 };

// One version class and its rule for each range of codes; the columns stand in the order in which
// ruleFor tests them.
struct ClassRow {
    Word versionClass;
    Rule upTo210A, at212D, otherUpTo2144, above2144;
};

// Signed comparisons: a code from 8000h up counts as below 210Ah.
constexpr ClassRow kMappingTable[] = {
    // version class  code <= 210Ah      code = 212Dh        other <= 2144h      code > 2144h
    {kOldClass, Rule::kLow12Bits, Rule::kRefuseMinus2, Rule::kRefuseMinus1, Rule::kRefuseMinus1},
    {kMiddleClass, Rule::kUnchanged, Rule::kUnchanged, Rule::kUnchanged, Rule::kRefuseMinus1},
    {kNewClass, Rule::kUnchanged, Rule::kUnchanged, Rule::kUnchanged, Rule::kUnchanged},
};

// The order of the tests matters: 212Dh also lies below 2144h, so it must be picked out before
// that range is tested. As a signed number 8000h is -32768 and takes the first column; 2130h takes
// the third and 2145h the last.
Rule ruleFor(const ClassRow& row, Word code) {
    auto signedCode = static_cast<std::int16_t>(code);
    if (signedCode <= 0x210A) return row.upTo210A;
    if (code == 0x212D) return row.at212D;
    if (signedCode <= 0x2144) return row.otherUpTo2144;
    return row.above2144;
}

// Where a record keeps its entry and its name.
Word entryOf(Word record) {
    return static_cast<Word>(record + kRecordEntryOffset);
}
Word nameOf(Word record) {
    return static_cast<Word>(record + kRecordName);
}

}  // namespace

// Registers unboundEntry at kUnboundEntry, so that a far call through a record holding that
// address comes back with -1.
Services::Services(platform::Machine& m) : machine(m), data(layOutFixedData(m.data())) {
    machine.setFarEntry(kUnboundEntry, unboundEntry);
}

platform::FarAddress recordEntry(const Services& services, Word record) {
    return services.machine.data().farAddress(entryOf(record));
}

void setRecordEntry(Services& services, Word record, platform::FarAddress entry) {
    services.machine.data().setFarAddress(entryOf(record), entry);
}

// Passes offsets in the data segment, not copies: the entry is filled in inside the record itself.
Word bindModule(Services& services, Word record) {
    return platform::issueBindModule(services.machine, entryOf(record), nameOf(record));
}

Word probeModule(Services& services, Word record) {
    return platform::issueProbeModule(services.machine, entryOf(record), nameOf(record));
}

// Goes by name alone and is not given the entry, so a caller that wants the record unbound must
// reset it.
Word releaseModule(Services& services, Word record) {
    return platform::issueReleaseModule(services.machine, nameOf(record));
}

Word findFile(Services& services, Word name) {
    return platform::issueFindFile(services.machine, name);
}

Word runProgram(Services& services, Word program, Word parameters) {
    return platform::issueRunProgram(services.machine, program, parameters);
}

// The version is compared as a signed byte, so 80h to FFh are negative and fall in the old class.
Word versionClassOf(Byte version) {
    auto v = static_cast<std::int8_t>(version);
    if (v <= platform::kLastOldVersion) return kOldClass;
    if (v <= platform::kLastMiddleVersion) return kMiddleClass;
    return kNewClass;
}

// When refused is set, value is the answer for the caller; otherwise it is the code to send. Under
// the old class 20D6h goes out as 00D6h, 212Dh is refused with kAnswerRefused and 2130h with
// kAnswerFailed.
MappedCode mapCode(Word versionClass, Word code) {
    for (const ClassRow& row : kMappingTable) {
        if (row.versionClass != versionClass) continue;
        switch (ruleFor(row, code)) {
            case Rule::kUnchanged:
                return {false, code};
            case Rule::kLow12Bits:
                return {false, static_cast<Word>(code & 0x0FFF)};
            case Rule::kRefuseMinus1:
                return {true, platform::kAnswerFailed};
            case Rule::kRefuseMinus2:
                return {true, kAnswerRefused};
        }
    }
    // versionClass holds one of the three classes once DMCSR is bound; before that nothing goes
    // out.
    return {true, platform::kAnswerFailed};
}

// The entry is read from the record at each call, so binding or resetting a record takes effect at
// the next one.
Word callThroughRecord(Services& services, Word record, Word code,
                       std::initializer_list<CallArgument> arguments) {
    return platform::callModuleFunction(services.machine, recordEntry(services, record), code,
                                        arguments);
}

// Cannot go through csrCall, whose mapping needs the class that is worked out from this answer.
Word queryVersion(Services& services) {
    // Its short code, without the mapping, whatever the desktop.
    return callThroughRecord(services, services.data.dmcsr,
                             platform::shortCsrCode(platform::kCsrQueryVersion));
}

Word csrCall(Services& services, Word code, std::initializer_list<CallArgument> arguments) {
    MappedCode mapped = mapCode(services.versionClass, code);
    // A refused code never reaches the module; the caller gets the refusal as if it were the
    // function's answer.
    if (mapped.refused) return mapped.value;
    return callThroughRecord(services, services.data.dmcsr, mapped.value, arguments);
}

void unboundEntry(platform::Machine& m) {
    platform::ModuleCallFrame(m).answer(platform::kAnswerFailed);
}

Word bindDmcsr(Services& services) {
    Word answer = bindModule(services, services.data.dmcsr);
    // The query below calls through this record, so it needs a callable entry first. Without DMCSR
    // it answers FFFFh, whose low byte FFh is -1 and gives the old class.
    if (answer == platform::kAnswerNotThere)
        setRecordEntry(services, services.data.dmcsr, kUnboundEntry);
    Word version = queryVersion(services);
    services.versionClass = versionClassOf(static_cast<Byte>(version & 0xFF));
    return answer;
}

bool bindDmgufAndPrguf(Services& services) {
    if (bindModule(services, services.data.dmguf) == platform::kAnswerNotThere) return false;
    // PRGUF starts with DMGUF's entry, so this must follow DMGUF's binding and precede the probe.
    // The probe's answer is not used: a missing PRGUF still gives true.
    setRecordEntry(services, services.data.prguf, recordEntry(services, services.data.dmguf));
    probeModule(services, services.data.prguf);
    return true;
}

// Both entries are reset because PRGUF's may be the copy of DMGUF's made at binding; later calls
// through either record get -1.
void releaseDmguf(Services& services) {
    releaseModule(services, services.data.dmguf);
    setRecordEntry(services, services.data.dmguf, kUnboundEntry);
    setRecordEntry(services, services.data.prguf, kUnboundEntry);
}

// Has to follow the shut-down call, which still needs DMCSR's entry.
void releaseDmcsr(Services& services) {
    releaseModule(services, services.data.dmcsr);
}

}  // namespace launcher
