// A scripted desktop for the launcher's unit tests: it answers the service interrupt and the
// modules' far entries as each test chooses, and records every request with its registers and
// the bytes it pointed at, in the order the requests came. It reads the requests through the
// frames of platform/real_mode/desktop_calls.h, as the stand-in desktop does. A scripted console
// beside it hands out chosen keys and records their place among the requests.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "launcher/console_calls.h"
#include "platform/real_mode/desktop_contract.h"
#include "platform/real_mode/real_mode.h"

namespace launcher::testkit {

struct RecordedRequest {
    enum class Kind { kService, kModuleCall, kKeyWait };
    Kind kind = Kind::kService;
    std::string module;                 // ModuleCall: the module whose entry was entered
    platform::Registers registers;      // as they were when the request came
    std::vector<platform::Byte> entry;  // kBindModule, kProbeModule: the four entry bytes at ES:BX
    std::string name;                   // the text at ES:DX (kBindModule to kProbeModule), ES:DI
                                        // (kFindFile) or the program name (kRunProgram)
    std::string parameters;             // kRunProgram: the parameter text
    std::vector<platform::Word> words;  // the argument words at SS:BP (four far-pointer words for
                                        // kRunProgram)
    std::string text;  // ModuleCall of kCsrDrawText: the text its argument points at
    platform::Word answer = 0;

    // A short form for comparing sequences: "E0 0206 DMCSR", "E0 0204 ENGINE ''",
    // "CSR 2044 100 220", "CSR 2049 1", "CSR 2052 place.", "DMGUF 0001", "KEY".
    std::string summary() const;
};

class ScriptedDesktop {
  public:
    // Installs the service interrupt on the machine.
    explicit ScriptedDesktop(platform::Machine& m);

    // Where each module's entry is, once bound.
    static constexpr platform::FarAddress kDmcsrEntry = {0x0010, 0xD000};
    static constexpr platform::FarAddress kDmgufEntry = {0x0010, 0xD100};
    static constexpr platform::FarAddress kPrgufEntry = {0x0010, 0xD200};

    // The test's choices.
    std::set<std::string> modules = {std::string(platform::kDmcsr), std::string(platform::kDmguf),
                                     std::string(platform::kPrguf)};
    platform::Word bindAnswer = 1;      // the answer to binding a module that is there
    platform::Byte versionByte = 0x40;  // kCsrQueryVersion answers it with 5Ah in the high byte
    platform::Word startUpAnswer = 0;   // kCsrStartUp
    platform::Word functionAnswer = 0;  // every other DMCSR function
    platform::Word runAnswer = 0;       // kRunProgram
    // kFindFile: by default only "ENGINE.PDM" is there.
    std::function<platform::Word(const std::string&)> findFileAnswer = [](const std::string& name) {
        return platform::Word(name == "ENGINE.PDM" ? 1 : 0);
    };

    std::vector<RecordedRequest> log;
    std::vector<std::string> summaries() const;
    void noteKeyWait();

  private:
    void service(platform::Machine& m);
    void moduleCall(platform::Machine& m, const std::string& module);
    platform::Machine& machine_;
};

// Keys for the prompt's waits, one byte each; nothing left means the input has ended. Each
// wait is noted in the desktop's log, and each echoed byte kept.
struct ScriptedConsole {
    ScriptedConsole(ScriptedDesktop& desktop, std::deque<platform::Byte> keys);
    ScriptedConsole(const ScriptedConsole&) = delete;
    ScriptedConsole& operator=(const ScriptedConsole&) = delete;
    ScriptedDesktop& desktop;
    std::deque<platform::Byte> keys;
    std::vector<platform::Byte> echoed;
    ConsoleCalls console;
};

}  // namespace launcher::testkit
