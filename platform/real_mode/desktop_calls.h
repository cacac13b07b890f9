// The launcher's calls to its desktop in the register form, both ways, in one place: the
// caller's side puts each request's registers and stack arguments where the contract
// (desktop_contract.h) has them, and the frames give the called side what they hold. The
// launcher issues its requests through the first half; the stand-in desktop and the launcher
// tests' scripted desktop answer through the frames.
#pragma once

#include <span>
#include <string>

#include "platform/real_mode/real_mode.h"

namespace platform {

// One argument word of a far call: a 16-bit value, a text by its offset, or an 8-bit value that
// goes in the low byte of its word (the high byte carries nothing and is left as it was).
struct CallArgument {
    Word value;
    bool lowByteOnly;
};
constexpr CallArgument wordArgument(Word value) {
    return {value, false};
}
constexpr CallArgument textArgument(Word offset) {
    return {offset, false};
}
constexpr CallArgument byteArgument(Byte value) {
    return {value, true};
}

// The requests of the service interrupt, issued with their pointers as offsets in the caller's
// data segment: each sets ES to DS, puts the request in AX and gives the answer in AX. A
// module's record is passed by the offsets of its entry and of its name. The registers other
// than AX keep what the request put there; SP and BP are as they were.
Word issueBindModule(Machine& m, Word entryAt, Word nameAt);
Word issueProbeModule(Machine& m, Word entryAt, Word nameAt);
Word issueReleaseModule(Machine& m, Word nameAt);
Word issueFindFile(Machine& m, Word nameAt);
Word issueRunProgram(Machine& m, Word programAt, Word parametersAt);

// A function of a module: CALL FAR entry with the code in AX, the arguments as words at SS:BP
// (the first at the lowest address) and DS on the data segment. Gives the answer in AX; SP and
// BP are as they were.
Word callModuleFunction(Machine& m, FarAddress entry, Word code,
                        std::span<const CallArgument> arguments = {});

// A request of the service interrupt as the desktop receives it. The request is taken as it
// came, so that it stays known once the answer is in AX; each other part is read when asked
// for, from where the request keeps it.
class ServiceRequestFrame {
  public:
    explicit ServiceRequestFrame(Machine& m) : m_(m), request_(m.regs().ax) {}

    Word request() const { return request_; }

    // kBindModule, kProbeModule, kReleaseModule: the module's name, at ES:DX.
    std::string moduleName() const;
    // kBindModule, kProbeModule: the four bytes of the record's entry at ES:BX, as they lie, and
    // the binding's writing of the entry there.
    std::span<const Byte> recordEntryBytes() const;
    void setRecordEntry(FarAddress entry);

    // kFindFile: the file's name, at ES:DI.
    std::string fileName() const;

    // kRunProgram: the far pointers at SS:BP, the program name's and then the parameter
    // text's, and the texts they point at.
    FarAddress programAt() const;
    FarAddress parametersAt() const;
    std::string program() const;
    std::string parameters() const;

    void answer(Word value) { m_.regs().ax = value; }

  private:
    Machine& m_;
    Word request_;
};

// A far call as the module it enters receives it; its code is taken as it came, as a service
// request's is.
class ModuleCallFrame {
  public:
    explicit ModuleCallFrame(Machine& m) : m_(m), code_(m.regs().ax) {}

    Word code() const { return code_; }

    // The argument word at SS:BP + 2i; an 8-bit argument, the low byte of its word; a text
    // argument, the text at DS that its word points at.
    Word word(int i) const;
    Byte byte(int i) const;
    std::string text(int i) const;

    void answer(Word value) { m_.regs().ax = value; }

  private:
    Machine& m_;
    Word code_;
};

}  // namespace platform
