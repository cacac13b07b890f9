// console_probe: a small program of the tests' own that drives the pager's console, so that the
// end-to-end tests can look at the terminal it leaves. The first argument names what it does:
//
//   glyphs   every byte that prints as a character, in the attributes 07h, 1Fh, 71h and 74h,
//            and a text full of escape sequences; then waits for a key and ends
//   bell     prints, beeps once, prints again; waits for a key and ends
//   wait     a blue screen with a marker on rows 1 and 25; waits for a key and ends
//   keys     shows each key text it polls as hex bytes, one row each; "q" ends; with a second
//            argument "busy" it is busy for a moment first, so that typed keys wait
//   report   waits for a key, then ends with an error report
//   print    prints lines (for standard output redirected); waits for a key and ends
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "pager/base/errors.h"
#include "pager/error_report.h"
#include "pager/screen/console.h"

namespace {

using pager::Console;
using pager::Text;

constexpr std::string_view kReport =
    "\r\nOverflow in line 0 of module PROBE    at address 0000:0001\r\n";

Text nextKey(Console& console) {
    for (;;) {
        Text key = console.pollKeyboard();
        if (!key.empty()) return key;
        console.waitForKeyboard();
    }
}

bool isControl(int byte) {
    return byte == 7 || (byte >= 9 && byte <= 13) || (byte >= 28 && byte <= 31);
}

void glyphs(Console& console) {
    struct Colours {
        int foreground, background;
    };
    constexpr Colours kColours[] = {{7, 0}, {15, 1}, {1, 7}, {4, 7}};  // 07h 1Fh 71h 74h
    console.setWholeScreenWindow();
    console.clearWholeScreen();
    for (int a = 0; a < 4; ++a) {
        for (int part = 0; part < 4; ++part) {
            console.setColours(kColours[a].foreground, kColours[a].background);
            console.moveCursor(a * 4 + part + 1, 1);
            Text bytes;
            for (int i = 0; i < 64; ++i) {
                const int byte = part * 64 + i;
                bytes += static_cast<char>(isControl(byte) ? '.' : byte);
            }
            console.print(bytes);
        }
    }
    console.setColours(7, 0);
    console.moveCursor(17, 1);
    console.print("\x1b]0;TITLE\x1b\\\x1b[31mRED\x1b[2J\x1b[?1049h\x1b]52;c;QUJD\x1b\\");
    console.moveCursor(20, 1);
    console.print("READY");
    nextKey(console);
}

void bell(Console& console) {
    console.setWholeScreenWindow();
    console.clearWholeScreen();
    console.print("BELL");
    console.beep();
    console.print(" DONE");
    nextKey(console);
}

void wait(Console& console) {
    console.setWholeScreenWindow();
    console.setColours(15, 1);
    console.clearWholeScreen();
    console.printLine("READY");
    console.moveCursor(25, 75);
    console.print("MARK");
    nextKey(console);
}

void keys(Console& console, bool busy) {
    console.setWholeScreenWindow();
    console.clearWholeScreen();
    console.printLine("READY");
    Text pending = console.pollKeyboard();  // finds no key yet, and so shows the screen
    if (busy) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (int n = 1;; ++n) {
        const Text key = pending.empty() ? nextKey(console) : std::exchange(pending, Text());
        std::string line = "KEY " + std::to_string(n) + ":";
        for (const char c : key) {
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned char>(c));
            line += hex;
        }
        console.printLine(line);
        if (key == "q") console.endProgram();
    }
}

void report(Console& console) {
    console.setWholeScreenWindow();
    console.clearWholeScreen();
    console.printLine("READY");
    nextKey(console);
    pager::endWithErrorReport(console, kReport);
}

void print(Console& console) {
    console.setWholeScreenWindow();
    console.setColours(15, 1);
    console.clearWholeScreen();
    console.printLine("Hello");
    console.print("A");
    console.printLine("B");
    console.beep();
    nextKey(console);
}

void run(Console& console, std::string_view what, std::string_view option) {
    if (what == "glyphs") glyphs(console);
    if (what == "bell") bell(console);
    if (what == "wait") wait(console);
    if (what == "keys") keys(console, option == "busy");
    if (what == "report") report(console);
    if (what == "print") print(console);
}

}  // namespace

int main(int argc, char** argv) {
    Console console = Console::forProcess();
    try {
        run(console, argc > 1 ? argv[1] : "", argc > 2 ? argv[2] : "");
    } catch (const pager::ProgramEnd&) {
        // the normal end
    } catch (const pager::PagerError& error) {
        pager::endWithErrorReport(console, error.what());
        return 0;
    }
    console.finish();
    return 0;
}
