// Trace lines and the trace file.
#include "desktop/trace.h"

#include <gtest/gtest.h>

#include <system_error>

#include "tests/support/scratch_dir.h"

namespace desktop {
namespace {

TEST(Trace, TextsKeepPrintableAsciiAndEscapeTheRest) {
    EXPECT_EQ(traceText("PLEASE INSERT"), "PLEASE INSERT");
    EXPECT_EQ(traceText("\xCD\xCD"), "\\xCD\\xCD");
    // The bytes sit on both edges of the printable range: 1Fh and 7Fh just outside it are escaped,
    // 20h and 7Eh (the blank and the tilde) just inside stay as they are.
    EXPECT_EQ(traceText(std::string("a\x1F\x7F\x80~ b", 7)), "a\\x1F\\x7F\\x80~ b");
    EXPECT_EQ(traceText(""), "");
    // The four characters \x07 in a name and the bell byte trace apart.
    EXPECT_EQ(traceText("A\\x07"), "A\\\\x07");
    EXPECT_EQ(traceText("A\x07"), "A\\x07");
}

TEST(Trace, LineFormats) {
    EXPECT_EQ(serviceTraceLine(0x0206, "DMCSR", 1), "E0 0206 DMCSR -> 0001");
    EXPECT_EQ(serviceTraceLine(0x0604, "A:ENGINE.PDM", 0), "E0 0604 A:ENGINE.PDM -> 0000");
    // An empty argument takes its separating blank with it, so a single blank stands before the
    // arrow.
    EXPECT_EQ(serviceTraceLine(0x0999, "", 0xFFFF), "E0 0999 -> FFFF");
    EXPECT_EQ(moduleTraceLine("CSR", 0x00D5, {}, 0x0040), "CSR 00D5 -> 0040");
    EXPECT_EQ(moduleTraceLine("CSR", 0x2044, {"100", "2640"}, 0), "CSR 2044 100 2640 -> 0000");
    // The letters in both numbers show that the hexadecimal digits come out in upper case.
    EXPECT_EQ(moduleTraceLine("CSR", 0x20f8, {}, 0xabcd), "CSR 20F8 -> ABCD");
}

class TraceFileTest : public testing::Test {
  protected:
    testsupport::ScratchDir dir{"trace"};
};

TEST_F(TraceFileTest, AppendsLinesToWhatIsThere) {
    const std::filesystem::path p = dir.write("trace", "earlier\n");
    {
        // The inner block destroys the TraceFile before the contents are read back.
        TraceFile trace(p);
        trace.append("E0 0206 DMCSR -> 0001");
        trace.append("CSR 00D5 -> 0040");
    }
    EXPECT_EQ(dir.read("trace"), "earlier\nE0 0206 DMCSR -> 0001\nCSR 00D5 -> 0040\n");
}

TEST_F(TraceFileTest, AFileThatCannotBeOpenedIsAnError) {
    try {
        // Opening may create the file but not its parent directory, so the constructor has to
        // throw here.
        TraceFile trace(dir.path() / "missing" / "trace");
        FAIL() << "opened";
    } catch (const std::system_error& e) {
        // Searches for the path only, since the system's error text is also part of what().
        EXPECT_NE(std::string(e.what()).find("missing/trace"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace desktop
