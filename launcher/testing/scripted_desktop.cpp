// The scripted desktop of the launcher's unit tests.
#include "launcher/testing/scripted_desktop.h"

#include "platform/host/hex_word.h"
#include "platform/real_mode/desktop_contract.h"

namespace launcher::testing {
namespace {

// Whether a code, in either form, is the given DMCSR function.
bool isFunction(platform::Word code, platform::CsrFunction function) {
    return platform::shortCsrCode(code) == platform::shortCsrCode(function);
}

}  // namespace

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
            if (isFunction(registers.ax, platform::kCsrDrawText)) return s + " " + text;
            for (platform::Word w : words) {
                s += ' ';
                s +=
                    std::to_string(isFunction(registers.ax, platform::kCsrSetStyle) ? w & 0xFF : w);
            }
            return s;
        }
    }
    return "?";
}

ScriptedDesktop::ScriptedDesktop(platform::Machine& m) : machine_(m) {
    m.setInterrupt(platform::kServiceInterrupt, [this](platform::Machine& mm) { service(mm); });
}

std::vector<std::string> ScriptedDesktop::summaries() const {
    std::vector<std::string> out;
    for (const RecordedRequest& r : log)
        out.push_back(r.summary());
    return out;
}

void ScriptedDesktop::noteKeyWait() {
    RecordedRequest r;
    r.kind = RecordedRequest::Kind::kKeyWait;
    r.registers = machine_.regs();
    log.push_back(r);
}

void ScriptedDesktop::service(platform::Machine& m) {
    RecordedRequest r;
    r.registers = m.regs();
    platform::Registers& regs = m.regs();
    platform::DataSegment& es = m.segment(regs.es);
    platform::Word answer = platform::kAnswerFailed;
    switch (regs.ax) {
        case platform::kBindModule:
        case platform::kProbeModule: {
            auto bytes = es.bytes(regs.bx, 4);
            r.entry.assign(bytes.begin(), bytes.end());
            r.name = es.text(regs.dx);
            bool there = modules.contains(r.name);
            if (regs.ax == platform::kBindModule) {
                answer = there ? bindAnswer : platform::kAnswerNotThere;
                if (there) {
                    platform::FarAddress entry = r.name == platform::kDmcsr   ? kDmcsrEntry
                                                 : r.name == platform::kDmguf ? kDmgufEntry
                                                                              : kPrgufEntry;
                    es.setFarAddress(regs.bx, entry);
                    std::string module = r.name;
                    m.setFarEntry(
                        entry, [this, module](platform::Machine& mm) { moduleCall(mm, module); });
                }
            } else {
                answer = there ? platform::kAnswerThere : platform::kAnswerNotThere;
            }
            break;
        }
        case platform::kReleaseModule:
            r.name = es.text(regs.dx);
            answer = platform::kAnswerDone;
            break;
        case platform::kFindFile:
            r.name = es.text(regs.di);
            answer = findFileAnswer(r.name);
            break;
        case platform::kRunProgram: {
            platform::DataSegment& ss = m.segment(regs.ss);
            for (int i = 0; i < 4; ++i)
                r.words.push_back(ss.word(static_cast<platform::Word>(regs.bp + 2 * i)));
            r.name = m.segment(r.words[1]).text(r.words[0]);
            r.parameters = m.segment(r.words[3]).text(r.words[2]);
            answer = runAnswer;
            break;
        }
        default:
            break;
    }
    r.answer = answer;
    regs.ax = answer;
    log.push_back(r);
}

void ScriptedDesktop::moduleCall(platform::Machine& m, const std::string& module) {
    RecordedRequest r;
    r.kind = RecordedRequest::Kind::kModuleCall;
    r.module = module;
    r.registers = m.regs();
    platform::Registers& regs = m.regs();
    platform::DataSegment& ss = m.segment(regs.ss);
    for (int i = 0; i < platform::csrArgumentWords(regs.ax); ++i)
        r.words.push_back(ss.word(static_cast<platform::Word>(regs.bp + 2 * i)));
    if (isFunction(regs.ax, platform::kCsrDrawText)) r.text = m.segment(regs.ds).text(r.words[0]);
    platform::Word answer = 0;  // DMGUF's functions are not used: any call answers 0
    if (module == platform::kDmcsr) {
        if (regs.ax == platform::shortCsrCode(platform::kCsrQueryVersion))
            answer = static_cast<platform::Word>(0x5A00 | versionByte);
        else if (isFunction(regs.ax, platform::kCsrStartUp))
            answer = startUpAnswer;
        else
            answer = functionAnswer;
    }
    r.answer = answer;
    regs.ax = answer;
    log.push_back(r);
}

ScriptedConsole::ScriptedConsole(ScriptedDesktop& d, std::deque<platform::Byte> k)
    : desktop(d), keys(std::move(k)) {
    console.readKey = [this]() -> std::optional<platform::Byte> {
        desktop.noteKeyWait();
        if (keys.empty()) return std::nullopt;
        platform::Byte key = keys.front();
        keys.pop_front();
        return key;
    };
    console.write = [this](platform::Byte b) { echoed.push_back(b); };
}

}  // namespace launcher::testing
