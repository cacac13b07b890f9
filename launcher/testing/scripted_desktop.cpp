// The scripted desktop of the launcher's unit tests.
#include "launcher/testing/scripted_desktop.h"

#include "platform/desktop_contract.h"
#include "platform/hex_word.h"

namespace launcher::testing {
namespace {

// Whether a code, in either form, is the given DMCSR function.
bool isFunction(pc::Word code, pc::CsrFunction function) {
    return pc::shortCsrCode(code) == pc::shortCsrCode(function);
}

}  // namespace

std::string RecordedRequest::summary() const {
    switch (kind) {
        case Kind::kKeyWait:
            return "KEY";
        case Kind::kService: {
            std::string s = "E0 " + pc::hexWord(registers.ax);
            if (registers.ax == pc::kRunProgram) return s + " " + name + " '" + parameters + "'";
            return s + " " + name;
        }
        case Kind::kModuleCall: {
            std::string s =
                (module == pc::kDmcsr ? "CSR" : module) + " " + pc::hexWord(registers.ax);
            if (isFunction(registers.ax, pc::kCsrDrawText)) return s + " " + text;
            for (pc::Word w : words) {
                s += ' ';
                s += std::to_string(isFunction(registers.ax, pc::kCsrSetStyle) ? w & 0xFF : w);
            }
            return s;
        }
    }
    return "?";
}

ScriptedDesktop::ScriptedDesktop(pc::Machine& m) : machine_(m) {
    m.setInterrupt(pc::kServiceInterrupt, [this](pc::Machine& mm) { service(mm); });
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

void ScriptedDesktop::service(pc::Machine& m) {
    RecordedRequest r;
    r.registers = m.regs();
    pc::Registers& regs = m.regs();
    pc::DataSegment& es = m.segment(regs.es);
    pc::Word answer = pc::kAnswerFailed;
    switch (regs.ax) {
        case pc::kBindModule:
        case pc::kProbeModule: {
            auto bytes = es.bytes(regs.bx, 4);
            r.entry.assign(bytes.begin(), bytes.end());
            r.name = es.text(regs.dx);
            bool there = modules.contains(r.name);
            if (regs.ax == pc::kBindModule) {
                answer = there ? bindAnswer : pc::kAnswerNotThere;
                if (there) {
                    pc::FarAddress entry = r.name == pc::kDmcsr   ? kDmcsrEntry
                                           : r.name == pc::kDmguf ? kDmgufEntry
                                                                  : kPrgufEntry;
                    es.setFarAddress(regs.bx, entry);
                    std::string module = r.name;
                    m.setFarEntry(entry,
                                  [this, module](pc::Machine& mm) { moduleCall(mm, module); });
                }
            } else {
                answer = there ? pc::kAnswerThere : pc::kAnswerNotThere;
            }
            break;
        }
        case pc::kReleaseModule:
            r.name = es.text(regs.dx);
            answer = pc::kAnswerDone;
            break;
        case pc::kFindFile:
            r.name = es.text(regs.di);
            answer = findFileAnswer(r.name);
            break;
        case pc::kRunProgram: {
            pc::DataSegment& ss = m.segment(regs.ss);
            for (int i = 0; i < 4; ++i)
                r.words.push_back(ss.word(static_cast<pc::Word>(regs.bp + 2 * i)));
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

void ScriptedDesktop::moduleCall(pc::Machine& m, const std::string& module) {
    RecordedRequest r;
    r.kind = RecordedRequest::Kind::kModuleCall;
    r.module = module;
    r.registers = m.regs();
    pc::Registers& regs = m.regs();
    pc::DataSegment& ss = m.segment(regs.ss);
    for (int i = 0; i < pc::csrArgumentWords(regs.ax); ++i)
        r.words.push_back(ss.word(static_cast<pc::Word>(regs.bp + 2 * i)));
    if (isFunction(regs.ax, pc::kCsrDrawText)) r.text = m.segment(regs.ds).text(r.words[0]);
    pc::Word answer = 0;  // DMGUF's functions are not used: any call answers 0
    if (module == pc::kDmcsr) {
        if (regs.ax == pc::shortCsrCode(pc::kCsrQueryVersion))
            answer = static_cast<pc::Word>(0x5A00 | versionByte);
        else if (isFunction(regs.ax, pc::kCsrStartUp))
            answer = startUpAnswer;
        else
            answer = functionAnswer;
    }
    r.answer = answer;
    regs.ax = answer;
    log.push_back(r);
}

ScriptedConsole::ScriptedConsole(ScriptedDesktop& d, std::deque<pc::Byte> k)
    : desktop(d), keys(std::move(k)) {
    console.readKey = [this]() -> std::optional<pc::Byte> {
        desktop.noteKeyWait();
        if (keys.empty()) return std::nullopt;
        pc::Byte key = keys.front();
        keys.pop_front();
        return key;
    };
    console.write = [this](pc::Byte b) { echoed.push_back(b); };
}

}  // namespace launcher::testing
