// Test support for the file layer's tests: a scratch directory that is the working directory
// while the test runs, lines repeated, and the error a step raises.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "pager/errors.h"
#include "tests/support/scratch_dir.h"

namespace pager::testing {

// A scratch directory that is the working directory while the test runs; the working directory
// before it comes back at the end, and the directory goes with everything in it.
class TestDirectory : public testsupport::ScratchDir {
  public:
    // "/tmp/pgfilesXXXXXX": a name of fixed length, so that canonical paths have a known length.
    TestDirectory() : ScratchDir("pgfiles"), previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(path());
    }
    ~TestDirectory() { std::filesystem::current_path(previous_); }

    // The working directory as the canonical path shows it: "C:\tmp\pgfilesXXXXXX\".
    std::string canonicalPrefix() const { return "C:\\tmp\\" + path().filename().string() + "\\"; }

  private:
    std::filesystem::path previous_;
};

// `count` copies of `line`.
inline std::string repeated(std::string_view line, int count) {
    std::string result;
    result.reserve(line.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        result += line;
    return result;
}

// The number of the error that `step` raises; a failure of the test when it raises none.
template <typename Step>
ErrorNumber errorOf(Step&& step) {
    try {
        step();
    } catch (const PagerError& error) {
        return error.number();
    }
    ADD_FAILURE() << "no error raised";
    return ErrorNumber{};
}

}  // namespace pager::testing
