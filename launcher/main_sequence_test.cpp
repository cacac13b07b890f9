// The launcher's whole run against a scripted desktop: the order of its requests in each case,
// its exit codes, and the drive-A loop with the prompt.
#include "launcher/main_sequence.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "launcher/testing/scripted_desktop.h"

namespace launcher {
namespace {

using testkit::ScriptedConsole;
using testkit::ScriptedDesktop;
using Lines = std::vector<std::string>;

// Runs runLauncher from start to finish on a ScriptedDesktop whose answers each test chooses, and
// compares the outcome and the logged requests with the expected ones. kStart and kEnd hold the
// requests that open and close a run that reaches the engine, and joined puts a case's own
// requests between them. folded shortens each prompt to one line, so that the looks at drive A
// stand out. Both lists spell the codes as the newer classes send them, so the old-class test
// writes out its own.
const Lines kStart = {"E0 0206 DMCSR", "CSR 00D5", "CSR 20D6", "E0 0206 DMGUF", "E0 0208 PRGUF"};
// DMCSR is released last because the shut-down call 20D7 still goes through its entry.
const Lines kEnd = {"E0 0204 ENGINE ''", "E0 0207 DMGUF", "CSR 20D7", "E0 0207 DMCSR"};

Lines joined(std::initializer_list<Lines> parts) {
    Lines out;
    for (const Lines& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

class MainSequenceTest : public testing::Test {
  protected:
    // The console is kept in the member so that a test can read echoed after the run. With the
    // default empty queue, a run that reaches the prompt ends as kInputEnded.
    Outcome run(std::deque<Byte> keys = {}) {
        console = std::make_unique<ScriptedConsole>(desktop, std::move(keys));
        return runLauncher(s, console->console);
    }
    // The summaries with each prompt's drawing (206Ah up to and including 20F7h) folded into
    // one line "PROMPT".
    Lines folded() const {
        Lines out;
        bool inPrompt = false;
        // Turns true at the first 206A, which is the main sequence's own clear after the look in
        // the current directory; a later 206A opens a prompt.
        bool afterRunPhase = false;
        for (const std::string& line : desktop.summaries()) {
            // Tested before the flag is set below, so the first 206A falls through and stays in
            // the list as a line of its own.
            if (line == "CSR 206A" && afterRunPhase) {
                inPrompt = true;
                continue;
            }
            if (line == "CSR 206A") afterRunPhase = true;
            if (inPrompt) {
                // Only the closing 20F7 yields PROMPT. A prompt that never closed would swallow
                // the remaining lines and make the comparison fail.
                if (line == "CSR 20F7") {
                    inPrompt = false;
                    out.push_back("PROMPT");
                }
                continue;
            }
            out.push_back(line);
        }
        return out;
    }
    platform::Machine machine{kDataSegment, kStackTop};
    ScriptedDesktop desktop{machine};
    Services s{machine};
    // Declared last, so it is destroyed before the desktop it was built on.
    std::unique_ptr<ScriptedConsole> console;
};

TEST_F(MainSequenceTest, EngineInTheCurrentDirectoryGivesTheElevenRequests) {
    // No keys are queued, so kDone also shows that the prompt was not reached.
    EXPECT_EQ(run(), Outcome::kDone);
    EXPECT_EQ(desktop.summaries(), (Lines{
                                       "E0 0206 DMCSR",
                                       "CSR 00D5",
                                       "CSR 20D6",
                                       "E0 0206 DMGUF",
                                       "E0 0208 PRGUF",
                                       "E0 0604 ENGINE.PDM",
                                       "CSR 206A",
                                       "E0 0204 ENGINE ''",
                                       "E0 0207 DMGUF",
                                       "CSR 20D7",
                                       "E0 0207 DMCSR",
                                   }));
    EXPECT_EQ(machine.regs().sp, kStackTop);
}

TEST_F(MainSequenceTest, EngineOnlyOnDriveAIsLookedForOnceAndStillRunAsEngine) {
    // Answer 0 means the file is not there; any other value counts as found.
    desktop.findFileAnswer = [](const std::string& name) {
        return Word(name == "A:ENGINE.PDM" ? 1 : 0);
    };
    EXPECT_EQ(run(), Outcome::kDone);
    // One look at drive A succeeds, so there is no PROMPT line, and kEnd still names ENGINE
    // without the drive.
    EXPECT_EQ(desktop.summaries(),
              joined({kStart, {"E0 0604 ENGINE.PDM", "CSR 206A", "E0 0604 A:ENGINE.PDM"}, kEnd}));
}

TEST_F(MainSequenceTest, EngineOnNeitherPromptsOncePerFailedLookAtDriveA) {
    // Drive A has the file at the fourth look; the current directory gets it after the first
    // look, which is never noticed.
    int looksAtA = 0;
    // The post-increment makes only the first look fail; a second look here would find the file
    // and show up in looksHere.
    int looksHere = 0;
    desktop.findFileAnswer = [&](const std::string& name) {
        if (name == "ENGINE.PDM") return Word(looksHere++ == 0 ? 0 : 1);
        // The pre-increment counts this look too, so looks 1 to 3 fail and the fourth succeeds.
        return Word(++looksAtA == 4 ? 1 : 0);
    };
    // Three failed looks mean three prompts, each taking one key; a fourth prompt would find the
    // queue empty and end the run.
    EXPECT_EQ(run({'a', '\r', 0x1B}), Outcome::kDone);
    EXPECT_EQ(folded(), joined({kStart,
                                {"E0 0604 ENGINE.PDM", "CSR 206A", "E0 0604 A:ENGINE.PDM", "PROMPT",
                                 "E0 0604 A:ENGINE.PDM", "PROMPT", "E0 0604 A:ENGINE.PDM", "PROMPT",
                                 "E0 0604 A:ENGINE.PDM"},
                                kEnd}));
    EXPECT_EQ(looksHere, 1);
    EXPECT_EQ(console->echoed, (std::vector<Byte>{'a', '\r', 0x1B}));
}

TEST_F(MainSequenceTest, OnlyMinusOneFromTheStartUpCallFails) {
    // FFFEh is there to show that a negative answer other than -1 still counts as started.
    const struct {
        Word answer;
        Outcome outcome;
    } cases[] = {{0x0000, Outcome::kDone},
                 {0x0001, Outcome::kDone},
                 {0xFFFE, Outcome::kDone},
                 {0xFFFF, Outcome::kStartUpRefused}};
    for (const auto& c : cases) {
        // Each case has its own machine, desktop and services, so neither the log nor the bound
        // records carry over from the case before.
        platform::Machine m(kDataSegment, kStackTop);
        ScriptedDesktop d(m);
        Services sv(m);
        ScriptedConsole keys(d, {});
        d.startUpAnswer = c.answer;
        EXPECT_EQ(runLauncher(sv, keys.console), c.outcome) << c.answer;
        if (c.outcome == Outcome::kDone) {
            // Five requests of kStart, the look for the file, the clear and the four of kEnd make
            // eleven.
            EXPECT_EQ(d.log.size(), 11u) << c.answer;
        } else {
            // Nothing is released, nothing drawn.
            EXPECT_EQ(d.summaries(), (Lines{"E0 0206 DMCSR", "CSR 00D5", "CSR 20D6"}));
        }
    }
}

TEST_F(MainSequenceTest, MissingDmgufShutsDmcsrDownAndLooksUpNothing) {
    desktop.modules = {"DMCSR", "PRGUF"};
    EXPECT_EQ(run(), Outcome::kNoDmguf);
    // DMCSR had already been started, so it is shut down and released. DMGUF was never bound and
    // gets no release, and PRGUF is not probed.
    EXPECT_EQ(desktop.summaries(), (Lines{"E0 0206 DMCSR", "CSR 00D5", "CSR 20D6", "E0 0206 DMGUF",
                                          "CSR 20D7", "E0 0207 DMCSR"}));
}

TEST_F(MainSequenceTest, MissingPrgufChangesNothing) {
    desktop.modules = {"DMCSR", "DMGUF"};
    EXPECT_EQ(run(), Outcome::kDone);
    EXPECT_EQ(desktop.log.size(), 11u);
    EXPECT_EQ(desktop.log[4].summary(), "E0 0208 PRGUF");
    // The probe was made and answered 0, which bindDmgufAndPrguf does not look at; the run keeps
    // its eleven requests.
    EXPECT_EQ(desktop.log[4].answer, 0);
}

TEST_F(MainSequenceTest, MissingDmcsrEndsAfterItsBindingWithoutCallingIt) {
    desktop.modules = {"DMGUF", "PRGUF"};
    EXPECT_EQ(run(), Outcome::kNoDmcsr);
    // The version query and the start-up call go to the launcher's own unboundEntry, which answers
    // -1, so neither appears in the desktop's log.
    EXPECT_EQ(desktop.summaries(), (Lines{"E0 0206 DMCSR"}));
}

TEST_F(MainSequenceTest, ARefusedRunRequestStillEndsWithZero) {
    // runLauncher ignores the answer to the run request, so even -1 leads to the normal shut-down
    // and kDone.
    desktop.runAnswer = 0xFFFF;
    EXPECT_EQ(run(), Outcome::kDone);
    EXPECT_EQ(desktop.log.size(), 11u);
}

TEST_F(MainSequenceTest, UnderTheOldClassTheFunctionsGoOutShort) {
    desktop.versionByte = 0x20;
    EXPECT_EQ(run(), Outcome::kDone);
    // Only codes sent through csrCall are shortened, as 20D6 to 00D6; the E0 requests stay the
    // same, and 00D5 is short under every class.
    EXPECT_EQ(desktop.summaries(),
              joined({{"E0 0206 DMCSR", "CSR 00D5", "CSR 00D6", "E0 0206 DMGUF", "E0 0208 PRGUF",
                       "E0 0604 ENGINE.PDM", "CSR 006A"},
                      {"E0 0204 ENGINE ''", "E0 0207 DMGUF", "CSR 00D7", "E0 0207 DMCSR"}}));
}

TEST_F(MainSequenceTest, EndOfInputAtThePromptStopsTheServicesWithExitCodeOne) {
    desktop.findFileAnswer = [](const std::string&) { return Word(0); };
    // One key for an endless search: the first prompt uses it, and the second ends the run without
    // a run request.
    EXPECT_EQ(run({'x'}), Outcome::kInputEnded);
    // Two prompts: the first takes the key, the second finds the input ended.
    EXPECT_EQ(folded(), joined({kStart,
                                {"E0 0604 ENGINE.PDM", "CSR 206A", "E0 0604 A:ENGINE.PDM", "PROMPT",
                                 "E0 0604 A:ENGINE.PDM", "PROMPT", "E0 0207 DMGUF", "CSR 20D7",
                                 "E0 0207 DMCSR"}}));
    EXPECT_EQ(machine.regs().sp, kStackTop);
}

// The normal end says nothing; each other end gives exit code 1 and a line of its own.
TEST(Outcomes, EveryEndButTheNormalOneIsExitCodeOneWithItsOwnLine) {
    EXPECT_EQ(exitCodeOf(Outcome::kDone), kExitDone);
    EXPECT_EQ(messageOf(Outcome::kDone), "");
    std::set<std::string_view> messages;
    for (Outcome o :
         {Outcome::kNoDmcsr, Outcome::kStartUpRefused, Outcome::kNoDmguf, Outcome::kInputEnded}) {
        EXPECT_EQ(exitCodeOf(o), kExitServicesFailed);
        EXPECT_FALSE(messageOf(o).empty());
        // insert gives false in second when the text is already in the set, so two outcomes
        // sharing a message fail here.
        EXPECT_TRUE(messages.insert(messageOf(o)).second) << messageOf(o);
    }
}

}  // namespace
}  // namespace launcher
