// The pager under faults, end to end: its file changed between its two passes, a file it may
// not read, a directory, a FIFO and a character device, signals while it loads, in its key loop
// and at the error report's key wait, the terminal closed under it, and files full of hostile
// bytes. Each run ends as the pager is meant to end, writes nothing into the directory it was
// given, and leaves the terminal in its modes as they were.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e.h"
#include "tests/support/emulator_skip.h"

namespace {

const std::string kHitAnyKey = "Hit any key to return to system";

// "<prefix> 1" .. "<prefix> n", CR LF.
std::string numberedLines(const std::string& prefix, int count) {
    std::string bytes;
    for (int i = 1; i <= count; ++i)
        bytes += prefix + " " + std::to_string(i) + "\r\n";
    return bytes;
}

// Rows 4 onward hold the texts, the rest of the page window is blank.
bool showsRows(const Session& s, const std::vector<std::string>& texts) {
    int row = 4;
    for (const std::string& text : texts) {
        if (trimmed(s.screen().row(row++)) != text) return false;
    }
    for (; row <= 25; ++row) {
        if (!trimmed(s.screen().row(row)).empty()) return false;
    }
    return true;
}

std::vector<std::string> numbered(const std::string& prefix, int first, int last) {
    std::vector<std::string> texts;
    for (int i = first; i <= last; ++i)
        texts.push_back(prefix + " " + std::to_string(i));
    return texts;
}

// The descriptor under which the program has `path` open, once it has (bounded wait).
std::optional<int> waitForOpenFile(Session& s, const fs::path& path) {
    const auto deadline = std::chrono::steady_clock::now() + ptytest::kDefaultTimeout;
    const fs::path fds = "/proc/" + std::to_string(s.pid()) + "/fd";
    while (std::chrono::steady_clock::now() < deadline && s.running()) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(fds, error)) {
            std::error_code unreadable;
            if (fs::read_symlink(entry.path(), unreadable) == path) {
                return std::stoi(entry.path().filename().string());
            }
        }
        s.pump(std::chrono::milliseconds(1));
    }
    return std::nullopt;
}

// The bytes the process has read so far, from every file (/proc/PID/io's rchar).
long long bytesRead(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    long long value = -1;
    while (io >> key >> value) {
        if (key == "rchar:") return value;
    }
    return -1;
}

// Until the process is stopped (bounded wait, taking in the terminal meanwhile).
bool waitUntilStopped(Session& s) {
    return s.waitUntil([&] {
        const std::optional<testsupport::ProcessStat> stat = testsupport::processStat(s.pid());
        return stat && stat->state == 'T';
    });
}

// The bytes that writeAll writes into a FIFO from a thread of their own, while the test reads
// the terminal.
class FifoWriter {
  public:
    FifoWriter(HeldFifo& fifo, std::string bytes)
        : bytes_(std::move(bytes)), thread_([this, &fifo] {
              fifo.write(bytes_);
              fifo.close();  // the end of the FIFO's bytes
          }) {}
    ~FifoWriter() { thread_.join(); }
    FifoWriter(const FifoWriter&) = delete;
    FifoWriter& operator=(const FifoWriter&) = delete;

  private:
    std::string bytes_;
    std::thread thread_;
};

class FaultsE2eTest : public testing::Test {
  protected:
    void SetUp() override {
        ::chmod(dir_.c_str(), 0755);  // also for a program run as another user
    }

    void writeFile(const std::string& name, const std::string& bytes) {
        scratch_.write(name, bytes);
    }

    Options pagerOptions(std::vector<std::string> arguments) {
        return programOptions("pager", std::move(arguments), dir_.string());
    }

    static void quit(Session& s) {
        s.send(keys::kEscape);
        expectEnded(s, ExitStatus::code(0));
    }

    // The error report's key wait: it empties the type-ahead after a pause, so the key goes once
    // the pause is over.
    static void answerTheReport(Session& s) {
        ASSERT_TRUE(s.waitForText(kHitAnyKey)) << s.screen().dump();
        ASSERT_TRUE(waitForInputWait(s)) << s.screen().dump();
        s.send("k");
        expectEnded(s, ExitStatus::code(0));
    }

    ScratchDir scratch_{"faultse2e"};
    const fs::path dir_ = scratch_.path();
};

