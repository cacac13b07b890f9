// The pager's console: the PC colour text screen and keyboard, as one object. Every screen
// operation acts on the screen model (pager/screen/screen_model.h); a renderer shows the model
// on the terminal before the program waits for a key, before a beep and at the end. Keys come
// from the terminal through the PC key table, or, when standard input is redirected, one byte
// per poll. Printed text goes to standard output instead of the screen when standard output is
// not a terminal. The first operation puts the terminal into raw mode, which lasts to the end.
//
// Two ways to make one:
//   Console::forProcess()    the real program: the terminal on standard input and output (or
//                            /dev/tty when output is redirected), drawn as it can be drawn
//                            (platform/terminal/terminal_capabilities.h).
//   Console(ConsoleParts)    the model alone, with the keys and the output given: for tests
//                            (pager/testing/scripted_console.h).
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "pager/base/text.h"
#include "pager/screen/screen_model.h"

namespace pager {

// Thrown by Console::endProgram() (at Esc, at the end of input, and from the file layer's read
// watch); main catches it and calls Console::finish(). Every layer it passes through must stay
// safe when it is thrown through (CONTRIBUTING.md, "The program's end").
struct ProgramEnd {};

// Thrown by Console::forProcess() when the terminal it would draw on cannot place the cursor
// (its terminfo entry has no cup, as TERM=dumb): there is no screen to show.
struct CannotPlaceCursor : std::runtime_error {
    explicit CannotPlaceCursor(const std::string& term)
        : std::runtime_error("the terminal cannot place the cursor (TERM=" + term +
                             "), so it cannot show the screen") {}
};

// Where key texts come from: the terminal, redirected standard input, or a test's list.
class KeyInput {
  public:
    struct Poll {
        enum class Kind { kKey, kResized, kEnded };
        Kind kind;
        Text key;  // Kind::kKey: the key text, "" when none waits
    };

    // What a watch ended with.
    enum class Watch {
        kReadable,     // `fd` can be read (or has failed: its read tells)
        kEsc,          // an Esc was typed
        kInterrupted,  // a signal (a resize) came
        kEnded,        // the input has ended (the terminal has hung up)
    };

    virtual ~KeyInput() = default;
    virtual Poll poll() = 0;
    // Whether poll() itself may block, so that the screen must be shown before it.
    virtual bool pollBlocks() const = 0;
    // Blocks, without using the CPU, until a poll may give a key, the input ends or a signal
    // (a resize) comes; the caller then polls again.
    virtual void wait() = 0;
    // Blocks until `fd` can be read, watching for an Esc typed meanwhile (the keys stay for
    // later polls) and for the end of input; -1: only looks at what has been typed. Only the
    // terminal's keyboard can be watched, emptied and awaited; the others return at once.
    virtual Watch watch(int /*fd*/) { return Watch::kReadable; }
    // Drops every key typed so far.
    virtual void discardTypeAhead() {}
    // Blocks until a key is typed (or the input ends), taking it; `redraw` runs whenever the
    // screen must be shown again meanwhile.
    virtual void awaitKey(const std::function<void()>& /*redraw*/) {}
};

// Where the console's bytes go besides the screen model: standard output, and the bell.
class ConsoleOutput {
  public:
    virtual ~ConsoleOutput() = default;
    // Bytes for standard output: printed text and the error report when standard output is
    // not the screen, and the bell when the screen is elsewhere.
    virtual void write(std::string_view bytes) = 0;
    // Byte 7, once the screen is shown: on the screen when standard output is the screen.
    virtual void bell() = 0;
    // The screen as a render shows it, on a console without a terminal (on the model alone),
    // where no renderer draws it: a test's record of the frames.
    virtual void frame(const ScreenModel& /*screen*/) {}
};

// A console on the model alone: no terminal, no raw mode, no renderer.
struct ConsoleParts {
    std::unique_ptr<KeyInput> keys;  // its end is the end of input, which ends the program
    std::unique_ptr<ConsoleOutput> output;
    bool outputIsScreen = true;  // false: printed text goes to output->write()
};

class Renderer;
struct ConsoleDevices;

class Console {
  public:
    static Console forProcess();
    explicit Console(ConsoleParts parts);

    Console(Console&&) noexcept;
    Console& operator=(Console&&) noexcept;
    ~Console();  // finishes, if finish() has not run

    // Arguments are checked as the screen model says (ErrorNumber::kIllegalFunctionCall on a
    // failed check).
    void setTextWindow(int top, int bottom);
    void setWholeScreenWindow();
    void selectTextMode0();  // the screen already is the colour text screen: changes nothing
    void setColours(int foreground, int background);
    void moveCursor(int row, int column);
    void clearTextWindow();
    void clearWholeScreen();
    void print(std::string_view text);      // no new line after it
    void printLine(std::string_view text);  // a new line after it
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
    // is Esc. The end of input (the terminal has hung up) ends the program as it ends it in a
    // poll (ProgramEnd), whatever `fd` does. Returns at once when the keys do not come from a
    // terminal.
    bool escTypedWhileWaitingFor(int fd);
    [[noreturn]] void endProgram();  // throws ProgramEnd

    // What the error report's ending uses (pager/error_report.h).
    // Standard input and output are both terminals (never so on the model alone).
    bool isInteractive() const { return interactive_; }
    // Console output of `text` from the cursor, over what is there (ScreenModel::writeTeletype);
    // to standard output when that is not the screen.
    void writeTeletype(std::string_view text);
    // Drops the keys typed so far (only the terminal's keyboard has any).
    void discardTypeAhead();
    // Waits for one key, without echo, or the end of input; the screen is drawn again
    // meanwhile whenever it must be (after a resize, or a continue after a stop).
    void awaitAnyKey();

    // The end of the program, after ProgramEnd (or on return): render, the terminal's cursor
    // to the model's cursor and shown, colours reset, terminal modes restored. Safe to repeat.
    void finish();

    const ScreenModel& screen() const { return model_; }

  private:
    Console();
    // The parts the operations act on. Every operation reaches them through these, so the
    // first call of any is the console's first operation, which starts it: start() puts the
    // terminal into raw mode, once.
    ScreenModel& model();
    KeyInput& keys();
    ConsoleOutput& output();
    void start();
    void render();    // shows the model (after a resize: all of it)
    void ringBell();  // shows the screen, then the bell

    ScreenModel model_;
    bool outputIsScreen_ = true;
    bool interactive_ = false;
    bool started_ = false;
    bool finished_ = false;
    std::unique_ptr<KeyInput> keys_;
    std::unique_ptr<ConsoleOutput> output_;
    std::unique_ptr<ConsoleDevices> devices_;  // terminal, guard, renderer; none on the model alone
};

}  // namespace pager
