// The disk-swap prompt against a scripted desktop: its twenty steps with their arguments, the
// key wait between 20F8h and 20F7h and the echo of the key.
#include "launcher/disk_prompt.h"

#include <gtest/gtest.h>

#include "launcher/testing/scripted_desktop.h"

namespace launcher {
namespace {

using testkit::RecordedRequest;
using testkit::ScriptedConsole;
using testkit::ScriptedDesktop;
using Lines = std::vector<std::string>;

// Runs promptForDisk on a ScriptedDesktop, which logs each request, and a ScriptedConsole loaded
// with keys, then checks the log, the echoed bytes and the returned KeyWait. The fixture's tests
// bind DMCSR first, because the version byte read during binding decides which form of each code
// csrCall sends. The last test needs no desktop and checks the constant texts alone.
const std::string kRule(56, '\xCD');

class DiskPromptTest : public testing::Test {
  protected:
    // The version byte has to be set before bindDmcsr, which queries it once and stores the class.
    // Clearing the log afterwards drops the binding's own requests, so the tests see those of the
    // prompt alone.
    void bindWithVersion(Byte version) {
        desktop.versionByte = version;
        bindDmcsr(s);
        desktop.log.clear();
    }
    // Declared first because members are built in this order and both desktop and s take the
    // machine in their constructors.
    platform::Machine machine{kDataSegment, kStackTop};
    ScriptedDesktop desktop{machine};
    Services s{machine};
};

TEST_F(DiskPromptTest, DrawsTheSixTextsThenWaitsForOneKeyAndEchoesIt) {
    bindWithVersion(0x40);
    ScriptedConsole keys(desktop, {'x'});
    EXPECT_EQ(promptForDisk(s, keys.console), KeyWait::kKeyPressed);
    EXPECT_EQ(desktop.summaries(), (Lines{
                                       "CSR 206A",
                                       "CSR 2049 1",
                                       "CSR 2044 100 220",
                                       "CSR 2052 PLEASE INSERT THE QUILLEX SYSTEM DISK",
                                       "CSR 2049 0",
                                       "CSR 2044 100 440",
                                       "CSR 2052 " + kRule,
                                       "CSR 2044 100 880",
                                       "CSR 2052 Please remove the DeskMate STARTUP disk from ",
                                       "CSR 2044 100 1100",
                                       "CSR 2052 drive A. Insert the Quillex SYSTEM disk in its",
                                       "CSR 2044 100 1320",
                                       "CSR 2052 place.",
                                       "CSR 2049 1",
                                       "CSR 2044 100 2640",
                                       "CSR 2052 Press any key when ready to go on...",
                                       "CSR 20F8",
                                       "KEY",
                                       "CSR 20F7",
                                   }));
    EXPECT_EQ(keys.echoed, (std::vector<Byte>{'x'}));
    // The stack pointer is back where it began, so no call's arguments were left on the stack; the
    // drive-A loop may repeat the prompt many times.
    EXPECT_EQ(machine.regs().sp, kStackTop);
}

TEST_F(DiskPromptTest, UnderTheOldClassEveryCodeGoesOutAsItsLowTwelveBits) {
    bindWithVersion(0x20);
    ScriptedConsole keys(desktop, {'\r'});
    promptForDisk(s, keys.console);
    std::vector<Word> codes;
    // KEY also has an entry in the log but is no module call; the filter leaves the 18 codes, read
    // from AX as sent: 206Ah, for example, became 06Ah.
    for (const RecordedRequest& r : desktop.log)
        if (r.kind == RecordedRequest::Kind::kModuleCall) codes.push_back(r.registers.ax);
    EXPECT_EQ(codes,
              (std::vector<Word>{0x06A, 0x049, 0x044, 0x052, 0x049, 0x044, 0x052, 0x044, 0x052,
                                 0x044, 0x052, 0x044, 0x052, 0x049, 0x044, 0x052, 0x0F8, 0x0F7}));
}

TEST_F(DiskPromptTest, AnyByteIsAKeyAndIsEchoedAsItIs) {
    bindWithVersion(0x40);
    // A letter, Enter, Esc, Ctrl-C, and the first code of a two-code key.
    for (Byte key : {Byte{'a'}, Byte{0x0D}, Byte{0x1B}, Byte{0x03}, Byte{0x00}}) {
        // A new console for each byte keeps echoed and keys separate; the desktop's log goes on
        // growing, but is not compared here.
        ScriptedConsole keys(desktop, {key});
        EXPECT_EQ(promptForDisk(s, keys.console), KeyWait::kKeyPressed) << int(key);
        EXPECT_EQ(keys.echoed, (std::vector<Byte>{key}));
        // The single queued byte was taken, and 00h was accepted without waiting for a second
        // code.
        EXPECT_TRUE(keys.keys.empty());
    }
}

TEST_F(DiskPromptTest, EndOfInputStillClosesTheWaitAndEchoesNothing) {
    bindWithVersion(0x40);
    // An empty key queue plays the part of ended input.
    ScriptedConsole keys(desktop, {});
    EXPECT_EQ(promptForDisk(s, keys.console), KeyWait::kInputEnded);
    Lines got = desktop.summaries();
    // Stops the test on a short log, since end() - 3 would otherwise point before the beginning.
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ((Lines{got.end() - 3, got.end()}), (Lines{"CSR 20F8", "KEY", "CSR 20F7"}));
    EXPECT_TRUE(keys.echoed.empty());
}

TEST(PromptTexts, TheRuleIsFiftySixDoubleLines) {
    // The literal is written in several pieces, so it is compared with a string built from the
    // count 56.
    EXPECT_EQ(kPromptTexts[1], kRule);
    EXPECT_EQ(kPromptTexts[2].back(), ' ');
}

}  // namespace
}  // namespace launcher
