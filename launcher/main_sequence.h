// The launcher's main sequence: start the desktop services, find the engine file (in the
// current directory, else on drive A with the disk-swap prompt between the looks), ask the
// desktop to run the engine, stop the services.
#pragma once

#include "launcher/console.h"
#include "launcher/services.h"

namespace launcher {

enum ExitCode : int {
    kExitDone = 0,            // after the run request, in every case
    kExitServicesFailed = 1,  // the services did not start (or the keyboard input ended)
};

// Binds DMCSR, makes the start-up call and binds DMGUF and PRGUF. False when the start-up call
// failed (nothing is released then) or DMGUF is not there (then platform::kCsrShutDown and the
// release of DMCSR have been issued): the program ends with exit code 1.
bool startServices(Services& s);

// Releases DMGUF, issues platform::kCsrShutDown and releases DMCSR.
void stopServices(Services& s);

// The whole run; gives the exit code.
//
// The drive-A loop has no end of its own. When the keyboard input ends while the prompt waits,
// no key can ever come; the launcher then stops its services and ends with exit code 1 rather
// than prompting forever.
int runLauncher(Services& s, Console& console);

}  // namespace launcher
