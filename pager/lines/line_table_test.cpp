// The line table: the checks of its creation in order, and entries that start empty, stay
// within their bounds and keep their texts' room in the table's data area.
#include "pager/lines/line_table.h"

#include <gtest/gtest.h>

#include <memory>

#include "pager/lines/data_area.h"
#include "pager/lines/stored_text.h"
#include "pager/testing/error_of.h"

namespace pager {
namespace {

using testkit::errorOf;

TEST(LineTable, LineTableChecksInOrder) {
    struct Case {
        float upperBound;
        ErrorNumber expected;
    };
    const Case cases[] = {
        {32768.0f, ErrorNumber::kOverflow},
        {32767.5f, ErrorNumber::kOverflow},
        {40000.0f, ErrorNumber::kOverflow},
        {32767.0f, ErrorNumber::kSubscriptOutOfRange},
        {16384.0f, ErrorNumber::kSubscriptOutOfRange},  // 4 x 16385 = 65,540 bytes
        {-1.0f, ErrorNumber::kSubscriptOutOfRange},
        {16383.0f, ErrorNumber::kOutOfMemory},  // 65,536 bytes: not too large, but no room
        {15500.0f, ErrorNumber::kOutOfMemory},  // needs 62,012
    };
    for (const Case& c : cases) {
        auto area = std::make_shared<DataArea>();
        EXPECT_EQ(errorOf([&] { LineTable::create(area, c.upperBound); }), c.expected)
            << c.upperBound;
        EXPECT_EQ(area->used(), 0u);
    }
}

TEST(LineTable, LineTableEntriesStartEmptyAndAreBounded) {
    auto area = std::make_shared<DataArea>();
    LineTable table = LineTable::create(area, 15188.0f);  // 4 x 15188 + 12 = 60,764
    EXPECT_EQ(area->used(), 60764u);
    EXPECT_EQ(table.upperBound(), 15188);
    EXPECT_EQ(table.text(0), "");
    EXPECT_EQ(table.text(15188), "");
    EXPECT_EQ(errorOf([&] { table.text(15189); }), ErrorNumber::kSubscriptOutOfRange);
    EXPECT_EQ(errorOf([&] { table.replace(-1, "x"); }), ErrorNumber::kSubscriptOutOfRange);
    table.take(3, StoredText::store(area, "ab"));
    EXPECT_EQ(table.text(3), "ab");
    EXPECT_EQ(area->freeRoom(), 0u);
    EXPECT_EQ(errorOf([&] { table.replace(4, "cd"); }), ErrorNumber::kOutOfStringSpace);
    // The new text's room is taken while the old one's is still held.
    EXPECT_EQ(errorOf([&] { table.replace(3, "cd"); }), ErrorNumber::kOutOfStringSpace);
    EXPECT_EQ(table.text(3), "ab");
    table.replace(3, "");
    EXPECT_EQ(area->freeRoom(), 4u);
    table.replace(4, "cd");
    EXPECT_EQ(table.text(4), "cd");
    // A text of another area is kept in the table's, and its own area has its room back.
    auto other = std::make_shared<DataArea>();
    table.replace(4, "");
    table.take(4, StoredText::store(other, "xy"));
    EXPECT_EQ(table.text(4), "xy");
    EXPECT_EQ(other->used(), 0u);
    EXPECT_EQ(area->freeRoom(), 0u);
    table = LineTable();
    EXPECT_EQ(area->used(), 0u);  // the table and its texts came back
}

}  // namespace
}  // namespace pager
