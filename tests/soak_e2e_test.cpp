// The pager under a long run of keys, end to end: 10,000 random keys typed at full speed at
// files of 43 and 900 lines. It never dies, it rings exactly the bells that the page rules
// give, and at the end it shows the page that a small model of those rules predicts; nothing
// but its own sequences reaches the terminal, and Esc still ends it with the terminal's modes
// as they were.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/e2e.h"

namespace {

constexpr int kLinesPerPage = 21;
constexpr int kKeyCount = 10000;
constexpr int kKeysPerSend = 250;
// The whole run on a loaded machine in a sanitizer build: a passing run takes seconds.
constexpr std::chrono::milliseconds kRunTimeout{240000};
// How long the terminal stays quiet before the run counts as over (only for catching extra
// bells: the run's end is the last key's bell).
constexpr std::chrono::milliseconds kSettle{500};

// What a key does in the page view.
enum class Action { kNext, kPrevious, kFirst, kLast, kBeep, kNothing };

struct Key {
    std::string bytes;
    Action action;
};

// The keys the run draws from. Shift leaves the PC's cursor keys as they are; a key the PC
// keyboard has no code for (Alt-Backspace, Ctrl-Shift-F1) is dropped without a beep; every
// other key beeps.
std::vector<Key> keyTable() {
    return {
        {std::string(keys::kPageDown), Action::kNext},
        {std::string(keys::kPageDown), Action::kNext},
        {keys::withModifiers(keys::kPageDown, keys::kShift), Action::kNext},
        {std::string(keys::kPageUp), Action::kPrevious},
        {std::string(keys::kPageUp), Action::kPrevious},
        {keys::withModifiers(keys::kPageUp, keys::kShift), Action::kPrevious},
        {std::string(keys::kHome), Action::kFirst},
        {std::string(keys::kHomeVt), Action::kFirst},
        {std::string(keys::kEnd), Action::kLast},
        {std::string(keys::kEndVt), Action::kLast},
        {"q", Action::kBeep},  // the letters whose codes are those of the page keys
        {"I", Action::kBeep},
        {"G", Action::kBeep},
        {"O", Action::kBeep},
        {"\r", Action::kBeep},
        {"\t", Action::kBeep},
        {std::string(keys::kBackspace), Action::kBeep},
        {keys::ctrl('c'), Action::kBeep},
        {std::string(keys::kUp), Action::kBeep},
        {std::string(keys::kDown), Action::kBeep},
        {std::string(keys::kLeft), Action::kBeep},
        {std::string(keys::kRight), Action::kBeep},
        {std::string(keys::kInsert), Action::kBeep},
        {std::string(keys::kDelete), Action::kBeep},
        {std::string(keys::kF1), Action::kBeep},
        {std::string(keys::kF10), Action::kBeep},
        {std::string(keys::kF12), Action::kBeep},
        {keys::withModifiers(keys::kPageDown, keys::kCtrl), Action::kBeep},
        {keys::withModifiers(keys::kHome, keys::kCtrl), Action::kBeep},
        {keys::withModifiers("x", keys::kAlt), Action::kBeep},
        {"\x1b\x7f", Action::kNothing},
        {keys::withModifiers(keys::kF1, keys::kCtrl | keys::kShift), Action::kNothing},
    };
}

// The page view's rules for a file of `lines` lines, from the first page on.
class PageModel {
  public:
    explicit PageModel(int lines)
        : lines_(lines),
          remainder_(lines % kLinesPerPage),
          pages_(lines / kLinesPerPage + (lines % kLinesPerPage > 0 ? 1 : 0)) {}

    void press(Action action) {
        switch (action) {
            case Action::kNext:
                page_ == pages_ ? beep() : void(++page_);
                break;
            case Action::kPrevious:
                page_ == 1 ? beep() : void(--page_);
                break;
            case Action::kFirst:
                pages_ == 1 ? beep() : void(page_ = 1);
                break;
            case Action::kLast:
                pages_ == 1 ? beep() : void(page_ = pages_);
                break;
            case Action::kBeep:
                beep();
                break;
            case Action::kNothing:
                break;
        }
    }

