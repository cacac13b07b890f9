// The launcher's main sequence and the start-up and shut-down of the desktop services.
#include "launcher/main_sequence.h"

#include "launcher/disk_prompt.h"

namespace launcher {

bool startServices(Services& s) {
    bindDmcsr(s);  // the desktop's answer to this binding is not examined
    if (csrCall(s, platform::kCsrStartUp) == platform::kAnswerFailed) return false;
    if (!bindDmgufAndPrguf(s)) {
        csrCall(s, platform::kCsrShutDown);
        releaseDmcsr(s);
        return false;
    }
    return true;
}

void stopServices(Services& s) {
    releaseDmguf(s);
    csrCall(s, platform::kCsrShutDown);
    releaseDmcsr(s);
}

int runLauncher(Services& s, Console& console) {
    if (!startServices(s)) return kExitServicesFailed;

    Word engineFound = findFile(s, s.data.engineFile);
    csrCall(s, platform::kCsrClear);
    if (engineFound == platform::kAnswerNotThere) {
        // The first look at drive A comes before any prompt; the current directory is not
        // looked at again.
        while (findFile(s, s.data.engineOnDriveA) == platform::kAnswerNotThere) {
            if (promptForDisk(s, console) == KeyWait::kInputEnded) {
                stopServices(s);
                return kExitServicesFailed;
            }
        }
    }
    // "ENGINE" in every case, also when the file was found only on drive A. The answer is not
    // examined.
    runProgram(s, s.data.engineProgram, s.data.parameterText);
    stopServices(s);
    return kExitDone;
}

}  // namespace launcher
