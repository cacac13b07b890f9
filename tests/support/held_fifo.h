// A FIFO held open by a test, so that a program that reads it waits for more.
#pragma once

#include <filesystem>
#include <string_view>

namespace testsupport {

// A FIFO that the test holds open for writing, for a program whose reads are to wait: held
// read-write, so that neither side's open waits for the other. The reader sees the end once
// the FIFO is closed here (at the latest when the object goes).
class HeldFifo {
  public:
    // Makes the FIFO at `path` and writes `first` into it.
    HeldFifo(const std::filesystem::path& path, std::string_view first);
    ~HeldFifo();
    HeldFifo(const HeldFifo&) = delete;
    HeldFifo& operator=(const HeldFifo&) = delete;

    void write(std::string_view bytes);
    void close();

  private:
    int fd_ = -1;
};

}  // namespace testsupport
