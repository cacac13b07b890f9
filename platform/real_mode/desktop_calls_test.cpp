// The register form of the desktop's calls, both ways: what each issued request and far call
// puts in the registers and on the stack, and what the frames read back from there.
#include "platform/real_mode/desktop_calls.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/real_mode/desktop_contract.h"

namespace platform {
namespace {

constexpr Word kData = 0x2000;
constexpr Word kStackTop = 0xFFFE;
constexpr Word kRecord = 0x0100;  // its entry; its name four bytes on
constexpr Word kText = 0x0200;
constexpr Word kOtherText = 0x0300;
constexpr FarAddress kEntry = {0x0010, 0xD000};

class DesktopCallsTest : public testing::Test {
  protected:
    DesktopCallsTest() {
        m.data().setBytes(kRecord, std::vector<Byte>{0xCD, 0xAB, 0xBA, 0xDC});
        m.data().setText(kRecord + 4, "DMCSR");
        m.data().setText(kText, "A:ENGINE.PDM");
        m.data().setText(kOtherText, "/P");
        m.regs().es = 0x1234;  // whatever ES held, a request goes out with ES = DS
        m.regs().bp = 0x4444;
    }
    Machine m{kData, kStackTop};
};

// What a desktop read of one request: the request and the parts that request has.
struct Received {
    Word request = 0;
    Registers registers;
    std::string name;
    std::vector<Byte> entry;
    FarAddress programAt, parametersAt;
    std::string parameters;
};

TEST_F(DesktopCallsTest, EachRequestReachesTheDesktopAsItWasIssued) {
    Received got;
    m.setInterrupt(kServiceInterrupt, [&got](Machine& mm) {
        ServiceRequestFrame request(mm);
        got = {};
        got.request = request.request();
        got.registers = mm.regs();
        switch (request.request()) {
            case kBindModule:
            case kProbeModule: {
                auto bytes = request.recordEntryBytes();
                got.entry.assign(bytes.begin(), bytes.end());
                got.name = request.moduleName();
                break;
            }
            case kReleaseModule:
                got.name = request.moduleName();
                break;
            case kFindFile:
                got.name = request.fileName();
                break;
            case kRunProgram:
                got.programAt = request.programAt();
                got.parametersAt = request.parametersAt();
                got.name = request.program();
                got.parameters = request.parameters();
                break;
            default:
                break;
        }
        request.answer(0x5A5A);
        // The request stays known once the answer is given.
        EXPECT_EQ(request.request(), got.request);
    });
    const std::vector<Byte> unbound = {0xCD, 0xAB, 0xBA, 0xDC};
    const struct {
        const char* what;
        std::function<Word()> issue;
        Word request;
        std::string name;
        std::vector<Byte> entry;
    } cases[] = {
        {"bind", [&] { return issueBindModule(m, kRecord, kRecord + 4); }, kBindModule, "DMCSR",
         unbound},
        {"probe", [&] { return issueProbeModule(m, kRecord, kRecord + 4); }, kProbeModule, "DMCSR",
         unbound},
        {"release",
         [&] { return issueReleaseModule(m, kRecord + 4); },
         kReleaseModule,
         "DMCSR",
         {}},
        {"find", [&] { return issueFindFile(m, kText); }, kFindFile, "A:ENGINE.PDM", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m.regs().es = 0x1234;
        EXPECT_EQ(c.issue(), 0x5A5A);
        EXPECT_EQ(got.request, c.request);
        EXPECT_EQ(got.registers.ax, c.request);
        EXPECT_EQ(got.registers.es, kData);
        EXPECT_EQ(got.name, c.name);
        EXPECT_EQ(got.entry, c.entry);
    }

    // The run request: two far pointers at SS:BP, the stack and BP as they were afterwards.
    EXPECT_EQ(issueRunProgram(m, kText, kOtherText), 0x5A5A);
    EXPECT_EQ(got.request, kRunProgram);
    EXPECT_EQ(got.registers.bp, got.registers.sp);
    EXPECT_EQ(got.registers.sp, kStackTop - 8);
    EXPECT_EQ(got.programAt, (FarAddress{kText, kData}));
    EXPECT_EQ(got.parametersAt, (FarAddress{kOtherText, kData}));
    EXPECT_EQ(got.name, "A:ENGINE.PDM");
    EXPECT_EQ(got.parameters, "/P");
    EXPECT_EQ(m.regs().sp, kStackTop);
    EXPECT_EQ(m.regs().bp, 0x4444);
}

TEST_F(DesktopCallsTest, TheBindingWritesTheEntryIntoTheRecordPassed) {
    m.setInterrupt(kServiceInterrupt, [](Machine& mm) {
        ServiceRequestFrame request(mm);
        request.setRecordEntry({0x0010, 0xD100});
        request.answer(kAnswerThere);
    });
    EXPECT_EQ(issueBindModule(m, kRecord, kRecord + 4), kAnswerThere);
    EXPECT_EQ(m.data().farAddress(kRecord), (FarAddress{0x0010, 0xD100}));
    EXPECT_EQ(m.data().text(kRecord + 4), "DMCSR");
}

TEST_F(DesktopCallsTest, AFarCallsArgumentsLieAsWordsAtSsBp) {
    // Something in the high byte of the byte argument's stack word, the first of three: it is
    // left as it was.
    m.data().setWord(kStackTop - 6, 0xEEEE);
    Word code = 0;
    std::vector<Word> words;
    Byte style = 0;
    std::string text;
    m.setFarEntry(kEntry, [&](Machine& mm) {
        ModuleCallFrame call(mm);
        EXPECT_EQ(mm.regs().ds, kData);
        EXPECT_EQ(mm.regs().bp, mm.regs().sp);
        for (int i = 0; i < 3; ++i)
            words.push_back(call.word(i));
        style = call.byte(0);
        text = call.text(2);
        call.answer(0x0777);
        code = call.code();  // still the code, after the answer
    });
    m.regs().ds = 0x3000;
    const CallArgument arguments[] = {byteArgument(1), wordArgument(2640), textArgument(kText)};
    EXPECT_EQ(callModuleFunction(m, kEntry, 0x2049, arguments), 0x0777);
    EXPECT_EQ(code, 0x2049);
    EXPECT_EQ(words, (std::vector<Word>{0xEE01, 2640, kText}));
    EXPECT_EQ(style, 1);
    EXPECT_EQ(text, "A:ENGINE.PDM");
    EXPECT_EQ(m.regs().sp, kStackTop);
    EXPECT_EQ(m.regs().bp, 0x4444);
}

}  // namespace
}  // namespace platform
