// The pager as built, under valgrind's memcheck, typed at with control sequences no key sends and
// with the key table's fuzz corpus: memcheck sees what libtermkey reads, which the sanitizers (they
// instrument our own code only) cannot. Any error it reports ends the pager with status 99.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/terminal/keyboard.h"
#include "tests/e2e.h"

namespace {

constexpr int kValgrindError = 99;
// valgrind runs a program many times slower: its start and each wait are given longer.
constexpr std::chrono::milliseconds kTimeout{60000};

// The terminal's bytes of each input of the key table's corpus (after its two choice bytes).
std::vector<std::string> corpusBytes() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(KEY_TABLE_CORPUS_DIR))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<std::string> inputs;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        inputs.push_back(bytes.substr(std::min<std::size_t>(2, bytes.size())));
    }
    return inputs;
}

// Whether the keyboard, as the pager reads it, gives Esc for the bytes: such an input ends it.
bool givesEsc(const std::string& bytes) {
    platform::Keyboard keyboard("xterm");
    keyboard.feed(bytes);
    keyboard.endInput();
    while (keyboard.wait() == platform::Keyboard::Wait::kKeyReady) {
        if (keyboard.poll() == keys::kEscape) return true;
    }
    return false;
}

bool showsLine(const Session& s, int row, int line) {
    return trimmed(s.screen().row(row)) == "Line " + std::to_string(line);
}

TEST(ValgrindE2e, PagerTypedAtWithSequencesNoKeySendsAndTheKeyCorpus) {
    ScratchDir scratch("valgrinde2e");
    std::string lines;
    for (int i = 1; i <= 42; ++i)
        lines += "Line " + std::to_string(i) + "\r\n";
    scratch.write("T.TXT", lines);
    Options o = programOptions("pager", {"/X:", "t.txt"}, scratch.path().string());
    // What memcheck reports goes to a file of its own, so that the screen stays the pager's.
    const std::string log = (scratch.path() / "memcheck.log").string();
    o.argv.insert(o.argv.begin(),
                  {VALGRIND_PROGRAM, "-q", "--error-exitcode=99", "--log-file=" + log});
    Session s(o);
    ASSERT_TRUE(s.waitUntil([&] { return showsLine(s, 4, 1); }, kTimeout)) << s.screen().dump();

    // Bare CSI u, CSI u with an empty parameter, bare CSI ~, and a parameter past a 32-bit long;
    // then every input of the corpus, each followed by Enter (a key of its own, once an input's
    // unfinished sequence has stood its wait time). The inputs that give Esc end the pager: they
    // come last.
    std::string typed = "\x1b[u\x1b[;u\x1b[~\x1b[3000000000u";
    std::string ending;
    for (const std::string& input : corpusBytes())
        (givesEsc(input) ? ending : typed) += input + "\r";
    s.send(typed);
    // It still pages after all of it: from the first page to the second, lines 22 to 42.
    s.send(std::string(keys::kHome) + std::string(keys::kPageDown));
    ASSERT_TRUE(s.waitUntil([&] { return showsLine(s, 4, 22); }, kTimeout)) << s.screen().dump();
    s.send(ending + std::string(keys::kEscape));
    ASSERT_TRUE(s.waitForExit(kTimeout));
    EXPECT_EQ(s.exitStatus(), ExitStatus::code(0))
        << (s.exitStatus() == ExitStatus::code(kValgrindError) ? "memcheck found errors:\n" : "")
        << scratch.read("memcheck.log");
}

}  // namespace
