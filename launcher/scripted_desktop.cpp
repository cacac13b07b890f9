// The scripted desktop of the launcher's unit tests.
#include "launcher/scripted_desktop.h"

#include "launcher/services.h"
#include "platform/hex_word.h"

namespace launcher {
namespace {

// The DMCSR function a code stands for under either form (with or without the top bits).
pc::Word functionOf(pc::Word code) {
    // Drops the top four bits, so 2049h and 0049h both come out as 049h and one case label covers
    // both forms.
    return static_cast<pc::Word>(code & 0x0FFF);
}

// How many argument words each DMCSR function takes.
std::size_t argumentCount(pc::Word code) {
    // moduleCall reads this many words from SS:BP, whichever module was entered. A function
    // without a case here is logged with no arguments, so its words would be missing from the log.
    switch (functionOf(code)) {
        case 0x044:
            return 2;
        case 0x049:
        case 0x052:
            return 1;
        default:
            return 0;
    }
}

}  // namespace

// Gives the one-line form that tests compare whole call sequences with, such as "E0 0206 DMCSR"
// for a bind or "CSR 00D5" for a module call.
std::string RecordedRequest::summary() const {
    switch (kind) {
        case Kind::KeyWait:
            return "KEY";
        case Kind::Service: {
            std::string s = "E0 " + pc::hexWord(registers.ax);
            // The quotes keep an empty parameter text visible in the line.
            if (registers.ax == kRunProgramRequest) return s + " " + name + " '" + parameters + "'";
            return s + " " + name;
        }
        case Kind::ModuleCall: {
            std::string s = (module == "DMCSR" ? "CSR" : module) + " " + pc::hexWord(registers.ax);
            if (functionOf(registers.ax) == 0x052) return s + " " + text;
            for (pc::Word w : words) {
                s += ' ';
                // Function 049h takes a byte, and the high half of its stack word carries nothing:
                // a word of EE01h prints as 1.
                s += std::to_string(functionOf(registers.ax) == 0x049 ? w & 0xFF : w);
            }
            return s;
        }
    }
    return "?";
}

ScriptedDesktop::ScriptedDesktop(pc::Machine& m) : machine_(m) {
    // The handler keeps a pointer to this object, so the desktop must stay where it was built for
    // as long as the machine can raise the interrupt.
    m.setInterrupt(kServiceInterrupt, [this](pc::Machine& mm) { service(mm); });
}

std::vector<std::string> ScriptedDesktop::summaries() const {
    std::vector<std::string> out;
    for (const RecordedRequest& r : log)
        out.push_back(r.summary());
    return out;
}

// Key waits go into the same log as requests and calls, so a test can check their order against
// each other.
void ScriptedDesktop::noteKeyWait() {
    RecordedRequest r;
    r.kind = RecordedRequest::Kind::KeyWait;
    r.registers = machine_.regs();
    log.push_back(r);
}

void ScriptedDesktop::service(pc::Machine& m) {
    RecordedRequest r;
    // Copied before the answer overwrites AX, so the log shows the registers as the caller set
    // them.
    r.registers = m.regs();
    pc::Registers& regs = m.regs();
    pc::DataSegment& es = m.segment(regs.es);
    // Stays the answer for a request that has no case below.
    pc::Word answer = 0xFFFF;
    switch (regs.ax) {
        case kBindModuleRequest:
        case kProbeModuleRequest: {
            // Read before a bind writes the new entry, so the log keeps what the record held when
            // the request came in.
            auto bytes = es.bytes(regs.bx, 4);
            r.entry.assign(bytes.begin(), bytes.end());
            r.name = es.text(regs.dx);
            bool there = modules.contains(r.name);
            if (regs.ax == kBindModuleRequest) {
                answer = there ? bindAnswer : 0;
                if (there) {
                    pc::FarAddress entry = r.name == "DMCSR"   ? kDmcsrEntry
                                           : r.name == "DMGUF" ? kDmgufEntry
                                                               : kPrgufEntry;
                    es.setFarAddress(regs.bx, entry);
                    // The handler runs long after this request's r is gone, so it captures its own
                    // copy of the name.
                    std::string module = r.name;
                    m.setFarEntry(entry,
                                  [this, module](pc::Machine& mm) { moduleCall(mm, module); });
                }
            } else {
                // A probe only answers; it leaves the record and the machine's far entries alone.
                answer = there ? 1 : 0;
            }
            break;
        }
        case kReleaseModuleRequest:
            r.name = es.text(regs.dx);
            // The far entry stays registered, so a call through a record that still holds it
            // reaches moduleCall even after the release.
            answer = 0;
            break;
        case kFindFileRequest:
            r.name = es.text(regs.di);
            answer = findFileAnswer(r.name);
            break;
        case kRunProgramRequest: {
            pc::DataSegment& ss = m.segment(regs.ss);
            // Two far pointers, each offset first: words 0 and 1 locate the program name, words 2
            // and 3 the parameters.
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
    r.kind = RecordedRequest::Kind::ModuleCall;
    r.module = module;
    r.registers = m.regs();
    pc::Registers& regs = m.regs();
    pc::DataSegment& ss = m.segment(regs.ss);
    for (std::size_t i = 0; i < argumentCount(regs.ax); ++i)
        r.words.push_back(ss.word(static_cast<pc::Word>(regs.bp + 2 * i)));
    // The single argument is an offset in DS; argumentCount gives 1 for this function, so words[0]
    // exists.
    if (functionOf(regs.ax) == 0x052) r.text = m.segment(regs.ds).text(r.words[0]);
    pc::Word answer = 0;  // DMGUF's functions are not used: any call answers 0
    if (module == "DMCSR") {
        // The version query is matched on the whole of AX, start-up on its low 12 bits only. A
        // versionByte of 21h is answered as 5A21h.
        if (regs.ax == kCsrQueryVersion)
            answer = static_cast<pc::Word>(0x5A00 | versionByte);
        else if (functionOf(regs.ax) == functionOf(kCsrStartUp))
            answer = startUpAnswer;
        else
            answer = functionAnswer;
    }
    r.answer = answer;
    regs.ax = answer;
    log.push_back(r);
}

// Both callbacks hold a pointer to this object and the desktop is held by reference, so neither
// may go away while the console is in use.
ScriptedConsole::ScriptedConsole(ScriptedDesktop& d, std::deque<pc::Byte> k)
    : desktop(d), keys(std::move(k)) {
    console.readKey = [this]() -> std::optional<pc::Byte> {
        // Noted before the queue is looked at, so a wait that finds no key, and so ends the input,
        // is logged too.
        desktop.noteKeyWait();
        if (keys.empty()) return std::nullopt;
        pc::Byte key = keys.front();
        keys.pop_front();
        return key;
    };
    console.write = [this](pc::Byte b) { echoed.push_back(b); };
}

}  // namespace launcher
