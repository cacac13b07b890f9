// The desktop service layer in the real-mode form: requests of the service interrupt with their
// registers, far calls with their stack arguments, and the version mapping as one table.
#include "launcher/services.h"

#include <cstdint>
#include <iterator>

namespace launcher {
namespace {

// Issues one request of the service interrupt with the registers set by `setUp`.
template <typename SetUp>
Word serviceRequest(Services& s, Word request, SetUp setUp) {
    platform::Registers& r = s.machine.regs();
    r.es = r.ds;  // every pointer passed is an offset in the launcher's own data segment
    r.ax = request;
    setUp(r);
    s.machine.interrupt(platform::kServiceInterrupt);
    return s.machine.regs().ax;
}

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

}  // namespace

Services::Services(platform::Machine& m) : machine(m), data(layOutFixedData(m.data())) {
    machine.setFarEntry(kUnboundEntry, unboundEntry);
}

platform::FarAddress recordEntry(const Services& s, Word record) {
    return s.machine.data().farAddress(record);
}

void setRecordEntry(Services& s, Word record, platform::FarAddress entry) {
    s.machine.data().setFarAddress(record, entry);
}

Word bindModule(Services& s, Word record) {
    return serviceRequest(s, platform::kBindModule, [record](platform::Registers& r) {
        r.bx = record;
        r.dx = static_cast<Word>(record + kRecordName);
    });
}

Word probeModule(Services& s, Word record) {
    return serviceRequest(s, platform::kProbeModule, [record](platform::Registers& r) {
        r.bx = record;
        r.dx = static_cast<Word>(record + kRecordName);
    });
}

Word releaseModule(Services& s, Word record) {
    return serviceRequest(s, platform::kReleaseModule, [record](platform::Registers& r) {
        r.dx = static_cast<Word>(record + kRecordName);
    });
}

Word findFile(Services& s, Word name) {
    return serviceRequest(s, platform::kFindFile, [name](platform::Registers& r) { r.di = name; });
}

Word runProgram(Services& s, Word program, Word parameters) {
    platform::Machine& m = s.machine;
    Word savedBp = m.regs().bp;
    // Two far pointers at SS:BP: the program name's, then the parameter text's.
    m.push(m.regs().ds);
    m.push(parameters);
    m.push(m.regs().ds);
    m.push(program);
    Word answer =
        serviceRequest(s, platform::kRunProgram, [](platform::Registers& r) { r.bp = r.sp; });
    m.regs().sp = static_cast<Word>(m.regs().sp + 8);
    m.regs().bp = savedBp;
    return answer;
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
    platform::Machine& m = s.machine;
    platform::Registers& r = m.regs();
    Word savedBp = r.bp;
    // The last argument is pushed first, so that the first lies at the lowest address.
    for (auto it = std::rbegin(arguments); it != std::rend(arguments); ++it) {
        if (it->lowByteOnly) {
            r.sp = static_cast<Word>(r.sp - 2);
            m.segment(r.ss).setByte(r.sp, static_cast<Byte>(it->value));
        } else {
            m.push(it->value);
        }
    }
    r.bp = r.sp;
    r.ds = s.machine.data().number();
    r.ax = code;
    m.farCall(recordEntry(s, record));
    Word answer = m.regs().ax;
    m.regs().sp = static_cast<Word>(m.regs().sp + 2 * arguments.size());
    m.regs().bp = savedBp;
    return answer;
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
    m.regs().ax = platform::kAnswerFailed;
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
