// The pager's console: the PC colour text screen and keyboard, as one object. Every screen
// operation acts on the screen model (pager/screen_model.h); a renderer shows the model on the
// terminal before the program waits for a key, before a beep, before the error report and at
// the end. Keys come from the terminal through the PC key table, or, when standard input is
// redirected, one byte per poll. Printed text goes to standard output instead of the screen
// when standard output is not a terminal.
//
// Two ways to make one:
//   Console::forProcess(argc, argv)  the real program: the terminal on standard input and
//                                    output (or /dev/tty when output is redirected), the colour
//                                    mode the terminal takes (platform/colour_mode.h), argv for
//                                    the command tail.
//   Console::scripted(setup)         the model alone, for tests: key texts from a list (its end
//                                    is the end of input, which ends the program), beeps and
//                                    key polls recorded as events, standard output recorded.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pager/command_tail.h"
#include "pager/screen_model.h"
#include "pager/text.h"

namespace pager {

// Thrown by Console::endProgram(); main catches it and calls Console::finish().
struct ProgramEnd {};

// What a scripted console is given.
struct ScriptedConsoleSetup {
    // One key text per poll, in order. An empty text is a poll that finds no key waiting. A
    // poll after the last one meets the end of input and ends the program (ProgramEnd).
    std::vector<Text> keys;
    // The program's arguments after its name, for the command tail.
    std::vector<std::string> arguments;
    // False: standard output is not the screen, so printed text goes to standardOutput().
    bool outputIsScreen = true;
};

// What a scripted console records, in order.
struct ConsoleEvent {
    enum class Kind { Key, Beep };
    Kind kind;
    Text key;  // for Kind::Key: the non-empty key text a poll returned
    friend bool operator==(const ConsoleEvent&, const ConsoleEvent&) = default;
};

class Renderer;
class KeyInput;
struct ConsoleDevices;

class Console {
  public:
    static Console forProcess(int argc, char** argv);
    static Console scripted(ScriptedConsoleSetup setup);

    Console(Console&&) noexcept;
    Console& operator=(Console&&) noexcept;
    ~Console();  // finishes, if finish() has not run

    // Arguments are checked as the screen model says (error 5 on a failed check).
    void setTextWindow(int top, int bottom);
    void setWholeScreenWindow();
    void selectTextMode0();  // the screen already is the colour text screen: changes nothing
    void setColours(int foreground, int background);
    void moveCursor(int row, int column);
    void clearTextWindow();
    void clearWholeScreen();
    void print(std::string_view text);      // Print without a new line
    void printLine(std::string_view text);  // Print with a new line
    void beep();
    // Never waits at the terminal: the empty text when no key waits, one character, or byte 0
    // and a PC scan code. With standard input redirected: its next byte, waiting for it; at
    // its end the program ends (ProgramEnd).
    Text pollKeyboard();
    // Shows the screen, then blocks without using the CPU until a poll may give a key (or the
    // input has ended, which the next poll reports). Returns at once when input is not a
    // terminal.
    void waitForKeyboard();
    // Shows the screen as it stands, at once: the header while the file opens and loads, for
    // a load that takes long enough to be seen.
    void showScreen();
    // While a file loads: blocks until `fd` can be read (-1: does not wait), taking in the
    // keys typed meanwhile (they stay for the key loop, in order); true as soon as one of them
    // is Esc. Returns at once when the keys do not come from a terminal.
    bool escTypedWhileWaitingFor(int fd);
    [[noreturn]] void endProgram();  // throws ProgramEnd
    // The program's arguments joined by single blanks (at most 126 bytes), prepared: leading
    // blanks skipped, ended at a carriage return or NUL, a-z upper-cased.
    Text readCommandTail();

    // The end of the program, after ProgramEnd (or on return): render, the terminal's cursor
    // to the model's cursor and shown, colours reset, terminal modes restored. Safe to repeat.
    void finish();
    // The error report's ending: render, write `report` to standard output (on the screen:
    // from the cursor, over what is there), then when standard input and output are both
    // terminals CR LF + "Hit any key to return to system", a short pause, the type-ahead
    // emptied, one key awaited without echo, CR LF; then finish().
    void endWithErrorReport(std::string_view report);

    const ScreenModel& screen() const { return model_; }

    // Scripted consoles: the beeps so far, the keys and beeps in order, and the bytes written
    // to standard output (beeps, printed text when output is not the screen, the error report).
    int beepCount() const { return beepCount_; }
    const std::vector<ConsoleEvent>& events() const { return events_; }
    const std::string& standardOutput() const { return recordedOutput_; }

  private:
    Console();
    void start();   // raw mode and the resize notice, at the first operation
    void render();  // shows the model (after a resize: all of it)
    void writeStandardOutput(std::string_view bytes);
    void ringBell();  // shows the screen, then byte 7 to standard output
    void awaitKey();  // one key from the terminal (or the end of its input), not kept

    ScreenModel model_;
    Text rawTail_;
    bool outputIsScreen_ = true;
    bool promptForKey_ = false;  // the error report's key prompt: stdin and stdout are terminals
    bool started_ = false;
    bool finished_ = false;
    bool scripted_ = false;
    bool outputFailed_ = false;  // standard output took no more
    int beepCount_ = 0;
    std::vector<ConsoleEvent> events_;
    std::string recordedOutput_;
    std::unique_ptr<KeyInput> keys_;
    std::unique_ptr<ConsoleDevices> devices_;  // terminal, guard, renderer; none when scripted
};

}  // namespace pager
