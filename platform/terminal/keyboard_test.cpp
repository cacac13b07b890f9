// The keyboard reader on a pipe, a pseudo-terminal and fed bytes: order, the lone Esc, end of
// input, signals during the wait, dropped keys and the byte-at-a-time reader.
#include "platform/terminal/keyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/terminal/pc_keys.h"

namespace platform {
namespace {

const std::string kPgDn = scanKeyText(kScanPgDn);
const std::string kPgUp = scanKeyText(kScanPgUp);
const std::string kEsc(1, static_cast<char>(kCharEsc));
constexpr std::size_t npos = std::string_view::npos;

// Blocking calls under test end the test (SIGALRM) instead of hanging it: after 30 seconds, or
// the seconds KEYBOARD_TEST_DEADLINE gives (valgrind runs the tests many times slower).
class Deadline {
  public:
    Deadline() {
        const char* given = std::getenv("KEYBOARD_TEST_DEADLINE");
        const int seconds = given != nullptr ? std::atoi(given) : 0;
        alarm(seconds > 0 ? static_cast<unsigned>(seconds) : 30U);
    }
    ~Deadline() { alarm(0); }
};

class Pipe {
  public:
    Pipe() {
        int fds[2];
        if (::pipe(fds) != 0) ADD_FAILURE() << "pipe";
        read_ = fds[0];
        write_ = fds[1];
    }
    ~Pipe() {
        closeWriter();
        ::close(read_);
    }
    int reader() const { return read_; }
    void write(const std::string& bytes) {
        ASSERT_EQ(::write(write_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void closeWriter() {
        if (write_ >= 0) ::close(write_);
        write_ = -1;
    }
    // What is left in the pipe, without waiting.
    std::string readAll() {
        std::string bytes;
        char buffer[256];
        pollfd p{read_, POLLIN, 0};
        while (::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0) {
            const ssize_t n = ::read(read_, buffer, sizeof buffer);
            if (n <= 0) break;
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        return bytes;
    }

  private:
    int read_ = -1;
    int write_ = -1;
};

// Polls until a poll comes back empty; at most `limit` keys.
std::vector<std::string> pollAll(Keyboard& keyboard, int limit = 100) {
    std::vector<std::string> texts;
    for (int i = 0; i < limit; ++i) {
        std::string text = keyboard.poll();
        if (text.empty()) break;
        texts.push_back(text);
    }
    return texts;
}

TEST(Keyboard, KeysTypedWhileBusyComeOutOnePerPollInOrder) {
    Pipe pipe;
    Keyboard keyboard(pipe.reader(), "xterm");
    EXPECT_EQ(keyboard.poll(), "");  // nothing typed yet: empty at once
    pipe.write("a\x1b[6~b\x1b[5~\r");
    EXPECT_EQ(pollAll(keyboard), (std::vector<std::string>{"a", kPgDn, "b", kPgUp, "\r"}));
    EXPECT_EQ(keyboard.poll(), "");
    EXPECT_FALSE(keyboard.inputEnded());
}

// A wake descriptor that is readable before the wait (a resize that came just before it) ends
// the wait at once; a key typed afterwards is still there.
TEST(Keyboard, ReadableWakeDescriptorEndsTheWait) {
    Pipe keys;
    Pipe wake;
    Keyboard keyboard(keys.reader(), "xterm");
    wake.write("x");
    EXPECT_EQ(keyboard.wait(wake.reader()), Keyboard::Wait::kInterrupted);
    keys.write("a");
    EXPECT_EQ(keyboard.wait(-1), Keyboard::Wait::kKeyReady);
    EXPECT_EQ(keyboard.poll(), "a");
}

TEST(Keyboard, MoreTypeAheadThanTermkeyHoldsLosesNothing) {
    Pipe pipe;
    Keyboard keyboard(pipe.reader(), "xterm");
    std::string typed;
    for (int i = 0; i < 3000; ++i)
        typed += static_cast<char>('a' + i % 26);
    pipe.write(typed);
    std::string got;
    for (const std::string& text : pollAll(keyboard, 4000))
        got += text;
    EXPECT_EQ(got, typed);
}

TEST(Keyboard, DroppedKeyIsConsumedAndThePollIsEmpty) {
    Keyboard keyboard("xterm");
    keyboard.feed("\x1b\x7fq");  // Alt-Backspace, then q
    EXPECT_EQ(keyboard.poll(), "");
    EXPECT_EQ(keyboard.poll(), "q");
    keyboard.feed("\x1b\x7fz");
    EXPECT_EQ(keyboard.readKey(), "z");  // a read skips the dropped key
}

// A CSI sequence with a private marker or an intermediate byte and a cursor key's final byte,
// with a parameter too large for a long, or with more parameters than termkey keeps, is no key,
// and libtermkey 0.22 would read or write outside its tables (and crash) on it: it is dropped,
// and the keys around it come through, also when it arrives in pieces, after Alt, or as an 8-bit
// CSI.
TEST(Keyboard, SequencesThatWouldCrashTermkeyAreDropped) {
    struct Case {
        const char* term;
        std::vector<std::string> pieces;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"xterm", {"a\x1b[1 Ab"}, {"a", "b"}},
        {"xterm", {"\x1b[/A\x1b[6~"}, {kPgDn}},
        {"xterm", {"\x1b[", "1;2", " ", "H", "x"}, {"x"}},
        // Two Esc bytes are two Esc keys, then the broken sequence goes.
        {"xterm", {"\x1b\x1b[ Z\x1b\x1b\x1b[$P", "q"}, {kEsc, kEsc, kEsc, "q"}},
        {"xterm", {"\x9b!Q", "\x9b?1$S", "\x1b\x9b/B", "w"}, {"w"}},
        {"xterm", {"\x1b[?1B\x1b[>2;3Z\x1b[=A\x1b[<H", "\x1b[?12;40R", "y"}, {"y"}},
        {"linux", {"\x1b[3$B\x1b[5~"}, {kPgUp}},
        {nullptr, {"\x1b[1 C", "\x1b[1 D", "\r"}, {"\r"}},
        // rxvt's Shift-Delete is "ESC [ 3 $": its terminfo key comes first, then the letter.
        {"rxvt", {"\x1b[3$A"}, {scanKeyText(kScanDel), "A"}},
        // After a sequence termkey does not know (a terminal's answer), which it takes in two
        // steps.
        {"xterm", {"\x1b[?5;2c\x1b[%12;40Rk"}, {"k"}},
        {"xterm", {"\x1b[?5;2c", "\x1b[", "%R", "k"}, {"k"}},
        // Other sequences with intermediates are unknown to termkey and give no key as well.
        {"xterm", {"\x1b[1 q\x1b[ @z"}, {"z"}},
        // Parameters that wrap round termkey's long (a negative character code); leading zeros
        // do not count, so the last sequence is "a" written as its character code.
        {"xterm", {"a\x1b[222222222222222222222222ub"}, {"a", "b"}},
        {"rxvt-unicode", {"\x9b", "2222222222", "22222222222222u", "x"}, {"x"}},
        {"xterm", {"\x1b[97;18446744073709551616u\x1b[0000000000000000000097u"}, {"a"}},
        // termkey passes over other bytes in the parameters: the digits around them are one
        // number.
        {nullptr,
         {"\x9b", "9234235747592\x10", "76955u", "\x1b[9:0000000000:2\xac", "22222222u", "y"},
         {"y"}},
        // More parameters than termkey keeps (16), on a key's final byte and on a sequence
        // termkey does not know; 16 of them, which termkey keeps, on one it does not know.
        {"xterm",
         {"\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;6~",
          "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18y",
          "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16y", "\x1b[5~"},
         {kPgUp}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.pieces));
        Keyboard keyboard(c.term);
        std::vector<std::string> keys;
        for (const std::string& piece : c.pieces) {
            keyboard.feed(piece);
            for (int i = 0; i < 20; ++i) {
                std::string text = keyboard.poll();
                if (!text.empty()) keys.push_back(text);
            }
        }
        keyboard.endInput();
        while (std::optional<std::string> key = keyboard.readKey())
            keys.push_back(*key);
        EXPECT_EQ(keys, c.keys);
    }
}

// Control sequences of every final byte, with and without a private marker, an intermediate,
// many or too large parameters, each followed by Enter: none ends the program (libtermkey 0.22
// crashed on several such shapes) and none takes the Enter after it.
TEST(Keyboard, NoControlSequenceCrashesOrTakesTheKeyAfterIt) {
    Deadline deadline;
    const std::string introducers[] = {"\x1b[", "\x9b"};
    const std::string markers[] = {"", "?"};
    const std::string parameters[] = {"", "1;2", "1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18",
                                      "18446744073709551516"};
    const std::string intermediates[] = {"", "$"};
    for (const char* term : {"xterm", "rxvt", static_cast<const char*>(nullptr)}) {
        Keyboard keyboard(term);
        for (const std::string& introducer : introducers) {
            for (const std::string& marker : markers) {
                for (const std::string& parameter : parameters) {
                    for (const std::string& intermediate : intermediates) {
                        for (char final = 0x40; final < 0x7F; ++final) {
                            const std::string sequence =
                                introducer + marker + parameter + intermediate + final;
                            keyboard.feed(sequence + "\r");
                            std::optional<std::string> key;
                            do {
                                key = keyboard.readKey();
                            } while (key && *key != "\r");
                            ASSERT_EQ(key, "\r") << testing::PrintToString(sequence);
                        }
                    }
                }
            }
        }
    }
}

// Every key the keyboard gives for `bytes`, dropped ones included.
std::vector<std::string> allKeys(Keyboard& keyboard, const std::string& bytes) {
    keyboard.feed(bytes);
    std::vector<std::string> keys;
    while (keyboard.wait() == Keyboard::Wait::kKeyReady)
        keys.push_back(keyboard.poll());
    return keys;
}

// The accepted grammar, both ways: a generated set of control sequences, systematic in final
// byte, private marker, intermediate byte and parameters (count, length, value, empty ones), each
// followed by a key. One no key sends never reaches termkey, and gives exactly one key without a
// PC code and then the key after it; one a key sends reaches termkey, the key after it intact.
TEST(Keyboard, OnlySequencesOfTheGrammarReachTermkey) {
    Deadline deadline;
    struct Shape {
        std::string marker, parameters, intermediate;
    };
    std::vector<Shape> shapes;
    for (const char* marker : {"<", "=", ">", "?"}) {
        shapes.push_back({marker, "", ""});
        shapes.push_back({marker, "1;5", ""});
    }
    for (const char* intermediate : {" ", "!", "$", "/"}) {
        shapes.push_back({"", "", intermediate});
        shapes.push_back({"", "1", intermediate});
    }
    std::string many = "1";
    for (int n = 2; n <= 17; ++n)
        many += ";" + std::to_string(n);
    for (const std::string& parameters :
         {std::string(), std::string("0"), std::string("1"), std::string("1;5"), std::string("27"),
          std::string("27;5"), std::string("5;5;5"), std::string(";"), std::string(";5"),
          std::string("1;"), std::string("1:5"), std::string("3000000000"),
          std::string("2147483648"), std::string("99999999"), std::string("1114112"),
          std::string("0000000000000000000001"), many}) {
        shapes.push_back({"", parameters, ""});
    }
    // What keys send, of these: the grammar's rows met by the shapes above.
    auto sentByAKey = [](const Shape& shape, char final) {
        if (!shape.marker.empty() || !shape.intermediate.empty()) return false;
        const std::string& p =
            shape.parameters == "0000000000000000000001" ? "1" : shape.parameters;
        if (std::string_view("ABCDEFHPQRSZ").find(final) != std::string_view::npos)
            return p.empty() || p == "1" || p == "1;5";
        if (final == '~') return p == "1" || p == "1;5";
        if (final == '^') return p == "1" || p == "27";
        if (final == 'u') return p == "1" || p == "1;5" || p == "27" || p == "27;5";
        return false;
    };
    std::vector<std::pair<std::string, bool>> sequences;  // and whether a key sends it
    for (const char* introducer : {"\x1b[", "\x9b", "\x1b\x9b"}) {
        for (const Shape& shape : shapes) {
            for (int final = 0x40; final <= 0x7F; ++final) {
                // With Alt, the final bytes of termkey's handlers are enough.
                const bool alt = introducer[1] != '\0';
                if (alt && std::string_view("Au~").find(static_cast<char>(final)) == npos) continue;
                sequences.emplace_back(introducer + shape.marker + shape.parameters +
                                           shape.intermediate + static_cast<char>(final),
                                       sentByAKey(shape, static_cast<char>(final)));
            }
        }
    }
    const std::string_view ss3Keys = "ABCDEFHPQRSMXjklmnopqrstuvwxy";
    for (const char* introducer : {"\x1bO", "\x8f"}) {
        for (int final = 0x40; final <= 0x7F; ++final) {
            sequences.emplace_back(
                introducer + std::string(1, static_cast<char>(final)),
                ss3Keys.find(static_cast<char>(final)) != std::string_view::npos);
        }
    }
    for (const char* string : {"\x1bP+q544e\x1b\\", "\x1b]0;title\x9c", "\x90$q\"p\x9c"})
        sequences.emplace_back(string, false);

    for (const char* term : {"xterm", static_cast<const char*>(nullptr)}) {
        Keyboard keyboard(term);
        std::vector<std::string> views;
        keyboard.observeDecoder([&](std::string_view held) { views.emplace_back(held); });
        for (const auto& [sequence, key] : sequences) {
            SCOPED_TRACE(std::string(term ? term : "(no entry)") + " " +
                         testing::PrintToString(sequence));
            views.clear();
            const std::vector<std::string> keys = allKeys(keyboard, sequence + "x");
            if (key) {
                EXPECT_TRUE(std::any_of(views.begin(), views.end(), [&](const std::string& view) {
                    return view.starts_with(sequence);
                }));
                ASSERT_EQ(keys.size(), 2U);
                EXPECT_EQ(keys.back(), "x");
            } else {
                // termkey is asked about a lone Esc as the bytes arrive one by one; no longer
                // part of the sequence comes to it.
                for (const std::string& view : views) {
                    EXPECT_TRUE(view.empty() || view == "\x1b" || view == "x")
                        << testing::PrintToString(view);
                }
                EXPECT_EQ(keys, (std::vector<std::string>{"", "x"}));
            }
        }
    }
}

// A clock that moves only when a test moves it, so that the lone Esc's wait time passes exactly
// when the test says, however loaded the machine is.
Keyboard::Clock::time_point testTime;
Keyboard::Clock::time_point testClock() {
    return testTime;
}

TEST(Keyboard, LoneEscComesOutAfterTheWaitTime) {
    Pipe pipe;
    Keyboard keyboard(pipe.reader(), "xterm", testClock);
    pipe.write("\x1b");
    EXPECT_EQ(keyboard.poll(), "");  // may still begin a sequence
    testTime += Keyboard::kEscWaitTime - std::chrono::milliseconds(1);
    EXPECT_EQ(keyboard.poll(), "");
    testTime += std::chrono::milliseconds(1);
    EXPECT_EQ(keyboard.poll(), kEsc);
    EXPECT_EQ(keyboard.poll(), "");
}

// Each byte of a sequence gives the rest its whole wait time again.
TEST(Keyboard, SequenceSplitAcrossReadsIsOneKey) {
    Pipe pipe;
    Keyboard keyboard(pipe.reader(), "xterm", testClock);
    const auto almostTheWaitTime = Keyboard::kEscWaitTime - std::chrono::milliseconds(1);
    for (const char* piece : {"\x1b", "[", "6"}) {
        pipe.write(piece);
        EXPECT_EQ(keyboard.poll(), "");
        testTime += almostTheWaitTime;
    }
    pipe.write("~");
    EXPECT_EQ(keyboard.poll(), kPgDn);
}

// The Linux console's F1 is "ESC [ [ A"; its first three bytes alone would be a sequence of
// their own to termkey, and the "A" after them a key.
TEST(Keyboard, LinuxFunctionKeySplitAfterItsIntroducerIsOneKey) {
    Deadline deadline;
    Pipe pipe;
    Keyboard keyboard(pipe.reader(), "linux");
    pipe.write("\x1b[[");
    EXPECT_EQ(keyboard.poll(), "");
    pipe.write("A");
    EXPECT_EQ(keyboard.wait(), Keyboard::Wait::kKeyReady);
    EXPECT_EQ(keyboard.poll(), std::string("\0;", 2));  // F1
    // Alone, once its wait time has passed, it is a key without a PC code.
    pipe.write("\x1b[[");
    EXPECT_EQ(keyboard.poll(), "");
    EXPECT_EQ(keyboard.wait(), Keyboard::Wait::kKeyReady);
    EXPECT_EQ(keyboard.poll(), "");
    pipe.write("q");
    EXPECT_EQ(keyboard.wait(), Keyboard::Wait::kKeyReady);
    EXPECT_EQ(keyboard.poll(), "q");
}

// With the host's clock, a wait gives a lone Esc by itself once its time has passed.
TEST(Keyboard, LoneEscWithFedBytes) {
    Deadline deadline;
    Keyboard keyboard("xterm");
    keyboard.feed("\x1b");
    EXPECT_EQ(keyboard.poll(), "");
    EXPECT_EQ(keyboard.wait(), Keyboard::Wait::kKeyReady);
    EXPECT_EQ(keyboard.poll(), kEsc);
    EXPECT_EQ(keyboard.wait(), Keyboard::Wait::kEnded);  // nothing more can come
}

TEST(Keyboard, EndOfInputIsReportedAfterTheLastKey) {
    Deadline deadline;
    Pipe pipe;
    Keyboard keyboard(pipe.reader(), "xterm");
    pipe.write("x\x1b");
    pipe.closeWriter();
    EXPECT_EQ(keyboard.readKey(), "x");
    EXPECT_FALSE(keyboard.inputEnded());
    EXPECT_EQ(keyboard.readKey(), kEsc);  // at the end, a lone Esc needs no wait
    EXPECT_EQ(keyboard.readKey(), std::nullopt);
    EXPECT_TRUE(keyboard.inputEnded());
    // It stays ended: every further call answers at once.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(keyboard.wait(), Keyboard::Wait::kEnded);
        EXPECT_EQ(keyboard.poll(), "");
    }
}

// The end found while a wait takes in what has arrived: what termkey holds still comes out.
TEST(Keyboard, EndFoundDuringTheWaitForcesOutTheLastKey) {
    Deadline deadline;
    Pipe pipe;
    Keyboard keyboard(pipe.reader(), "xterm", testClock);
    pipe.write("\x1b");
    EXPECT_EQ(keyboard.poll(), "");  // may still begin a sequence
    pipe.closeWriter();
    EXPECT_EQ(keyboard.wait(), Keyboard::Wait::kKeyReady);
    EXPECT_EQ(keyboard.poll(), kEsc);
    EXPECT_EQ(keyboard.wait(), Keyboard::Wait::kEnded);
}

// A pseudo-terminal whose slave side is in raw mode, as the programs set their terminal.
void openRawPty(int& master, int& slave) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    termios modes{};
    ASSERT_EQ(::tcgetattr(slave, &modes), 0);
    ::cfmakeraw(&modes);
    ASSERT_EQ(::tcsetattr(slave, TCSANOW, &modes), 0);
}

TEST(Keyboard, TerminalHangUpEndsTheInput) {
    Deadline deadline;
    int master = -1;
    int slave = -1;
    ASSERT_NO_FATAL_FAILURE(openRawPty(master, slave));

    Keyboard keyboard(slave, "xterm");
    const std::string typed = "\x1b[6~\x03";
    ASSERT_EQ(::write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    EXPECT_EQ(keyboard.readKey(), kPgDn);
    EXPECT_EQ(keyboard.readKey(), "\x03");
    ::close(master);
    EXPECT_EQ(keyboard.readKey(), std::nullopt);  // EIO from the hung-up terminal
    EXPECT_TRUE(keyboard.inputEnded());
    ::close(slave);
}

// A terminal that hangs up while a watch waits on another descriptor (a file that loads, here
// a pipe that never becomes readable) ends the watch: no key can come any more. (The hang-up
// drops what the terminal still held; what was taken in before it stays.) A lone Esc taken in
// before the hang-up, still waiting for the rest of a sequence, is the Esc.
TEST(Keyboard, TerminalHangUpEndsAWatch) {
    Deadline deadline;
    for (const std::string typed : {"", "x", "x\x1b"}) {
        SCOPED_TRACE(typed);
        int master = -1;
        int slave = -1;
        ASSERT_NO_FATAL_FAILURE(openRawPty(master, slave));
        Keyboard keyboard(slave, "xterm", testClock);  // the Esc's wait time never passes
        Pipe never;
        if (!typed.empty()) {
            ASSERT_EQ(::write(master, typed.data(), typed.size()),
                      static_cast<ssize_t>(typed.size()));
            pollfd arrived{slave, POLLIN, 0};
            ASSERT_EQ(::poll(&arrived, 1, -1), 1);  // the keys have reached the terminal
            EXPECT_EQ(keyboard.watch(-1), Keyboard::Watch::kReadable);  // taken in
        }
        ::close(master);
        const Keyboard::Watch expected =
            typed.ends_with("\x1b") ? Keyboard::Watch::kEsc : Keyboard::Watch::kEnded;
        EXPECT_EQ(keyboard.watch(never.reader()), expected);
        EXPECT_EQ(keyboard.watch(-1), Keyboard::Watch::kEnded);  // between reads, too
        ::close(slave);
    }
}

std::atomic<int> signalsCaught{0};
void countSignal(int) {
    signalsCaught.fetch_add(1);
}

// Sends SIGUSR1 to one thread again and again until stopped (at most ~10 s).
class SignalSender {
  public:
    explicit SignalSender(pthread_t target)
        : thread_([this, target] {
              for (int i = 0; i < 10000 && !stop_.load(); ++i) {
                  pthread_kill(target, SIGUSR1);
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          }) {}
    ~SignalSender() { stop(); }
    void stop() {
        stop_.store(true);
        if (thread_.joinable()) thread_.join();
    }

  private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class KeyboardSignals : public testing::Test {
  protected:
    void SetUp() override {
        struct sigaction action {};
        action.sa_handler = countSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;  // no SA_RESTART: poll(2) sees EINTR
        ASSERT_EQ(sigaction(SIGUSR1, &action, &previous_), 0);
    }
    void TearDown() override { sigaction(SIGUSR1, &previous_, nullptr); }

  private:
    struct sigaction previous_ {};
};

TEST_F(KeyboardSignals, SignalEndsTheWaitWithoutLosingAKey) {
    Deadline deadline;
    Pipe pipe;
    Keyboard keyboard(pipe.reader(), "xterm");
    {
        SignalSender sender(pthread_self());
        // No byte comes and no sequence is pending: only a signal can end this wait.
        EXPECT_EQ(keyboard.wait(), Keyboard::Wait::kInterrupted);
    }
    EXPECT_GE(signalsCaught.load(), 1);
    EXPECT_EQ(keyboard.poll(), "");
    pipe.write("k");
    EXPECT_EQ(keyboard.wait(), Keyboard::Wait::kKeyReady);
    EXPECT_EQ(keyboard.poll(), "k");
}

TEST_F(KeyboardSignals, LoneEscSurvivesSignalsDuringItsWait) {
    Deadline deadline;
    Pipe pipe;
    Keyboard keyboard(pipe.reader(), "xterm");
    pipe.write("\x1b");
    EXPECT_EQ(keyboard.poll(), "");
    Keyboard::Wait result = Keyboard::Wait::kInterrupted;
    {
        SignalSender sender(pthread_self());
        for (int i = 0; i < 100000 && result == Keyboard::Wait::kInterrupted; ++i) {
            result = keyboard.wait();
        }
    }
    EXPECT_EQ(result, Keyboard::Wait::kKeyReady);
    EXPECT_EQ(keyboard.poll(), kEsc);
}

TEST_F(KeyboardSignals, ReadKeyWaitsThroughSignals) {
    Deadline deadline;
    Pipe pipe;
    Keyboard keyboard(pipe.reader(), "xterm");
    std::optional<std::string> key;
    {
        SignalSender sender(pthread_self());
        std::thread typist([&pipe] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            pipe.write("\x1b[5~");
        });
        key = keyboard.readKey();
        typist.join();
    }
    EXPECT_EQ(key, kPgUp);
}

TEST(Keyboard, DiscardTypeAheadDropsEverythingTypedSoFar) {
    Pipe pipe;
    Keyboard keyboard(pipe.reader(), "xterm");
    pipe.write("abc\x1b[6~\x1b");
    EXPECT_EQ(keyboard.poll(), "a");
    keyboard.discardTypeAhead();
    EXPECT_EQ(keyboard.poll(), "");
    pipe.write("z");
    EXPECT_EQ(keyboard.poll(), "z");
}

// Esc typed twice is two Esc keys at once, without the lone Esc's wait for the first; Esc then
// another key within the wait stays that key with Alt.
TEST(Keyboard, TwoEscBytesAreTwoEscKeys) {
    struct Case {
        std::string bytes;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"\x1b\x1b", {kEsc, kEsc}},
        {"\x1b\x1b\x1b", {kEsc, kEsc, kEsc}},
        {"\x1b\x1b"
         "a",
         {kEsc, scanKeyText(kScanA)}},
        {"\x1b\x1b[6~", {kEsc, kPgDn}},
        {"\x1b"
         "a\x1b\x1b",
         {scanKeyText(kScanA), kEsc, kEsc}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        Keyboard keyboard("xterm");
        keyboard.feed(c.bytes);
        keyboard.endInput();
        std::vector<std::string> keys;
        while (std::optional<std::string> key = keyboard.readKey())
            keys.push_back(*key);
        EXPECT_EQ(keys, c.keys);
    }
    // The first Esc of two needs no wait: a poll gives it at once.
    Keyboard keyboard("xterm");
    keyboard.feed("\x1b\x1b");
    EXPECT_EQ(keyboard.poll(), kEsc);
}

// A key is read from the terminal and nothing after it: the bytes typed after the key stay
// there for the next reader (the launcher's engine reads the rest of the line).
TEST(Keyboard, ReadsNoByteBeyondTheKeyItGives) {
    struct Case {
        std::string typed;
        std::string key;
        std::string left;
    };
    const Case cases[] = {
        {"xhello\r", "x", "hello\r"},
        {"\x1b[6~hello\r", kPgDn, "hello\r"},
        {"\x1bOPq", scanKeyText(kScanF1), "q"},
        {"\xc3\xa9z", "\x82", "z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.typed));
        Pipe pipe;
        Keyboard keyboard(pipe.reader(), "xterm");
        pipe.write(c.typed);
        EXPECT_EQ(keyboard.readKey(), c.key);
        EXPECT_EQ(pipe.readAll(), c.left);
    }
}

}  // namespace
}  // namespace platform
