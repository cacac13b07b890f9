// A scratch directory that is the working directory while a pager test runs, and the lines of
// the files a test writes into it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tests/support/scratch_dir.h"

namespace pager::testkit {

// A scratch directory that is the working directory while the test runs; the working directory
// before it comes back at the end, and the directory goes with everything in it.
class TestDirectory : public testsupport::ScratchWorkingDir {
  public:
    // "/tmp/pgfilesXXXXXX": a name of fixed length, so that canonical paths have a known length.
    TestDirectory() : ScratchWorkingDir("pgfiles") {}

    // The working directory as the canonical path shows it: "C:\tmp\pgfilesXXXXXX\".
    std::string canonicalPrefix() const { return "C:\\tmp\\" + path().filename().string() + "\\"; }
};

// `count` copies of `line`.
inline std::string repeated(std::string_view line, int count) {
    std::string result;
    result.reserve(line.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        result += line;
    return result;
}

}  // namespace pager::testkit
