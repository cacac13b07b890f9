// The scripted console's keys and output.
#include "pager/testing/scripted_console.h"

#include <utility>

#include "platform/terminal/terminal_sequences.h"

namespace pager::testkit {
namespace {

using Poll = KeyInput::Poll;

// Key texts from a list, each one that is not empty recorded as it is polled.
class ScriptedKeys final : public KeyInput {
  public:
    ScriptedKeys(std::vector<Text> keys, ConsoleRecord& record)
        : keys_(std::move(keys)), record_(record) {}
    Poll poll() override {
        // Tested before next_ moves, so the end repeats: with two keys, the first two polls return
        // them, and the third and later ones find next_ == 2 and answer kEnded.
        if (next_ == keys_.size()) return {Poll::Kind::kEnded, {}};
        const Text& key = keys_[next_++];
        // An empty text still uses up its place in the list and goes back as kKey; it just leaves
        // no event.
        if (!key.empty()) record_.events.push_back({ConsoleEvent::Kind::kKey, key});
        return {Poll::Kind::kKey, key};
    }
    bool pollBlocks() const override { return false; }
    void wait() override {}

  private:
    std::vector<Text> keys_;
    std::size_t next_ = 0;
    ConsoleRecord& record_;
};

bool sameCells(const ScreenModel& a, const ScreenModel& b) {
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            if (a.cell(row, column) != b.cell(row, column)) return false;
        }
    }
    return true;
}

// Standard output, the bell and the screens rendered, recorded.
class RecordedOutput final : public ConsoleOutput {
  public:
    explicit RecordedOutput(ConsoleRecord& record) : record_(record) {}
    void write(std::string_view bytes) override { record_.standardOutput += bytes; }
    void bell() override {
        ++record_.beeps;
        record_.events.push_back({ConsoleEvent::Kind::kBeep, {}});
        record_.standardOutput += platform::kBellByte;
    }
    // A render that changes no cell writes nothing to a terminal: it is no frame.
    void frame(const ScreenModel& screen) override {
        if (record_.frames.empty() || !sameCells(record_.frames.back(), screen)) {
            record_.frames.push_back(screen);
        }
    }

  private:
    ConsoleRecord& record_;
};

ConsoleParts partsFor(ScriptedConsoleSetup setup, ConsoleRecord& record) {
    return {std::make_unique<ScriptedKeys>(std::move(setup.keys), record),
            std::make_unique<RecordedOutput>(record), setup.outputIsScreen};
}

}  // namespace

// The holder is the first base, so *record can be used here. Bases are destroyed in reverse order,
// so the record also outlives the Console base; the parts keep plain references to it.
ScriptedConsole::ScriptedConsole(ScriptedConsoleSetup setup)
    : Console(partsFor(std::move(setup), *record)) {}

}  // namespace pager::testkit
