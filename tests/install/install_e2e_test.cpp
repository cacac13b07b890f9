// The installed programs, end to end: run from the prefix that `cmake --install` filled (the
// install_into_prefix test, run first), in a pseudo-terminal, on the examples installed with
// them. They must work from there alone, with nothing of the source or build tree. With
// INSTALLED_PREFIX set (the package's autopkgtest sets /usr), the programs installed there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e.h"

namespace {

const fs::path kPrefix = [] {
    const char* installed = std::getenv("INSTALLED_PREFIX");
    return fs::path(installed != nullptr && *installed != '\0' ? installed : INSTALL_TEST_PREFIX);
}();
const fs::path kExamples = kPrefix / "share/doc/quillex/examples";

fs::path installedProgram(const std::string& name) {
    return kPrefix / "bin" / name;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines of a file whose lines end in CR LF, trailing blanks cut.
std::vector<std::string> crlfLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(trimmed(bytes.substr(start, end - start)));
    }
    return lines;
}

bool isAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

TEST(InstalledPager, ShowsTheInstalledSamplePagesItAndEndsOnEsc) {
    // The sample's first line and the first line of its second page, for comparing the screen.
    std::vector<std::string> lines = crlfLines(readFile(kExamples / "GUIDE.TXT"));
    ASSERT_GT(lines.size(), 42u) << "the installed sample has fewer than three pages";
    ASSERT_TRUE(isAscii(lines[0]) && isAscii(lines[21]));

    Options o;
    o.argv = {installedProgram(PAGER_COMMAND).string(), "/X:", "guide.txt"};
    o.cwd = kExamples.string();
    Session s(o);
    ASSERT_TRUE(s.waitForText("Viewing file:  GUIDE.TXT")) << s.screen().dump();
    ASSERT_TRUE(s.waitUntil([&] { return trimmed(s.screen().row(4)) == lines[0]; }))
        << s.screen().dump();
    // The key bar in red on light grey, the page in bright white on blue.
    EXPECT_TRUE(s.screen().row(1).starts_with(" [PgUp] = Previous Page "));
    EXPECT_EQ(s.screen().cell(1, 2).fg.pc(), kRed);
    EXPECT_EQ(s.screen().cell(1, 2).bg.pc(), kLightGrey);
    EXPECT_EQ(s.screen().cell(4, 1).bg.pc(), kBlue);
    EXPECT_EQ(s.screen().cell(25, 80).bg.pc(), kBlue);

    s.send(keys::kPageDown);
    ASSERT_TRUE(s.waitUntil([&] { return trimmed(s.screen().row(4)) == lines[21]; }))
        << s.screen().dump();

    s.send(keys::kEscape);
    expectEnded(s, ExitStatus::code(0));
    // Cleared: every row blank, in the terminal's own colours.
    EXPECT_EQ(s.screen().dump().find_first_not_of('\n'), std::string::npos) << s.screen().dump();
    EXPECT_TRUE(s.screen().cell(1, 1).bg.isDefault);
    EXPECT_EQ(ptytest::unexpectedControls(s.output()), std::vector<std::string>{});
}

TEST(InstalledPager, RedirectedInputAndOutputGiveTheNotFoundMessage) {
    // Keys from a file, printed text to a pipe, no controlling terminal: nothing needs a
    // terminal, and the message reaches standard output as CR LF lines.
    const ScratchDir scratch("installe2e");
    Options o;
    o.argv = {installedProgram(PAGER_COMMAND).string(), "/X:", "missing.txt"};
    o.cwd = kExamples.string();
    o.stdinFile = scratch.write("keys", "\x1b").string();
    o.stdoutToPipe = true;
    o.controllingTerminal = false;
    Session s(o);
    ASSERT_TRUE(s.waitForExit()) << s.stdoutText();
    EXPECT_EQ(s.exitStatus(), ExitStatus::code(0));
    EXPECT_NE(s.stdoutText().find("MISSING.TXT NOT FOUND!\r\nMake sure you have file name "
                                  "correct.\r\n"),
              std::string::npos)
        << s.stdoutText();
}

// The README's demo: the launcher with the installed sample engine on drive A, the disk
// inserted while its prompt waits.
TEST(InstalledLauncher, PromptsForTheDiskThenRunsTheSampleEngineFromDriveA) {
    const ScratchDir scratch("installe2e");
    const fs::path& root = scratch.path();
    const fs::path work = root / "work";
    const fs::path floppy = root / "floppy";
    fs::create_directories(work);
    fs::create_directories(floppy);

    Options o;
    o.argv = {installedProgram(LAUNCHER_COMMAND).string()};
    o.cwd = work.string();
    o.setEnv("DESKTOP_DRIVE_A", floppy.string());
    o.setEnv("DESKTOP_TRACE", (root / "trace").string());
    {
        Session s(o);
        ASSERT_TRUE(s.waitForText("Press any key when ready to go on...")) << s.screen().dump();
        EXPECT_TRUE(s.screen().contains("PLEASE INSERT THE QUILLEX SYSTEM DISK"));
        ASSERT_TRUE(s.waitForRawMode());

        // Insert the disk: the example as installed, its mode kept by the copy.
        fs::copy_file(kExamples / "ENGINE.PDM", floppy / "ENGINE.PDM");
        s.send("x");
        ASSERT_TRUE(s.waitForText("Press Enter to go back to the desktop.")) << s.screen().dump();
        EXPECT_TRUE(s.screen().contains("Parameter text: none"));
        s.send(keys::kEnter);
        expectEnded(s, ExitStatus::code(0));
    }
    std::string trace = readFile(root / "trace");
    EXPECT_TRUE(trace.starts_with("E0 0206 DMCSR -> 0001\n")) << trace;
    EXPECT_NE(trace.find("E0 0604 A:ENGINE.PDM -> 0000\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("E0 0604 A:ENGINE.PDM -> 0001\nE0 0204 ENGINE  -> 0000\n"),
              std::string::npos)
        << trace;
    EXPECT_TRUE(trace.ends_with("E0 0207 DMCSR -> 0000\n")) << trace;
}

}  // namespace
