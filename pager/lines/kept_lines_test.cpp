// The kept lines of a file read only once: their texts as given, and the bound where keeping
// stops.
#include "pager/lines/kept_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "pager/lines/data_area.h"

namespace pager {
namespace {

TEST(KeptLinesTest, TextsComeBackAsKept) {
    KeptLines kept(kDataAreaSize);
    const std::string texts[] = {"A", "", std::string(300, 'x'), "B\n\rC", "\x1a\xff"};
    for (const std::string& text : texts)
        kept.keep(text);
    ASSERT_EQ(kept.count(), std::size(texts));
    for (std::size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(kept.text(i), texts[i]) << i;
    EXPECT_FALSE(kept.enough());
}

// Lines are kept until the table for their entries and their texts take more than the area:
// that line is the last one kept, and later ones are left out.
TEST(KeptLinesTest, KeepingStopsAtTheFirstLineBeyondTheArea) {
    struct Case {
        std::size_t areaSize;
        std::size_t length;  // of every line
        std::size_t kept;    // the first K with 4K + 12 + K * textRoom(length) > areaSize
    };
    const Case cases[] = {
        {kDataAreaSize, 0, 15190},  // 4 * 15190 + 12 = 60772: empty lines count by their entry
        {kDataAreaSize, 60, 921},   // 66 * 921 + 12 = 60798, 66 * 920 + 12 = 60732
        {kDataAreaSize, 20000, 4},  // 4 * 20002 + 28 = 80036, three take 60030
        {kDataAreaSize, 32767, 2},  // the longest text, twice
        {1000, 60, 15},             // 66 * 15 + 12 = 1002, 66 * 14 + 12 = 936
        {100000, 60, 1515},         // a larger area keeps more: 66 * 1515 + 12 = 100002
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.areaSize) + " " + std::to_string(c.length));
        KeptLines kept(c.areaSize);
        const std::string text(c.length, 'x');
        std::size_t keptWhenEnough = 0;
        for (std::size_t i = 0; i < c.kept + 10; ++i) {
            if (kept.enough() && keptWhenEnough == 0) keptWhenEnough = kept.count();
            kept.keep(text);
        }
        EXPECT_EQ(kept.count(), c.kept);
        EXPECT_EQ(keptWhenEnough, c.kept);
        EXPECT_TRUE(kept.enough());
        EXPECT_GT(lineTableRoom(c.kept) + c.kept * textRoom(c.length), c.areaSize);
        EXPECT_LE(lineTableRoom(c.kept - 1) + (c.kept - 1) * textRoom(c.length), c.areaSize);
        EXPECT_EQ(kept.text(c.kept - 1), text);
    }
}

}  // namespace
}  // namespace pager
