// Test support for the file layer's tests: a fresh temporary directory that is the working
// directory while the test runs, with helpers to write files into it (the previous working
// directory comes back and the directory is removed at the end), and the error a step raises.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "pager/errors.h"

namespace pager::testing {

class TestDirectory {
  public:
    // A fixed-length name under /tmp, so that canonical paths have a known length.
    static constexpr std::string_view kTemplate = "/tmp/pgfilesXXXXXX";

    TestDirectory() : previous_(std::filesystem::current_path()) {
        std::string name(kTemplate);
        if (::mkdtemp(name.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        path_ = name;
        std::filesystem::current_path(path_);
    }
    ~TestDirectory() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;  // best effort: a leftover temporary directory harms nothing
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TestDirectory(const TestDirectory&) = delete;
    TestDirectory& operator=(const TestDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // The working directory as the canonical path shows it: "C:\tmp\pgfilesXXXXXX\".
    std::string canonicalPrefix() const { return "C:\\tmp\\" + path_.filename().string() + "\\"; }

    void write(const std::string& name, std::string_view bytes) const {
        std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) ADD_FAILURE() << "cannot write " << name;
    }

    void makeDirectory(const std::string& name) const {
        std::filesystem::create_directories(path_ / name);
    }

  private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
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
