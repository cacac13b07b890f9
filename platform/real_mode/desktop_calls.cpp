// The launcher's calls to its desktop in the register form: the requests of the service
// interrupt and far calls with their stack arguments, put and read back.
#include "platform/real_mode/desktop_calls.h"

#include <iterator>

#include "platform/real_mode/desktop_contract.h"

namespace platform {
namespace {

// The size of a far pointer on the stack: its offset word, then its segment word.
constexpr Word kFarPointerBytes = 4;

// Issues one request of the service interrupt with the registers set by `setUp`.
template <typename SetUp>
Word serviceRequest(Machine& m, Word request, SetUp setUp) {
    Registers& r = m.regs();
    r.es = r.ds;  // every pointer passed is an offset in the caller's own data segment
    r.ax = request;
    setUp(r);
    m.interrupt(kServiceInterrupt);
    return m.regs().ax;
}

// A request about a module's record: its entry at ES:BX, its name at ES:DX.
Word recordRequest(Machine& m, Word request, Word entryAt, Word nameAt) {
    return serviceRequest(m, request, [=](Registers& r) {
        r.bx = entryAt;
        r.dx = nameAt;
    });
}

// A far pointer on the stack at SS:at.
FarAddress stackFarPointer(Machine& m, Word at) {
    return m.segment(m.regs().ss).farAddress(at);
}

}  // namespace

Word issueBindModule(Machine& m, Word entryAt, Word nameAt) {
    return recordRequest(m, kBindModule, entryAt, nameAt);
}

Word issueProbeModule(Machine& m, Word entryAt, Word nameAt) {
    return recordRequest(m, kProbeModule, entryAt, nameAt);
}

Word issueReleaseModule(Machine& m, Word nameAt) {
    return serviceRequest(m, kReleaseModule, [=](Registers& r) { r.dx = nameAt; });
}

Word issueFindFile(Machine& m, Word nameAt) {
    return serviceRequest(m, kFindFile, [=](Registers& r) { r.di = nameAt; });
}

Word issueRunProgram(Machine& m, Word programAt, Word parametersAt) {
    Word savedBp = m.regs().bp;
    // Two far pointers at SS:BP: the program name's, then the parameter text's.
    m.push(m.regs().ds);
    m.push(parametersAt);
    m.push(m.regs().ds);
    m.push(programAt);
    Word answer = serviceRequest(m, kRunProgram, [](Registers& r) { r.bp = r.sp; });
    m.regs().sp = static_cast<Word>(m.regs().sp + 2 * kFarPointerBytes);
    m.regs().bp = savedBp;
    return answer;
}

Word callModuleFunction(Machine& m, FarAddress entry, Word code,
                        std::span<const CallArgument> arguments) {
    Registers& r = m.regs();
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
    r.ds = m.data().number();
    r.ax = code;
    m.farCall(entry);
    Word answer = m.regs().ax;
    m.regs().sp = static_cast<Word>(m.regs().sp + 2 * arguments.size());
    m.regs().bp = savedBp;
    return answer;
}

std::string ServiceRequestFrame::moduleName() const {
    return m_.segment(m_.regs().es).text(m_.regs().dx);
}

std::span<const Byte> ServiceRequestFrame::recordEntryBytes() const {
    return m_.segment(m_.regs().es).bytes(m_.regs().bx, kFarPointerBytes);
}

void ServiceRequestFrame::setRecordEntry(FarAddress entry) {
    m_.segment(m_.regs().es).setFarAddress(m_.regs().bx, entry);
}

std::string ServiceRequestFrame::fileName() const {
    return m_.segment(m_.regs().es).text(m_.regs().di);
}

FarAddress ServiceRequestFrame::programAt() const {
    return stackFarPointer(m_, m_.regs().bp);
}

FarAddress ServiceRequestFrame::parametersAt() const {
    return stackFarPointer(m_, static_cast<Word>(m_.regs().bp + kFarPointerBytes));
}

std::string ServiceRequestFrame::program() const {
    FarAddress at = programAt();
    return m_.segment(at.segment).text(at.offset);
}

std::string ServiceRequestFrame::parameters() const {
    FarAddress at = parametersAt();
    return m_.segment(at.segment).text(at.offset);
}

Word ModuleCallFrame::word(int i) const {
    return m_.segment(m_.regs().ss).word(static_cast<Word>(m_.regs().bp + 2 * i));
}

Byte ModuleCallFrame::byte(int i) const {
    return static_cast<Byte>(word(i) & 0xFF);
}

std::string ModuleCallFrame::text(int i) const {
    return m_.segment(m_.regs().ds).text(word(i));
}

}  // namespace platform
