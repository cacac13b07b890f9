// The end-to-end tests' scratch directory and row helpers.
#include "tests/pty/scratch_dir.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>
#include <system_error>

namespace ptytest {

ScratchDir::ScratchDir(std::string_view prefix) {
    std::string name = "/tmp/" + std::string(prefix) + "XXXXXX";
    if (::mkdtemp(name.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + name);
    }
    path_ = name;
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;  // a leftover directory under /tmp harms no later test
    std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::write(const std::filesystem::path& relative, std::string_view bytes) const {
    const std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string trimmed(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace ptytest
