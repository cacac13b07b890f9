// screen_pictures: draws the README's pictures of the programs' screens as SVG files.
//
//     screen_pictures OUT_DIR [--compare-with DIR]
//
// Runs each scene (scenes.cpp) and writes its picture into OUT_DIR. With --compare-with, each
// picture is also compared with the file of the same name in DIR (the committed pictures),
// and any that differs is reported with the command that makes them again. Exit status: 0 when
// all is well, 1 when a picture differs or cannot be made, 2 for a wrong command line, 77 (the
// test skipped) under an emulator, where it cannot tell when a program waits for a key.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "tests/support/emulator_limits.h"
#include "tools/screen_pictures/scenes.h"

namespace {

namespace fs = std::filesystem;

constexpr int kExitMismatch = 1;
constexpr int kExitUsage = 2;
constexpr int kExitSkipped = 77;  // the test's SKIP_RETURN_CODE

std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out.flush());
}

// The first line on which two texts differ (counting from 1), with both forms of it.
std::string firstDifference(const std::string& committed, const std::string& now) {
    std::istringstream a(committed), b(now);
    std::string lineA, lineB;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        const bool moreB = static_cast<bool>(std::getline(b, lineB));
        if (!moreA && !moreB) return "";
        if (!moreA || !moreB || lineA != lineB) {
            return "first difference on line " + std::to_string(line) +
                   ":\n  committed: " + (moreA ? lineA : "(the end)") +
                   "\n  now:       " + (moreB ? lineB : "(the end)");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!(argc == 2 || (argc == 4 && std::string(argv[2]) == "--compare-with"))) {
        std::cerr << "usage: screen_pictures OUT_DIR [--compare-with DIR]\n";
        return kExitUsage;
    }
    if (const auto limit = testsupport::emulatorLimit("screen_pictures_match")) {
        std::cout << "screen_pictures: skipped under an emulator: " << *limit << "\n";
        return kExitSkipped;
    }
    const fs::path out = argv[1];
    const std::optional<fs::path> committed =
        argc == 4 ? std::optional<fs::path>(argv[3]) : std::nullopt;

    std::error_code error;
    fs::create_directories(out, error);
    if (error) {
        std::cerr << "screen_pictures: cannot make " << out << ": " << error.message() << "\n";
        return kExitMismatch;
    }
    int differing = 0;
    for (const pictures::Scene& scene : pictures::scenes()) {
        std::string svg;
        try {
            svg = pictures::renderScene(scene);
        } catch (const std::exception& e) {
            std::cerr << "screen_pictures: " << e.what() << "\n";
            return kExitMismatch;
        }
        if (!writeFile(out / scene.file, svg)) {
            std::cerr << "screen_pictures: cannot write " << (out / scene.file) << "\n";
            return kExitMismatch;
        }
        if (!committed) continue;
        const fs::path old = *committed / scene.file;
        const std::optional<std::string> oldSvg = readFile(old);
        if (oldSvg == svg) continue;
        ++differing;
        std::cerr << "screen_pictures: " << old.string()
                  << (oldSvg ? " no longer shows the program's screen, which is now in "
                             : " is missing; the program's screen is in ")
                  << (out / scene.file).string() << "\n";
        if (oldSvg) std::cerr << firstDifference(*oldSvg, svg) << "\n";
    }
    if (differing != 0) {
        std::cerr << "screen_pictures: " << differing << " of " << pictures::scenes().size()
                  << " pictures differ. Make them again with scripts/pictures, look at them, and "
                     "commit them.\n";
        return kExitMismatch;
    }
    return 0;
}