    int bells() const { return bells_; }
    int page() const { return page_; }
    // The first and the last line the page window shows, from row 4 on.
    std::pair<int, int> shown() const {
        if (pages_ == 1) return {1, lines_};
        if (page_ == pages_ && remainder_ > 0) return {lines_ - remainder_ - 1, lines_};
        return {kLinesPerPage * (page_ - 1) + 1, kLinesPerPage * page_};
    }

  private:
    void beep() { ++bells_; }

    int lines_;
    int remainder_;
    int pages_;
    int page_ = 1;
    int bells_ = 0;
};

// Rows 4 onward hold lines first..last, the rest of the page window is blank.
bool showsLines(const Session& s, std::pair<int, int> lines) {
    int row = 4;
    for (int i = lines.first; i <= lines.second; ++i, ++row) {
        if (trimmed(s.screen().row(row)) != "Line " + std::to_string(i)) return false;
    }
    for (; row <= 25; ++row) {
        if (!trimmed(s.screen().row(row)).empty()) return false;
    }
    return true;
}

class SoakE2eTest : public testing::TestWithParam<int> {
  protected:
    ScratchDir scratch_{"pagersoak"};
    const fs::path dir_ = scratch_.path();
};

TEST_P(SoakE2eTest, TenThousandRandomKeysAtFullSpeed) {
    const int lines = GetParam();
    {
        std::ofstream out(dir_ / "T.TXT", std::ios::binary);
        for (int i = 1; i <= lines; ++i)
            out << "Line " << i << "\r\n";
    }
    // A seed of its own for each run, shown so that a failing run can be repeated.
    const char* given = std::getenv("SOAK_SEED");
    const std::uint32_t seed =
        given != nullptr ? static_cast<std::uint32_t>(std::stoul(given)) : std::random_device{}();
    SCOPED_TRACE("SOAK_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    const std::vector<Key> table = keyTable();
    std::uniform_int_distribution<std::size_t> pick(0, table.size() - 1);

    Options o;
    o.argv = {programPath("pager"), "/X:", "t.txt"};
    o.cwd = dir_.string();
    Session s(o);
    PageModel model(lines);
    ASSERT_TRUE(s.waitUntil([&] { return showsLines(s, model.shown()); })) << s.screen().dump();

    std::string batch;
    for (int i = 1; i <= kKeyCount; ++i) {
        const Key& key = table[pick(random)];
        batch += key.bytes;
        model.press(key.action);
        if (i % kKeysPerSend == 0) {
            s.send(batch);  // takes in the pager's output while the terminal is full
            batch.clear();
            ASSERT_TRUE(s.running()) << "the pager ended after " << i << " keys";
        }
    }
    // A last key that beeps: its bell comes only after every key before it was handled.
    s.send("x");
    model.press(Action::kBeep);
    ASSERT_TRUE(s.waitUntil([&] { return s.screen().bellCount() >= model.bells(); }, kRunTimeout))
        << "bells " << s.screen().bellCount() << " of " << model.bells();
    // Bells beyond the model's would come now: take in what is still on its way.
    while (s.pump(kSettle)) {
    }
    EXPECT_TRUE(s.running());
    EXPECT_EQ(s.screen().bellCount(), model.bells());
    EXPECT_TRUE(showsLines(s, model.shown())) << "page " << model.page() << " expected\n"
                                              << s.screen().dump();
    EXPECT_EQ(ptytest::unexpectedControls(s.output(), "\a"), std::vector<std::string>{});
    EXPECT_EQ(s.replies(), "");  // nothing asked the terminal anything

    s.send(keys::kEscape);
    ASSERT_TRUE(s.waitForExit()) << s.screen().dump();
    EXPECT_EQ(s.exitStatus(), ExitStatus::code(0));
    EXPECT_TRUE(ptytest::sameModes(s.modes(), s.initialModes()))
        << ptytest::describeModes(s.modes());
    EXPECT_TRUE(s.cursor().visible);
}

INSTANTIATE_TEST_SUITE_P(Files, SoakE2eTest, testing::Values(43, 900),
                         [](const testing::TestParamInfo<int>& file) {
                             return std::to_string(file.param) + "Lines";
                         });

}  // namespace
