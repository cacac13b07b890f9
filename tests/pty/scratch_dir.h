// Small helpers that the end-to-end tests share: a scratch directory of a test's own, a FIFO
// that makes a reader wait, and rows of a screen without their trailing blanks.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ptytest {

// A fresh directory under /tmp ("/tmp/PREFIXxxxxxx", mode 0700), removed with everything in it
// when the object goes, also when a test fails half-way.
class ScratchDir {
  public:
    explicit ScratchDir(std::string_view prefix);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes the bytes to a file below the directory, making the directories on its way.
    void write(const std::filesystem::path& relative, std::string_view bytes) const;

  private:
    std::filesystem::path path_;
};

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

// The text without its trailing blanks.
std::string trimmed(std::string text);

}  // namespace ptytest
