// The stored texts: the longest a text may be, texts that outlive the owner of their area, and
// bytes that stay each text's own whatever is made and given back around it.
#include "pager/lines/stored_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "pager/lines/data_area.h"
#include "pager/testing/error_of.h"

namespace pager {
namespace {

using testkit::errorOf;

TEST(StoredText, TooLongATextIsAnIllegalFunctionCall) {
    auto area = std::make_shared<DataArea>();
    EXPECT_EQ(errorOf([&] { StoredText::store(area, std::string(32768, 'x')); }),
              ErrorNumber::kIllegalFunctionCall);
    EXPECT_EQ(area->used(), 0u);
    StoredText longest = StoredText::store(area, std::string(32767, 'x'));
    EXPECT_EQ(area->used(), 32770u);
}

TEST(StoredText, TextsMayOutliveTheirOwnerOfTheArea) {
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
TEST(StoredText, TextsKeepTheirBytesWhateverIsMadeAndGivenBackAroundThem) {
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
