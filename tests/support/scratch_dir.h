// A scratch directory of a test's own, also as the working directory: shared by the unit tests,
// the end-to-end tests, the fuzz targets, the benchmark and the screen pictures.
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

// A scratch directory that is the working directory while the object lives; the working
// directory before it comes back at the end.
class ScratchWorkingDir : public ScratchDir {
  public:
    explicit ScratchWorkingDir(std::string_view prefix,
                               const std::filesystem::path& under = "/tmp");
    ~ScratchWorkingDir();

  private:
    std::filesystem::path previous_;
};

// Where a scratch directory is fastest: /dev/shm (in memory) where the host has it, else /tmp.
std::filesystem::path fastScratchRoot();

}  // namespace testsupport
