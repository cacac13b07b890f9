// Finding files by DOS names in the directories that stand for the drives.
#include "desktop/file_lookup.h"

#include <gtest/gtest.h>

#include "tests/support/scratch_dir.h"

namespace desktop {
namespace {

using testsupport::ScratchDir;

// Checks the lookup from its parts to the whole: first the choice of directory from the name's
// text, then the matching within one directory, then both together. The matching tests build real
// files, directories and links in scratch directories, and need a file system that tells upper
// from lower case.
TEST(FileLookup, DriveLettersChooseTheDirectory) {
    // These directories need not exist, since placeOf works on the text alone.
    const std::filesystem::path here = "/work", a = "/floppy";
    const struct {
        const char* name;
        const char* directory;  // null: no place
        const char* inside;
    } cases[] = {
        {"ENGINE.PDM", "/work", "ENGINE.PDM"},
        {"A:ENGINE.PDM", "/floppy", "ENGINE.PDM"},
        {"a:engine.pdm", "/floppy", "engine.pdm"},
        {"B:ENGINE.PDM", nullptr, ""},
        {"C:ENGINE.PDM", nullptr, ""},
        {"A:", nullptr, ""},
        {"", nullptr, ""},
        {"A:\\ENGINE.PDM", nullptr, ""},
        {"SUB/ENGINE.PDM", nullptr, ""},
    };
    for (const auto& c : cases) {
        auto place = placeOf(c.name, here, a);
        if (!c.directory) {
            EXPECT_FALSE(place) << c.name;
            // Skips the checks below, which dereference the place.
            continue;
        }
        ASSERT_TRUE(place) << c.name;
        EXPECT_EQ(place->directory, c.directory) << c.name;
        EXPECT_EQ(place->name, c.inside) << c.name;
    }
}

TEST(FileLookup, NamesMatchIgnoringCaseAnExactMatchFirst) {
    ScratchDir dir{"desktop"};
    dir.write("Engine.pdm", "1");
    dir.write("ENGINE.pdm", "2");
    dir.write("other.txt", "3");
    // No exact match: the first case-insensitive one in byte order ("ENGINE.pdm" < "Engine.pdm").
    EXPECT_EQ(findInDirectory(dir.path(), "ENGINE.PDM"), dir.path() / "ENGINE.pdm");
    EXPECT_EQ(findInDirectory(dir.path(), "Engine.pdm"), dir.path() / "Engine.pdm");
    EXPECT_EQ(findInDirectory(dir.path(), "OTHER.TXT"), dir.path() / "other.txt");
    // One character short of a match: lengths must agree, so a prefix finds nothing.
    EXPECT_FALSE(findInDirectory(dir.path(), "ENGINE.PD"));
    // A directory that cannot be opened gives no result rather than an exception.
    EXPECT_FALSE(findInDirectory(dir.path() / "none", "ENGINE.PDM"));
}

TEST(FileLookup, OnlyRegularFilesAreFound) {
    ScratchDir dir{"desktop"};
    // The directory's name matches ignoring case, but the regular file check rejects it.
    std::filesystem::create_directories(dir.path() / "engine.pdm");
    EXPECT_FALSE(findInDirectory(dir.path(), "ENGINE.PDM"));
    dir.write("real", "x");
    std::filesystem::create_symlink(dir.path() / "real", dir.path() / "link.pdm");
    // The link's target is never created, so following it reaches no file.
    std::filesystem::create_symlink(dir.path() / "nowhere", dir.path() / "dangling.pdm");
    EXPECT_EQ(findInDirectory(dir.path(), "LINK.PDM"), dir.path() / "link.pdm");
    EXPECT_FALSE(findInDirectory(dir.path(), "DANGLING.PDM"));
}

TEST(FileLookup, FindDosFileLooksInTheDriveNamed) {
    ScratchDir here{"desktop"}, a{"desktop"};
    // The two files differ in case and directory, so the returned path shows which one was
    // searched: the first lookup needs the scan, the second matches exactly.
    here.write("engine.pdm", "here");
    a.write("ENGINE.PDM", "a");
    EXPECT_EQ(findDosFile("ENGINE.PDM", here.path(), a.path()), here.path() / "engine.pdm");
    EXPECT_EQ(findDosFile("A:ENGINE.PDM", here.path(), a.path()), a.path() / "ENGINE.PDM");
    EXPECT_FALSE(findDosFile("B:ENGINE.PDM", here.path(), a.path()));
}

}  // namespace
}  // namespace desktop
