// The real pager, end to end: run in a pseudo-terminal, typed at, its screen read back cell by
// cell with colours, its bells counted from what it wrote, its exit and terminal modes checked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e.h"
#include "tests/support/emulator_skip.h"

namespace {

const std::string kKeyBar =
    " [PgUp] = Previous Page \u2502 [PgDn] = Next Page \u2502 [Home] = Beginning \u2502 [End] = "
    "End";

// A working directory of the test's own, holding the files the pager is to show.
class PagerE2eTest : public testing::Test {
  protected:
    void writeFile(const std::string& name, const std::string& bytes) {
        scratch_.write(name, bytes);
    }
    // "Line 1" .. "Line n", CR LF.
    void writeLines(const std::string& name, int count) {
        std::string bytes;
        for (int i = 1; i <= count; ++i)
            bytes += "Line " + std::to_string(i) + "\r\n";
        writeFile(name, bytes);
    }

    Options options(std::vector<std::string> arguments) {
        return programOptions("pager", std::move(arguments), dir_.string());
    }

    // Starts the pager on T.TXT and waits for the first page's last row of text to show.
    std::unique_ptr<Session> startOn(int lines, const Options& o) {
        writeLines("T.TXT", lines);
        auto s = std::make_unique<Session>(o);
        EXPECT_TRUE(s->waitUntil([&] {
            return showsPage(*s, lines > 0 ? 1 : 0, lines < 21 ? lines : 21);
        })) << s->screen().dump();
        return s;
    }
    std::unique_ptr<Session> startOn(int lines) {
        return startOn(lines, options({"/X:", "t.txt"}));
    }

    // Rows 4 onward hold lines first..last and the rest of the page window is blank.
    static bool showsPage(const Session& s, int first, int last) {
        int row = 4;
        for (int i = first; first > 0 && i <= last; ++i, ++row) {
            if (trimmed(s.screen().row(row)) != "Line " + std::to_string(i)) return false;
        }
        for (; row <= 25; ++row) {
            if (!trimmed(s.screen().row(row)).empty()) return false;
        }
        return true;
    }

    // Sends one key and waits until the screen shows lines first..last and the bells rung
    // so far are `bells`. A redraw of the page already shown writes nothing, so the state it
    // leads to is the only sign that a key was handled.
    static void press(Session& s, std::string_view key, int first, int last, int bells) {
        s.send(key);
        EXPECT_TRUE(s.waitUntil([&] {
            return showsPage(s, first, last) && s.screen().bellCount() == bells;
        })) << "bells "
            << s.screen().bellCount() << "\n"
            << s.screen().dump();
    }

    // fg at an interactive shell's prompt ("$ "): the stopped pager takes the terminal again and
    // draws its first page of 21 lines, pages on, and ends at Esc; then the shell ends.
    static void bringBackByFgAndEnd(Session& s) {
        s.send("fg\r");
        ASSERT_TRUE(s.waitUntil([&] {
            return showsPage(s, 1, 21) && !s.screen().contains("Stopped");
        })) << s.screen().dump();
        press(s, keys::kPageDown, 22, 42, 0);
        s.send(keys::kEscape);
        ASSERT_TRUE(s.waitForText("$ ")) << s.screen().dump();
        s.send("exit\r");
        expectEnded(s, ExitStatus::code(0));
    }

    static void quit(Session& s) {
        s.send(keys::kEscape);
        expectEnded(s, ExitStatus::code(0));
    }

