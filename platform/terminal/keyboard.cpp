// The terminal keyboard reader: bytes from the descriptor (or fed by a test) into termkey, keys
// out of termkey through the PC key table, a lone Esc told from a key sequence by its wait time.
#include "platform/terminal/keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <type_traits>

#include "platform/terminal/key_sequences.h"
#include "platform/terminal/pc_keys.h"
#include "platform/terminal/terminal_sequences.h"

namespace platform {
namespace {

// How many buffers of type-ahead discardTypeAhead() drops at most, so that a terminal that
// never stops sending cannot hold it forever.
constexpr int kMaxDiscardRounds = 64;

// How many keys watch() holds for later polls at most; more typed ahead wait in the terminal.
constexpr std::size_t kMaxDecodedKeys = 4096;

// The key text of Esc.
constexpr std::string_view kEscKeyText{&kEscByte, 1};

// termkey loads each key string of the terminfo entry through this hook: `data`, when not null,
// is where the keyboard keeps them. The mouse string is left out: the programs never ask for
// mouse reports, and termkey would read the three bytes after it as one, whatever they are.
const char* takeEntryKey(const char* name, const char* value, void* data) {
    if (std::string_view(name) == "key_mouse") return nullptr;
    // termkey loads no empty string, and no null or -1 (what terminfo gives a name the entry
    // lacks, or one it does not know).
    // NOLINTNEXTLINE(performance-no-int-to-ptr): that is the value terminfo gives
    const char* const unknown = reinterpret_cast<const char*>(-1);
    const bool loaded = value != nullptr && value != unknown && *value != '\0';
    if (loaded && data != nullptr)
        static_cast<std::vector<std::string>*>(data)->emplace_back(value);
    return value;
}

// A termkey instance that only decodes bytes pushed into it; the key strings it takes from the
// terminfo entry are added to `entryKeys` when it is not null.
Keyboard::Decoder newDecoder(const char* term, std::vector<std::string>* entryKeys) {
    // UTF-8 is passed explicitly: termkey's own guess reads the locale variables in the wrong
    // order. The other flags would only concern a descriptor, which this instance has not.
    Keyboard::Decoder tk(termkey_new_abstract(term != nullptr ? term : "",
                                              TERMKEY_FLAG_UTF8 | TERMKEY_FLAG_NOSTART));
    if (tk == nullptr) throw std::system_error(errno, std::generic_category(), "termkey");
    termkey_hook_terminfo_getstr(tk.get(), &takeEntryKey, entryKeys);
    if (termkey_start(tk.get()) == 0) {
        throw std::system_error(errno, std::generic_category(), "termkey");
    }
    // Only for termkey's own idea of it: the wait itself is timed here.
    termkey_set_waittime(tk.get(), static_cast<int>(Keyboard::kEscWaitTime.count()));
    return tk;
}

}  // namespace

Keyboard::Keyboard(int fd, const char* term, Now now)
    : term_(term != nullptr ? term : ""), tk_(newDecoder(term, &entryKeys_)), fd_(fd), now_(now) {
    if (fd < 0) throw std::system_error(EBADF, std::generic_category(), "keyboard descriptor");
}

Keyboard::Keyboard(const char* term, Now now)
    : term_(term != nullptr ? term : ""), tk_(newDecoder(term, &entryKeys_)), now_(now) {}

void Keyboard::feed(std::string_view bytes) {
    fed_.append(bytes);
}

void Keyboard::endInput() {
    fedEnded_ = true;
    if (fd_ >= 0) ended_ = true;
}

std::string Keyboard::poll() {
    if (!takeIn()) return {};
    std::string text = std::move(decoded_.front());
    decoded_.pop_front();
    return text;
}

Keyboard::Wait Keyboard::wait(int wakeFd) {
    for (;;) {
        if (takeIn()) return Wait::kKeyReady;
        if (ended_) return Wait::kEnded;  // decode() forces out what is left once input ends
        const int timeout = escPollTimeout();
        // Nothing can arrive without a descriptor, and nothing more fits while termkey's
        // buffer is full of an unfinished sequence: then only its wait time is left to pass.
        // (A full buffer that is not one unfinished sequence holds a key for the next poll.)
        const bool canRead = fd_ >= 0 && termkey_get_buffer_remaining(tk_.get()) > 0;
        if (!canRead && timeout < 0) return fd_ < 0 ? Wait::kEnded : Wait::kKeyReady;
        // poll(2) skips a negative descriptor.
        pollfd descriptors[2] = {{canRead ? fd_ : -1, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (::poll(descriptors, 2, timeout) < 0) {
            if (errno == EINTR) return Wait::kInterrupted;
            ended_ = true;
        }
        if (wakeFd >= 0 && descriptors[1].revents != 0) return Wait::kInterrupted;
        // Readable, hung up or timed out: the next round reads, or forces the sequence out.
    }
}

Keyboard::Watch Keyboard::watch(int fd, int wakeFd) {
    for (;;) {
        if (takeInAll()) return Watch::kEsc;
        if (ended_) return Watch::kEnded;
        if (fd < 0) return Watch::kReadable;
        const int timeout = escPollTimeout();
        const bool canRead = fd_ >= 0 && !ended_ && decoded_.size() < kMaxDecodedKeys &&
                             termkey_get_buffer_remaining(tk_.get()) > 0;
        pollfd descriptors[3] = {
            {canRead ? fd_ : -1, POLLIN, 0}, {fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (::poll(descriptors, 3, timeout) < 0) {
            // The read that follows tells what is wrong with `fd`.
            return errno == EINTR ? Watch::kInterrupted : Watch::kReadable;
        }
        // Typed keys come first: where `fd` is the terminal itself, its bytes are keys.
        if (descriptors[0].revents != 0) continue;
        if (descriptors[1].revents != 0) return Watch::kReadable;
        if (wakeFd >= 0 && descriptors[2].revents != 0) return Watch::kInterrupted;
        // Timed out: the next round forces an unfinished sequence out.
    }
}

std::optional<std::string> Keyboard::readKey(int wakeFd, const std::function<void()>& beforeWait) {
    for (;;) {
        std::string text = poll();
        if (!text.empty()) return text;
        if (beforeWait) beforeWait();
        if (wait(wakeFd) == Wait::kEnded) return std::nullopt;
    }
}

void Keyboard::discardTypeAhead() {
    for (int round = 0; round < kMaxDiscardRounds; ++round) {
        decoded_.clear();
        while (nextKey(true).result == TERMKEY_RES_KEY) {
        }
        partialSince_.reset();
        if (readBytes(termkey_get_buffer_remaining(tk_.get())) == 0) break;
    }
    decoded_.clear();
    while (nextKey(true).result == TERMKEY_RES_KEY) {
    }
}

bool Keyboard::inputEnded() {
    return ended_ && !takeIn();
}

bool Keyboard::takeIn() {
    if (!decoded_.empty()) return true;
    while (!decode()) {
        if (!readMore()) return false;
    }
    return true;
}

bool Keyboard::takeInAll() {
    for (;;) {
        while (decode()) {
            if (decoded_.back() == kEscKeyText) return true;
        }
        if (decoded_.size() >= kMaxDecodedKeys || !readMore()) return false;
    }
}

bool Keyboard::readMore() {
    const bool endedBefore = ended_;
    return readBytes(1) > 0 || ended_ != endedBefore;
}

std::size_t Keyboard::readBytes(std::size_t limit) {
    // termkey takes no more than its buffer holds; the rest waits in the terminal.
    limit = std::min(limit, termkey_get_buffer_remaining(tk_.get()));
    while (!ended_ && limit > 0) {
        if (fd_ < 0) {
            const std::size_t count = std::min(limit, fed_.size());
            push(fed_.data(), count);
            fed_.erase(0, count);
            if (fed_.empty() && fedEnded_) ended_ = true;
            return count;
        }
        pollfd descriptor{fd_, POLLIN, 0};
        const int ready = ::poll(&descriptor, 1, 0);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            ended_ = true;
            break;
        }
        if (ready == 0) break;
        char buffer[256];
        const ssize_t count = ::read(fd_, buffer, std::min(limit, sizeof buffer));
        if (count > 0) {
            push(buffer, static_cast<std::size_t>(count));
            return static_cast<std::size_t>(count);
        }
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // End of file, or EIO once the terminal has hung up: no byte will ever come.
        ended_ = true;
    }
    return 0;
}

void Keyboard::push(const char* bytes, std::size_t count) {
    if (count == 0) return;
    termkey_push_bytes(tk_.get(), bytes, count);  // fits: never more than the buffer's room
    held_.append(bytes, count);
    partialSince_.reset();  // new bytes: an unfinished sequence waits anew
}

Keyboard::Next Keyboard::nextKey(bool force) {
    syncHeld();
    // Two Esc bytes in a row are two Esc keys: termkey would take the first as Alt for the
    // second (Alt-Esc, which has no PC code), so a user who taps Esc twice would get nothing.
    if (held_.starts_with("\x1b\x1b")) {
        restartDecoder(1);
        return {TERMKEY_RES_KEY, std::string(kEscKeyText)};
    }
    const SequenceScan scan = scanKeySequence(held_, entryKeys_, force);
    if (scan.verdict == SequenceVerdict::kWait) return {TERMKEY_RES_AGAIN, {}};
    if (scan.verdict == SequenceVerdict::kDrop) {
        restartDecoder(scan.length);
        return {TERMKEY_RES_KEY, {}};  // a key without a PC code
    }
    if (observer_) observer_(held_);
    TermKeyKey key{};
    const TermKeyResult result =
        force ? termkey_getkey_force(tk_.get(), &key) : termkey_getkey(tk_.get(), &key);
    if (result != TERMKEY_RES_KEY) return {result, {}};
    // An unknown CSI sequence leaves its bytes after "ESC [" in the buffer, for
    // termkey_interpret_csi(); termkey skips them when it is next asked for a key.
    // (The type is read as an integer: termkey leaves it unwritten for some malformed keys.)
    std::underlying_type_t<TermKeyType> type = 0;
    std::memcpy(&type, &key.type, sizeof type);
    csiBodyPending_ = type == TERMKEY_TYPE_UNKNOWN_CSI;
    return {result, pcKeyText(tk_.get(), key)};
}

void Keyboard::syncHeld() {
    // termkey takes bytes from the front of its buffer only: what it holds is the end of what
    // was pushed.
    const std::size_t count =
        termkey_get_buffer_size(tk_.get()) - termkey_get_buffer_remaining(tk_.get());
    if (held_.size() > count) held_.erase(0, held_.size() - count);
    if (csiBodyPending_) {
        // The rest of the unknown sequence, up to its final byte, which termkey skips next.
        const auto final = std::find_if(held_.begin(), held_.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x40 && static_cast<unsigned char>(c) <= 0x7F;
        });
        held_.erase(held_.begin(), final == held_.end() ? final : final + 1);
        csiBodyPending_ = false;
    }
}

// termkey cannot drop bytes from its buffer: a new decoder gets the bytes after the first
// `count` of those it holds.
void Keyboard::restartDecoder(std::size_t count) {
    std::string rest = held_.substr(count);
    tk_ = newDecoder(term_.c_str(), nullptr);
    held_.clear();
    csiBodyPending_ = false;
    push(rest.data(), rest.size());
}

bool Keyboard::decode() {
    Next next = nextKey(false);
    if (next.result == TERMKEY_RES_AGAIN) {
        // The bytes so far begin a longer sequence (a lone Esc begins them all). It stands as
        // it is once its wait time has passed with nothing more, or when nothing more can come.
        if (!partialSince_) partialSince_ = now_();
        const auto left = escTimeLeft();
        if (!ended_ && left && *left > Clock::duration::zero()) return false;
        next = nextKey(true);
    }
    partialSince_.reset();
    if (next.result != TERMKEY_RES_KEY) return false;
    decoded_.push_back(std::move(next.text));
    return true;
}

std::optional<Keyboard::Clock::duration> Keyboard::escTimeLeft() const {
    if (!partialSince_) return std::nullopt;
    return std::max(Clock::duration::zero(), *partialSince_ + kEscWaitTime - now_());
}

int Keyboard::escPollTimeout() const {
    const auto left = escTimeLeft();
    return left ? static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*left).count())
                : -1;
}

}  // namespace platform

// The leak checker's built-in suppressions, in every program that reads keys through libtermkey
// when it is built with AddressSanitizer (its LeakSanitizer), so that the tests, CI and anyone
// who runs such a program get them without a setting. libtermkey 0.22 loses the 20-byte trie
// node it made for a terminfo key string that another key of the entry already has (such as
// knp=\E[5~ beside kpp=\E[5~), once per decoder. Its frames carry no function names (the
// library comes without symbols), so the suppression names the library: no allocation of this
// project's own code passes through it, and the decoder it makes is destroyed by its owner
// (Keyboard::Decoder), so the check stays strict for this code.
#if defined(__SANITIZE_ADDRESS__)
#define QUILLEX_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLEX_LEAK_CHECKED 1
#endif
#endif
#ifdef QUILLEX_LEAK_CHECKED
// The name is the sanitizer runtime's, which calls the function when it starts.
extern "C" const char* __lsan_default_suppressions();   // NOLINT(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_suppressions() {  // NOLINT(bugprone-reserved-identifier)
    return "leak:libtermkey.so\n";
}
#endif
