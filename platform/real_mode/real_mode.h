// The real-mode form of an 8086 program on the host: one 64 KiB data segment (bytes, little-endian
// words, NUL-terminated texts at offsets), the register set, an interrupt vector and far entries
// (offset, segment) that resolve to host routines registered under them. A program written for
// this form keeps its records, texts and stack in the segment and reaches other code only by
// INT n and CALL FAR.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

using Byte = std::uint8_t;
using Word = std::uint16_t;

// A far address as the 8086 keeps it in memory: the offset word, then the segment word.
struct FarAddress {
    Word offset = 0;
    Word segment = 0;
    friend auto operator<=>(const FarAddress&, const FarAddress&) = default;
};

// A fault of the program running in the form: a far call or an interrupt where nothing is
// registered, or an access to a segment the machine does not have. It stops the program: no
// code runs in place of what is missing.
class MachineFault : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The data segment: 65,536 bytes. Offsets are 16-bit, so a word at FFFFh takes its high byte
// from offset 0, as the 8086 wraps within a segment.
class DataSegment {
  public:
    static constexpr std::size_t kSize = 0x10000;

    explicit DataSegment(Word number) : number_(number) {}

    // The segment's number, as DS, ES and SS hold it.
    Word number() const { return number_; }

    Byte byte(Word offset) const { return bytes_[offset]; }
    void setByte(Word offset, Byte value) { bytes_[offset] = value; }

    Word word(Word offset) const;
    void setWord(Word offset, Word value);

    FarAddress farAddress(Word offset) const;
    void setFarAddress(Word offset, FarAddress address);

    // The text at offset up to its NUL (not included); at most up to the end of the segment.
    std::string text(Word offset) const;
    // Writes the bytes and a NUL after them. Throws std::out_of_range when they do not fit
    // before the end of the segment.
    void setText(Word offset, std::string_view text);

    // count bytes from offset; the range must lie within the segment.
    std::span<const Byte> bytes(Word offset, std::size_t count) const;
    void setBytes(Word offset, std::span<const Byte> values);

  private:
    Word number_;
    std::vector<Byte> bytes_ = std::vector<Byte>(kSize);
};

// The 8086 registers that programs of this form use. Flags and CS:IP are not modelled: control
// passes by host calls.
struct Registers {
    Word ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0, sp = 0;
    Word ds = 0, es = 0, ss = 0;
};

class Machine;

// A routine of the host that stands where code of the PC would be: it reads and changes the
// registers and memory of the machine it is called on, and returns as by IRET or RETF.
using HostRoutine = std::function<void(Machine&)>;

// One program's processor state: its data segment (which also holds its stack), its registers,
// the interrupt vector and the far entries known to it.
class Machine {
  public:
    // DS, ES and SS start on the data segment; SP on stackTop.
    Machine(Word dataSegment, Word stackTop);

    DataSegment& data() { return data_; }
    const DataSegment& data() const { return data_; }
    Registers& regs() { return regs_; }
    const Registers& regs() const { return regs_; }

    // The memory a segment register points at. Throws MachineFault for any segment other than
    // the data segment, the only one this machine has.
    DataSegment& segment(Word number);

    // PUSH and POP of one word on SS:SP.
    void push(Word value);
    Word pop();

    // INT vector: runs the routine set for it. Throws MachineFault when none is set.
    void setInterrupt(Byte vector, HostRoutine routine);
    void interrupt(Byte vector);

    // CALL FAR address: runs the routine registered at the address. Throws MachineFault when
    // nothing is registered there.
    void setFarEntry(FarAddress address, HostRoutine routine);
    bool hasFarEntry(FarAddress address) const { return entries_.contains(address); }
    void farCall(FarAddress address);

  private:
    DataSegment data_;
    Registers regs_;
    std::map<Byte, HostRoutine> vectors_;
    std::map<FarAddress, HostRoutine> entries_;
};

// "SSSS:OOOO", as far addresses are written.
std::string formatFarAddress(FarAddress address);

}  // namespace platform
