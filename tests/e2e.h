// What every end-to-end test uses: the pseudo-terminal driver, its keys and expectations, the
// scratch directory, the held FIFO, a tree's snapshot, the rows' trimming, the PC colours and a
// screen's cells as one text, with the names the tests use them by, and the wait for the
// program's input wait. Only the end-to-end tests' own files include it (its using-declarations
// are global).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/terminal/palette.h"
#include "tests/pty/expectations.h"
#include "tests/pty/keys.h"
#include "tests/pty/pty_driver.h"
#include "tests/support/held_fifo.h"
#include "tests/support/process_stat.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/tree_snapshot.h"
#include "tests/support/trimmed.h"

namespace fs = std::filesystem;

namespace keys = ptytest::keys;
using ptytest::ExitStatus;
using ptytest::expectEnded;
using ptytest::Options;
using ptytest::programOptions;
using ptytest::programPath;
using ptytest::Session;
using testsupport::HeldFifo;
using testsupport::ScratchDir;
using testsupport::treeSnapshot;
using testsupport::trimmed;

using platform::kBlack;
using platform::kBlue;
using platform::kBrightWhite;
using platform::kLightGrey;
using platform::kRed;

// Until the program (or the process `pid` of its, such as a job of its shell) waits for input,
// asleep in a read or poll of it (a bounded wait): its key wait, for instance, once the error
// report's pause is over, so that a key sent then is the key it takes. False when it ended
// first.
inline bool waitForInputWait(Session& s, pid_t pid = 0) {
    const pid_t process = pid > 0 ? pid : s.pid();
    bool waiting = false;
    s.waitUntil([&] {
        const std::optional<long> call = testsupport::blockedSystemCall(process);
        waiting = call && testsupport::isInputWait(*call);
        const std::optional<testsupport::ProcessStat> stat = testsupport::processStat(process);
        return waiting || !s.running() || !stat || stat->state == 'Z';
    });
    return waiting;
}

// Every cell's character and colours, to compare two screens.
inline std::string cellsOf(const ptytest::Screen& screen) {
    std::string cells;
    for (int row = 1; row <= screen.rows(); ++row) {
        for (int col = 1; col <= screen.cols(); ++col) {
            const ptytest::Cell c = screen.cell(row, col);
            cells += c.text + "/" + std::to_string(c.fg.rgb) + "/" + std::to_string(c.bg.rgb) + " ";
        }
    }
    return cells;
}