// The file is replaced (as an editor saves it) or deleted while the first pass reads it: the
// second pass reads what the name leads to then. T.TXT holds 30 lines, the last one with a hole
// of 1 TiB (NUL bytes, left out of it, which take many seconds to read even at the speed of
// memory) before its line end: the test stops the pager in its first pass, cuts the file off
// where the hole begins (so that the first pass ends at its next read, with the same 30
// lines), changes the name, and lets it go on.
TEST_F(FaultsE2eTest, FileChangedBetweenThePasses) {
    const std::string oldLines = numberedLines("Old", 30);
    const std::string beforeTheHole = oldLines.substr(0, oldLines.size() - 2);
    const std::uintmax_t hole = std::uintmax_t{1} << 40;
    enum class Change { kDeleted, kTruncated, kGrown };
    for (Change change : {Change::kDeleted, Change::kTruncated, Change::kGrown}) {
        SCOPED_TRACE(static_cast<int>(change));
        const fs::path file = dir_ / "T.TXT";
        writeFile("T.TXT", beforeTheHole);
        fs::resize_file(file, beforeTheHole.size() + hole);
        std::ofstream(file, std::ios::binary | std::ios::app) << "\r\n";
        Session s(pagerOptions({"/X:", "t.txt"}));
        ASSERT_TRUE(waitForOpenFile(s, file).has_value()) << s.screen().dump();
        ASSERT_EQ(::kill(s.pid(), SIGSTOP), 0);
        ASSERT_TRUE(waitUntilStopped(s)) << s.screen().dump();
        // Stopped in its first pass: it has read less than the file holds.
        ASSERT_LT(bytesRead(s.pid()), static_cast<long long>(fs::file_size(file)));
        fs::resize_file(file, beforeTheHole.size());
        switch (change) {
            case Change::kDeleted:
                fs::remove(file);
                break;
            case Change::kTruncated:
            case Change::kGrown:
                writeFile("T.NEW", numberedLines("New", change == Change::kTruncated ? 10 : 50));
                fs::rename(dir_ / "T.NEW", file);
                break;
        }
        const auto before = treeSnapshot(dir_);
        ASSERT_EQ(::kill(s.pid(), SIGCONT), 0);  // the first pass ends, with 30 lines

        switch (change) {
            case Change::kDeleted:
                // The second open fails: the error report, over the header.
                ASSERT_TRUE(s.waitForText(kHitAnyKey)) << s.screen().dump();
                EXPECT_TRUE(
                    s.screen().contains("File not found in line 0 of module PAGER    at address "))
                    << s.screen().dump();
                EXPECT_TRUE(s.screen().contains("Viewing file:  T.TXT"));
                answerTheReport(s);
                break;
            case Change::kTruncated:
                // 30 lines counted, 10 read: the entries after them stay empty.
                ASSERT_TRUE(s.waitUntil([&] { return showsRows(s, numbered("New", 1, 10)); }))
                    << s.screen().dump();
                s.send(keys::kPageDown);  // the last page, lines 20 to 30: all empty
                ASSERT_TRUE(s.waitUntil([&] { return showsRows(s, {}); })) << s.screen().dump();
                EXPECT_EQ(s.screen().bellCount(), 0);
                quit(s);
                break;
            case Change::kGrown:
                // Only the 30 lines counted are kept; the 20 more are never shown.
                ASSERT_TRUE(s.waitUntil([&] { return showsRows(s, numbered("New", 1, 21)); }))
                    << s.screen().dump();
                s.send(keys::kEnd);
                ASSERT_TRUE(s.waitUntil([&] { return showsRows(s, numbered("New", 20, 30)); }))
                    << s.screen().dump();
                s.send(keys::kPageDown);
                ASSERT_TRUE(s.waitUntil([&] { return s.screen().bellCount() == 1; }));
                EXPECT_TRUE(showsRows(s, numbered("New", 20, 30)));
                quit(s);
                break;
        }
        EXPECT_EQ(treeSnapshot(dir_), before) << "the pager wrote into its directory";
        fs::remove(file);
    }
}

// A FIFO is read once: the second pass takes the lines that the first one kept, whatever the
// name leads to by then (another file, or nothing).
TEST_F(FaultsE2eTest, AFifoKeepsItsLinesWhateverItsNameLeadsToLater) {
    for (const bool deleted : {true, false}) {
        SCOPED_TRACE(deleted ? "deleted" : "replaced");
        const fs::path file = dir_ / "T.TXT";
        HeldFifo fifo(file, numberedLines("Old", 30));
        Session s(pagerOptions({"/X:", "t.txt"}));
        ASSERT_TRUE(waitForOpenFile(s, file).has_value()) << s.screen().dump();
        if (deleted) {
            fs::remove(file);
        } else {
            writeFile("T.NEW", numberedLines("New", 50));
            fs::rename(dir_ / "T.NEW", file);
        }
        fifo.close();  // the first pass ends, with 30 lines
        ASSERT_TRUE(s.waitUntil([&] { return showsRows(s, numbered("Old", 1, 21)); }))
            << s.screen().dump();
        s.send(keys::kEnd);
        ASSERT_TRUE(s.waitUntil([&] { return showsRows(s, numbered("Old", 20, 30)); }))
            << s.screen().dump();
        quit(s);
        fs::remove(file);
    }
}

