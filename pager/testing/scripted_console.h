// A console on the screen model alone for the pager's tests: key texts from a list (its end is
// the end of input, which ends the program), and the beeps, the keys polled, the bytes for
// standard output and the screens rendered recorded in the order they came.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pager/base/text.h"
#include "pager/screen/console.h"

namespace pager::testkit {

// What a scripted console is given.
struct ScriptedConsoleSetup {
    // One key text per poll, in order. An empty text is a poll that finds no key waiting. A
    // poll after the last one meets the end of input and ends the program (ProgramEnd).
    std::vector<Text> keys;
    // False: standard output is not the screen, so printed text goes to standardOutput().
    bool outputIsScreen = true;
};

// What a scripted console records, in order.
struct ConsoleEvent {
    enum class Kind { kKey, kBeep };
    Kind kind;
    Text key;  // for Kind::kKey: the non-empty key text a poll returned
    friend bool operator==(const ConsoleEvent&, const ConsoleEvent&) = default;
};

struct ConsoleRecord {
    int beeps = 0;
    std::vector<ConsoleEvent> events;
    std::string standardOutput;  // printed text when output is not the screen, bells
    // The screen at each render that changed a cell, as a terminal would be shown it.
    std::vector<ScreenModel> frames;
};

// Holds the record, so that it is there before the console's parts are made.
struct ConsoleRecordHolder {
    std::unique_ptr<ConsoleRecord> record = std::make_unique<ConsoleRecord>();
};

class ScriptedConsole : private ConsoleRecordHolder, public Console {
  public:
    explicit ScriptedConsole(ScriptedConsoleSetup setup = {});

    // The beeps so far, the keys and beeps in order, and the bytes written to standard output.
    int beepCount() const { return record->beeps; }
    const std::vector<ConsoleEvent>& events() const { return record->events; }
    const std::string& standardOutput() const { return record->standardOutput; }
    // Every screen a render showed that differs from the one before, in order (the end of the
    // program's is not among them).
    const std::vector<ScreenModel>& frames() const { return record->frames; }
};

}  // namespace pager::testkit
