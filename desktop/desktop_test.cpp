// The stand-in desktop driven through the real-mode form as a caller would: its answers, what
// it writes into records, its trace lines, its drawing and its run request.
#include "desktop/desktop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/real_mode/desktop_calls.h"
#include "tests/support/emulator_skip.h"
#include "tests/support/scratch_dir.h"

namespace desktop {
namespace {

using testsupport::ScratchDir;

using platform::Word;

// The segment of the caller's data; the constants below are offsets in it. Each text must end
// before the next offset in use: a program name has the 40h bytes up to kParameters.
constexpr Word kData = 0x2000;
constexpr Word kRecord = 0x0100;
constexpr Word kName = 0x0200;
constexpr Word kProgram = 0x0300;
constexpr Word kParameters = 0x0340;

// Everything written to a pipe so far.
std::string drain(int fd) {
    std::string out;
    char buffer[4096];
    ssize_t n;
    // The read end is non-blocking, so an empty pipe gives -1 and ends the loop, although the
    // desktop still holds the write end open.
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<std::size_t>(n));
    return out;
}

class DesktopTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(pipe2(screenPipe, O_NONBLOCK | O_CLOEXEC), 0);
        ASSERT_EQ(pipe2(errorPipe, O_NONBLOCK | O_CLOEXEC), 0);
        settings.workingDirectory = here.path();
        settings.driveA = driveA.path();
        settings.tracePath = files.path() / "trace";
    }
    void TearDown() override {
        desk.reset();
        for (int fd : {screenPipe[0], screenPipe[1], errorPipe[0], errorPipe[1]})
            ::close(fd);
    }
    void start() {
        Terminal terminal{.fd = screenPipe[1],
                          .suspend = [this] { events += "suspend "; },
                          .resume = [this] { events += "resume "; },
                          .errorFd = errorPipe[1],
                          .stop = {},
                          .end = {},
                          .keepEndBytes = [this](std::string_view bytes) { endBytes = bytes; }};
        desk = std::make_unique<StandInDesktop>(settings, terminal);
        desk->install(m);
    }
    std::string traceLines() { return files.read("trace"); }
    std::string screenBytes() { return drain(screenPipe[0]); }
    std::string errors() { return drain(errorPipe[0]); }

    // A request the desktop does not know, with only its code set.
    Word service(Word ax) {
        m.regs().ax = ax;
        m.regs().es = kData;
        m.interrupt(platform::kServiceInterrupt);
        return m.regs().ax;
    }
    Word bind(const std::string& module, Word request = platform::kBindModule) {
        // A marker entry, low bytes first: offset ABCDh, segment DCBAh. If it is still there after
        // the request, the desktop did not write the record. The module name follows from the
        // fifth byte.
        m.data().setBytes(kRecord, std::array<platform::Byte, 4>{0xCD, 0xAB, 0xBA, 0xDC});
        m.data().setText(kRecord + 4, module);
        return request == platform::kProbeModule
                   ? platform::issueProbeModule(m, kRecord, kRecord + 4)
                   : platform::issueBindModule(m, kRecord, kRecord + 4);
    }
    // The entry that the binding of a module writes into its record.
    platform::FarAddress entryOf(const std::string& module) {
        EXPECT_EQ(bind(module), platform::kAnswerThere) << module;
        return m.data().farAddress(kRecord);
    }
    Word release(const std::string& module) {
        m.data().setText(kName, module);
        return platform::issueReleaseModule(m, kName);
    }
    Word find(const std::string& name) {
        m.data().setText(kName, name);
        return platform::issueFindFile(m, kName);
    }
    Word run(const std::string& program, const std::string& parameters) {
        m.data().setText(kProgram, program);
        m.data().setText(kParameters, parameters);
        return platform::issueRunProgram(m, kProgram, kParameters);
    }
    // A DMCSR function through the entry its binding wrote, the words at SS:BP.
    Word csr(Word code, std::initializer_list<Word> words = {}) {
        std::vector<platform::CallArgument> arguments;
        for (Word w : words)
            arguments.push_back(platform::wordArgument(w));
        return platform::callModuleFunction(m, dmcsrEntry, code, arguments);
    }
    void bindDmcsr() {
        // A failed ASSERT leaves only this helper, not the test that called it. The entry is kept
        // in dmcsrEntry because a later bind() overwrites the record.
        ASSERT_NE(bind("DMCSR"), 0);
        dmcsrEntry = m.data().farAddress(kRecord);
    }

    platform::Machine m{kData, 0xFFFE};
    ScratchDir here{"desktop"}, driveA{"desktop"}, files{"desktop"};
    Settings settings;
    int screenPipe[2] = {-1, -1};
    int errorPipe[2] = {-1, -1};
    std::string events;
    // A text the desktop would not send, so that "never called" can be told from "called with no
    // bytes".
    std::string endBytes = "none kept";
    std::unique_ptr<StandInDesktop> desk;
    platform::FarAddress dmcsrEntry;
};

