// The real-mode form: byte order, wrap-around, texts, the stack and the dispatch of calls.
#include "platform/real_mode/real_mode.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

// Each test builds its own segment or machine, so nothing carries over from one to the next. The
// segment tests write in one width and read in another, which pins down the byte order and the
// edges and not just the round trip. The machine tests follow SP and AX through pushes and calls,
// and check that a missing target or a foreign segment faults.
TEST(DataSegment, WordsAndFarAddressesAreLittleEndian) {
    DataSegment seg(0x2000);
    seg.setWord(0x0100, 0xABCD);
    EXPECT_EQ(seg.byte(0x0100), 0xCD);
    EXPECT_EQ(seg.byte(0x0101), 0xAB);
    seg.setFarAddress(0x0200, {0x1234, 0x5678});
    const std::vector<Byte> expected = {0x34, 0x12, 0x78, 0x56};
    auto got = seg.bytes(0x0200, 4);
    EXPECT_EQ(std::vector<Byte>(got.begin(), got.end()), expected);
    EXPECT_EQ(seg.farAddress(0x0200), (FarAddress{0x1234, 0x5678}));
}

TEST(DataSegment, WordAtTheLastOffsetWrapsToOffsetZero) {
    DataSegment seg(0x2000);
    seg.setWord(0xFFFF, 0x1122);
    EXPECT_EQ(seg.byte(0xFFFF), 0x22);
    EXPECT_EQ(seg.byte(0x0000), 0x11);
    EXPECT_EQ(seg.word(0xFFFF), 0x1122);
}

TEST(DataSegment, TextsEndAtNulAndMustFit) {
    DataSegment seg(0x2000);
    seg.setText(0x0010, "ENGINE");
    EXPECT_EQ(seg.byte(0x0016), 0);
    EXPECT_EQ(seg.text(0x0010), "ENGINE");
    // A text has no stored length, so an offset inside it gives the tail: 0013h is three letters
    // on.
    EXPECT_EQ(seg.text(0x0013), "INE");
    // Only a NUL is written, at 0010h; the letters after it stay in memory but are no longer
    // reached from there.
    seg.setText(0x0010, "");
    EXPECT_EQ(seg.text(0x0010), "");
    // Bytes outside ASCII are kept as they are.
    seg.setText(0x0020, "\xCD\xCD\x01");
    EXPECT_EQ(seg.text(0x0020), "\xCD\xCD\x01");
    // A text without a NUL stops at the end of the segment.
    seg.setByte(0xFFFE, 'A');
    seg.setByte(0xFFFF, 'B');
    EXPECT_EQ(seg.text(0xFFFE), "AB");
    // With its NUL the text takes three bytes: FFFEh + 3 is 10001h, one too many, while FFFDh + 3
    // is 10000h and just fits.
    EXPECT_THROW(seg.setText(0xFFFE, "AB"), std::out_of_range);
    EXPECT_NO_THROW(seg.setText(0xFFFD, "AB"));
    // A range is refused where a word at the same offset would wrap.
    EXPECT_THROW(seg.bytes(0xFFFF, 2), std::out_of_range);
}

TEST(Machine, StartsWithSegmentRegistersOnTheDataSegment) {
    Machine m(0x2000, 0xFFFE);
    EXPECT_EQ(m.regs().ds, 0x2000);
    EXPECT_EQ(m.regs().es, 0x2000);
    EXPECT_EQ(m.regs().ss, 0x2000);
    EXPECT_EQ(m.regs().sp, 0xFFFE);
    // The addresses are compared, to show that the lookup gives the machine's own memory and not a
    // copy.
    EXPECT_EQ(&m.segment(0x2000), &m.data());
    EXPECT_THROW(m.segment(0x2001), MachineFault);
}

TEST(Machine, PushGrowsDownPopComesBack) {
    Machine m(0x2000, 0xFFFE);
    m.push(0x1111);
    m.push(0x2222);
    EXPECT_EQ(m.regs().sp, 0xFFFA);
    // The last pushed lies at the lowest address: SS:SP addresses it.
    EXPECT_EQ(m.data().word(0xFFFA), 0x2222);
    EXPECT_EQ(m.data().word(0xFFFC), 0x1111);
    EXPECT_EQ(m.pop(), 0x2222);
    EXPECT_EQ(m.pop(), 0x1111);
    EXPECT_EQ(m.regs().sp, 0xFFFE);
}

TEST(Machine, PushThroughAForeignStackSegmentFaults) {
    Machine m(0x2000, 0xFFFE);
    // DS still names the data segment; the push goes by SS alone.
    m.regs().ss = 0x3000;
    EXPECT_THROW(m.push(1), MachineFault);
}

TEST(Machine, InterruptsAndFarCallsRunTheirRoutines) {
    Machine m(0x2000, 0xFFFE);
    m.setInterrupt(0xE0, [](Machine& mm) { mm.regs().ax = static_cast<Word>(mm.regs().ax + 1); });
    m.setFarEntry({0x0010, 0xD000}, [](Machine& mm) { mm.regs().ax = 0xFFFF; });
    m.regs().ax = 0x0206;
    m.interrupt(0xE0);
    EXPECT_EQ(m.regs().ax, 0x0207);
    EXPECT_TRUE(m.hasFarEntry({0x0010, 0xD000}));
    m.farCall({0x0010, 0xD000});
    EXPECT_EQ(m.regs().ax, 0xFFFF);
}

TEST(Machine, CallsWhereNothingIsFault) {
    Machine m(0x2000, 0xFFFE);
    EXPECT_THROW(m.interrupt(0xE0), MachineFault);
    try {
        // The two halves differ, so the message shows which one is printed first.
        m.farCall({0xABCD, 0xDCBA});
        FAIL() << "no fault";
    } catch (const MachineFault& fault) {
        EXPECT_STREQ(fault.what(), "far call to DCBA:ABCD, where nothing is");
    }
    // The failed call must not have created an entry by looking for it.
    EXPECT_FALSE(m.hasFarEntry({0xABCD, 0xDCBA}));
}

TEST(Machine, ARoutineMayReplaceItsOwnEntryWhileItRuns) {
    Machine m(0x2000, 0xFFFE);
    int calls = 0;
    int laterCalls = 0;
    m.setFarEntry({1, 2}, [&calls, &laterCalls](Machine& mm) {
        ++calls;
        mm.setFarEntry({1, 2}, [&laterCalls](Machine&) { ++laterCalls; });
    });
    // The first call runs the old routine to its end although its entry is already replaced; the
    // second finds the new one, so each counter ends at 1.
    m.farCall({1, 2});
    m.farCall({1, 2});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(laterCalls, 1);
}

}  // namespace
}  // namespace platform
