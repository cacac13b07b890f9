// The scripted desktop of the launcher's unit tests.
#include "launcher/testing/scripted_desktop.h"

#include "platform/host/hex_word.h"
#include "platform/real_mode/desktop_calls.h"
#include "platform/real_mode/desktop_contract.h"

namespace launcher::testkit {
namespace {

// Whether a code, in either form, is the given DMCSR function.
bool isFunction(platform::Word code, platform::CsrFunction function) {
    // Both sides are brought to the short form, so a function is recognised whether the launcher
    // sent 2049h or, under the old class, 0049h.
    return platform::shortCsrCode(code) == platform::shortCsrCode(function);
}

// The four bytes of the entry in the record that a binding or a probe passes.
std::vector<platform::Byte> entryBytes(const platform::ServiceRequestFrame& request) {
    // Copied into a vector, so the log keeps these bytes when the record is written later.
    std::span<const platform::Byte> bytes = request.recordEntryBytes();
    return {bytes.begin(), bytes.end()};
}

}  // namespace

// Codes are printed in hex and argument words in decimal, so expected sequences can be written as
// plain strings.
std::string RecordedRequest::summary() const {
    switch (kind) {
        case Kind::kKeyWait:
            return "KEY";
        case Kind::kService: {
            std::string s = "E0 " + platform::hexWord(registers.ax);
            if (registers.ax == platform::kRunProgram)
                return s + " " + name + " '" + parameters + "'";
            return s + " " + name;
        }
        case Kind::kModuleCall: {
            std::string s = (module == platform::kDmcsr ? "CSR" : module) + " " +
                            platform::hexWord(registers.ax);
            // The text replaces its argument word, which is only an offset and would tie
            // expectations to the data layout.
            if (isFunction(registers.ax, platform::kCsrDrawText)) return s + " " + text;
            for (platform::Word w : words) {
                s += ' ';
                // The style argument is a byte whose stack word has a meaningless high half: EE01h
                // prints as 1.
                s +=
                    std::to_string(isFunction(registers.ax, platform::kCsrSetStyle) ? w & 0xFF : w);
            }
            return s;
        }
    }
    return "?";
}

// The handler holds this object's address, so the desktop must stay in place while the machine can
// raise the interrupt. Module entries are installed later, by each successful bind.
ScriptedDesktop::ScriptedDesktop(platform::Machine& m) : machine_(m) {
    m.setInterrupt(platform::kServiceInterrupt, [this](platform::Machine& mm) { service(mm); });
}

std::vector<std::string> ScriptedDesktop::summaries() const {
    std::vector<std::string> out;
    out.reserve(log.size());
    for (const RecordedRequest& r : log)
        out.push_back(r.summary());
    return out;
}

// Key waits share the log with the requests, so a test can check at which point the launcher
// stopped for a key.
void ScriptedDesktop::noteKeyWait() {
    RecordedRequest r;
    r.kind = RecordedRequest::Kind::kKeyWait;
    r.registers = machine_.regs();
    log.push_back(r);
}

void ScriptedDesktop::service(platform::Machine& m) {
    platform::ServiceRequestFrame request(m);
    RecordedRequest r;
    r.registers = m.regs();
    // Stands for any request the switch doesn't know; such a request is still answered and logged.
    platform::Word answer = platform::kAnswerFailed;
    switch (request.request()) {
        case platform::kBindModule: {
            // Read before setRecordEntry below replaces them, so a first bind logs the signature
            // bytes.
            r.entry = entryBytes(request);
            r.name = request.moduleName();
            // A missing module leaves its record untouched and gets no far entry, but the request
            // is logged all the same.
            if (!modules.contains(r.name)) {
                answer = platform::kAnswerNotThere;
                break;
            }
            platform::FarAddress entry = r.name == platform::kDmcsr   ? kDmcsrEntry
                                         : r.name == platform::kDmguf ? kDmgufEntry
                                                                      : kPrgufEntry;
            request.setRecordEntry(entry);
            // The handler keeps its own copy of the name, because r is gone when the entry is
            // called.
            m.setFarEntry(
                entry, [this, module = r.name](platform::Machine& mm) { moduleCall(mm, module); });
            // The entry is already written and installed by now, whatever answer the test chose.
            answer = bindAnswer;
            break;
        }
        case platform::kProbeModule:
            r.entry = entryBytes(request);
            r.name = request.moduleName();
            // A probe writes nothing to the record; it only says whether the name is in modules.
            answer = modules.contains(r.name) ? platform::kAnswerThere : platform::kAnswerNotThere;
            break;
        case platform::kReleaseModule:
            r.name = request.moduleName();
            // Done is answered even for a module that was never bound, and an installed far entry
            // stays.
            answer = platform::kAnswerDone;
            break;
        case platform::kFindFile:
            r.name = request.fileName();
            answer = findFileAnswer(r.name);
            break;
        case platform::kRunProgram: {
            platform::FarAddress programAt = request.programAt();
            platform::FarAddress parametersAt = request.parametersAt();
            r.words = {programAt.offset, programAt.segment, parametersAt.offset,
                       parametersAt.segment};
            r.name = request.program();
            r.parameters = request.parameters();
            answer = runAnswer;
            break;
        }
        default:
            break;
    }
    r.answer = answer;
    request.answer(answer);
    log.push_back(r);
}

void ScriptedDesktop::moduleCall(platform::Machine& m, const std::string& module) {
    platform::ModuleCallFrame call(m);
    RecordedRequest r;
    r.kind = RecordedRequest::Kind::kModuleCall;
    r.module = module;
    r.registers = m.regs();
    // The count comes from the function code, since the stack doesn't say how many words the
    // caller pushed.
    for (int i = 0; i < platform::csrArgumentWords(call.code()); ++i)
        r.words.push_back(call.word(i));
    if (isFunction(call.code(), platform::kCsrDrawText)) r.text = call.text(0);
    platform::Word answer = 0;  // DMGUF's functions are not used: any call answers 0
    if (module == platform::kDmcsr) {
        // Only the short form counts as the version query; the long form would fall through to
        // functionAnswer. With versionByte 40h the answer is 5A40h.
        if (call.code() == platform::shortCsrCode(platform::kCsrQueryVersion))
            answer = static_cast<platform::Word>(0x5A00 | versionByte);
        else if (isFunction(call.code(), platform::kCsrStartUp))
            answer = startUpAnswer;
        else
            answer = functionAnswer;
    }
    r.answer = answer;
    call.answer(answer);
    log.push_back(r);
}

ScriptedConsole::ScriptedConsole(ScriptedDesktop& d, std::deque<platform::Byte> k)
    : desktop(d), keys(std::move(k)) {
    // The wait is noted before the queue is checked, so the read that finds the input ended also
    // appears as "KEY".
    console.readKey = [this]() -> std::optional<platform::Byte> {
        desktop.noteKeyWait();
        if (keys.empty()) return std::nullopt;
        platform::Byte key = keys.front();
        keys.pop_front();
        return key;
    };
    console.write = [this](platform::Byte b) { echoed.push_back(b); };
}

}  // namespace launcher::testkit
