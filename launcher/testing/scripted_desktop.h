// A scripted desktop for the launcher's unit tests: it answers the service interrupt and the
// modules' far entries as each test chooses, and records every request with its registers and
// the bytes it pointed at, in the order the requests came. A scripted console beside it hands
// out chosen keys and records their place among the requests.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "launcher/console.h"
#include "platform/desktop_contract.h"
#include "platform/real_mode.h"

namespace launcher::testing {

struct RecordedRequest {
    enum class Kind { kService, kModuleCall, kKeyWait };
    Kind kind = Kind::kService;
    std::string module;           // ModuleCall: the module whose entry was entered
    pc::Registers registers;      // as they were when the request came
    std::vector<pc::Byte> entry;  // kBindModule, kProbeModule: the four entry bytes at ES:BX
    std::string name;             // the text at ES:DX (kBindModule to kProbeModule), ES:DI
                                  // (kFindFile) or the program name (kRunProgram)
    std::string parameters;       // kRunProgram: the parameter text
    std::vector<pc::Word> words;  // the argument words at SS:BP (four far-pointer words for
                                  // kRunProgram)
    std::string text;             // ModuleCall of kCsrDrawText: the text its argument points at
    pc::Word answer = 0;

    // A short form for comparing sequences: "E0 0206 DMCSR", "E0 0204 ENGINE ''",
    // "CSR 2044 100 220", "CSR 2049 1", "CSR 2052 place.", "DMGUF 0001", "KEY".
    std::string summary() const;
};

class ScriptedDesktop {
  public:
    // Installs the service interrupt on the machine.
    explicit ScriptedDesktop(pc::Machine& m);

    // Where each module's entry is, once bound.
    static constexpr pc::FarAddress kDmcsrEntry = {0x0010, 0xD000};
    static constexpr pc::FarAddress kDmgufEntry = {0x0010, 0xD100};
    static constexpr pc::FarAddress kPrgufEntry = {0x0010, 0xD200};

    // The test's choices.
    std::set<std::string> modules = {std::string(pc::kDmcsr), std::string(pc::kDmguf),
                                     std::string(pc::kPrguf)};
    pc::Word bindAnswer = 1;      // the answer to binding a module that is there
    pc::Byte versionByte = 0x40;  // kCsrQueryVersion answers it with 5Ah in the high byte
    pc::Word startUpAnswer = 0;   // kCsrStartUp
    pc::Word functionAnswer = 0;  // every other DMCSR function
    pc::Word runAnswer = 0;       // kRunProgram
    // kFindFile: by default only "ENGINE.PDM" is there.
    std::function<pc::Word(const std::string&)> findFileAnswer = [](const std::string& name) {
        return pc::Word(name == "ENGINE.PDM" ? 1 : 0);
    };

    std::vector<RecordedRequest> log;
    std::vector<std::string> summaries() const;
    void noteKeyWait();

  private:
    void service(pc::Machine& m);
    void moduleCall(pc::Machine& m, const std::string& module);
    pc::Machine& machine_;
};

// Keys for the prompt's waits, one byte each; nothing left means the input has ended. Each
// wait is noted in the desktop's log, and each echoed byte kept.
struct ScriptedConsole {
    ScriptedConsole(ScriptedDesktop& desktop, std::deque<pc::Byte> keys);
    ScriptedConsole(const ScriptedConsole&) = delete;
    ScriptedConsole& operator=(const ScriptedConsole&) = delete;
    ScriptedDesktop& desktop;
    std::deque<pc::Byte> keys;
    std::vector<pc::Byte> echoed;
    Console console;
};

}  // namespace launcher::testing