TEST_F(DesktopTest, BindingWritesTheEntryOfAModuleThatIsThere) {
    // DMGUF is left out, yet its place stays reserved: PRGUF keeps place 2 and does not move down
    // to C400h.
    settings.modules = {"DMCSR", "PRGUF"};
    start();
    EXPECT_EQ(bind("DMCSR"), platform::kAnswerThere);
    EXPECT_EQ(m.data().farAddress(kRecord), (platform::FarAddress{0x0000, 0xC000}));
    EXPECT_TRUE(m.hasFarEntry({0x0000, 0xC000}));

    // DMGUF is not there: 0, the record untouched, and no entry to enter.
    EXPECT_EQ(bind("DMGUF"), 0);
    EXPECT_EQ(m.data().farAddress(kRecord), (platform::FarAddress{0xABCD, 0xDCBA}));
    EXPECT_FALSE(m.hasFarEntry({0x0000, 0xC400}));

    // The probe answers and leaves the record as it is.
    EXPECT_EQ(bind("PRGUF", platform::kProbeModule), platform::kAnswerThere);
    EXPECT_EQ(m.data().farAddress(kRecord), (platform::FarAddress{0xABCD, 0xDCBA}));
    EXPECT_EQ(bind("DMGUF", platform::kProbeModule), 0);

    EXPECT_EQ(traceLines(),
              "E0 0206 DMCSR -> 0001\n"
              "E0 0206 DMGUF -> 0000\n"
              "E0 0208 PRGUF -> 0001\n"
              "E0 0208 DMGUF -> 0000\n");
}

// Versions 20h and 80h take the short codes, such as 00D6h, while 37h and 40h take the full ones,
// such as 20D6h. The version query 00D5h is answered under both, so a caller can ask before it
// knows which form to use.
TEST_F(DesktopTest, TheVersionByteDecidesWhichFormOfTheCodesIsTaken) {
    const struct {
        std::uint8_t version;
        Word code;
        Word answer;
    } cases[] = {
        {0x20, 0x00D5, 0x0020}, {0x20, 0x00D6, 0x0007}, {0x20, 0x20D6, 0xFFFF},
        {0x80, 0x00D6, 0x0007}, {0x40, 0x00D5, 0x0040}, {0x40, 0x20D6, 0x0007},
        {0x40, 0x00D6, 0xFFFF}, {0x40, 0x3000, 0xFFFF}, {0x37, 0x20D6, 0x0007},
    };
    for (const auto& c : cases) {
        desk.reset();
        settings.version = c.version;
        // Differs from the 0 of a plain success, so the answer must have come from the setting.
        settings.startUpAnswer = 7;
        // Without a path no trace file is opened; these cases look at answers only.
        settings.tracePath.clear();
        start();
        bindDmcsr();
        EXPECT_EQ(csr(c.code), c.answer) << int(c.version) << " " << std::hex << c.code;
    }
}

