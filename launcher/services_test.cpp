// The desktop service layer against a scripted desktop: record bytes, the registers of each
// service request, the stack arguments of far calls, the version classes and the code mapping.
#include "launcher/services.h"

#include <gtest/gtest.h>

#include <vector>

#include "launcher/testing/scripted_desktop.h"

namespace launcher {
namespace {

using testkit::RecordedRequest;
using testkit::ScriptedDesktop;
using Bytes = std::vector<Byte>;

// Drives the launcher's service layer against a desktop that records what reaches it. The fixture
// joins one machine, the scripted desktop that answers the machine's interrupt and far entries,
// and the layer under test. A test sets the desktop's choices first, calls the layer, then reads
// the log, the record bytes and the machine's registers. Order matters: a module's far entry
// exists only after a bind, and the version class follows the version byte in force when DMCSR is
// bound. The machine is declared first because the other two members are constructed on it.
class ServicesTest : public testing::Test {
  protected:
    // Ten bytes are a whole record: four for the entry, five for the name and its closing zero.
    // The result is a copy, so it keeps the bytes as they stood at the call.
    Bytes recordBytes(Word record) const {
        auto b = machine.data().bytes(record, 10);
        return Bytes(b.begin(), b.end());
    }
    platform::Machine machine{kDataSegment, kStackTop};
    ScriptedDesktop desktop{machine};
    Services s{machine};
};

TEST_F(ServicesTest, RecordsHoldTheSignatureThenTheBoundEntry) {
    EXPECT_EQ(recordBytes(s.data.dmcsr),
              (Bytes{0xCD, 0xAB, 0xBA, 0xDC, 'D', 'M', 'C', 'S', 'R', 0}));
    EXPECT_EQ(recordBytes(s.data.dmguf),
              (Bytes{0xCD, 0xAB, 0xBA, 0xDC, 'D', 'M', 'G', 'U', 'F', 0}));
    EXPECT_EQ(recordBytes(s.data.prguf),
              (Bytes{0xCD, 0xAB, 0xBA, 0xDC, 'P', 'R', 'G', 'U', 'F', 0}));

    // The answer 1 is the scripted desktop's default bindAnswer. The entry goes over the four
    // signature bytes, which is why the expected record below differs only in its first four.
    EXPECT_EQ(bindModule(s, s.data.dmcsr), 1);
    // Offset 0010h, then segment D000h, each low byte first; the name untouched.
    EXPECT_EQ(recordBytes(s.data.dmcsr),
              (Bytes{0x10, 0x00, 0x00, 0xD0, 'D', 'M', 'C', 'S', 'R', 0}));
}

TEST_F(ServicesTest, ServiceRequestsPassTheirPointersInTheRightRegistersWithEsOnDs) {
    // Whatever ES held before, each request goes out with ES = DS.
    auto spoilEs = [this] { machine.regs().es = 0x1234; };
    // Spoiled again before every request, since an earlier request may have left ES equal to DS
    // and would then hide one that forgets to set it.
    spoilEs();
    bindModule(s, s.data.dmguf);
    spoilEs();
    probeModule(s, s.data.prguf);
    spoilEs();
    releaseModule(s, s.data.dmguf);
    spoilEs();
    findFile(s, s.data.engineOnDriveA);
    spoilEs();
    runProgram(s, s.data.engineProgram, s.data.parameterText);

    // An assertion rather than an expectation, because the fixed indexes below would run past a
    // shorter log.
    ASSERT_EQ(desktop.log.size(), 5u);
    for (const RecordedRequest& r : desktop.log)
        EXPECT_EQ(r.registers.es, kDataSegment);
    const platform::Registers& bind = desktop.log[0].registers;
    EXPECT_EQ(bind.ax, 0x0206);
    EXPECT_EQ(bind.bx, s.data.dmguf);
    // DX points at the name, which starts after the four entry bytes, while BX points at the
    // record itself.
    EXPECT_EQ(bind.dx, s.data.dmguf + 4);
    const platform::Registers& probe = desktop.log[1].registers;
    EXPECT_EQ(probe.ax, 0x0208);
    EXPECT_EQ(probe.bx, s.data.prguf);
    EXPECT_EQ(probe.dx, s.data.prguf + 4);
    EXPECT_EQ(desktop.log[2].registers.ax, 0x0207);
    EXPECT_EQ(desktop.log[2].name, "DMGUF");
    EXPECT_EQ(desktop.log[3].registers.ax, 0x0604);
    EXPECT_EQ(desktop.log[3].registers.di, s.data.engineOnDriveA);
    EXPECT_EQ(desktop.log[3].name, "A:ENGINE.PDM");

    // The run request: SS:BP to the program name's far pointer, then the parameter text's.
    const RecordedRequest& run = desktop.log[4];
    EXPECT_EQ(run.registers.ax, 0x0204);
    EXPECT_EQ(run.registers.ss, kDataSegment);
    // Each far pointer lies offset first, then segment, and the program's pointer has the lower
    // address.
    EXPECT_EQ(run.words, (std::vector<Word>{s.data.engineProgram, kDataSegment,
                                            s.data.parameterText, kDataSegment}));
    EXPECT_EQ(run.name, "ENGINE");
    EXPECT_EQ(run.parameters, "");
    // The stack is as it was.
    EXPECT_EQ(machine.regs().sp, kStackTop);
}

TEST_F(ServicesTest, FarCallArgumentsLieAsWordsAtSsBp) {
    bindDmcsr(s);
    machine.regs().bp = 0x4444;
    // Leave something in the high byte of the byte argument's stack word: it carries nothing.
    machine.data().setWord(kStackTop - 2, 0xEEEE);
    csrCall(s, platform::kCsrSetStyle, {byteArgument(1)});
    csrCall(s, platform::kCsrSetPosition, {wordArgument(100), wordArgument(2640)});
    csrCall(s, platform::kCsrDrawText, {textArgument(s.data.promptTexts[5])});

    // Binding accounts for the first two entries, the bind request and the version query, so the
    // three calls made here start at index 2.
    ASSERT_EQ(desktop.log.size(), 5u);
    const RecordedRequest& style = desktop.log[2];
    EXPECT_EQ(style.registers.ax, 0x2049);
    EXPECT_EQ(style.words[0] & 0xFF, 1);
    const RecordedRequest& position = desktop.log[3];
    EXPECT_EQ(position.words, (std::vector<Word>{100, 2640}));
    EXPECT_EQ(position.registers.bp, position.registers.sp);
    // Two argument words take four bytes below the stack top, with 100 at the lower address and
    // 2640 above it. BP equals SP, so nothing lies beneath the first argument when the module is
    // entered.
    EXPECT_EQ(position.registers.bp, kStackTop - 4);
    const RecordedRequest& text = desktop.log[4];
    EXPECT_EQ(text.words, (std::vector<Word>{s.data.promptTexts[5]}));
    EXPECT_EQ(text.text, "Press any key when ready to go on...");
    for (const RecordedRequest& r : desktop.log) {
        EXPECT_EQ(r.registers.ds, kDataSegment);
        EXPECT_EQ(r.registers.ss, kDataSegment);
    }
    EXPECT_EQ(machine.regs().sp, kStackTop);
    // The calls point BP at their arguments, so the caller's value has to come back afterwards.
    EXPECT_EQ(machine.regs().bp, 0x4444);
}

TEST(VersionClass, ByTheSignedVersionByte) {
    // The rows sit on both sides of each limit: 20h and 21h, 37h and 38h, 7Fh and 80h. As signed
    // bytes 80h is -128 and FFh is -1, so both fall below 21h and give the old class; an unsigned
    // comparison would give the new one.
    const struct {
        Byte version;
        Word versionClass;
    } cases[] = {
        {0x00, kOldClass},    {0x20, kOldClass}, {0x21, kMiddleClass},
        {0x37, kMiddleClass}, {0x38, kNewClass}, {0x40, kNewClass},
        {0x7F, kNewClass},    {0x80, kOldClass}, {0xFF, kOldClass},
    };
    for (const auto& c : cases)
        EXPECT_EQ(versionClassOf(c.version), c.versionClass) << int(c.version);
}

TEST_F(ServicesTest, BindingDmcsrTakesTheClassFromTheLowByteOfTheAnswer) {
    desktop.versionByte = 0x21;  // answered as 5A21h
    EXPECT_EQ(bindDmcsr(s), 1);
    // Taking the high byte by mistake would show here: 5Ah is above 37h and would give the new
    // class. The middle class also differs from the initial value, so it proves that binding set
    // it.
    EXPECT_EQ(s.versionClass, kMiddleClass);
    EXPECT_EQ(desktop.summaries(), (std::vector<std::string>{"E0 0206 DMCSR", "CSR 00D5"}));
    // The version query is made through the entry the desktop wrote, with no arguments.
    EXPECT_EQ(recordEntry(s, s.data.dmcsr), ScriptedDesktop::kDmcsrEntry);
}

// The code that reaches DMCSR, or the refusal's answer when none does.
TEST_F(ServicesTest, CodesAreMappedByVersionClass) {
    // In the old class an accepted code loses its top hex digit, as 20F8h goes out as 00F8h, and
    // 210Ah is the last one accepted. The middle class passes codes unchanged up to 2144h, and the
    // new class has no such limit in these rows.
    const struct {
        Byte version;
        Word code;
        bool reaches;
        Word issuedOrAnswer;
    } cases[] = {
        // old class
        {0x20, 0x20F8, true, 0x00F8},
        {0x20, 0x210A, true, 0x010A},
        {0x20, 0x2044, true, 0x0044},
        {0x20, 0x20D6, true, 0x00D6},
        {0x20, 0x210B, false, 0xFFFF},
        {0x20, 0x212D, false, 0xFFFE},
        {0x20, 0x2144, false, 0xFFFF},
        {0x20, 0x8123, true, 0x0123},  // negative, so below 210Ah
        // middle class
        {0x37, 0x20F8, true, 0x20F8},
        {0x37, 0x212D, true, 0x212D},
        {0x37, 0x2144, true, 0x2144},
        {0x37, 0x2145, false, 0xFFFF},
        {0x37, 0x7FFF, false, 0xFFFF},
        // new class
        {0x38, 0x2144, true, 0x2144},
        {0x38, 0x2145, true, 0x2145},
        {0x38, 0x7FFF, true, 0x7FFF},
    };
    for (const auto& c : cases) {
        desktop.log.clear();
        desktop.versionByte = c.version;
        bindDmcsr(s);
        // Drops the bind request and the version query, so that the log holds only what csrCall
        // sends.
        desktop.log.clear();
        // A value unlike FFFFh and FFFEh, so a module's answer can't be mistaken for a refusal.
        desktop.functionAnswer = 0x0777;
        Word answer = csrCall(s, c.code);
        if (c.reaches) {
            ASSERT_EQ(desktop.log.size(), 1u) << std::hex << c.code;
            EXPECT_EQ(desktop.log[0].registers.ax, c.issuedOrAnswer) << std::hex << c.code;
            // The start-up function is answered from startUpAnswer, which stays 0 here, so 0777h
            // isn't expected for it.
            if ((c.code & 0x0FFF) != 0x0D6) {
                EXPECT_EQ(answer, 0x0777);
            }
        } else {
            EXPECT_TRUE(desktop.log.empty()) << std::hex << c.code;
            EXPECT_EQ(answer, c.issuedOrAnswer) << std::hex << c.code;
        }
    }
}

TEST_F(ServicesTest, PrgufIsAskedAboutWithTheEntryOfDmgufInItsRecord) {
    EXPECT_TRUE(bindDmgufAndPrguf(s));
    EXPECT_EQ(desktop.summaries(), (std::vector<std::string>{"E0 0206 DMGUF", "E0 0208 PRGUF"}));
    // Offset 0010h and segment D100h, low bytes first: the entry the desktop wrote for DMGUF,
    // already in PRGUF's record when the probe came.
    EXPECT_EQ(desktop.log[1].entry, (Bytes{0x10, 0x00, 0x00, 0xD1}));
}

TEST_F(ServicesTest, MissingDmgufFailsWithoutAskingAboutPrguf) {
    // PRGUF stays available, so its missing probe can only come from the failed bind of DMGUF.
    desktop.modules = {"DMCSR", "PRGUF"};
    EXPECT_FALSE(bindDmgufAndPrguf(s));
    EXPECT_EQ(desktop.summaries(), (std::vector<std::string>{"E0 0206 DMGUF"}));
    // The signature is still in place: neither an entry nor unboundEntry was written to this
    // record.
    EXPECT_EQ(recordBytes(s.data.prguf),
              (Bytes{0xCD, 0xAB, 0xBA, 0xDC, 'P', 'R', 'G', 'U', 'F', 0}));
}

TEST_F(ServicesTest, ReleasedRecordsAnswerMinusOneWithoutEnteringAnything) {
    ASSERT_TRUE(bindDmgufAndPrguf(s));
    // While bound, a call through PRGUF's record enters DMGUF.
    EXPECT_EQ(callThroughRecord(s, s.data.prguf, 0x0001), 0);
    // The address in the record decides which module runs, not the record's own name.
    EXPECT_EQ(desktop.log.back().summary(), "DMGUF 0001");

    releaseDmguf(s);
    EXPECT_EQ(desktop.log.back().summary(), "E0 0207 DMGUF");
    desktop.log.clear();
    // The desktop keeps DMGUF's handler installed after a release, so a record still holding the
    // old entry would log a call and answer 0. The argument word makes the stack check at the end
    // cover a call that pushed something.
    for (Word record : {s.data.dmguf, s.data.prguf}) {
        EXPECT_EQ(recordEntry(s, record), kUnboundEntry);
        EXPECT_EQ(callThroughRecord(s, record, 0x0001, {wordArgument(7)}), 0xFFFF);
    }
    EXPECT_TRUE(desktop.log.empty());
    EXPECT_EQ(machine.regs().sp, kStackTop);
}

TEST_F(ServicesTest, DmcsrThatCannotBeBoundIsNeverEntered) {
    desktop.modules = {"DMGUF", "PRGUF"};
    EXPECT_EQ(bindDmcsr(s), 0);
    EXPECT_EQ(recordEntry(s, s.data.dmcsr), kUnboundEntry);
    // The version query answered -1: the old class.
    EXPECT_EQ(s.versionClass, kOldClass);
    // The old class lets the start-up code through, so this -1 comes from unboundEntry and not
    // from a refused mapping.
    EXPECT_EQ(csrCall(s, platform::kCsrStartUp), 0xFFFF);
    // No "CSR 00D5" follows the bind: the version query ended in unboundEntry and never reached
    // the desktop.
    EXPECT_EQ(desktop.summaries(), (std::vector<std::string>{"E0 0206 DMCSR"}));
}

TEST_F(ServicesTest, ReleasingDmcsrLeavesItsEntry) {
    bindDmcsr(s);
    releaseDmcsr(s);
    EXPECT_EQ(desktop.log.back().summary(), "E0 0207 DMCSR");
    // Unlike DMGUF's release, this one doesn't put unboundEntry into the record.
    EXPECT_EQ(recordEntry(s, s.data.dmcsr), ScriptedDesktop::kDmcsrEntry);
}

}  // namespace
}  // namespace launcher
