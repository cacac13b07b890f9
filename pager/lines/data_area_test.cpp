// The data area's account: the room each thing takes, the errors where room runs out, and room
// coming back when texts are replaced and tables or channels go.
#include "pager/lines/data_area.h"
#include "pager/lines/stored_text.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace pager
