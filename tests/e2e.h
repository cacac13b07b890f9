// What every end-to-end test uses: the pseudo-terminal driver, its keys and expectations, the
// scratch directory, the held FIFO, a tree's snapshot, the rows' trimming, the PC colours and a
// screen's cells as one text, with the names the tests use them by. Only the end-to-end tests' own
// files include it (its using-declarations are global).
#pragma once

#include <filesystem>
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
