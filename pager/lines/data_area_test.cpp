// The data area's account: the room each thing takes, the errors where room runs out, and room
// coming back when texts are replaced and tables or channels go.
#include "pager/lines/data_area.h"
#include "pager/lines/line_table.h"
#include "pager/lines/stored_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "pager/testing/error_of.h"

namespace pager {
namespace {

using pager::testkit::errorOf;

TEST(DataArea, RoomSizes) {
    EXPECT_EQ(textRoom(0), 0u);
    EXPECT_EQ(textRoom(1), 4u);
    EXPECT_EQ(textRoom(2), 4u);
    EXPECT_EQ(textRoom(3), 6u);
    EXPECT_EQ(textRoom(60), 62u);
    EXPECT_EQ(textRoom(255), 258u);
    EXPECT_EQ(textRoom(32767), 32770u);
    EXPECT_EQ(lineTableRoom(0), 12u);
    EXPECT_EQ(lineTableRoom(15500), 62012u);
    EXPECT_EQ(channelRoom(12), 556u);  // 512 + 12 + 1 + 32 = 557, rounded down
    EXPECT_EQ(channelRoom(13), 558u);
}

TEST(DataArea, TextsTakeRoomAndGiveItBackWhenReplaced) {
    auto area = std::make_shared<DataArea>();
    EXPECT_EQ(area->size(), 60768u);
    StoredText text = StoredText::store(area, "hello");
    EXPECT_EQ(area->used(), 8u);
    text = StoredText::store(area, std::string(100, 'x'));
    EXPECT_EQ(area->used(), 102u);  // the old value's room came back
    text = StoredText();
    EXPECT_EQ(area->used(), 0u);
    StoredText empty = StoredText::store(area, "");
    EXPECT_EQ(area->used(), 0u);  // the empty text takes nothing
    {
        StoredText moved = StoredText::store(area, "abc");
        StoredText other = std::move(moved);
        EXPECT_EQ(area->used(), 6u);
    }
    EXPECT_EQ(area->used(), 0u);
}

TEST(DataArea, ReplacingATextTakesTheNewRoomBeforeTheOldComesBack) {
    auto area = std::make_shared<DataArea>(100);
    StoredText text;
    text.replace(area, std::string(40, 'a'));
    EXPECT_EQ(text.view(), std::string(40, 'a'));
    EXPECT_EQ(area->used(), 42u);
    text.replace(area, "bc");
    EXPECT_EQ(text.view(), "bc");
    EXPECT_EQ(area->used(), 4u);
    // 60 bytes need 62 while the old 42 are still held: like assigning a stored text, no room.
    text.replace(area, std::string(40, 'a'));
    EXPECT_EQ(errorOf([&] { text.replace(area, std::string(60, 'd')); }),
              ErrorNumber::kOutOfStringSpace);
    EXPECT_EQ(text.view(), std::string(40, 'a'));  // the value as it was
    EXPECT_EQ(area->used(), 42u);
    EXPECT_EQ(errorOf([&] { text.replace(area, std::string(32768, 'e')); }),
              ErrorNumber::kIllegalFunctionCall);
    text.replace(area, "");
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(area->used(), 0u);
}

TEST(DataArea, RetakingRoomTakesTheNewBeforeGivingTheOldBack) {
    auto area = std::make_shared<DataArea>(100);
    auto other = std::make_shared<DataArea>(100);
    Room room = Room::take(area, 60, ErrorNumber::kOutOfMemory);
    room.retake(area, 30, ErrorNumber::kOutOfMemory);
    EXPECT_EQ(area->used(), 30u);
    // 80 more while the 30 are held: refused, and the room stays as it was.
    EXPECT_EQ(errorOf([&] { room.retake(area, 80, ErrorNumber::kOutOfMemory); }),
              ErrorNumber::kOutOfMemory);
    EXPECT_EQ(room.bytes(), 30u);
    EXPECT_EQ(area->used(), 30u);
    room.retake(other, 50, ErrorNumber::kOutOfMemory);  // another area: the old one gets it back
    EXPECT_EQ(area->used(), 0u);
    EXPECT_EQ(other->used(), 50u);
    room.retake(other, 0, ErrorNumber::kOutOfMemory);
    EXPECT_EQ(other->used(), 0u);
    EXPECT_EQ(room.bytes(), 0u);
}

TEST(DataArea, ARequestThatFitsIsNeverRefused) {
    auto area = std::make_shared<DataArea>();
    // Fill to the last byte, free a text in the middle, then take exactly what is free.
    StoredText a = StoredText::store(area, std::string(30000, 'a'));  // 30002
    StoredText b = StoredText::store(area, std::string(20000, 'b'));  // 20002
    StoredText c = StoredText::store(area, std::string(10762, 'c'));  // 10764
    EXPECT_EQ(area->freeRoom(), 0u);
    EXPECT_EQ(errorOf([&] { StoredText::store(area, "x"); }), ErrorNumber::kOutOfStringSpace);
    b = StoredText();
    StoredText d = StoredText::store(area, std::string(20000, 'd'));
    EXPECT_EQ(area->freeRoom(), 0u);
}

TEST(DataArea, TooLongATextIsAnIllegalFunctionCall) {
    auto area = std::make_shared<DataArea>();
    EXPECT_EQ(errorOf([&] { StoredText::store(area, std::string(32768, 'x')); }),
              ErrorNumber::kIllegalFunctionCall);
    EXPECT_EQ(area->used(), 0u);
    StoredText longest = StoredText::store(area, std::string(32767, 'x'));
    EXPECT_EQ(area->used(), 32770u);
}

TEST(DataArea, LineTableChecksInOrder) {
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

TEST(DataArea, LineTableEntriesStartEmptyAndAreBounded) {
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

TEST(DataArea, TextsMayOutliveTheirOwnerOfTheArea) {
    StoredText text;
    {
        auto area = std::make_shared<DataArea>();
        text = StoredText::store(area, "kept");
    }
    EXPECT_EQ(text.view(), "kept");  // the area lives on while a text holds room in it
}

// The texts' bytes come from memory the area keeps and gives out again: texts made, replaced
// by longer and shorter ones, emptied and destroyed in a random order each keep their own
// bytes, and the room account comes back to nothing.
TEST(DataArea, TextsKeepTheirBytesWhateverIsMadeAndGivenBackAroundThem) {
    const auto area = std::make_shared<DataArea>(1'000'000);
    std::mt19937 random(32);
    std::vector<StoredText> texts(200);
    std::vector<std::string> expected(texts.size());
    for (int round = 0; round < 20000; ++round) {
        const std::size_t i = random() % texts.size();
        // Mostly short texts, of every slot size, now and then one longer than any slot.
        const std::size_t length = random() % 8 == 0 ? 257 + random() % 600 : random() % 257;
        const char fill = static_cast<char>('A' + random() % 26);
        const std::string bytes(length, fill);
        switch (random() % 3) {
            case 0:
                texts[i].replace(area, bytes);
                break;
            case 1:
                texts[i] = StoredText::store(area, bytes);
                break;
            case 2:
                texts[i] = StoredText();
                expected[i].clear();
                continue;
        }
        expected[i] = bytes;
        if (round % 1000 == 0) {
            for (std::size_t k = 0; k < texts.size(); ++k)
                ASSERT_EQ(texts[k].view(), expected[k]) << "round " << round << ", text " << k;
        }
    }
    std::size_t room = 0;
    for (std::size_t k = 0; k < texts.size(); ++k) {
        EXPECT_EQ(texts[k].view(), expected[k]);
        room += textRoom(expected[k].size());
    }
    EXPECT_EQ(area->used(), room);
    texts.clear();
    EXPECT_EQ(area->used(), 0u);
}

}  // namespace
}  // namespace pager
