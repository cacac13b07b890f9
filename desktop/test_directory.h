// For the desktop's tests: a fresh temporary directory, removed with everything in it at the
// end, and small helpers to put files into it.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace desktop {

class TestDirectory {
  public:
    TestDirectory() {
        char pattern[] = "/tmp/desktop_test.XXXXXX";
        if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TestDirectory() {
        std::error_code ignored;  // a test that failed half-way may leave anything behind
        std::filesystem::remove_all(path_, ignored);
    }
    TestDirectory(const TestDirectory&) = delete;
    TestDirectory& operator=(const TestDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Writes a file (and the directories it needs) and gives its path.
    std::filesystem::path write(const std::string& relative, const std::string& contents,
                                bool executable = false) const {
        std::filesystem::path p = path_ / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << contents;
        if (executable) ::chmod(p.c_str(), 0755);
        return p;
    }

    std::string read(const std::string& relative) const {
        std::ifstream in(path_ / relative, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

  private:
    std::filesystem::path path_;
};

}  // namespace desktop
