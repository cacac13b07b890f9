// The terminal keyboard reader: bytes from the descriptor (or fed by a test) into termkey, keys
// out of termkey through the PC key table, a lone Esc told from a key sequence by its wait time.
#include "platform/keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/pc_keys.h"

namespace pc {
namespace {

using Clock = std::chrono::steady_clock;

// How many buffers of type-ahead discardTypeAhead() drops at most, so that a terminal that
// never stops sending cannot hold it forever.
constexpr int kMaxDiscardRounds = 64;

// A termkey instance that only decodes bytes pushed into it.
TermKey* newDecoder(const char* term) {
    // UTF-8 is passed explicitly: termkey's own guess reads the locale variables in the wrong
    // order. The other flags would only concern a descriptor, which this instance has not.
    TermKey* tk = termkey_new_abstract(term != nullptr ? term : "", TERMKEY_FLAG_UTF8);
    if (tk == nullptr) throw std::system_error(errno, std::generic_category(), "termkey");
    // Only for termkey's own idea of it: the wait itself is timed here.
    termkey_set_waittime(tk, static_cast<int>(Keyboard::kEscWaitTime.count()));
    return tk;
}

}  // namespace

Keyboard::Keyboard(int fd, const char* term) : tk_(newDecoder(term)), fd_(fd) {
    if (fd < 0) {
        termkey_destroy(tk_);
        throw std::system_error(EBADF, std::generic_category(), "keyboard descriptor");
    }
}

Keyboard::Keyboard(const char* term) : tk_(newDecoder(term)) {}

Keyboard::~Keyboard() {
    termkey_destroy(tk_);
}

void Keyboard::feed(std::string_view bytes) {
    fed_.append(bytes);
}

void Keyboard::endInput() {
    fedEnded_ = true;
    if (fd_ >= 0) ended_ = true;
}

std::string Keyboard::poll() {
    readAvailable();
    if (!decode()) return {};
    std::string text = std::move(*next_);
    next_.reset();
    return text;
}

Keyboard::Wait Keyboard::wait(int wakeFd) {
    for (;;) {
        readAvailable();
        if (decode()) return Wait::kKeyReady;
        if (ended_) return Wait::kEnded;  // decode() forces out what is left once input ends
        const auto left = escTimeLeft();
        const int timeout =
            left ? static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*left).count())
                 : -1;
        // Nothing can arrive without a descriptor, and nothing more fits while termkey's
        // buffer is full of an unfinished sequence: then only its wait time is left to pass.
        // (A full buffer that is not one unfinished sequence holds a key for the next poll.)
        const bool canRead = fd_ >= 0 && termkey_get_buffer_remaining(tk_) > 0;
        if (!canRead && !left) return fd_ < 0 ? Wait::kEnded : Wait::kKeyReady;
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

std::optional<std::string> Keyboard::readKey() {
    for (;;) {
        std::string text = poll();
        if (!text.empty()) return text;
        if (wait() == Wait::kEnded) return std::nullopt;
    }
}

void Keyboard::discardTypeAhead() {
    for (int round = 0; round < kMaxDiscardRounds; ++round) {
        next_.reset();
        TermKeyKey key{};
        while (termkey_getkey_force(tk_, &key) == TERMKEY_RES_KEY) {
        }
        partialSince_.reset();
        if (readAvailable() == 0) break;
    }
    next_.reset();
    TermKeyKey key{};
    while (termkey_getkey_force(tk_, &key) == TERMKEY_RES_KEY) {
    }
}

bool Keyboard::inputEnded() {
    readAvailable();
    return ended_ && !decode();
}

std::size_t Keyboard::readAvailable() {
    std::size_t total = 0;
    while (!ended_) {
        // termkey takes no more than its buffer holds; the rest waits in the terminal.
        const std::size_t room = termkey_get_buffer_remaining(tk_);
        if (room == 0) break;
        if (fd_ < 0) {
            const std::size_t count = std::min(room, fed_.size());
            push(fed_.data(), count);
            fed_.erase(0, count);
            total += count;
            if (fed_.empty() && fedEnded_) ended_ = true;
            break;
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
        const ssize_t count = ::read(fd_, buffer, std::min(room, sizeof buffer));
        if (count > 0) {
            push(buffer, static_cast<std::size_t>(count));
            total += static_cast<std::size_t>(count);
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // End of file, or EIO once the terminal has hung up: no byte will ever come.
        ended_ = true;
    }
    return total;
}

void Keyboard::push(const char* bytes, std::size_t count) {
    if (count == 0) return;
    termkey_push_bytes(tk_, bytes, count);  // fits: never more than the buffer's room
    partialSince_.reset();                  // new bytes: an unfinished sequence waits anew
}

bool Keyboard::decode() {
    if (next_) return true;
    TermKeyKey key{};
    TermKeyResult result = termkey_getkey(tk_, &key);
    if (result == TERMKEY_RES_AGAIN) {
        // The bytes so far begin a longer sequence (a lone Esc begins them all). It stands as
        // it is once its wait time has passed with nothing more, or when nothing more can come.
        if (!partialSince_) partialSince_ = Clock::now();
        const auto left = escTimeLeft();
        if (!ended_ && left && *left > Clock::duration::zero()) return false;
        result = termkey_getkey_force(tk_, &key);
    }
    partialSince_.reset();
    if (result != TERMKEY_RES_KEY) return false;
    next_ = pcKeyText(tk_, key);
    return true;
}

std::optional<std::chrono::steady_clock::duration> Keyboard::escTimeLeft() const {
    if (!partialSince_) return std::nullopt;
    return std::max(Clock::duration::zero(), *partialSince_ + kEscWaitTime - Clock::now());
}

std::optional<std::uint8_t> KeyByteReader::readByte() {
    if (!hasPending()) {
        std::optional<std::string> key = keyboard_.readKey();
        if (!key) return std::nullopt;
        key_ = std::move(*key);
        pending_ = 0;
    }
    return static_cast<std::uint8_t>(key_[pending_++]);
}

}  // namespace pc