// A name that leads to no file the pager can read gives the not-found screen.
TEST_F(FaultsE2eTest, UnreadableFileAndDirectoryGiveTheNotFoundScreen) {
    writeFile("SECRET.TXT", numberedLines("Secret", 3));
    ::chmod((dir_ / "SECRET.TXT").c_str(), 0);
    fs::create_directory(dir_ / "DOCS");
    writeFile("DOCS/A.TXT", "A\r\n");
    const auto before = treeSnapshot(dir_);
    struct Case {
        const char* name;
        const char* message;
    };
    for (const Case c : {Case{"secret.txt", "SECRET.TXT NOT FOUND!"},
                         Case{"docs", "DOCS NOT FOUND!"}, Case{"docs\\", "DOCS\\ NOT FOUND!"}}) {
        SCOPED_TRACE(c.name);
        Options o = pagerOptions({"/X:", c.name});
        if (::geteuid() == 0) {
            // Root reads every file: the pager runs as nobody, for whom the file has no
            // permission.
            if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "no setpriv to leave root";
            o.argv.insert(o.argv.begin(),
                          {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
        }
        Session s(o);
        expectEnded(s, ExitStatus::code(0));
        EXPECT_EQ(trimmed(s.screen().row(1)), c.message);
        EXPECT_EQ(trimmed(s.screen().row(2)), "Make sure you have file name correct.");
        EXPECT_FALSE(s.screen().contains("Secret"));
    }
    EXPECT_EQ(treeSnapshot(dir_), before);
}

// The null device reads as an empty file: an empty page, and the pager still answers its keys.
// So do the DOS devices NUL and PRN, also where a file of that name lies in the directory.
TEST_F(FaultsE2eTest, TheNullDeviceReadsAsEmpty) {
    writeFile("nul.txt", numberedLines("File", 3));
    const auto before = treeSnapshot(dir_);
    for (const char* name : {"1234\\dev\\null", "nul.txt", "prn"}) {
        SCOPED_TRACE(name);
        Session s(pagerOptions(std::string(name).starts_with("1234")
                                   ? std::vector<std::string>{name}
                                   : std::vector<std::string>{"/X:", name}));
        ASSERT_TRUE(s.waitForText("Press [Esc] to Quit")) << s.screen().dump();
        ASSERT_TRUE(s.waitForRawMode());
        s.send(keys::kPageUp);  // no page before the first
        ASSERT_TRUE(s.waitUntil([&] { return s.screen().bellCount() == 1; }));
        EXPECT_TRUE(showsRows(s, {}));
        quit(s);
    }
    EXPECT_EQ(treeSnapshot(dir_), before);
}

// The first page of the pager on T.TXT and its last after End, as cells; then Esc.
struct Screens {
    std::string first;
    std::string last;
};
Screens firstAndLastPages(Session& s) {
    Screens screens;
    EXPECT_TRUE(s.waitUntil([&] { return showsRows(s, numbered("Line", 1, 21)); }))
        << s.screen().dump();
    screens.first = cellsOf(s.screen());
    s.send(keys::kEnd);
    EXPECT_TRUE(s.waitUntil([&] { return showsRows(s, numbered("Line", 20, 30)); }))
        << s.screen().dump();
    screens.last = cellsOf(s.screen());
    s.send(keys::kEscape);
    expectEnded(s, ExitStatus::code(0));
    return screens;
}

// A FIFO opened before any program writes to it (mkfifo, the pager, then a shell's `printf >`
// from elsewhere): the pager waits for the writer with the header on the screen, as an empty
// regular file shows it; the writer's open and writes do not block, the writer ends, and its
// lines show as the regular twin's do, its end the end of the file.
TEST_F(FaultsE2eTest, AFifoOpenedBeforeItsWriterWaitsForIt) {
    const fs::path file = dir_ / "T.TXT";
    std::string waiting;  // the screen of an empty regular file
    {
        writeFile("T.TXT", "");
        Session s(pagerOptions({"/X:", "t.txt"}));
        ASSERT_TRUE(s.waitForText("Press [Esc] to Quit")) << s.screen().dump();
        ASSERT_TRUE(s.waitForRawMode());
        waiting = cellsOf(s.screen());
        quit(s);
    }
    writeFile("T.TXT", numberedLines("Line", 30));
    Screens twin;
    {
        Session s(pagerOptions({"/X:", "t.txt"}));
        twin = firstAndLastPages(s);
    }
    fs::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    Session s(pagerOptions({"/X:", "t.txt"}));
    ASSERT_TRUE(waitForOpenFile(s, file).has_value()) << s.screen().dump();
    ASSERT_TRUE(s.waitUntil([&] { return cellsOf(s.screen()) == waiting; })) << s.screen().dump();
    ASSERT_TRUE(s.waitForRawMode());
    Options writer;
    writer.argv = {"/bin/sh", "-c",
                   "i=1; while [ $i -le 30 ]; do printf 'Line %d\\r\\n' $i; i=$((i+1)); done "
                   "> T.TXT && echo WRITTEN"};
    writer.cwd = dir_.string();
    Session w(writer);
    ASSERT_TRUE(w.waitForText("WRITTEN")) << "the writer blocked";
    ASSERT_TRUE(w.waitForExit());
    EXPECT_EQ(w.exitStatus(), ExitStatus::code(0));
    const Screens once = firstAndLastPages(s);
    EXPECT_EQ(once.first, twin.first);
    EXPECT_EQ(once.last, twin.last);
}

// Esc ends the wait for a writer that never comes, as it ends the regular twin's key loop: the
// same cleared screen.
TEST_F(FaultsE2eTest, EscEndsTheWaitForAFifosWriter) {
    writeFile("T.TXT", "");
    std::string cleared;
    {
        Session s(pagerOptions({"/X:", "t.txt"}));
        ASSERT_TRUE(s.waitForText("Press [Esc] to Quit")) << s.screen().dump();
        ASSERT_TRUE(s.waitForRawMode());
        quit(s);
        cleared = cellsOf(s.screen());
    }
    fs::remove(dir_ / "T.TXT");
    ASSERT_EQ(::mkfifo((dir_ / "T.TXT").c_str(), 0644), 0);
    Session s(pagerOptions({"/X:", "t.txt"}));
    ASSERT_TRUE(waitForOpenFile(s, dir_ / "T.TXT").has_value()) << s.screen().dump();
    ASSERT_TRUE(s.waitForText("Press [Esc] to Quit")) << s.screen().dump();
    ASSERT_TRUE(s.waitForRawMode());
    s.send("x");  // kept for a key loop that never comes
    quit(s);
    EXPECT_EQ(cellsOf(s.screen()), cleared);
    EXPECT_EQ(s.screen().bellCount(), 0);
}

// A load that never ends, or waits: an Esc typed meanwhile ends the pager as Esc in the key loop
// does (a cleared screen, exit 0), also after other keys. The zero and random devices never
// end; a FIFO whose writer pauses blocks the read; the terminal itself as the file gives its
// bytes to the keyboard first; a large file is watched between its reads.
TEST_F(FaultsE2eTest, EscEndsALoadThatDoesNotEnd) {
    HeldFifo fifo(dir_ / "SLOW.TXT", "Line 1\r\n");  // the pager's reads then wait
    struct Case {
        const char* tail;
        const char* opened;  // the file the pager reads while it loads
        std::string typed;
    };
    // A sparse file of 1 TiB, all NUL bytes, which takes many seconds to read even at the
    // speed of memory: a regular file is watched between reads. Its size is far beyond a
    // 32-bit file offset, which 32-bit builds must still open.
    const fs::path sparse = dir_ / "SPARSE.TXT";
    std::ofstream(sparse).close();
    fs::resize_file(sparse, std::uintmax_t{1} << 40);
    const Case cases[] = {
        {"1234\\dev\\zero", "/dev/zero", std::string(keys::kEscape)},
        // Random bytes make lines without end: their first ones are kept, the rest counted.
        {"1234\\dev\\urandom", "/dev/urandom", std::string(keys::kEscape)},
        {"1234sparse.txt", sparse.c_str(), std::string(keys::kEscape)},
        {"1234slow.txt", "", "x" + std::string(keys::kPageDown) + std::string(keys::kEscape)},
        {"1234\\dev\\tty", "", "ab" + std::string(keys::kEscape)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        Session s(pagerOptions({c.tail}));
        ASSERT_TRUE(s.waitForText("Press [Esc] to Quit")) << s.screen().dump();
        if (*c.opened != '\0') {
            ASSERT_TRUE(waitForOpenFile(s, c.opened).has_value());
        }
        s.send(c.typed);
        const bool terminalAsFile = std::string_view(c.tail).ends_with("tty");
        if (terminalAsFile) {
            // The terminal as the file: bytes that come just as the load reads it are the
            // file's data, not keys. An Esc that comes while the load waits ends it.
            ASSERT_TRUE(s.waitUntil([&] {
                if (s.running()) s.send(keys::kEscape);
                return !s.running();
            }));
        }
        expectEnded(s, ExitStatus::code(0));
        // The cleared screen (where Esc was sent again, the terminal echoes what came late).
        if (!terminalAsFile) {
            EXPECT_EQ(s.screen().dump(), std::string(24, '\n'));
        }
        EXPECT_EQ(s.screen().bellCount(), 0);  // the keys before Esc were dropped
    }
}

// Keys typed while a load waits, without an Esc, are all kept for the key loop, in order.
TEST_F(FaultsE2eTest, KeysTypedDuringASlowLoadReachTheKeyLoop) {
    HeldFifo fifo(dir_ / "SLOW.TXT", "Line 1\r\n");
    Session s(pagerOptions({"1234slow.txt"}));
    ASSERT_TRUE(s.waitForText("Press [Esc] to Quit")) << s.screen().dump();
    ASSERT_TRUE(s.waitForRawMode());
    s.send("x" + std::string(keys::kPageDown) + "y");
    s.pump(std::chrono::milliseconds(100));  // taken in while the read waits
    fifo.write(numberedLines("Line", 43).substr(8));
    fifo.close();  // the end of the file
    // Three keys: "x" beeps, PgDn moves to page 2, "y" beeps.
    EXPECT_TRUE(s.waitUntil([&] {
        return s.screen().bellCount() == 2 && showsRows(s, numbered("Line", 22, 42));
    })) << s.screen().dump();
    s.send(keys::kEscape);
    expectEnded(s, ExitStatus::code(0));
}

// A FIFO whose writer is slow, pausing within a line and between lines, gives every line to
// the page, as a regular file would.
TEST_F(FaultsE2eTest, AFifoWithASlowWriterShowsEveryLine) {
    const std::string lines = numberedLines("Line", 50);
    HeldFifo fifo(dir_ / "SLOW.TXT", lines.substr(0, 100));
    Session s(pagerOptions({"/X:", "slow.txt"}));
    ASSERT_TRUE(waitForOpenFile(s, dir_ / "SLOW.TXT").has_value()) << s.screen().dump();
    for (std::size_t at = 100; at < lines.size(); at += 150) {
        s.pump(std::chrono::milliseconds(50));
        fifo.write(lines.substr(at, 150));
    }
    fifo.close();
    ASSERT_TRUE(s.waitUntil([&] { return showsRows(s, numbered("Line", 1, 21)); }))
        << s.screen().dump();
    s.send(keys::kEnd);
    ASSERT_TRUE(s.waitUntil([&] { return showsRows(s, numbered("Line", 41, 50)); }))
        << s.screen().dump();
    quit(s);
}

// A FIFO whose writer writes far more than the data area holds: lines beyond the room end with
// the error report of the same bytes in a regular file, word for word and at the same address;
// NUL bytes beyond it are left out of their line, and the file loads.
TEST_F(FaultsE2eTest, AFifoBeyondTheRoomEndsAsARegularFile) {
    std::string lines;
    for (int i = 0; i < 3000; ++i)
        lines += std::string(60, 'x') + "\r\n";
    writeFile("T.TXT", lines);
    std::string report;
    {
        Session s(pagerOptions({"/X:", "t.txt"}));
        ASSERT_TRUE(s.waitForText(kHitAnyKey)) << s.screen().dump();
        report = s.screen().dump();
        answerTheReport(s);
    }
    ASSERT_NE(report.find("Out of string space in line 0 of module PAGER    at address "),
              std::string::npos)
        << report;
    fs::remove(dir_ / "T.TXT");
    {
        HeldFifo fifo(dir_ / "T.TXT", "");
        Session s(pagerOptions({"/X:", "t.txt"}));
        ASSERT_TRUE(waitForOpenFile(s, dir_ / "T.TXT").has_value()) << s.screen().dump();
        const FifoWriter writer(fifo, lines);
        ASSERT_TRUE(s.waitForText(kHitAnyKey)) << s.screen().dump();
        EXPECT_EQ(s.screen().dump(), report);
        answerTheReport(s);
    }
    fs::remove(dir_ / "T.TXT");
    {
        HeldFifo fifo(dir_ / "T.TXT", "");
        Session s(pagerOptions({"/X:", "t.txt"}));
        ASSERT_TRUE(waitForOpenFile(s, dir_ / "T.TXT").has_value()) << s.screen().dump();
        const FifoWriter writer(fifo, numberedLines("Line", 30) +
                                          std::string(std::size_t{1} << 20, '\0') + "\r\nEnd\r\n");
        s.send(keys::kEnd);
        std::vector<std::string> last = numbered("Line", 20, 30);
        last.insert(last.end(), {"", "End"});
        ASSERT_TRUE(s.waitUntil([&] { return showsRows(s, last); })) << s.screen().dump();
        quit(s);
    }
}

// A process substitution of the shell names a pipe (/dev/fd/63, which the pager reaches as
// \DEV\FD\63): its lines show, the first page and the last.
TEST_F(FaultsE2eTest, AProcessSubstitutionShowsItsLines) {
    Options o = pagerOptions({});
    o.argv = {"/bin/bash", "-c",
              "exec \"$0\" /X: <(seq 1 3000 | while read -r n; do printf 'Line %s\\r\\n' $n; done)",
              programPath("pager")};
    Session s(o);
    ASSERT_TRUE(s.waitUntil([&] { return showsRows(s, numbered("Line", 1, 21)); }))
        << s.screen().dump();
    EXPECT_TRUE(s.screen().contains("Viewing file:  /DEV/FD/"));
    s.send(keys::kEnd);
    ASSERT_TRUE(s.waitUntil([&] { return showsRows(s, numbered("Line", 2981, 3000)); }))
        << s.screen().dump();
    quit(s);
}

// SIGTERM, SIGHUP and SIGINT from outside: the terminal is given back, then the pager ends by
// the same signal. While it loads (the zero device never ends), in the key loop, and while the
// error report waits for its key.
TEST_F(FaultsE2eTest, SignalsEndThePagerAndRestoreTheTerminal) {
    std::string big;
    for (int i = 0; i < 1000; ++i)
        big += std::string(60, 'y') + "\r\n";
    writeFile("BIG.TXT", big);
    writeFile("T.TXT", numberedLines("Line", 43));
    const auto before = treeSnapshot(dir_);
    enum class Place { kLoading, kKeyLoop, kErrorReport };
    for (Place place : {Place::kLoading, Place::kKeyLoop, Place::kErrorReport}) {
        for (int signalNumber : {SIGTERM, SIGHUP, SIGINT}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(place)) + " signal " +
                         std::to_string(signalNumber));
            const char* tail = place == Place::kLoading   ? "1234\\dev\\zero"
                               : place == Place::kKeyLoop ? "1234t.txt"
                                                          : "1234big.txt";
            Session s(pagerOptions({tail}));
            switch (place) {
                case Place::kLoading:
                    ASSERT_TRUE(waitForOpenFile(s, "/dev/zero").has_value());
                    break;
                case Place::kKeyLoop:
                    ASSERT_TRUE(s.waitForText("Line 21")) << s.screen().dump();
                    break;
                case Place::kErrorReport:
                    ASSERT_TRUE(s.waitForText(kHitAnyKey)) << s.screen().dump();
                    break;
            }
            ASSERT_TRUE(s.waitForRawMode());
            s.signal(signalNumber);
            expectEnded(s, ExitStatus::bySignal(signalNumber));
        }
    }
    EXPECT_EQ(treeSnapshot(dir_), before);
}

// The options run by bash after `setup` (ulimit ...), through exec, with `redirect` after.
Options afterShellSetup(Options o, const std::string& setup, const std::string& redirect = "") {
    std::vector<std::string> argv = {"/bin/bash", "-c", setup + "; exec \"$@\"" + redirect, "bash"};
    argv.insert(argv.end(), o.argv.begin(), o.argv.end());
    o.argv = std::move(argv);
    return o;
}

// The terminal goes away (its window closed): the pager ends, wherever it was, and does not
// stay behind.
TEST_F(FaultsE2eTest, TerminalClosedUnderThePager) {
    writeFile("T.TXT", numberedLines("Line", 43));
    std::string big;
    for (int i = 0; i < 1000; ++i)
        big += std::string(60, 'y') + "\r\n";
    writeFile("BIG.TXT", big);
    const auto before = treeSnapshot(dir_);
    for (const char* tail : {"1234t.txt", "1234\\dev\\zero", "1234big.txt"}) {
        SCOPED_TRACE(tail);
        Session s(pagerOptions({tail}));
        if (std::string(tail).ends_with("zero")) {
            ASSERT_TRUE(waitForOpenFile(s, "/dev/zero").has_value());
        } else {
            ASSERT_TRUE(
                s.waitForText(std::string(tail).starts_with("1234t") ? "Line 21" : kHitAnyKey))
                << s.screen().dump();
        }
        ASSERT_TRUE(s.waitForRawMode());
        s.closeMaster();
        ASSERT_TRUE(s.waitForExit());
        EXPECT_EQ(s.exitStatus(), ExitStatus::bySignal(SIGHUP));
    }
    EXPECT_EQ(treeSnapshot(dir_), before);
}

// The terminal goes away while the pager ignores SIGHUP (nohup, trap '' HUP): a terminal that
// has hung up is an input that has ended, so the pager ends as at the end of its input, with
// status 0, whatever it waits on: the key loop; a load between its reads (the zero device never
// ends), one whose FIFO waits for data, and one that waits for the FIFO's first writer; the
// error report's key wait.
TEST_F(FaultsE2eTest, AHangUpWithSighupIgnoredEndsThePagerAsTheEndOfInput) {
    writeFile("T.TXT", numberedLines("Line", 43));
    std::string big;
    for (int i = 0; i < 1000; ++i)
        big += std::string(60, 'y') + "\r\n";
    writeFile("BIG.TXT", big);
    HeldFifo paused(dir_ / "SLOW.TXT", "Line 1\r\n");
    ASSERT_EQ(::mkfifo((dir_ / "LONELY.TXT").c_str(), 0644), 0);
    struct Case {
        const char* tail;
        const char* opened;  // the file the pager waits on
        const char* shown;   // or the text it shows once it waits
    };
    const Case cases[] = {
        {"1234t.txt", "", "Line 21"},
        {"1234\\dev\\zero", "/dev/zero", ""},
        {"1234slow.txt", "SLOW.TXT", ""},
        {"1234lonely.txt", "LONELY.TXT", ""},
        {"1234big.txt", "", kHitAnyKey.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        Session s(afterShellSetup(pagerOptions({c.tail}), "trap '' HUP"));
        if (*c.opened != '\0') {
            const fs::path opened = *c.opened == '/' ? fs::path(c.opened) : dir_ / c.opened;
            ASSERT_TRUE(waitForOpenFile(s, opened).has_value()) << s.screen().dump();
        } else {
            ASSERT_TRUE(s.waitForText(c.shown)) << s.screen().dump();
        }
        ASSERT_TRUE(s.waitForRawMode());
        s.closeMaster();
        EXPECT_TRUE(s.waitForExit()) << "the pager stayed after the hang-up";
        EXPECT_EQ(s.exitStatus(), ExitStatus::code(0));
    }
}

// Whether the process sleeps in write(2) now: /proc names the system call a process waits in.
bool blockedInWrite(pid_t pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    std::ifstream syscall(proc + "/syscall");
    long number = -1;
    if (!(syscall >> number) || number != SYS_write) return false;
    const std::optional<testsupport::ProcessStat> stat = testsupport::processStat(pid);
    return stat && stat->state == 'S';
}

// The bytes the process has written so far, by the writes that have returned.
long long bytesWritten(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    long long value = -1;
    while (io >> key >> value) {
        if (key == "wchar:") return value;
    }
    return -1;
}

// Whether `done` comes true within the bound, looking without reading the terminal.
bool comesTrue(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + ptytest::kDefaultTimeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// SIGTERM and SIGHUP while the terminal takes nothing more of the pager's output (page keys,
// and the terminal's other side reads nothing): the pager ends at once, the output still queued
// discarded, and the restoring bytes still reach the terminal.
TEST_F(FaultsE2eTest, ASignalEndsThePagerWhileItsOutputIsStuck) {
    SKIP_WHERE_EMULATED();
    // Lines of code page 437 box glyphs (three bytes each in UTF-8), different on every page.
    std::string lines;
    for (int i = 0; i < 500; ++i)
        lines += std::string(70, static_cast<char>(0xB0 + i % 43)) + "\r\n";
    writeFile("T.TXT", lines);
    for (int signalNumber : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sigabbrev_np(signalNumber));
        Session s(pagerOptions({"/X:", "t.txt"}));
        ASSERT_TRUE(s.waitUntil([&] { return !trimmed(s.screen().row(24)).empty(); }))
            << s.screen().dump();
        ASSERT_TRUE(s.waitForRawMode());
        // One key at a time, each page drawn before the next key (the pager draws only when no
        // key waits), until the terminal's queue is full and the pager's write waits.
        for (int i = 0; i < 200 && !blockedInWrite(s.pid()); ++i) {
            const long long before = bytesWritten(s.pid());
            s.send(i % 2 == 0 ? keys::kPageDown : keys::kPageUp);
            ASSERT_TRUE(comesTrue(
                [&] { return bytesWritten(s.pid()) > before || blockedInWrite(s.pid()); }));
        }
        ASSERT_TRUE(blockedInWrite(s.pid())) << "the terminal's queue never filled";

        s.signal(signalNumber);
        ASSERT_TRUE(s.waitForExitUnread()) << "the pager waited for its output to drain";
        expectEnded(s, ExitStatus::bySignal(signalNumber));
        EXPECT_TRUE(s.output().ends_with("\x1b[0m\x1b[?25h")) << "the restoring bytes";
    }
}

// Limits a shell sets: CPU time on a load that never ends (SIGXCPU), and the size of a file
// that the printed text goes to (SIGXFSZ). Each ends the pager by its signal, the terminal given
// back.
TEST_F(FaultsE2eTest, ALimitPassedEndsThePagerAndRestoresTheTerminal) {
    writeFile("T.TXT", numberedLines(std::string(60, 'L'), 100));
    const struct {
        const char* setup;
        std::vector<std::string> arguments;
        const char* redirect;
        int signal;
    } cases[] = {
        {"ulimit -S -t 1", {"1234\\dev\\zero"}, "", SIGXCPU},
        {"ulimit -S -f 1", {"/X:", "t.txt"}, " > OUT.TXT", SIGXFSZ},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setup);
        Session s(afterShellSetup(pagerOptions(c.arguments), c.setup, c.redirect));
        expectEnded(s, ExitStatus::bySignal(c.signal));
    }
}

// A failure of the host while the pager sets up (here no descriptor is left for its resize
// pipe) ends it with one line on standard error and exit code 1, the terminal as it was:
// nothing written to it, its modes unchanged.
TEST_F(FaultsE2eTest, AHostFailureAtSetUpEndsWithOneLineAndExitCodeOne) {
#ifdef __SANITIZE_ADDRESS__
    // The sanitizers' check of an object's dynamic type reads memory through a pipe, which the
    // limit refuses as well: it would report the exception as a bad object.
    GTEST_SKIP() << "the descriptor limit leaves the sanitizers no pipe";
#endif
    writeFile("T.TXT", numberedLines("Line", 30));
    // One descriptor left free, the lowest (what the test run passes on may hold some): enough
    // to load the libraries one after another, not for the two ends of a pipe.
    Options o = afterShellSetup(pagerOptions({"/X:", "t.txt"}),
                                "free=0; while [ -e /proc/$$/fd/$free ]; do free=$((free + 1)); "
                                "done; ulimit -n $((free + 1))");
    o.stderrToPipe = true;
    Session s(o);
    expectEnded(s, ExitStatus::code(1));
    EXPECT_EQ(s.stderrText(), "pager: resize pipe: Too many open files\n");
    EXPECT_EQ(s.output(), "");
}

// Files of hostile bytes: the terminal gets nothing but the renderer's own sequences (and the
// bells of the files' bell bytes): no title, no clipboard, no query it would answer.
TEST_F(FaultsE2eTest, HostileFilesReachTheTerminalOnlyAsGlyphs) {
    std::string everyByte;
    for (int round = 0; round < 4; ++round) {
        for (int b = 0; b < 256; ++b) {
            if (b != 0x1A) everyByte += static_cast<char>(b);  // 1Ah would end the file
        }
    }
    std::string escapes;
    for (int i = 0; i < 300; ++i) {
        escapes += "\x1b]52;c;SGVsbG8sIHdvcmxk\x07\x1b]0;PWNED\x07\x1b]2;title\x1b\\";
        escapes += "\x1b[6n\x1b[c\x1b[>c\x1bP$q\"p\x1b\\\x1b[?1049h\x1b[?1000h\x1b[2J\x1b[31m";
        escapes +=
            "\x9b"
            "6n\x9d"
            "0;c1\x9c\r\n";
    }
    std::string invalid;
    for (int i = 0; i < 200; ++i)
        invalid +=
            "\xc3\x28\xa0\xa1\xe2\x28\xa1\xf0\x28\x8c\xbc\xf8\xa1\xa1\xa1\xa1\xff\xfe\xc0\xaf\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        bool report;  // ends with the error report
    };
    const Case cases[] = {
        {"every byte value", everyByte, false},
        {"escape sequences", escapes, false},
        {"invalid UTF-8", invalid, false},
        {"a line of 60 KB", std::string(std::size_t{60} * 1024, 'L') + "\x1b]0;END\x07\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("H.TXT", c.bytes);
        Session s(pagerOptions({"/X:", "h.txt"}));
        if (c.report) {
            ASSERT_TRUE(s.waitForText(kHitAnyKey)) << s.screen().dump();
            EXPECT_TRUE(s.screen().contains("Out of string space in line 0"));
            answerTheReport(s);
        } else {
            ASSERT_TRUE(s.waitForText("Press [Esc] to Quit")) << s.screen().dump();
            ASSERT_TRUE(s.waitForRawMode());
            for (int i = 0; i < 8; ++i)
                s.send(keys::kPageDown);
            s.send(keys::kEnd);
            s.send(keys::kHome);
            quit(s);  // after every page before it was drawn
        }
        // The report's own lines end with CR LF; the page view writes none.
        EXPECT_EQ(ptytest::unexpectedControls(s.output(), c.report ? "\r\n\a" : "\a",
                                              ptytest::Accepted::kOwnOnly),
                  std::vector<std::string>{});
        EXPECT_EQ(s.output().find("\x1b]"), std::string::npos);
        EXPECT_EQ(s.output().find("\x1bP"), std::string::npos);
        EXPECT_EQ(s.replies(), "") << "the terminal was asked something";
    }
}

// A file whose bytes would set the terminal's title and clipboard, and ask it things, if they
// reached it as they are, around text that marks where they stand.
std::string escapesFile() {
    std::string bytes;
    for (int i = 1; i <= 30; ++i) {
        bytes += "Line " + std::to_string(i) + " \x1b]2;PWNED\x1b\\\x1b]52;c;SGVsbG8=\x07";
        bytes += "\x1b]0;PWNED\x07\x1b[6n\x1bP$q\"p\x1b\\\x1b[?1049h\x07\r\n";
    }
    return bytes;
}

// Standard output closed (`pager ... >&-`) with a controlling terminal: it counts as output
// redirected to nothing. The printed text goes nowhere; clearing and colours act on the
// terminal, as with standard output to a pipe, and nothing else reaches it: not one byte of
// the file.
TEST_F(FaultsE2eTest, ClosedStandardOutputIsOutputToNothing) {
    writeFile("ESCAPES.TXT", escapesFile());
    std::string pipedScreen;
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "standard output closed" : "standard output to a pipe");
        Options o = pagerOptions({"/X:", "escapes.txt"});
        if (closed) {
            o.closedStreams = {STDOUT_FILENO};
        } else {
            o.stdoutToPipe = true;
        }
        Session s(o);
        // The window stays rows 1 to 24 (setting it changes nothing): the page window's clear
        // in bright white on blue covers the header's.
        ASSERT_TRUE(s.waitUntil([&] { return s.screen().cell(1, 1).bg.pc() == kBlue; }))
            << s.screen().dump();
        ASSERT_TRUE(s.waitForRawMode());
        s.send(keys::kPageDown);
        s.send(keys::kF1);  // a beep, to standard output
        quit(s);
        EXPECT_EQ(ptytest::unexpectedControls(s.output(), "", ptytest::Accepted::kOwnOnly),
                  std::vector<std::string>{});
        EXPECT_EQ(s.output().find("PWNED"), std::string::npos);
        EXPECT_EQ(s.output().find("Line"), std::string::npos);
        EXPECT_EQ(s.replies(), "") << "the terminal was asked something";
        if (closed) {
            EXPECT_EQ(s.screen().dump(), pipedScreen) << "not as with output redirected";
        } else {
            EXPECT_NE(s.stdoutText().find("Line 30 \x1b]2;PWNED"), std::string::npos);
            pipedScreen = s.screen().dump();
        }
    }
}