    ScratchDir scratch_{"pagere2e"};
    const fs::path dir_ = scratch_.path();
};

TEST_F(PagerE2eTest, HeaderAndFirstPageCellForCellInBothColourModes) {
    for (bool trueColour : {false, true}) {
        SCOPED_TRACE(trueColour ? "24-bit colour" : "16 colours");
        Options o = options({"/X:", "t.txt"});
        if (trueColour) o.setEnv("COLORTERM", "truecolor");
        auto s = startOn(30, o);
        const ptytest::Screen& screen = s->screen();

        EXPECT_EQ(screen.text(1, 1, 79), kKeyBar);
        for (int col = 1; col <= 80; ++col) {
            const ptytest::Cell c = screen.cell(1, col);
            EXPECT_EQ(c.fg.pc(), col <= 79 ? kRed : kBlue) << col;
            EXPECT_EQ(c.bg.pc(), kLightGrey) << col;
            EXPECT_EQ(c.fg.indexed, !trueColour);
        }
        EXPECT_EQ(trimmed(screen.text(2, 1, 60)), " Viewing file:  T.TXT");
        EXPECT_EQ(screen.text(2, 61, 20), "Press [Esc] to Quit ");
        for (int row = 2; row <= 3; ++row) {
            for (int col = 1; col <= 80; ++col) {
                EXPECT_EQ(screen.cell(row, col).fg.pc(), kBlue) << row << "," << col;
                EXPECT_EQ(screen.cell(row, col).bg.pc(), kLightGrey) << row << "," << col;
            }
        }
        for (int row = 4; row <= 25; ++row) {
            for (int col = 1; col <= 80; ++col) {
                EXPECT_EQ(screen.cell(row, col).fg.pc(), kBrightWhite) << row << "," << col;
                EXPECT_EQ(screen.cell(row, col).bg.pc(), kBlue) << row << "," << col;
            }
        }
        EXPECT_FALSE(s->cursor().visible);
        EXPECT_TRUE(ptytest::isRawMode(s->modes()));
        quit(*s);
    }
}

TEST_F(PagerE2eTest, PageKeys) {
    struct Step {
        std::string_view key;
        int first, last;  // the lines shown after it
        int bells;        // bells rung so far
    };
    struct Case {
        const char* name;
        int lines;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"1 line",
         1,
         {{keys::kPageDown, 1, 1, 1},
          {keys::kPageUp, 1, 1, 2},
          {keys::kHome, 1, 1, 3},
          {keys::kEnd, 1, 1, 4}}},
        {"21 lines",
         21,
         {{keys::kPageDown, 1, 21, 1},
          {keys::kPageUp, 1, 21, 2},
          {keys::kHomeVt, 1, 21, 3},
          {keys::kEndVt, 1, 21, 4}}},
        {"22 lines",
         22,
         {{keys::kPageDown, 20, 22, 0},
          {keys::kPageDown, 20, 22, 1},
          {keys::kPageUp, 1, 21, 1},
          {keys::kEnd, 20, 22, 1},
          {keys::kHome, 1, 21, 1},
          {keys::kHome, 1, 21, 1}}},
        {"41 lines", 41, {{keys::kEnd, 21, 41, 0}, {keys::kEnd, 21, 41, 0}}},
        {"42 lines", 42, {{keys::kPageDown, 22, 42, 0}, {keys::kEnd, 22, 42, 0}}},
        {"43 lines",
         43,
         {{keys::kPageDown, 22, 42, 0},
          {keys::kPageDown, 41, 43, 0},
          {keys::kPageUp, 22, 42, 0},
          {keys::kPageUp, 1, 21, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = startOn(c.lines);
        for (const Step& step : c.steps) {
            press(*s, step.key, step.first, step.last, step.bells);
        }
        quit(*s);
    }
}

// The page keys of a terminal whose terminfo entry alone knows its sequences: PgDn ESC [ G and
// PgUp ESC [ I, as on the FreeBSD console (cons25), whose entry the test compiles itself.
TEST_F(PagerE2eTest, PageKeysOfTheTerminfoEntry) {
    const fs::path terminfo = dir_ / "terminfo";
    const fs::path source = scratch_.write(
        "keys.src",
        "qx-keys|a terminal whose page keys only its terminfo entry names,\n"
        "\tam, bce, colors#8, cols#80, lines#25, pairs#64,\n"
        "\tbel=^G, clear=\\E[H\\E[J, cr=\\r, cup=\\E[%i%p1%d;%p2%dH, el=\\E[K, ind=\\n,\n"
        "\tsetaf=\\E[3%p1%dm, setab=\\E[4%p1%dm, sgr0=\\E[m, op=\\E[39;49m,\n"
        "\tkcuu1=\\E[A, kcud1=\\E[B, kcuf1=\\E[C, kcub1=\\E[D,\n"
        "\tkhome=\\E[H, kend=\\E[F, knp=\\E[G, kpp=\\E[I,\n");
    const std::string compile =
        "tic -x -o '" + terminfo.string() + "' '" + source.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(compile.c_str()), 0) << compile;
    Options o = options({"/X:", "t.txt"});
    o.setEnv("TERM", "qx-keys").setEnv("TERMINFO", terminfo.string());
    auto s = startOn(43, o);
    press(*s, "\x1b[G", 22, 42, 0);  // PgDn
    press(*s, "\x1b[G", 41, 43, 0);
    press(*s, "\x1b[I", 22, 42, 0);  // PgUp
    press(*s, "\x1b[H", 1, 21, 0);   // Home
    quit(*s);
}

TEST_F(PagerE2eTest, KeysWithoutAMeaningBeep) {
    auto s = startOn(43);
    const std::vector<std::string> beeping = {"a",
                                              "Q",
                                              "I",
                                              "G",
                                              "O",
                                              "\r",
                                              "\t",
                                              std::string(keys::kUp),
                                              std::string(keys::kDown),
                                              std::string(keys::kLeft),
                                              std::string(keys::kRight),
                                              std::string(keys::kF1),
                                              std::string(keys::kF12),
                                              std::string(keys::kInsert),
                                              keys::withModifiers(keys::kPageDown, keys::kCtrl),
                                              keys::ctrl('c'),
                                              "\x1c",   // Ctrl-backslash
                                              "\x1d",   // Ctrl-]
                                              "\x1e",   // Ctrl-6
                                              "\x1f"};  // Ctrl-minus
    int expected = 0;
    for (const std::string& key : beeping) {
        SCOPED_TRACE(testing::PrintToString(key));
        press(*s, key, 1, 21, ++expected);
    }
    quit(*s);
}

// The cleared screen of the end is in the terminal's own colours, so that the shell goes on in
// them (on a light theme too), not on a black block.
TEST_F(PagerE2eTest, EscLeavesAClearedScreenAndTheCursorAtTheTop) {
    auto s = startOn(43);
    press(*s, keys::kPageDown, 22, 42, 0);
    quit(*s);
    const ptytest::Screen& screen = s->screen();
    for (int row = 1; row <= 25; ++row) {
        for (int col = 1; col <= 80; ++col) {
            ASSERT_EQ(screen.cell(row, col).text, " ") << row << "," << col;
            ASSERT_TRUE(screen.cell(row, col).bg.isDefault) << row << "," << col;
            ASSERT_TRUE(screen.cell(row, col).fg.isDefault) << row << "," << col;
        }
    }
    EXPECT_EQ(s->cursor().row, 1);
    EXPECT_EQ(s->cursor().col, 1);
    EXPECT_TRUE(s->cursor().visible);
    EXPECT_NE(s->output().rfind("\x1b[0m"), std::string::npos);  // colours reset at the end
}

// A terminal that cannot place the cursor (its entry has no cup) gets one line on standard
// error and exit status 1, nothing on the terminal and its modes as they were. An unknown or
// unset TERM is taken as an ANSI terminal, which shows the page.
TEST_F(PagerE2eTest, ATerminalThatCannotPlaceTheCursorEndsWithOneLine) {
    writeLines("T.TXT", 30);
    for (const char* term : {"dumb", "unset", "no-such-terminal"}) {
        SCOPED_TRACE(term);
        Options o = options({"/X:", "t.txt"});
        if (std::string(term) == "unset") {
            o.unsetEnv("TERM");
        } else {
            o.setEnv("TERM", term);
        }
        o.stderrToPipe = true;
        Session s(o);
        if (std::string(term) != "dumb") {
            ASSERT_TRUE(s.waitForText("Line 21")) << s.screen().dump();
            EXPECT_EQ(s.screen().cell(4, 80).bg.pc(), kBlue);
            quit(s);
            EXPECT_EQ(s.stderrText(), "");
            continue;
        }
        ASSERT_TRUE(s.waitForExit());
        EXPECT_EQ(s.exitStatus(), ExitStatus::code(1));
        EXPECT_EQ(s.stderrText(),
                  "pager: the terminal cannot place the cursor (TERM=dumb), so it cannot show the "
                  "screen\n");
        EXPECT_EQ(s.output(), "");
        EXPECT_TRUE(ptytest::sameModes(s.modes(), s.initialModes()));
    }
}

// Esc tapped twice, quicker than the wait that tells a lone Esc from a key sequence: the first
// Esc ends the pager.
TEST_F(PagerE2eTest, EscTappedTwiceEndsThePager) {
    auto s = startOn(43);
    s->send("\x1b\x1b");
    expectEnded(*s, ExitStatus::code(0));
    EXPECT_EQ(s->screen().dump(), std::string(24, '\n'));  // the cleared screen
}

TEST_F(PagerE2eTest, CommandTails) {
    writeLines("README.TXT", 3);
    fs::create_directory(dir_ / "docs");
    writeLines("docs/notes.markdown", 3);
    writeLines("longfilename", 3);
    struct Case {
        std::vector<std::string> arguments;
        const char* header;  // the name as the header shows it; nullptr: not found
        const char* notFound;
    };
    const Case cases[] = {
        {{" /X:", "readme.txt"}, "README.TXT", nullptr},
        {{"/X:", "README.TXT", "OLD"}, "README.TXT", nullptr},
        {{"/X: readme.txt.bak"}, "README.TXT", nullptr},
        {{"1234docs/notes.markdown"}, "DOCS/NOTES.MAR", nullptr},
        {{"1234longfilename"}, "LONGFILENAME", nullptr},
        {{"/X:", "missing.txt"}, nullptr, "MISSING.TXT NOT FOUND!"},
        {{"AB"}, nullptr, " NOT FOUND!"},
        {{"1234C:\\NOTES.V2\\READ.ME"}, nullptr, "C:\\NOTES.V2\\ NOT FOUND!"},
        {{"1234", "A*.TXT"}, nullptr, " A*.TXT NOT FOUND!"},
        // Not the whole argument list, or not exactly: a tail like any other.
        {{"--help", "x"}, nullptr, "LP X NOT FOUND!"},
        {{"--version "}, nullptr, "RSION  NOT FOUND!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        Session s(options(c.arguments));
        if (c.header != nullptr) {
            ASSERT_TRUE(s.waitForText("Line 3")) << s.screen().dump();
            EXPECT_EQ(trimmed(s.screen().text(2, 1, 60)),
                      std::string(" Viewing file:  ") + c.header);
            quit(s);
            continue;
        }
        ASSERT_TRUE(s.waitForExit()) << s.screen().dump();
        EXPECT_EQ(s.exitStatus(), ExitStatus::code(0));
        EXPECT_EQ(trimmed(s.screen().row(1)), c.notFound);
        EXPECT_EQ(trimmed(s.screen().row(2)), "Make sure you have file name correct.");
        for (int row = 3; row <= 25; ++row)
            EXPECT_EQ(trimmed(s.screen().row(row)), "") << row;
        // The message in the terminal's own colours, which the shell goes on in.
        EXPECT_TRUE(s.screen().cell(1, 1).fg.isDefault);
        EXPECT_TRUE(s.screen().cell(1, 1).bg.isDefault);
        EXPECT_TRUE(s.screen().cell(2, 80).bg.isDefault);
        EXPECT_EQ(s.cursor().row, 3);
        EXPECT_EQ(s.cursor().col, 1);
        EXPECT_TRUE(s.cursor().visible);
        EXPECT_TRUE(ptytest::sameModes(s.modes(), s.initialModes()));
    }
}

// Exactly --help or exactly --version as the whole argument list: the usage or the name and
// version on standard output, exit status 0, nothing on the terminal; named as the program was
// started, here through a link of the installed name.
TEST_F(PagerE2eTest, HelpAndVersionAnswerOnStandardOutput) {
    const fs::path link = dir_ / "quillex-pager";
    fs::create_symlink(programPath("pager"), link);
    for (const char* argument : {"--help", "--version"}) {
        SCOPED_TRACE(argument);
        Options o = options({argument});
        o.argv[0] = link.string();
        o.stdoutToPipe = true;
        Session s(o);
        expectEnded(s, ExitStatus::code(0));
        EXPECT_EQ(s.output(), "");
        if (std::string_view(argument) == "--version") {
            EXPECT_EQ(s.stdoutText(), std::string("quillex-pager ") + QUILLEX_VERSION + "\n");
            continue;
        }
        const std::string& usage = s.stdoutText();
        EXPECT_TRUE(usage.starts_with("usage: quillex-pager SWITCH FILE\n")) << usage;
        for (const char* part : {"first four characters", "PgDn", "PgUp", "Home", "End", "Esc",
                                 "See quillex-pager(1).\n"})
            EXPECT_NE(usage.find(part), std::string::npos) << part << " in " << usage;
    }

    // Started under another name (the build's `pager`), the usage names that, and the manual
    // is still the installed one's: there is no pager(1) of ours.
    Options o = options({"--help"});
    o.stdoutToPipe = true;
    Session s(o);
    expectEnded(s, ExitStatus::code(0));
    EXPECT_TRUE(s.stdoutText().starts_with("usage: pager SWITCH FILE\n")) << s.stdoutText();
    EXPECT_TRUE(s.stdoutText().ends_with("See quillex-pager(1).\n")) << s.stdoutText();
}

// Host names the name rules cannot write are reached by their short names and plain cuts, a
// trailing dot or blank does not count, and relative names open from a working directory of 170
// characters, far deeper than DOS's current directory can be.
TEST_F(PagerE2eTest, HostNamesByTheirDosNames) {
    fs::path deep = dir_;
    while (deep.string().size() < 170)
        deep /= "project-notes";
    deep = deep.string().substr(0, 170);
    ASSERT_NE(deep.string().back(), '/');
    fs::create_directories(deep);
    writeFile("changelog.txt", "Changelog 1\r\nChangelog 2\r\n");
    writeFile("with space.txt", "With a space\r\n");
    writeFile("readme", "Read me\r\n");
    const fs::path inDeep = fs::relative(deep, dir_);
    scratch_.write(inDeep / "changelog.txt", "Deep changelog\r\n");
    scratch_.write(inDeep / "my.notes.txt", "Deep notes\r\n");
    scratch_.write(inDeep / "with space.txt", "Deep space\r\n");
    scratch_.write(inDeep.parent_path() / "u", "One up\r\n");
    struct Case {
        fs::path cwd;
        std::vector<std::string> arguments;
        const char* header;
        const char* firstLine;
    };
    const Case cases[] = {
        {dir_, {"/X:", "change~1.txt"}, "CHANGE~1.TXT", "Changelog 1"},   // the ~1 form
        {dir_, {"/X:", "withspac.txt"}, "WITHSPAC.TXT", "With a space"},  // the plain cut
        {dir_, {"/X:", "README."}, "README.", "Read me"},
        {dir_, {"/X:", "readme "}, "README ", "Read me"},
        {deep, {"/X:", "CHANGELO.TXT"}, "CHANGELO.TXT", "Deep changelog"},
        {deep, {"/X:", "mynote~1.txt"}, "MYNOTE~1.TXT", "Deep notes"},
        {deep, {"/X:", "withsp~1.txt"}, "WITHSP~1.TXT", "Deep space"},
        // cut after the first "." and three characters, as every name
        {deep, {"/X:", "..\\u"}, "..\\U", "One up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments) + " in " + c.cwd.string());
        Options o = options(c.arguments);
        o.cwd = c.cwd.string();
        Session s(o);
        ASSERT_TRUE(s.waitForText(c.firstLine)) << s.screen().dump();
        // The header shows the name as typed, a trailing blank included.
        const std::string header = " Viewing file:  " + std::string(c.header);
        EXPECT_EQ(s.screen().text(2, 1, static_cast<int>(header.size()) + 1), header + " ");
        EXPECT_EQ(trimmed(s.screen().row(4)), c.firstLine);
        quit(s);
    }
}

TEST_F(PagerE2eTest, EmptyTailClearsTheScreenAndEnds) {
    for (const auto& arguments : {std::vector<std::string>{}, std::vector<std::string>{"   "}}) {
        Session s(options(arguments));
        ASSERT_TRUE(s.waitForExit());
        EXPECT_EQ(s.exitStatus(), ExitStatus::code(0));
        EXPECT_EQ(s.screen().dump(), std::string(24, '\n'));  // 25 blank rows
        EXPECT_EQ(s.cursor().row, 1);
        EXPECT_EQ(s.cursor().col, 1);
        EXPECT_TRUE(ptytest::sameModes(s.modes(), s.initialModes()));
    }
}

// A name of exactly `length` characters that the pager can open: directories of at most eight
// characters and a file T.TXT (TT.TXT where one character is left over).
std::string nameOfLength(int length) {
    std::string file = "T.TXT";
    int rest = length - static_cast<int>(file.size());
    if (rest == 1) {
        file = "TT.TXT";
        rest = 0;
    }
    std::string name;
    char letter = 'A';
    while (rest > 0) {
        int part = std::min(8, rest - 1);
        if (rest - (part + 1) == 1) part -= 1;
        name += std::string(part, letter++) + "/";
        rest -= part + 1;
    }
    return name + file;
}

TEST_F(PagerE2eTest, HeaderWithLongNames) {
    for (int length : {44, 45, 64, 65, 81}) {
        SCOPED_TRACE(length);
        const std::string name = nameOfLength(length);
        ASSERT_EQ(name.size(), static_cast<size_t>(length));
        fs::create_directories((dir_ / name).parent_path());
        writeLines(name, 2);
        Session s(options({"1234" + name}));
        ASSERT_TRUE(s.waitForText("Line 2")) << s.screen().dump();
        const ptytest::Screen& screen = s.screen();
        const std::string hint = "Press [Esc] to Quit";
        if (length <= 44) {
            EXPECT_EQ(trimmed(screen.row(2)), " Viewing file:  " + name + hint);
        } else if (length <= 64) {
            // The hint covers the name's 45th to 63rd characters; a 64th stays in column 80.
            EXPECT_EQ(trimmed(screen.row(2)), " Viewing file:  " + name.substr(0, 44) + hint +
                                                  (length == 64 ? name.substr(63) : ""));
        } else if (length <= 80) {
            EXPECT_EQ(trimmed(screen.row(2)), " Viewing file:  " + std::string(44, ' ') + hint);
            EXPECT_EQ(trimmed(screen.row(3)), name);
        } else {
            // Past the end of row 3 the header window scrolled: the key bar is gone.
            EXPECT_EQ(trimmed(screen.row(1)), " Viewing file:");
            EXPECT_EQ(screen.row(2), name.substr(0, 60) + hint + name.substr(79, 1));
            EXPECT_EQ(trimmed(screen.row(3)), name.substr(80));
        }
        quit(s);
    }
}

TEST_F(PagerE2eTest, ControlBytesLongLinesAndHostileBytes) {
    std::string bytes = "A\tB\r\n";
    bytes += std::string(100, 'x') + "\r\n";
    bytes += "bell\x07here\r\n";
    bytes += "esc\x1b]0;TITLE\x07\x1b[31mred\x1b[2J\r\n";
    bytes += "glyphs \xB3\xCD\xC9\x01\r\n";
    writeFile("T.TXT", bytes);
    Session s(options({"/X:", "t.txt"}));
    ASSERT_TRUE(s.waitForText("glyphs")) << s.screen().dump();
    const ptytest::Screen& screen = s.screen();
    EXPECT_EQ(trimmed(screen.row(4)), "A       B");
    EXPECT_EQ(screen.row(5), std::string(80, 'x'));
    EXPECT_EQ(trimmed(screen.row(6)), std::string(20, 'x'));
    EXPECT_EQ(trimmed(screen.row(7)), "bellhere");  // the bell byte rings, it is not drawn
    // Escape bytes of the file are drawn as their glyphs, never sent as controls.
    EXPECT_EQ(trimmed(screen.row(8)), "esc\u2190]0;TITLE\u2190[31mred\u2190[2J");
    EXPECT_EQ(trimmed(screen.row(9)), "glyphs \u2502\u2550\u2554\u263A");
    EXPECT_EQ(screen.bellCount(), 2);  // the bell byte of line 3 and the one inside the OSC
    EXPECT_EQ(s.output().find("\x1b]"), std::string::npos);
    quit(s);
}

// Byte 0Bh in a line goes to the page window's top row and clears nothing: the rest of the line
// writes over the first line shown, and the line's start stays in its row.
TEST_F(PagerE2eTest, AVerticalTabWritesOverThePagesTopRow) {
    writeFile("T.TXT", "FIRST LINE\r\nHELLO\x0bWORLD\r\n");
    Session s(options({"/X:", "t.txt"}));
    ASSERT_TRUE(s.waitForText("WORLD")) << s.screen().dump();
    EXPECT_EQ(trimmed(s.screen().row(4)), "WORLD LINE") << s.screen().dump();
    EXPECT_EQ(trimmed(s.screen().row(5)), "HELLO") << s.screen().dump();
    quit(s);
}

// A bell inside a line rings and the rest of the line is still drawn: in the middle of a page,
// and on its last row, where the line's new line then scrolls the window.
TEST_F(PagerE2eTest, ABellInsideALineLeavesTheRestOfItOnTheScreen) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string_view> keys;
        int row;  // where the line with the bell stands
        std::string text;
        std::string below;  // the row after it
    };
    std::string page2;
    for (int i = 1; i <= 43; ++i)
        page2 += (i == 42 ? "Y42\aZ" : "Line " + std::to_string(i)) + "\r\n";
    const Case cases[] = {
        {"middle of a page", "first\r\nA\aBCD\r\nlast\r\n", {}, 5, "ABCD", "last"},
        {"last row of a page", page2, {keys::kPageDown}, 24, "Y42Z", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("B.TXT", c.bytes);
        Session s(options({"/X:", "b.txt"}));
        ASSERT_TRUE(s.waitForRawMode());
        for (std::string_view key : c.keys)
            s.send(key);
        EXPECT_TRUE(s.waitUntil([&] {
            return trimmed(s.screen().row(c.row)) == c.text &&
                   trimmed(s.screen().row(c.row + 1)) == c.below && s.screen().bellCount() == 1;
        })) << s.screen().dump();
        if (c.row == 24) {
            EXPECT_EQ(trimmed(s.screen().row(4)), "Line 22");  // the window scrolled once
        }
        quit(s);
    }
}

// The header is on the screen before the file is opened and while it loads: here a FIFO whose
// writer has sent one line and pauses, so the load cannot end.
TEST_F(PagerE2eTest, TheHeaderShowsWhileTheFileLoads) {
    HeldFifo fifo(dir_ / "SLOW.TXT", "Line 1\r\n");
    Session s(options({"/X:", "slow.txt"}));
    EXPECT_TRUE(s.waitUntil([&] {
        return s.screen().text(1, 1, 79) == kKeyBar &&
               trimmed(s.screen().text(2, 1, 60)) == " Viewing file:  SLOW.TXT" &&
               s.screen().cell(25, 80).bg.pc() == kBlue;
    })) << s.screen().dump();
    fifo.close();  // the end of the first pass
    ASSERT_TRUE(s.waitForRawMode());
    quit(s);
}

TEST_F(PagerE2eTest, KeysTypedBeforeTheFirstPageComeOutInOrder) {
    writeLines("T.TXT", 64);
    Session s(options({"/X:", "t.txt"}));
    // Typed at once, before the pager has drawn anything.
    s.send(std::string(keys::kPageDown) + std::string(keys::kPageDown) +
           std::string(keys::kPageUp) + "x" + std::string(keys::kPageDown) +
           std::string(keys::kPageDown));
    ASSERT_TRUE(s.waitUntil([&] { return showsPage(s, 62, 64) && s.screen().bellCount() == 1; }))
        << s.screen().dump();
    quit(s);
}

TEST_F(PagerE2eTest, ErrorReportAfterTheHeader) {
    // 1,000 lines of 60 bytes do not fit in the data area: the second pass runs out of room.
    std::string bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += std::string(60, 'y') + "\r\n";
    writeFile("BIG.TXT", bytes);
    Session s(options({"/X:", "big.txt"}));
    ASSERT_TRUE(s.waitForText("Hit any key to return to system")) << s.screen().dump();
    const auto at = s.screen().find("Out of string space in line 0 of module PAGER    at address ");
    ASSERT_TRUE(at.has_value()) << s.screen().dump();
    const std::string location = s.screen().text(at->row, at->col + 60, 9);
    EXPECT_TRUE(location.size() == 9 && location[4] == ':') << location;
    EXPECT_EQ(s.screen().text(1, 1, 79), kKeyBar);  // the header stays under the report
    // The key is awaited after a short pause that empties the type-ahead.
    ASSERT_TRUE(waitForInputWait(s)) << s.screen().dump();
    s.send("k");
    ASSERT_TRUE(s.waitForExit());
    EXPECT_EQ(s.exitStatus(), ExitStatus::code(0));
    EXPECT_TRUE(ptytest::sameModes(s.modes(), s.initialModes()));
    EXPECT_TRUE(s.cursor().visible);
}

// The bytes waiting in the terminal's input for the program: its standard input (the terminal)
// opened again through /proc, and asked how much it holds.
class TerminalInput {
  public:
    explicit TerminalInput(pid_t pid)
        : fd_(::open(("/proc/" + std::to_string(pid) + "/fd/0").c_str(),
                     O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {}
    ~TerminalInput() {
        if (fd_ >= 0) ::close(fd_);
    }
    TerminalInput(const TerminalInput&) = delete;
    TerminalInput& operator=(const TerminalInput&) = delete;

    // -1 when it cannot be told.
    int waiting() const {
        int count = -1;
        if (fd_ < 0 || ::ioctl(fd_, FIONREAD, &count) != 0) return -1;
        return count;
    }

  private:
    int fd_;
};

// The error report pauses before its key wait and then throws away everything typed so far, one
// key or a paste of many reads' worth, and waits for a key typed after that. Typed as soon as
// the report shows; a run counts once all of it was in the terminal's input while the pager
// still paused (a machine loaded enough to let the pause pass first makes the test try again).
TEST_F(PagerE2eTest, TheErrorReportThrowsAwayWhatIsTypedDuringItsPause) {
    std::string bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += std::string(60, 'y') + "\r\n";
    writeFile("BIG.TXT", bytes);
    for (const std::string& typed : {std::string("a"), std::string(3000, 'p')}) {
        SCOPED_TRACE(std::to_string(typed.size()) + " bytes typed");
        const int size = static_cast<int>(typed.size());
        bool counted = false;
        for (int attempt = 0; attempt < 5 && !counted; ++attempt) {
            Session s(options({"/X:", "big.txt"}));
            ASSERT_TRUE(s.waitForText("Hit any key to return to system")) << s.screen().dump();
            const TerminalInput input(s.pid());
            s.send(typed);
            ASSERT_TRUE(s.waitUntil([&] {
                const std::optional<long> call = testsupport::blockedSystemCall(s.pid());
                const int waiting = input.waiting();
                counted = call && testsupport::isSleepCall(*call) && waiting == size;
                const bool pauseOver = (call && !testsupport::isSleepCall(*call)) || !s.running();
                return counted || pauseOver;
            })) << s.screen().dump();
            if (!counted) continue;
            // Then the key wait, with nothing left of what was typed.
            ASSERT_TRUE(waitForInputWait(s)) << "a key typed during the pause ended the report\n"
                                             << s.screen().dump();
            EXPECT_EQ(input.waiting(), 0);
            s.send("k");
            expectEnded(s, ExitStatus::code(0));
        }
        EXPECT_TRUE(counted) << "the pager never paused after its report with the keys waiting";
    }
}

TEST_F(PagerE2eTest, SignalsRestoreTheTerminal) {
    for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGUSR1, SIGALRM}) {
        SCOPED_TRACE(signal);
        auto s = startOn(43);
        s->signal(signal);
        ASSERT_TRUE(s->waitForExit());
        EXPECT_EQ(s->exitStatus(), ExitStatus::bySignal(signal));
        EXPECT_TRUE(ptytest::sameModes(s->modes(), s->initialModes()));
        EXPECT_TRUE(s->cursor().visible);
    }
}

// Stopped from outside and continued by a shell's fg, in the key loop and at the error report's
// key wait. While the pager is stopped the terminal is the shell's (after SIGSTOP, which cannot
// be caught, the shell puts its own modes back itself); afterwards it is raw again, the whole
// screen is drawn again from the model over what the shell wrote, and the keys work.
TEST_F(PagerE2eTest, StoppedAndContinuedByTheShell) {
    std::string big;
    for (int i = 0; i < 1000; ++i)
        big += std::string(60, 'y') + "\r\n";
    writeFile("BIG.TXT", big);
    enum class Place { kKeyLoop, kReport, kSmallTerminal };
    struct Case {
        int signal;
        bool givenBack;         // the pager gave the terminal back before it stopped
        const char* shellLine;  // typed at the shell before its fg (Enter as the modes send it)
        Place place;            // the key loop, the error report's key wait, or the notice
    };
    const Case cases[] = {
        {SIGTSTP, true, "\r", Place::kKeyLoop},
        {SIGSTOP, false, "\n", Place::kKeyLoop},  // raw: Enter's CR is no line end
        {SIGTSTP, true, "\r", Place::kReport},
        {SIGTSTP, true, "\r", Place::kSmallTerminal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(sigabbrev_np(c.signal)) + " place " +
                     std::to_string(static_cast<int>(c.place)));
        std::unique_ptr<Session> s;
        if (c.place == Place::kSmallTerminal) {
            Options o = ptytest::underJobControl(options({"/X:", "t.txt"}));
            o.rows = 20;
            o.cols = 60;
            writeLines("T.TXT", 60);
            s = std::make_unique<Session>(o);
            ASSERT_TRUE(s->waitUntil([&] { return !trimmed(s->screen().row(1)).empty(); }));
        } else if (c.place == Place::kReport) {
            s = std::make_unique<Session>(ptytest::underJobControl(options({"/X:", "big.txt"})));
            ASSERT_TRUE(s->waitForText("Hit any key to return to system")) << s->screen().dump();
        } else {
            s = startOn(60, ptytest::underJobControl(options({"/X:", "t.txt"})));
            press(*s, keys::kPageDown, 22, 42, 0);
        }
        ASSERT_TRUE(s->waitForRawMode());
        const std::string shown = cellsOf(s->screen());

        s->signalForeground(c.signal);
        ASSERT_TRUE(s->waitForText("JOB STOPPED")) << s->screen().dump();
        EXPECT_TRUE(s->screen().contains("Stopped"));
        if (c.givenBack) {
            EXPECT_TRUE(ptytest::sameModes(s->modes(), s->initialModes()))
                << ptytest::describeModes(s->modes());
            EXPECT_TRUE(s->cursor().visible);
        }
        s->send(c.shellLine);
        ASSERT_TRUE(s->waitUntil([&] { return cellsOf(s->screen()) == shown; }))
            << s->screen().dump();
        EXPECT_TRUE(ptytest::isRawMode(s->modes())) << ptytest::describeModes(s->modes());
        EXPECT_FALSE(s->cursor().visible);
        switch (c.place) {
            case Place::kKeyLoop:
                press(*s, keys::kPageDown, 41, 60, 0);
                quit(*s);
                break;
            case Place::kReport:
                ASSERT_TRUE(waitForInputWait(*s, s->foregroundGroup())) << s->screen().dump();
                s->send("k");
                expectEnded(*s, ExitStatus::code(0));
                break;
            case Place::kSmallTerminal:
                quit(*s);
                break;
        }
    }
}

// The process running `program` with `cwd` as its working directory; 0 when there is none.
pid_t processOf(const fs::path& program, const fs::path& cwd) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code gone;
        if (fs::read_symlink(entry.path() / "exe", gone) == program &&
            fs::read_symlink(entry.path() / "cwd", gone) == cwd) {
            return static_cast<pid_t>(std::stoi(name));
        }
    }
    return 0;
}

// As a user does it: inside tmux, with its status line, from an interactive bash; the pager
// stopped by kill -TSTP from elsewhere and brought back by fg.
TEST_F(PagerE2eTest, StoppedByKillAndBroughtBackByFgInsideTmux) {
    SKIP_WHERE_EMULATED();
    const ptytest::TmuxServer tmux;
    writeLines("T.TXT", 60);
    Options o = tmux.session("env PS1='$ ' bash --norc --noprofile -i");
    o.cwd = dir_.string();
    o.rows = 26;  // a pane of 80x25 above the status line
    Session s(o);
    ASSERT_TRUE(s.waitForText("$ ")) << s.screen().dump();
    s.send(programPath("pager") + " /X: t.txt\r");
    ASSERT_TRUE(s.waitUntil([&] { return showsPage(s, 1, 21); })) << s.screen().dump();
    const pid_t pager = processOf(programPath("pager"), dir_);
    ASSERT_GT(pager, 0);

    ASSERT_EQ(::kill(pager, SIGTSTP), 0);
    ASSERT_TRUE(s.waitForText("Stopped")) << s.screen().dump();
    bringBackByFgAndEnd(s);
}

// Stopped in an interactive shell and continued from outside without fg, the pager is a job in
// the background: it draws nothing (the screen is the shell's) until fg brings it to the
// foreground, where it takes the terminal and draws its whole screen again.
TEST_F(PagerE2eTest, ContinuedInTheBackgroundItDrawsNothingUntilFg) {
    SKIP_WHERE_EMULATED();
    writeLines("T.TXT", 60);
    Options o;
    o.argv = {"/bin/bash", "--norc", "--noprofile", "-i"};
    o.setEnv("PS1", "$ ");
    o.cwd = dir_.string();
    Session s(o);
    ASSERT_TRUE(s.waitForText("$ ")) << s.screen().dump();
    s.send(programPath("pager") + " /X: t.txt\r");
    ASSERT_TRUE(s.waitUntil([&] { return showsPage(s, 1, 21); })) << s.screen().dump();
    ASSERT_TRUE(s.waitForRawMode());
    const pid_t pager = processOf(programPath("pager"), dir_);
    ASSERT_GT(pager, 0);

    ASSERT_EQ(::kill(pager, SIGTSTP), 0);
    ASSERT_TRUE(s.waitUntil([&] {
        return s.screen().contains("Stopped") && s.cursor().col == 3 &&
               s.screen().text(s.cursor().row, 1, 2) == "$ ";
    })) << s.screen().dump();
    const std::size_t shellsScreen = s.output().size();
    ASSERT_EQ(::kill(pager, SIGCONT), 0);
    // Continued (a continue takes it out of its stop at once): it has handled the continue once
    // it waits again, in its key wait or stopped anew (reading the terminal in the background).
    ASSERT_TRUE(s.waitUntil([&] {
        const std::optional<long> call = testsupport::blockedSystemCall(pager);
        const std::optional<testsupport::ProcessStat> stat = testsupport::processStat(pager);
        return (call && testsupport::isInputWait(*call)) || (stat && stat->state == 'T');
    }));
    // What it wrote reaches the terminal's reader a moment later.
    s.pump(std::chrono::milliseconds(100));
    EXPECT_EQ(s.output().substr(shellsScreen), "") << s.screen().dump();

    bringBackByFgAndEnd(s);
}

// The key loop waiting for a key uses no CPU: a poll loop would use about as much as the test
// while it keeps busy (see cpuSecondsWhileBusy), however loaded the machine.
TEST_F(PagerE2eTest, IdleKeyLoopUsesNoCpu) {
    auto s = startOn(43);
    constexpr double kBusy = 0.5;
    const std::optional<double> used = testsupport::cpuSecondsWhileBusy(s->pid(), kBusy);
    ASSERT_TRUE(used.has_value());
    EXPECT_LT(*used, kBusy / 4);
    quit(*s);
}

}  // namespace
