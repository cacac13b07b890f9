// A scratch directory of a test's own, and a FIFO that makes a reader wait: shared by the unit
// tests, the end-to-end tests, the fuzz targets and the screen pictures.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

// A fresh directory "UNDER/PREFIXxxxxxx" (mode 0700), removed with everything in it when the
// object goes, also when a test fails half-way or took the permissions from a directory in it.
class ScratchDir {
  public:
    // Throws std::system_error when no directory can be made.
    explicit ScratchDir(std::string_view prefix, const std::filesystem::path& under = "/tmp");
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes the bytes to a file below the directory (mode 0755 when `executable`), making the
    // directories on its way; gives the file's path. Throws std::runtime_error when it cannot.
    std::filesystem::path write(const std::filesystem::path& relative, std::string_view bytes,
                                bool executable = false) const;
    // The bytes of a file below the directory; empty when there is none.
    std::string read(const std::filesystem::path& relative) const;
    // Makes a directory below it, and the directories on its way.
    void makeDirectory(const std::filesystem::path& relative) const;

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

}  // namespace testsupport
