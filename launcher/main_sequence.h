// The launcher's main sequence: start the desktop services, find the engine file (in the
// current directory, else on drive A with the disk-swap prompt between the looks), ask the
// desktop to run the engine, stop the services.
#pragma once

#include <string_view>

#include "launcher/console_calls.h"
#include "launcher/services.h"

namespace launcher {

enum ExitCode : int {
    kExitDone = 0,            // after the run request, in every case
    kExitServicesFailed = 1,  // the services did not start (or the keyboard input ended)
};

// How a run ends.
enum class Outcome {
    kDone,            // the run request was made
    kNoDmcsr,         // the services did not start: DMCSR is not there
    kStartUpRefused,  // the services did not start: the start-up call answered -1
    kNoDmguf,         // the services did not start: DMGUF is not there
    kInputEnded,      // the keyboard input ended at the prompt: no key can come
};

// The exit code of an outcome, and the line on standard error that says why the launcher ends
// with 1 (empty for the normal end).
int exitCodeOf(Outcome outcome);
std::string_view messageOf(Outcome outcome);

// Binds DMCSR, makes the start-up call and binds DMGUF and PRGUF. Gives kDone, or the reason
// the services did not start: the start-up call failed (nothing is released then; when DMCSR
// was not there to bind, that is the reason) or DMGUF is not there (then
// platform::kCsrShutDown and the release of DMCSR have been issued).
Outcome startServices(Services& services);

// Releases DMGUF, issues platform::kCsrShutDown and releases DMCSR.
void stopServices(Services& services);

// The whole run.
//
// The drive-A loop has no end of its own. When the keyboard input ends while the prompt waits,
// no key can ever come; the launcher then stops its services and ends with exit code 1 rather
// than prompting forever.
Outcome runLauncher(Services& services, ConsoleCalls& console);

}  // namespace launcher
