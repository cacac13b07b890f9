// The stand-in desktop: its service interrupt, its modules, its run request and its trace.
#include "desktop/desktop.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

#include "desktop/file_lookup.h"
#include "desktop/program_runner.h"
#include "platform/host/message_text.h"
#include "platform/host/write_all.h"
#include "platform/real_mode/desktop_calls.h"
#include "platform/terminal/terminal_size.h"

namespace desktop {
namespace {

// Where the modules' entries lie: one segment each, in 16 KiB steps from C000h up to FC00h,
// the last step below the top of the real-mode address space; a segment past it would wrap
// round to 0000h and, further on, to the segments of the launcher's data and of the modules.
constexpr std::string_view kKnownModules[] = {platform::kDmcsr, platform::kDmguf, platform::kPrguf};
constexpr platform::Word kFirstModuleSegment = 0xC000;
constexpr platform::Word kLastModuleSegment = 0xFC00;
constexpr platform::Word kModuleSegmentStep = 0x0400;
constexpr std::size_t kOtherModuleRoom =
    (kLastModuleSegment - kFirstModuleSegment) / kModuleSegmentStep + 1 - std::size(kKnownModules);

// The extension a program name without one is given.
constexpr std::string_view kProgramExtension = ".PDM";

// The segment of the module in the given place: 0 for DMCSR, 1 DMGUF, 2 PRGUF, then the others.
platform::Word moduleSegment(std::size_t place) {
    return static_cast<platform::Word>(kFirstModuleSegment + kModuleSegmentStep * place);
}

// The DMCSR function a code stands for under the desktop's version; none for a code in the
// other form.
std::optional<platform::Word> csrFunctionOf(platform::Word code, std::uint8_t version) {
    if (code == platform::shortCsrCode(platform::kCsrQueryVersion))
        return platform::kCsrQueryVersion;
    if (platform::isOldDesktop(version)) {
        if (code != platform::shortCsrCode(code)) return std::nullopt;
        return platform::fullCsrCode(code);
    }
    if (code != platform::fullCsrCode(code)) return std::nullopt;
    return code;
}

}  // namespace

StandInDesktop::StandInDesktop(Settings settings, Terminal terminal)
    : settings_(std::move(settings)), terminal_(std::move(terminal)) {
    // The known modules keep their segments whether they are there or not; any other module
    // listed gets the next free one.
    std::size_t others = 0;
    for (const std::string& name : settings_.modules) {
        if (modules_.contains(name)) continue;
        auto known = std::find(std::begin(kKnownModules), std::end(kKnownModules), name);
        const std::size_t place = known != std::end(kKnownModules)
                                      ? static_cast<std::size_t>(known - std::begin(kKnownModules))
                                      : std::size(kKnownModules) + others++;
        modules_[name].entry = {0x0000, moduleSegment(place)};
    }
    if (others > kOtherModuleRoom)
        throw SettingsError("DESKTOP_MODULES: " + std::to_string(others) +
                            " modules besides DMCSR, DMGUF and PRGUF do not fit in the module "
                            "segments C000h to FC00h (at most " +
                            std::to_string(kOtherModuleRoom) + ")");
    // Opened once the settings are known to be usable: a refused list leaves no file behind.
    if (!settings_.tracePath.empty()) trace_.emplace(settings_.tracePath);
}

StandInDesktop::~StandInDesktop() {
    try {
        flush();
    } catch (const std::exception& e) {
        report(e.what());
    }
}

void StandInDesktop::install(platform::Machine& machine) {
    machine.setInterrupt(platform::kServiceInterrupt,
                         [this](platform::Machine& calling) { service(calling); });
    for (const auto& [name, module] : modules_) {
        if (name == platform::kDmcsr)
            machine.setFarEntry(module.entry,
                                [this](platform::Machine& calling) { csrFunction(calling); });
        else
            machine.setFarEntry(module.entry,
                                [this, moduleName = name](platform::Machine& calling) {
                                    otherModule(calling, moduleName);
                                });
    }
}

void StandInDesktop::flush() {
    if (terminal_.fd < 0) return;
    const TerminalSize size = platform::terminalSize(terminal_.fd);
    std::string bytes = screen_.takeOutput(size);
    // Kept before the write: should the program end during it, the end bytes still fit, as
    // they place the cursor by its row and column.
    keepEndBytes(size);
    if (bytes.empty()) return;
    writeToTerminal(bytes, "cannot draw on the terminal");
}

void StandInDesktop::writeToTerminal(std::string_view bytes, const char* what) {
    const int error = platform::writeAll(terminal_.fd, bytes);
    // EIO: the terminal has hung up. It is then no terminal: nothing more is drawn, and what
    // waits on it (the key wait) ends by its hang-up.
    if (error == EIO) {
        terminal_.fd = -1;
        return;
    }
    if (error != 0) throw std::system_error(error, std::generic_category(), what);
}

void StandInDesktop::redraw() {
    screen_.invalidate();
    flush();
}

void StandInDesktop::echo(platform::Byte byte) {
    if (terminal_.fd < 0) return;  // no terminal: the echo is shown nowhere, as the drawing is
    flush();
    const std::string bytes = screen_.echo(byte, platform::terminalSize(terminal_.fd));
    if (!bytes.empty()) writeToTerminal(bytes, "cannot echo the key");
}

void StandInDesktop::keepEndBytes(TerminalSize size) {
    if (terminal_.keepEndBytes) terminal_.keepEndBytes(screen_.endBytes(size));
}

void StandInDesktop::service(platform::Machine& machine) {
    platform::ServiceRequestFrame request(machine);
    std::string argument;
    platform::Word answer = platform::kAnswerFailed;
    switch (request.request()) {
        case platform::kBindModule: {
            std::string name = request.moduleName();
            argument = traceText(name);
            auto it = modules_.find(name);
            if (it == modules_.end()) {
                answer = platform::kAnswerNotThere;
            } else {
                request.setRecordEntry(it->second.entry);
                it->second.bound = true;
                answer = platform::kAnswerThere;
            }
            break;
        }
        case platform::kProbeModule: {
            // Asks whether the module is there; the record is left as it is.
            std::string name = request.moduleName();
            argument = traceText(name);
            answer = modules_.contains(name) ? platform::kAnswerThere : platform::kAnswerNotThere;
            break;
        }
        case platform::kReleaseModule: {
            std::string name = request.moduleName();
            argument = traceText(name);
            auto it = modules_.find(name);
            if (it != modules_.end() && it->second.bound) {
                it->second.bound = false;
                answer = platform::kAnswerDone;
            }
            break;
        }
        case platform::kFindFile: {
            std::string name = request.fileName();
            argument = traceText(name);
            answer = findDosFile(name, settings_.workingDirectory, settings_.driveA)
                         ? platform::kAnswerThere
                         : platform::kAnswerNotThere;
            break;
        }
        case platform::kRunProgram: {
            std::string program = request.program();
            std::string parameters = request.parameters();
            argument = traceText(program) + " " + traceText(parameters);
            answer = runProgram(program, parameters);
            break;
        }
        default:
            break;
    }
    request.answer(answer);
    trace(serviceTraceLine(request.request(), argument, answer));
}

void StandInDesktop::csrFunction(platform::Machine& machine) {
    platform::ModuleCallFrame call(machine);
    std::vector<std::string> arguments;
    platform::Word answer = platform::kAnswerDone;
    std::optional<platform::Word> function = csrFunctionOf(call.code(), settings_.version);
    if (!modules_.find(platform::kDmcsr)->second.bound || !function) {
        // Released, or a code this version does not know: nothing is done.
        answer = platform::kAnswerFailed;
    } else {
        switch (*function) {
            case platform::kCsrQueryVersion:
                answer = settings_.version;
                break;
            case platform::kCsrStartUp:
                answer = settings_.startUpAnswer;
                break;
            case platform::kCsrShutDown:
                screen_.resetStyle();
                flush();
                break;
            case platform::kCsrClear:
                screen_.clear();
                break;
            case platform::kCsrSetStyle: {
                platform::Byte style = call.byte(0);
                arguments = {std::to_string(style)};
                screen_.setStyle(style);
                break;
            }
            case platform::kCsrSetPosition: {
                platform::Word horizontal = call.word(0);
                platform::Word vertical = call.word(1);
                arguments = {std::to_string(horizontal), std::to_string(vertical)};
                screen_.setPosition(horizontal, vertical);
                break;
            }
            case platform::kCsrDrawText: {
                std::string text = call.text(0);
                arguments = {traceText(text)};
                screen_.drawText(text);
                break;
            }
            case platform::kCsrBeforeKeyWait:
                // The drawing reaches the terminal before the key is awaited, with the cursor
                // where the echo will go.
                screen_.showCursor(true);
                flush();
                break;
            case platform::kCsrAfterKeyWait:
                screen_.showCursor(false);
                break;
            default:
                answer = platform::kAnswerFailed;
                break;
        }
    }
    call.answer(answer);
    trace(moduleTraceLine("CSR", call.code(), arguments, answer));
}

void StandInDesktop::otherModule(platform::Machine& machine, const std::string& name) {
    // The launcher uses no function of these modules; none is provided.
    platform::ModuleCallFrame call(machine);
    call.answer(platform::kAnswerFailed);
    trace(moduleTraceLine(name, call.code(), {}, platform::kAnswerFailed));
}

platform::Word StandInDesktop::runProgram(std::string_view program, std::string_view parameters) {
    flush();
    // The program gets the terminal, from a fresh line below the drawing: a notice there would
    // only stand in its way. Nothing is drawn then, and nothing is left to end.
    if (terminal_.fd >= 0) {
        const TerminalSize size = platform::terminalSize(terminal_.fd);
        const std::string bytes = screen_.release(size);
        keepEndBytes(size);
        writeToTerminal(bytes, "cannot draw on the terminal");
    }
    std::string fileName(program);
    std::size_t colon = fileName.find(':');
    bool driveNamed = colon != std::string::npos;
    if (fileName.find('.', driveNamed ? colon + 1 : 0) == std::string::npos)
        fileName += kProgramExtension;
    // A name without a drive is looked for in the working directory, then on drive A.
    std::optional<std::filesystem::path> file =
        findDosFile(fileName, settings_.workingDirectory, settings_.driveA);
    if (!file && !driveNamed)
        file = findDosFile("A:" + fileName, settings_.workingDirectory, settings_.driveA);

    if (terminal_.suspend) terminal_.suspend();
    RunOutcome outcome;
    if (file)
        outcome = runChild(*file, parameters, terminal_.fd, terminal_.stop);
    else
        outcome.reason = "no " + fileName + (driveNamed ? "" : " in the working directory or") +
                         " on drive A (" + settings_.driveA.string() + ")";
    // The names come from outside: the message line escapes them.
    if (!outcome.ran)
        report("cannot run " + (file ? file->string() : std::string(program)) + ": " +
               outcome.reason);
    if (outcome.endingSignal != 0 && terminal_.end) terminal_.end(outcome.endingSignal);
    if (terminal_.resume) terminal_.resume();
    return outcome.ran ? platform::kAnswerDone : platform::kAnswerFailed;
}

void StandInDesktop::report(const std::string& line) noexcept {
    if (terminal_.errorFd >= 0)
        platform::writeMessageLine(terminal_.errorFd, std::string(kMessagePrefix) + line);
}

void StandInDesktop::trace(const std::string& line) {
    if (trace_) trace_->append(line);
}

}  // namespace desktop