TEST_F(DesktopTest, FunctionsAreTracedWithTheirArgumentsAndDrawnAtTheKeyWait) {
    start();
    bindDmcsr();
    csr(0x00D5);
    csr(0x206A);
    csr(0x2049, {0xEE01});  // only the low byte counts
    csr(0x2044, {100, 220});
    // The byte CDh takes two ways from here: the screen draws it as U+2550, while the trace writes
    // it as the escape \xCD.
    m.data().setText(0x0400, "HI \xCD");
    csr(0x2052, {0x0400});
    EXPECT_EQ(screenBytes(), "");  // nothing reaches the terminal before the key wait
    // The key wait is what flushes: clearing, style, position and text go out together, followed
    // by the cursor being shown.
    csr(0x20F8);
    EXPECT_EQ(screenBytes(),
              "\x1b[0m\x1b[?25l\x1b[H\x1b[2J"
              "\x1b[1m\x1b[1;13HHI \u2550"
              "\x1b[?25h");
    // Hiding the cursor changes only the screen's state. The bytes for it wait for the next flush,
    // which the shut-down call 20D7h makes, and so arrive together with the end of bold.
    csr(0x20F7);
    csr(0x20D7);
    EXPECT_EQ(screenBytes(), "\x1b[?25l\x1b[22m");
    EXPECT_EQ(traceLines(),
              "E0 0206 DMCSR -> 0001\n"
              "CSR 00D5 -> 0040\n"
              "CSR 206A -> 0000\n"
              "CSR 2049 1 -> 0000\n"
              "CSR 2044 100 220 -> 0000\n"
              "CSR 2052 HI \\xCD -> 0000\n"
              "CSR 20F8 -> 0000\n"
              "CSR 20F7 -> 0000\n"
              "CSR 20D7 -> 0000\n");
}

TEST_F(DesktopTest, TheEchoIsWrittenToTheTerminalAtOnce) {
    start();
    for (platform::Byte b : {platform::Byte{'x'}, platform::Byte{0x0D}, platform::Byte{0x00},
                             platform::Byte{';'}, platform::Byte{0x0A}})
        desk->echo(b);
    // A zero byte is echoed as a blank, while carriage return and line feed pass as they are.
    // Nothing was drawn, so the flush before each echo adds no bytes.
    EXPECT_EQ(screenBytes(), "x\r ;\n");
}

// The bytes for the end follow what each flush gives out, and are none once a program has the
// terminal.
TEST_F(DesktopTest, TheEndBytesAreKeptAtEachFlushAndNoneWhenAProgramRuns) {
    here.write("ENGINE.PDM", "#!/bin/sh\n", true);
    start();
    bindDmcsr();
    csr(0x206A);
    // The vertical 440 lands on row 2, so the end bytes place the cursor on row 3. The 880 further
    // down lands on row 4 and moves them to row 5.
    csr(0x2044, {100, 440});
    m.data().setText(0x0400, "HI");
    csr(0x2052, {0x0400});
    EXPECT_EQ(endBytes, "none kept");  // nothing given out yet
    csr(0x20F8);
    EXPECT_EQ(endBytes, "\x1b[3;1H");
    csr(0x2044, {100, 880});
    csr(0x2052, {0x0400});
    desk->flush();
    EXPECT_EQ(endBytes, "\x1b[5;1H");
    // The run request keeps end bytes twice: first in its flush, then again after the screen is
    // released. The second, empty text is the one that stays.
    EXPECT_EQ(run("ENGINE", ""), platform::kAnswerDone);
    EXPECT_EQ(endBytes, "");
}

TEST_F(DesktopTest, AReleasedModuleDoesNothing) {
    start();
    bindDmcsr();
    EXPECT_EQ(release("DMCSR"), platform::kAnswerDone);
    EXPECT_EQ(release("DMCSR"), platform::kAnswerFailed);  // not bound any more
    // The entry is still registered on the machine and the call reaches the desktop; it is the
    // cleared bound flag that makes it fail. For the same reason the key wait below flushes
    // nothing.
    EXPECT_EQ(csr(0x206A), platform::kAnswerFailed);
    csr(0x20F8);
    EXPECT_EQ(screenBytes(), "");
}

