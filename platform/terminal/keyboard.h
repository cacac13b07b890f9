// The PC keyboard on a terminal: reads the bytes a terminal sends, lets libtermkey decode them
// into keys and turns each key into its PC key text (platform/terminal/pc_keys.h). A poll never
// waits; a wait blocks in poll(2) until a poll has something to give, so an idle program uses no
// CPU.
//
// termkey runs as an abstract instance that only decodes: this reader does every read(2) on the
// descriptor itself. So termkey never writes to the terminal (it would switch the keypad to
// application mode, a byte the screen's renderer did not send and no restore undoes), never
// changes its modes (raw mode belongs to the terminal guard) and never meets EINTR, EIO or end
// of file, which are handled here, in one place. Only the control sequences of a stated grammar
// (key_sequences.h) reach its parser; any other complete one is consumed here, as one key
// without a PC code.
#pragma once

#include <termkey.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Keyboard {
  public:
    // How long a lone Esc (or any unfinished key sequence) waits for the rest of its sequence
    // before it counts as the key itself. 100 ms: a terminal writes a key's whole sequence at
    // once, so its bytes only come apart on a slow link (a serial line, a congested ssh
    // session), where 100 ms still covers the gap of several bytes; and Esc still answers well
    // within the 0.1 s that a person perceives as immediate.
    static constexpr std::chrono::milliseconds kEscWaitTime{100};

    // A termkey instance, destroyed with its owner.
    struct DestroyDecoder {
        void operator()(TermKey* tk) const { termkey_destroy(tk); }
    };
    using Decoder = std::unique_ptr<TermKey, DestroyDecoder>;

    // What a wait ended with.
    enum class Wait {
        kKeyReady,     // a poll now gives the next key (its text may be empty: a dropped key)
        kInterrupted,  // a signal arrived (poll(2) said EINTR); nothing was read or lost
        kEnded,        // the input has ended and every key before its end has been polled
    };

    // The clock that times the lone Esc; tests give one they set themselves.
    using Clock = std::chrono::steady_clock;
    using Now = Clock::time_point (*)();

    // Reads the terminal on `fd`, which stays the caller's (it is never closed here) and should
    // already be in raw mode. `term` names the terminfo entry for the key sequences, normally
    // $TERM; null or unknown leaves the standard ECMA-48 / xterm sequences only.
    Keyboard(int fd, const char* term, Now now = &Clock::now);
    // No descriptor: the bytes come from feed() only, for tests.
    explicit Keyboard(const char* term, Now now = &Clock::now);
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // Bytes as a terminal would have sent them (no descriptor); endInput() is their end.
    void feed(std::string_view bytes);
    void endInput();

    // The next key text; empty when no key is waiting, or when the next key has no PC code
    // (that key is then consumed). Never waits. Keys typed while the program was busy come
    // out one per poll, in the order typed.
    std::string poll();

    // Blocks until a poll would give the next key, a signal arrives, or the input has ended.
    // An unfinished sequence is given its wait time first. Without a descriptor nothing more
    // can arrive during the wait: it then ends at once, with kEnded when nothing is left.
    // A readable `wakeFd` (such as the terminal guard's resize pipe) also ends the wait, as
    // kInterrupted, so that a signal that came just before the wait is not missed.
    Wait wait(int wakeFd = -1);

    // What a watch ended with.
    enum class Watch {
        kReadable,     // `fd` can be read (or has failed: its read tells)
        kEsc,          // an Esc was typed
        kInterrupted,  // a signal arrived, or `wakeFd` became readable
        kEnded,        // the input has ended (the terminal has hung up): no Esc can come
    };

    // Blocks until `fd` (another descriptor, such as a file that loads) can be read, taking in
    // the keys typed meanwhile: they stay for later polls, in order. Ends at once with kEsc
    // when an Esc is among them, else with kEnded once the input has ended, whatever `fd`
    // does. With `fd` -1 it only takes in what has been typed so far.
    Watch watch(int fd, int wakeFd = -1);

    // The next key text that is not empty, waiting for it (through signals); none when the
    // input ends first. Each wait also ends when `wakeFd` becomes readable, and `beforeWait`,
    // if given, runs before each wait (to show the screen as it is then).
    std::optional<std::string> readKey(int wakeFd = -1,
                                       const std::function<void()>& beforeWait = {});

    // Drops every key typed so far (what has arrived, and what termkey holds).
    void discardTypeAhead();

    // For tests: `observer` is shown the bytes termkey holds each time it is asked for a key,
    // which it parses from their start.
    void observeDecoder(std::function<void(std::string_view)> observer) {
        observer_ = std::move(observer);
    }

    // The terminal has closed or the input has ended, and no key is left to poll.
    bool inputEnded();

  private:
    // Takes in what has arrived, one byte at a time, until a key is decoded (true) or nothing
    // more is waiting (false). No byte after the key is read: what is typed after it stays in
    // the terminal for whoever reads it next (the program the launcher's desktop runs).
    bool takeIn();
    // Takes in every key that has arrived (up to a limit), one byte at a time; true as soon as
    // one of them is Esc, reading nothing after it.
    bool takeInAll();
    // Reads one more byte that has arrived into termkey; true when that brought news: the byte,
    // or the end of the input, after which the next decode() forces out what termkey holds.
    bool readMore();
    // Reads at most `limit` bytes that have arrived into termkey, without waiting; the count.
    std::size_t readBytes(std::size_t limit);
    void push(const char* bytes, std::size_t count);
    void restartDecoder(std::size_t count);  // drops the first `count` bytes termkey holds
    // The next key: its text, or termkey's result without one (again: an unfinished sequence).
    struct Next {
        TermKeyResult result;
        std::string text;
    };
    // The next key of what termkey holds, or (`force`) of what it holds so far, after the
    // keyboard's own rules: two Esc bytes are two Esc keys, and only sequences of the accepted
    // grammar (key_sequences.h) reach termkey.
    Next nextKey(bool force);
    // Takes out of held_ what termkey has consumed since the last call.
    void syncHeld();
    bool decode();  // adds the next key to decoded_, if termkey has one complete
    std::optional<Clock::duration> escTimeLeft() const;
    // poll(2)'s timeout for what is left of that wait, in whole milliseconds; -1 when none.
    int escPollTimeout() const;

    std::string term_;                    // the terminfo entry's name, for a new decoder
    std::vector<std::string> entryKeys_;  // the entry's key strings, as termkey holds them
    Decoder tk_;
    std::string held_;             // the bytes termkey's buffer holds, in order
    bool csiBodyPending_ = false;  // held_ starts with the rest of an unknown CSI sequence
    int fd_ = -1;
    std::string fed_;  // without a descriptor: bytes fed and not yet taken in
    bool fedEnded_ = false;
    bool ended_ = false;               // no more bytes will come
    std::deque<std::string> decoded_;  // keys decoded ahead (by wait() or watch()), not polled
    Now now_;
    // Since when termkey has held an unfinished sequence, for its wait time.
    std::optional<Clock::time_point> partialSince_;
    std::function<void(std::string_view)> observer_;
};

}  // namespace platform
