// The launcher's main sequence and the start-up and shut-down of the desktop services.
#include "launcher/main_sequence.h"

#include "launcher/disk_prompt.h"

namespace launcher {
namespace {

// Each way a run ends: its exit code, and for exit code 1 the one line that says why.
struct Ending {
    Outcome outcome;
    int exitCode;
    std::string_view message;
};
constexpr Ending kEndings[] = {
    // outcome               exit code            message
    {Outcome::kDone, kExitDone, ""},
    {Outcome::kNoDmcsr, kExitServicesFailed,
     "the desktop's services did not start: the desktop has no module DMCSR"},
    {Outcome::kStartUpRefused, kExitServicesFailed,
     "the desktop's services did not start: the desktop refused the start-up call"},
    {Outcome::kNoDmguf, kExitServicesFailed,
     "the desktop's services did not start: the desktop has no module DMGUF"},
    {Outcome::kInputEnded, kExitServicesFailed,
     "the keyboard input ended at the disk prompt: no key can come"},
};

const Ending& endingOf(Outcome outcome) {
    for (const Ending& ending : kEndings) {
        if (ending.outcome == outcome) return ending;
    }
    return kEndings[0];  // every outcome has its row
}

}  // namespace

int exitCodeOf(Outcome outcome) {
    return endingOf(outcome).exitCode;
}

std::string_view messageOf(Outcome outcome) {
    return endingOf(outcome).message;
}

Outcome startServices(Services& services) {
    // The desktop's answer to this binding does not change the flow; it only names the reason
    // when the start-up call then fails.
    const Word bound = bindDmcsr(services);
    if (csrCall(services, platform::kCsrStartUp) == platform::kAnswerFailed)
        return bound == platform::kAnswerNotThere ? Outcome::kNoDmcsr : Outcome::kStartUpRefused;
    if (!bindDmgufAndPrguf(services)) {
        csrCall(services, platform::kCsrShutDown);
        releaseDmcsr(services);
        return Outcome::kNoDmguf;
    }
    return Outcome::kDone;
}

void stopServices(Services& services) {
    releaseDmguf(services);
    csrCall(services, platform::kCsrShutDown);
    releaseDmcsr(services);
}

Outcome runLauncher(Services& services, ConsoleCalls& console) {
    if (const Outcome started = startServices(services); started != Outcome::kDone) return started;

    Word engineFound = findFile(services, services.data.engineFile);
    csrCall(services, platform::kCsrClear);
    if (engineFound == platform::kAnswerNotThere) {
        // The first look at drive A comes before any prompt; the current directory is not
        // looked at again.
        while (findFile(services, services.data.engineOnDriveA) == platform::kAnswerNotThere) {
            if (promptForDisk(services, console) == KeyWait::kInputEnded) {
                stopServices(services);
                return Outcome::kInputEnded;
            }
        }
    }
    // "ENGINE" in every case, also when the file was found only on drive A. The answer is not
    // examined.
    runProgram(services, services.data.engineProgram, services.data.parameterText);
    stopServices(services);
    return Outcome::kDone;
}

}  // namespace launcher