TEST_F(DesktopTest, FilesAreFoundIgnoringCaseOnTheirDrive) {
    here.write("engine.pdm", "");
    driveA.write("Other.Pdm", "");
    start();
    EXPECT_EQ(find("ENGINE.PDM"), platform::kAnswerThere);
    EXPECT_EQ(find("A:ENGINE.PDM"), 0);
    EXPECT_EQ(find("A:OTHER.PDM"), platform::kAnswerThere);
    // The find request looks for a name without a drive in the working directory only. Falling
    // back to drive A belongs to the run request.
    EXPECT_EQ(find("OTHER.PDM"), 0);
    EXPECT_EQ(find("B:ENGINE.PDM"), 0);
    EXPECT_EQ(traceLines(),
              "E0 0604 ENGINE.PDM -> 0001\n"
              "E0 0604 A:ENGINE.PDM -> 0000\n"
              "E0 0604 A:OTHER.PDM -> 0001\n"
              "E0 0604 OTHER.PDM -> 0000\n"
              "E0 0604 B:ENGINE.PDM -> 0000\n");
}

TEST_F(DesktopTest, TheRunRequestRunsTheFirstEngineFoundWithTheTerminalLent) {
    // Writes the name of the directory the script lies in, then its parameters, so the file shows
    // which copy ran. The path reaches it through the environment variable OUT.
    const char* script = "#!/bin/sh\necho \"$(basename \"$(dirname \"$0\")\") $*\" > \"$OUT\"\n";
    const std::string out = (files.path() / "ran").string();
    ::setenv("OUT", out.c_str(), 1);
    driveA.write("engine.pdm", script, true);
    start();
    // Nothing in the working directory matches, so the second search, with "A:" put before
    // ENGINE.PDM, finds the copy on drive A.
    EXPECT_EQ(run("ENGINE", "/P"), platform::kAnswerDone);
    EXPECT_EQ(files.read("ran"), driveA.path().filename().string() + " /P\n");
    // Now both places have an engine, and the working directory is searched first.
    here.write("ENGINE.PDM", script, true);
    EXPECT_EQ(run("ENGINE", ""), platform::kAnswerDone);
    EXPECT_EQ(files.read("ran"), here.path().filename().string() + " \n");
    EXPECT_EQ(events, "suspend resume suspend resume ");
    EXPECT_EQ(errors(), "");
    // Program and parameters are joined by a blank even when the parameters are empty, hence the
    // two blanks before the second arrow.
    EXPECT_EQ(traceLines(),
              "E0 0204 ENGINE /P -> 0000\n"
              "E0 0204 ENGINE  -> 0000\n");
    ::unsetenv("OUT");
}

TEST_F(DesktopTest, ARunRequestThatCannotBeCarriedOutAnswersMinusOneWithOneLine) {
    SKIP_WHERE_EMULATED();
    start();
    EXPECT_EQ(run("ENGINE", ""), platform::kAnswerFailed);
    EXPECT_EQ(errors(),
              "desktop: cannot run ENGINE: no ENGINE.PDM in the working directory or "
              "on drive A (" +
                  driveA.path().string() + ")\n");
    std::filesystem::path plain = here.write("ENGINE.PDM", "#!/bin/sh\n", false);
    EXPECT_EQ(run("ENGINE", ""), platform::kAnswerFailed);
    EXPECT_EQ(errors(), "desktop: cannot run " + plain.string() + ": Permission denied\n");
    // The line is written while the terminal is in its normal modes.
    EXPECT_EQ(events, "suspend resume suspend resume ");
}

