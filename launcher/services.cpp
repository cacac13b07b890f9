// The desktop service layer in the real-mode form: the records' requests, far calls through the
// records, and the version mapping as one table.
#include "launcher/services.h"

#include <cstdint>

namespace launcher {
namespace {

// What the mapping does with a code in one column of its table.
enum class Rule : std::uint8_t { kUnchanged, kLow12Bits, kRefuseMinus1, kRefuseMinus2 };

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

Services::Services(platform::Machine& m) : machine(m), data(layOutFixedData(m.data())) {
    machine.setFarEntry(kUnboundEntry, unboundEntry);
}

platform::FarAddress recordEntry(const Services& s, Word record) {
    return s.machine.data().farAddress(entryOf(record));
}

void setRecordEntry(Services& s, Word record, platform::FarAddress entry) {
    s.machine.data().setFarAddress(entryOf(record), entry);
}

Word bindModule(Services& s, Word record) {
    return platform::issueBindModule(s.machine, entryOf(record), nameOf(record));
}

Word probeModule(Services& s, Word record) {
    return platform::issueProbeModule(s.machine, entryOf(record), nameOf(record));
}

Word releaseModule(Services& s, Word record) {
    return platform::issueReleaseModule(s.machine, nameOf(record));
}

Word findFile(Services& s, Word name) {
    return platform::issueFindFile(s.machine, name);
}

Word runProgram(Services& s, Word program, Word parameters) {
    return platform::issueRunProgram(s.machine, program, parameters);
}

Word versionClassOf(Byte version) {
    auto v = static_cast<std::int8_t>(version);
    if (v <= platform::kLastOldVersion) return kOldClass;
    if (v <= platform::kLastMiddleVersion) return kMiddleClass;
    return kNewClass;
}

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

Word callThroughRecord(Services& s, Word record, Word code,
                       std::initializer_list<CallArgument> arguments) {
    return platform::callModuleFunction(s.machine, recordEntry(s, record), code, arguments);
}

Word queryVersion(Services& s) {
    // Its short code, without the mapping, whatever the desktop.
    return callThroughRecord(s, s.data.dmcsr, platform::shortCsrCode(platform::kCsrQueryVersion));
}

Word csrCall(Services& s, Word code, std::initializer_list<CallArgument> arguments) {
    MappedCode mapped = mapCode(s.versionClass, code);
    if (mapped.refused) return mapped.value;
    return callThroughRecord(s, s.data.dmcsr, mapped.value, arguments);
}

void unboundEntry(platform::Machine& m) {
    platform::ModuleCallFrame(m).answer(platform::kAnswerFailed);
}

Word bindDmcsr(Services& s) {
    Word answer = bindModule(s, s.data.dmcsr);
    if (answer == platform::kAnswerNotThere) setRecordEntry(s, s.data.dmcsr, kUnboundEntry);
    Word version = queryVersion(s);
    s.versionClass = versionClassOf(static_cast<Byte>(version & 0xFF));
    return answer;
}

bool bindDmgufAndPrguf(Services& s) {
    if (bindModule(s, s.data.dmguf) == platform::kAnswerNotThere) return false;
    setRecordEntry(s, s.data.prguf, recordEntry(s, s.data.dmguf));
    probeModule(s, s.data.prguf);
    return true;
}

void releaseDmguf(Services& s) {
    releaseModule(s, s.data.dmguf);
    setRecordEntry(s, s.data.dmguf, kUnboundEntry);
    setRecordEntry(s, s.data.prguf, kUnboundEntry);
}

void releaseDmcsr(Services& s) {
    releaseModule(s, s.data.dmcsr);
}

}  // namespace launcher
