// Lays the launcher's records and texts out in its data segment.
#include "launcher/fixed_data.h"

#include "platform/real_mode/desktop_contract.h"

namespace launcher {
namespace {

// Places data one item after another.
class Placer {
  public:
    Placer(platform::DataSegment& data, Word start) : data_(data), next_(start) {}

    // Returns the record's offset and moves next_ past signature, name and NUL. A five-letter name
    // at 0100h has its text at 0104h and takes 4 + 5 + 1 bytes, so the next item starts at 010Ah.
    Word record(std::string_view name) {
        Word at = next_;
        data_.setBytes(at, kUnboundSignature);
        data_.setText(static_cast<Word>(at + kRecordName), name);
        next_ = static_cast<Word>(at + kRecordName + name.size() + 1);
        return at;
    }

    // The extra byte is for the NUL: "ENGINE.PDM" has 10 characters and takes 11 bytes.
    Word text(std::string_view bytes) {
        Word at = next_;
        data_.setText(at, bytes);
        next_ = static_cast<Word>(at + bytes.size() + 1);
        return at;
    }

  private:
    platform::DataSegment& data_;
    Word next_;
};

}  // namespace

// The order of these calls alone fixes every offset. Inserting an item moves all that follow it,
// so users go by the returned FixedData.
FixedData layOutFixedData(platform::DataSegment& data) {
    Placer place(data, kFixedDataStart);
    FixedData fixed;
    fixed.dmcsr = place.record(platform::kDmcsr);
    fixed.dmguf = place.record(platform::kDmguf);
    fixed.prguf = place.record(platform::kPrguf);
    fixed.engineFile = place.text(kEngineFile);
    fixed.engineOnDriveA = place.text(kEngineOnDriveA);
    fixed.engineProgram = place.text(kEngineProgram);
    fixed.parameterText = place.text(kParameterText);
    for (std::size_t i = 0; i < kPromptLineCount; ++i)
        fixed.promptTexts[i] = place.text(kPromptTexts[i]);
    return fixed;
}

}  // namespace launcher