// Names from outside reach the message escaped: the program name the caller gave and the
// drive-A directory.
TEST_F(DesktopTest, TheRunRequestsMessageEscapesTheNamesItShows) {
    // The directory need not exist, since only its name matters here. It carries raw control
    // bytes, ESC and BEL, which must come out as \x1B and \x07.
    settings.driveA = driveA.path() / "a\x1b]0;PWNED\x07";
    start();
    EXPECT_EQ(run("E\x1b[6n", ""), platform::kAnswerFailed);
    EXPECT_EQ(errors(),
              "desktop: cannot run E\\x1B[6n: no E\\x1B[6n.PDM in the working directory or on "
              "drive A (" +
                  driveA.path().string() + "/a\\x1B]0;PWNED\\x07)\n");
    EXPECT_EQ(traceLines(), "E0 0204 E\\x1B[6n  -> FFFF\n");
}

// The modules' segments, C000h to FC00h, hold the three known modules and 13 others; a list
// with more is refused before anything is bound, and no trace file is made.
TEST_F(DesktopTest, ModulesGetSegmentsOfTheirOwnUpToFC00h) {
    // Gives the three known modules, `count` others and a repeated MOD1, which must not take a
    // second segment.
    auto others = [](int count) {
        std::vector<std::string> names = {"DMCSR", "DMGUF", "PRGUF"};
        for (int i = 1; i <= count; ++i)
            names.push_back("MOD" + std::to_string(i));
        names.push_back("MOD1");  // listed twice: one module
        return names;
    };
    settings.modules = others(13);
    start();
    std::set<Word> segments;
    for (const std::string& name : settings.modules) {
        const platform::FarAddress entry = entryOf(name);
        EXPECT_EQ(entry.offset, 0);
        EXPECT_GE(entry.segment, 0xC000) << name;
        EXPECT_LE(entry.segment, 0xFC00) << name;
        segments.insert(entry.segment);
    }
    // 3 known and 13 others make 16, the number of steps of 400h from C000h to FC00h. The repeated
    // MOD1 adds nothing, as it gets the same entry again.
    EXPECT_EQ(segments.size(), 16u);
    EXPECT_EQ(entryOf("DMCSR"), (platform::FarAddress{0x0000, 0xC000}));
    // MOD13 is at place 3 + 12 = 15, and C000h + 15 * 400h = FC00h, the last segment.
    EXPECT_EQ(entryOf("MOD13"), (platform::FarAddress{0x0000, 0xFC00}));
    desk.reset();
    // Removes the trace of the accepted list, so that a file found below could only come from a
    // refused one.
    std::filesystem::remove(settings.tracePath);

    // 14 is the first count too many: its last place, 16, would wrap to segment 0000h. With 62 the
    // last place is 64, which would wrap all the way round to C000h, the segment of DMCSR.
    for (int count : {14, 62}) {
        settings.modules = others(count);
        try {
            // The constructor throws before desk is assigned, so desk stays empty and the next
            // round can start again.
            start();
            ADD_FAILURE() << count << " other modules were taken";
        } catch (const SettingsError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "DESKTOP_MODULES: " + std::to_string(count) +
                          " modules besides DMCSR, DMGUF and PRGUF do not fit in the module "
                          "segments C000h to FC00h (at most 13)");
        }
        EXPECT_FALSE(std::filesystem::exists(settings.tracePath));
    }
}

TEST_F(DesktopTest, AnUnknownRequestAnswersMinusOne) {
    start();
    // No case matches, so the answer keeps its initial value of failure, FFFFh, and the trace line
    // has no argument.
    EXPECT_EQ(service(0x0999), platform::kAnswerFailed);
    EXPECT_EQ(traceLines(), "E0 0999 -> FFFF\n");
}

TEST_F(DesktopTest, AnotherModuleHasNoFunctions) {
    start();
    ASSERT_NE(bind("DMGUF"), 0);
    m.regs().ax = 0x0001;
    // Enters through the address the binding wrote, with the function code in AX. The trace line
    // begins with the module's own name, where DMCSR's calls begin with CSR.
    m.farCall(m.data().farAddress(kRecord));
    EXPECT_EQ(m.regs().ax, platform::kAnswerFailed);
    EXPECT_EQ(traceLines(), "E0 0206 DMGUF -> 0001\nDMGUF 0001 -> FFFF\n");
}

}  // namespace
}  // namespace desktop