// Standard input closed (`pager ... <&-`): it counts as input at its end, so the first poll
// ends the pager with the first page shown (on the terminal, or, with standard output closed
// too, the page window only), where it once read its own resize pipe and waited for ever.
TEST_F(FaultsE2eTest, ClosedStandardInputIsInputAtItsEnd) {
    writeFile("L900.TXT", numberedLines("Line", 900));
    writeFile("ESCAPES.TXT", escapesFile());
    struct Case {
        const char* file;
        std::vector<int> closed;
    };
    const Case cases[] = {
        {"l900.txt", {STDIN_FILENO}},
        {"l900.txt", {STDIN_FILENO, STDOUT_FILENO}},
        {"escapes.txt", {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " with " + std::to_string(c.closed.size()) +
                     " streams closed");
        Options o = pagerOptions({"/X:", c.file});
        o.closedStreams = c.closed;
        Session s(o);
        expectEnded(s, ExitStatus::code(0));
        if (c.closed.size() == 1) {
            EXPECT_TRUE(s.screen().contains("Viewing file:  L900.TXT")) << s.screen().dump();
            EXPECT_TRUE(showsRows(s, numbered("Line", 1, 21))) << s.screen().dump();
        } else {
            // Output to nothing: the screen as the clears left it, without a character.
            EXPECT_EQ(s.screen().dump(), std::string(24, '\n'));
            EXPECT_EQ(s.screen().cell(1, 1).bg.pc(), kBlue) << "the page window is not drawn";
        }
        EXPECT_EQ(ptytest::unexpectedControls(s.output(), "", ptytest::Accepted::kOwnOnly),
                  std::vector<std::string>{});
        EXPECT_EQ(s.output().find("PWNED"), std::string::npos);
    }
}

}  // namespace
