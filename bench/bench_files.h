// The files the benchmark shows: made fresh in a directory of its own, removed at the end.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace bench {

struct BenchFile {
    std::string name;                // 8.3, as both programs are given it
    std::string description;         // for the table
    std::vector<std::string> lines;  // the first lines, to check a page against (may be empty)
    std::size_t lineCount = 0;
    std::size_t bytes = 0;
};

class BenchFiles {
  public:
    // A new directory under the system's temporary directory.
    BenchFiles();

    const std::filesystem::path& directory() const { return dir_.path(); }

    // `count` lines of ordinary prose-like text, each `width` bytes before its CR LF.
    BenchFile writeText(const std::string& name, std::size_t count, std::size_t width,
                        const std::string& description);
    // `longCount` lines of `longWidth` bytes, then `shortCount` of `shortWidth`: a page change
    // from long lines to short ones.
    BenchFile writeTwoWidths(const std::string& name, std::size_t longCount, std::size_t longWidth,
                             std::size_t shortCount, std::size_t shortWidth,
                             const std::string& description);
    // A copy of an existing file (the bundled sample).
    BenchFile copy(const std::filesystem::path& from, const std::string& name,
                   const std::string& description);
    // A file of the bytes as they are; returns its path.
    std::string writeBytes(const std::string& name, const std::string& bytes);
    // About `bytes` bytes of short numbered lines ("00000001" CR LF, 10 bytes each).
    BenchFile writeShortLines(const std::string& name, std::size_t bytes,
                              const std::string& description);
    // `nulBytes` NUL bytes, a hole in a sparse file where the file system has them, then one
    // line of text (which the NULs before it join): the file is that one line.
    BenchFile writeNulRun(const std::string& name, std::size_t nulBytes, const std::string& line,
                          const std::string& description);

  private:
    testsupport::ScratchDir dir_;
};

}  // namespace bench
