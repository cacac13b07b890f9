// The real-mode form: segment memory, the stack and the dispatch of INT n and CALL FAR to host
// routines.
#include "platform/real_mode/real_mode.h"

#include <algorithm>
#include <cstdio>

#include "platform/host/hex_word.h"

namespace platform {

// Words are put together from single byte accesses, far addresses from two words, and the stack
// from words at SS:SP, so the 16-bit wrap of an offset holds for all of them. Texts and byte
// ranges go straight to the storage and do not wrap: they stop or throw at the segment's end. A
// call looks its routine up in a map and runs it on the machine itself, so registers and memory
// carry the arguments as well as the results.
Word DataSegment::word(Word offset) const {
    return static_cast<Word>(byte(offset) | byte(static_cast<Word>(offset + 1)) << 8);
}

void DataSegment::setWord(Word offset, Word value) {
    setByte(offset, static_cast<Byte>(value & 0xFF));
    setByte(static_cast<Word>(offset + 1), static_cast<Byte>(value >> 8));
}

FarAddress DataSegment::farAddress(Word offset) const {
    return {word(offset), word(static_cast<Word>(offset + 2))};
}

void DataSegment::setFarAddress(Word offset, FarAddress address) {
    setWord(offset, address.offset);
    setWord(static_cast<Word>(offset + 2), address.segment);
}

std::string DataSegment::text(Word offset) const {
    auto begin = bytes_.begin() + offset;
    auto end = std::find(begin, bytes_.end(), Byte{0});
    return std::string(begin, end);
}

void DataSegment::setText(Word offset, std::string_view text) {
    // The sum is wider than 16 bits, so it cannot wrap and pass by mistake. It is checked before
    // the copy: a refused text leaves the segment unchanged.
    if (offset + text.size() + 1 > kSize) throw std::out_of_range("text does not fit the segment");
    std::copy(text.begin(), text.end(), bytes_.begin() + offset);
    bytes_[offset + text.size()] = 0;
}

std::span<const Byte> DataSegment::bytes(Word offset, std::size_t count) const {
    if (offset + count > kSize) throw std::out_of_range("bytes beyond the end of the segment");
    // A view of the segment's own storage, not a copy: later writes show through it, and it must
    // not outlive the segment.
    return std::span<const Byte>(bytes_).subspan(offset, count);
}

void DataSegment::setBytes(Word offset, std::span<const Byte> values) {
    if (offset + values.size() > kSize) throw std::out_of_range("bytes do not fit the segment");
    std::copy(values.begin(), values.end(), bytes_.begin() + offset);
}

Machine::Machine(Word dataSegment, Word stackTop) : data_(dataSegment) {
    regs_.ds = regs_.es = regs_.ss = dataSegment;
    regs_.sp = stackTop;
}

DataSegment& Machine::segment(Word number) {
    if (number != data_.number()) {
        throw MachineFault("no memory at segment " + hexWord(number));
    }
    return data_;
}

void Machine::push(Word value) {
    // SP moves before the store, so a fault over SS leaves it lowered by 2; pop() reads first and
    // leaves SP alone when it faults.
    regs_.sp = static_cast<Word>(regs_.sp - 2);
    segment(regs_.ss).setWord(regs_.sp, value);
}

Word Machine::pop() {
    Word value = segment(regs_.ss).word(regs_.sp);
    regs_.sp = static_cast<Word>(regs_.sp + 2);
    return value;
}

void Machine::setInterrupt(Byte vector, HostRoutine routine) {
    vectors_[vector] = std::move(routine);
}

void Machine::interrupt(Byte vector) {
    auto it = vectors_.find(vector);
    if (it == vectors_.end()) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", unsigned{vector});
        throw MachineFault(std::string("no handler for interrupt ") + hex + "h");
    }
    // A copy, so that the routine may change the vector while it runs.
    HostRoutine routine = it->second;
    routine(*this);
}

void Machine::setFarEntry(FarAddress address, HostRoutine routine) {
    entries_[address] = std::move(routine);
}

void Machine::farCall(FarAddress address) {
    auto it = entries_.find(address);
    if (it == entries_.end())
        throw MachineFault("far call to " + formatFarAddress(address) + ", where nothing is");
    // Copied as in interrupt(): a routine that replaces its own entry would otherwise destroy the
    // callable still running.
    HostRoutine routine = it->second;
    routine(*this);
}

std::string formatFarAddress(FarAddress address) {
    // The segment is written first, though memory holds the offset first.
    return hexWord(address.segment) + ":" + hexWord(address.offset);
}

}  // namespace platform
