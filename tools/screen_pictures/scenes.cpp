// The scenes as data, and running one: the program in a pseudo-terminal of the test driver,
// its keys typed, and its screen taken once it waits for the next key.
#include "tools/screen_pictures/scenes.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tests/pty/pty_driver.h"
#include "tests/support/scratch_dir.h"
#include "tools/screen_pictures/screen_svg.h"

#ifndef SOURCE_DIR
#error "SOURCE_DIR must name the top of the repository"
#endif

namespace pictures {
namespace {

namespace fs = std::filesystem;
using ptytest::Session;

// The pager's switch (the four characters it skips) and the sample, as scripts/run-sample
// opens it.
const std::vector<std::string> kSampleArguments = {"/X:", "samples/GUIDE.TXT"};

// Whether the process sleeps in a call that waits for input: poll(2) (the programs' key waits;
// they write to the terminal with blocking writes, so a poll is never a wait to write), or
// read(2) from a terminal. /proc/PID/syscall reads "running" while it runs.
bool waitsForInput(pid_t pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    std::ifstream in(proc + "/syscall");
    long number = -1;
    std::string firstArgument;
    if (!(in >> number >> firstArgument)) return false;
#ifdef SYS_poll
    if (number == SYS_poll) return true;
#endif
    if (number == SYS_ppoll) return true;
    if (number != SYS_read) return false;
    std::error_code error;
    const fs::path file = fs::read_symlink(
        proc + "/fd/" + std::to_string(std::stol(firstArgument, nullptr, 16)), error);
    return !error && file.string().starts_with("/dev/pts/");
}

// Takes in the program's output until it waits for input with everything it wrote taken in.
bool waitUntilItWaitsForAKey(Session& s) {
    const auto deadline = std::chrono::steady_clock::now() + ptytest::kDefaultTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        s.pump(std::chrono::milliseconds{20});
        if (!s.running()) return false;
        // In this order: once it waits, what it wrote before is all there to take in.
        if (waitsForInput(s.pid()) && !s.pump()) return true;
    }
    return false;
}

void require(bool condition, const Scene& scene, const std::string& what, const Session& s) {
    if (!condition) {
        throw std::runtime_error(scene.file + ": " + what + "; the screen:\n" + s.screen().dump());
    }
}

}  // namespace

const std::vector<Scene>& scenes() {
    static const std::vector<Scene> kScenes = {
        // file, title, program, arguments, place, ready text, keys
        {"pager-first-page.svg",
         "The pager showing the first page of samples/GUIDE.TXT",
         "pager",
         kSampleArguments,
         Place::kRepository,
         "Viewing file:  SAMPLES/GUIDE.TXT",
         {}},
        {"pager-last-page.svg",
         "The pager showing the last page of samples/GUIDE.TXT, after End",
         "pager",
         kSampleArguments,
         Place::kRepository,
         "Viewing file:  SAMPLES/GUIDE.TXT",
         {std::string(ptytest::keys::kEnd)}},
        {"launcher-prompt.svg",
         "The launcher asking for the system disk, drive A empty",
         "launcher",
         {},
         Place::kEmptyDirectory,
         "Press any key when ready to go on...",
         {}},
    };
    return kScenes;
}

std::string renderScene(const Scene& scene) {
    const testsupport::ScratchDir scratch("pictures");
    ptytest::Options o;
    o.argv = {ptytest::programPath(scene.program)};
    o.argv.insert(o.argv.end(), scene.arguments.begin(), scene.arguments.end());
    // The exact PC palette, whatever the terminal type's entry says of its colours.
    o.setEnv("COLORTERM", "truecolor");
    if (scene.place == Place::kRepository) {
        o.cwd = SOURCE_DIR;
    } else {
        fs::create_directories(scratch.path() / "work");
        fs::create_directories(scratch.path() / "floppy");
        o.cwd = (scratch.path() / "work").string();
        o.setEnv("DESKTOP_DRIVE_A", (scratch.path() / "floppy").string());
    }

    Session s(o);
    require(s.waitForText(scene.readyText), scene, "\"" + scene.readyText + "\" never came", s);
    require(waitUntilItWaitsForAKey(s), scene, "the program never waited for a key", s);
    for (const std::string& key : scene.keys) {
        const std::string before = s.screen().dump();
        s.send(key);
        require(s.waitUntil([&] { return s.screen().dump() != before; }), scene,
                "a key did not change the screen", s);
        require(waitUntilItWaitsForAKey(s), scene, "the program never waited for a key", s);
    }
    return screenSvg(s.screen(), scene.title);
}

}  // namespace pictures
