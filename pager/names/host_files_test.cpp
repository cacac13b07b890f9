// Matching canonical paths to host files.
#include "pager/names/host_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "pager/testing/error_of.h"
#include "pager/testing/test_directory.h"
#include "pager/testing/unprivileged_rerun.h"

namespace pager {
namespace {

using pager::testkit::errorOf;

using pager::testkit::TestDirectory;

class HostFilesInDirectory : public testing::Test {
  protected:
    // Stops before the open: a terminal device or a dangling link still gives its path here, and
    // no descriptor is taken.
    std::string hostPathOf(std::string_view name) {
        return findHostFile(canonicalPath(name, hostDrives()));
    }
    // Goes through the whole open, so it also sees the errors raised after a successful match,
    // from open itself or from the directory check on the descriptor.
    ErrorNumber openError(std::string_view name) {
        return errorOf([&] { openHostFile(canonicalPath(name, hostDrives())); });
    }
    TestDirectory dir;
};

TEST_F(HostFilesInDirectory, WorkingDirectoryIsTheCurrentDirectoryOfC) {
    const Drives drives = hostDrives();
    // An assertion that ends the test, because the next line dereferences the optional.
    ASSERT_TRUE(drives.currentDirectoryOfC);
    EXPECT_EQ(*drives.currentDirectoryOfC,
              (std::vector<std::string>{"tmp", dir.path().filename().string()}));
}

TEST_F(HostFilesInDirectory, NamesReachHostFiles) {
    dir.write("readme.txt", "r");
    dir.write("notes.markdown", "n");
    dir.write("longfilename", "l");
    dir.makeDirectory("Docs/Deep Folder");
    dir.write("Docs/Deep Folder/Part.one", "p");
    const std::string here = dir.path().string() + "/";
    EXPECT_EQ(hostPathOf("readme.txt"), here + "readme.txt");
    EXPECT_EQ(hostPathOf("README.TXT"), here + "readme.txt");
    EXPECT_EQ(hostPathOf("notes.markdown"), here + "notes.markdown");
    // The typed name is cut to the part NOTES.MAR, and the host name cut by the same rules gives
    // NOTES.MAR too. The long typed name above reaches the file through the same part.
    EXPECT_EQ(hostPathOf("NOTES.MAR"), here + "notes.markdown");
    EXPECT_EQ(hostPathOf("longfilename"), here + "longfilename");
    // Deep Folder has eleven characters: the first eight, blank included, become the base and the
    // other three the extension, which gives DEEP FOL.DER. This row also has forward slashes as
    // separators.
    EXPECT_EQ(hostPathOf("docs/deep fol.der/part.one"), here + "Docs/Deep Folder/Part.one");
    EXPECT_EQ(hostPathOf(dir.canonicalPrefix() + "readme.txt"), here + "readme.txt");
}

TEST_F(HostFilesInDirectory, TheFirstOfTheBestKindWins) {
    dir.write("readme.txt", "1");
    dir.write("Readme.txt", "2");
    dir.write("notes.markdown", "3");
    dir.write("notes.mar", "4");
    const std::string here = dir.path().string() + "/";
    // Both files match README.TXT only when case is ignored, so byte order decides: "R" (52h)
    // comes before "r" (72h).
    EXPECT_EQ(hostPathOf("readme.txt"), here + "Readme.txt");
    // The part is NOTES.MAR, which notes.mar equals when case is ignored. That kind is better than
    // the match of notes.markdown through the part rules, so even its full name no longer reaches
    // the longer file.
    EXPECT_EQ(hostPathOf("notes.markdown"), here + "notes.mar");
    // An exact name beats every match that ignores case, and is found by lstat before any
    // directory is listed.
    dir.write("README.TXT", "5");
    EXPECT_EQ(hostPathOf("readme.txt"), here + "README.TXT");
}

TEST_F(HostFilesInDirectory, LongNamesByTheirShortNamesAndPlainCuts) {
    for (const char* name : {"changelog.txt", "changelog-old.txt", "my.notes.txt", "with space.txt",
                             "longfilename.text", "readme"}) {
        dir.write(name, "x");
    }
    dir.makeDirectory("Project Notes");
    dir.write("Project Notes/todo list.txt", "t");
    const std::string here = dir.path().string() + "/";
    struct Case {
        std::string_view name;
        std::string_view hostName;
    };
    // The rows with a tail use generated short names and those without one mostly the plain cut.
    // For my.notes.txt the last dot starts the extension and the other is dropped, so the base is
    // MYNOTES: its plain cut is MYNOTES.TXT, and six characters and a tail give MYNOTE~1.TXT.
    // Blanks are dropped as well, so Project Notes has the base PROJECTN and the short name
    // PROJEC~1.
    const Case cases[] = {
        {"change~1.txt", "changelog-old.txt"},  // "-" comes before "." in byte order
        {"CHANGE~2.TXT", "changelog.txt"},
        {"mynote~1.txt", "my.notes.txt"},
        {"mynotes.txt", "my.notes.txt"},
        {"withsp~1.txt", "with space.txt"},
        {"withspac.txt", "with space.txt"},
        {"longfi~1.tex", "longfilename.text"},
        {"longfile.tex", "longfilename.text"},
        {"readme.", "readme"},
        {"readme ", "readme"},
        {"readme .", "readme"},
        {"projec~1\\todoli~1.txt", "Project Notes/todo list.txt"},
        {"projectn\\todolist.txt", "Project Notes/todo list.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hostPathOf(c.name), here + std::string(c.hostName)) << c.name;
    }
    // Two entries give the plain cut: it names neither.
    EXPECT_EQ(openError("changelo.txt"), ErrorNumber::kFileNotFound);
    // The group CHANGE with extension TXT has two members here, so its tails stop at ~2.
    EXPECT_EQ(openError("change~3.txt"), ErrorNumber::kFileNotFound);
    // The missing part is a directory, so the walk raises ENOTDIR's number instead of ENOENT's.
    EXPECT_EQ(openError("projec~2\\todoli~1.txt"), ErrorNumber::kPathNotFound);
}

// What a lookup gives: the host path, or the number of the error it raised.
template <typename Lookup>
std::string outcomeOf(Lookup&& lookup) {
    // Errors become text so that one table column can hold either a path or a failure, and so that
    // two lookups that both fail can be compared by number. Exceptions other than PagerError pass
    // through and fail the test.
    try {
        return lookup();
    } catch (const PagerError& error) {
        return "error " + std::to_string(static_cast<int>(error.number()));
    }
}

// The lookup of the whole path at once, where every part names an entry exactly, gives what the
// walk part by part gives, wherever that is and whatever stands beside it.
TEST_F(HostFilesInDirectory, TheExactPathGivesWhatTheWalkGives) {
    for (const char* name : {"readme.txt", "README.TXT", "Readme.doc", "DATA", "docs", "NOTES.",
                             "TRAIL", "TRAIL.", "LONGFILE.NAM", "longfilename", "NUL.TXT"}) {
        dir.write(name, name);
    }
    for (const char* directory : {"data", "DOCS", "Mixed", "REAL"})
        dir.makeDirectory(directory);
    for (const char* name : {"data/X.TXT", "DOCS/A.TXT", "Mixed/INNER.TXT", "REAL/FILE.TXT"})
        dir.write(name, name);
    const std::filesystem::path here = dir.path();
    std::filesystem::create_directory_symlink(here / "REAL", here / "LINKDIR");
    std::filesystem::create_directory_symlink(here / "REAL", here / "lnk");
    std::filesystem::create_symlink(here / "REAL/FILE.TXT", here / "ALIAS.TXT");
    std::filesystem::create_symlink(here / "missing", here / "DANGLE.TXT");
    const std::string inside = here.filename().string();

    struct Case {
        std::string name;
        std::string hostPath;  // what both give: below the directory, or an error
    };
    const std::string in = here.string() + "/";
    const Case cases[] = {
        {"readme.txt", in + "README.TXT"},   // exact, beside a case variant
        {"readme.doc", in + "Readme.doc"},   // only ignoring case
        {"data\\x.txt", "error 76"},         // the file DATA is taken before the directory data
        {"docs\\a.txt", in + "DOCS/A.TXT"},  // the directory DOCS before the file docs
        {"mixed\\inner.txt", in + "Mixed/INNER.TXT"},
        {"linkdir\\file.txt", in + "LINKDIR/FILE.TXT"},  // through a link to a directory
        {"lnk\\file.txt", in + "lnk/FILE.TXT"},
        {"alias.txt", in + "ALIAS.TXT"},
        {"dangle.txt", in + "DANGLE.TXT"},  // a dangling link is found; its open fails
        {"notes.", in + "NOTES."},          // a trailing dot does not count
        {"notes", in + "NOTES."},
        {"trail.", in + "TRAIL"},
        {"longfilename", in + "LONGFILE.NAM"},
        {"nul.txt", "/dev/null"},  // the device, whatever file has its name
        {"missing.txt", "error 53"},
        {"docs\\", "error 53"},
        {"docs\\\\a.txt", "error 76"},  // an empty part
        {"..\\" + inside + "\\readme.txt", in + "README.TXT"},
        {dir.canonicalPrefix() + "readme.txt", in + "README.TXT"},
    };
    for (const Case& c : cases) {
        const CanonicalPath path = canonicalPath(c.name, hostDrives());
        EXPECT_EQ(outcomeOf([&] { return findHostFile(path); }), c.hostPath) << c.name;
        EXPECT_EQ(outcomeOf([&] { return walkToHostFile(path); }), c.hostPath) << c.name;
    }

    // C: is the only drive: a path of another drive names no host file, even where the same
    // parts name one on C:.
    CanonicalPath onD = canonicalPath("readme.txt", hostDrives());
    onD.drive = 'D';
    EXPECT_EQ(outcomeOf([&] { return findHostFile(onD); }), "error 68");
    EXPECT_EQ(outcomeOf([&] { return walkToHostFile(onD); }), "error 68");

    // From a working directory too deep for DOS, the parts start there.
    std::string deep;
    while (here.string().size() + deep.size() < 120)
        deep += "/deeper-directory";
    dir.makeDirectory(deep.substr(1));
    dir.write(deep.substr(1) + "/FILE.TXT", "f");
    // The parts join with "/": SUB\A.TXT is never SUBA.TXT.
    dir.write(deep.substr(1) + "/SUB/A.TXT", "a");
    dir.write(deep.substr(1) + "/SUBA.TXT", "b");
    std::filesystem::current_path(here.string() + deep);
    for (const char* name : {"file.txt", "FILE.TXT", "..\\FILE.TXT", "sub\\a.txt"}) {
        const CanonicalPath path = canonicalPath(name, hostDrives());
        ASSERT_TRUE(path.fromWorkingDirectory);
        EXPECT_EQ(outcomeOf([&] { return findHostFile(path); }),
                  outcomeOf([&] { return walkToHostFile(path); }))
            << name;
    }
    EXPECT_EQ(findHostFile(canonicalPath("file.txt", hostDrives())), "./FILE.TXT");
    EXPECT_EQ(findHostFile(canonicalPath("sub\\a.txt", hostDrives())), "./SUB/A.TXT");
    std::filesystem::current_path(here);
}

TEST_F(HostFilesInDirectory, DeviceNamesInEveryDirectoryThatExists) {
    dir.write("nul.txt", "a file that the device hides");
    dir.write("file.txt", "x");
    dir.makeDirectory("sub");
    EXPECT_EQ(hostPathOf("nul"), "/dev/null");
    EXPECT_EQ(hostPathOf("NUL.TXT"), "/dev/null");
    EXPECT_EQ(hostPathOf("sub\\nul"), "/dev/null");
    // Only the path is asked for, so the test needs no terminal. The directory that must exist
    // here is the root.
    EXPECT_EQ(hostPathOf("\\con"), "/dev/tty");
    EXPECT_EQ(hostPathOf("prn"), "/dev/null");
    // A file whose base is a device name never counts as its own short name, so shortNames gives
    // it NUL~1.TXT. That base is no device, which leaves the file one name it can be reached by.
    EXPECT_EQ(hostPathOf("nul~1.txt"), dir.path().string() + "/nul.txt");
    EXPECT_EQ(openError("nodir\\nul"), ErrorNumber::kPathNotFound);
    // The walk finds file.txt as an entry, but the check before a device is returned requires a
    // directory.
    EXPECT_EQ(openError("file.txt\\nul"), ErrorNumber::kPathNotFound);
    OpenedHostFile null = openHostFile(canonicalPath("nul", hostDrives()));
    EXPECT_TRUE(null.isDevice);
}

// From a working directory of 170 characters, deeper than DOS's current directory can be.
TEST_F(HostFilesInDirectory, AWorkingDirectoryTooDeepForDosStillOpensRelativeNames) {
    std::string deep;
    while (dir.path().string().size() + deep.size() < 170)
        deep += "/a-long-directory";
    // Cuts the path to exactly 170 characters, the separator included. With a test directory of 20
    // characters the loop stops at 20 + 9 * 17 = 173, and keeping 170 - 20 - 1 = 149 characters
    // after the slash gives 20 + 1 + 149 = 170.
    deep = deep.substr(1, 170 - dir.path().string().size() - 1);
    dir.makeDirectory(deep);
    dir.write(deep + "/changelog.txt", "c");
    dir.write(deep + "/../up.txt", "u");
    const std::filesystem::path inside = dir.path() / deep;
    ASSERT_EQ(inside.string().size(), 170u);
    std::filesystem::current_path(inside);

    const Drives drives = hostDrives();
    const CanonicalPath path = canonicalPath("change~1.txt", drives);
    EXPECT_TRUE(path.fromWorkingDirectory);
    // No backslash follows the colon: the path is relative to the current directory of C:.
    EXPECT_EQ(path.text, "C:CHANGE~1.TXT");
    EXPECT_EQ(hostPathOf("change~1.txt"), "./changelog.txt");
    EXPECT_EQ(hostPathOf("changelo.txt"), "./changelog.txt");
    EXPECT_EQ(hostPathOf("..\\up.txt"), "./../up.txt");
    EXPECT_EQ(hostPathOf("\\dev\\null"), "/dev/null");  // from the root as always
    // The host path is relative, so this open must come before the working directory is changed
    // back.
    OpenedHostFile file = openHostFile(canonicalPath("change~1.txt", drives));
    EXPECT_FALSE(file.isDevice);
    std::filesystem::current_path(dir.path());
}

TEST_F(HostFilesInDirectory, SymbolicLinksAreFollowed) {
    dir.makeDirectory("real");
    dir.write("real/file.txt", "x");
    std::filesystem::create_directory_symlink(dir.path() / "real", dir.path() / "linked");
    std::filesystem::create_symlink(dir.path() / "real/file.txt", dir.path() / "alias.txt");
    std::filesystem::create_symlink(dir.path() / "missing", dir.path() / "dangling");
    OpenedHostFile file = openHostFile(canonicalPath("linked\\file.txt", hostDrives()));
    EXPECT_GE(file.fd.get(), 0);
    // The kind comes from fstat on the opened descriptor, so it is the link's target that counts.
    EXPECT_FALSE(file.isDevice);
    file = openHostFile(canonicalPath("alias.txt", hostDrives()));
    EXPECT_GE(file.fd.get(), 0);
    // The match succeeds on the link itself; open then follows it and fails with ENOENT.
    EXPECT_EQ(openError("dangling"), ErrorNumber::kFileNotFound);
}

TEST_F(HostFilesInDirectory, FailuresGiveTheOpensNumbers) {
    dir.write("file.txt", "x");
    dir.makeDirectory("sub");
    EXPECT_EQ(openError("missing.txt"), ErrorNumber::kFileNotFound);
    EXPECT_EQ(openError("nodir\\file.txt"), ErrorNumber::kPathNotFound);
    EXPECT_EQ(openError("\\nodir\\file.txt"), ErrorNumber::kPathNotFound);
    EXPECT_EQ(openError("file.txt\\x"), ErrorNumber::kPathNotFound);  // a file as a directory
    // A directory can be opened for reading on the host, so it is fstat that detects it and raises
    // EISDIR's number.
    EXPECT_EQ(openError("sub"), ErrorNumber::kFileNotFound);          // a directory as the file
    EXPECT_EQ(openError("sub\\"), ErrorNumber::kFileNotFound);
    EXPECT_EQ(openError("C:"), ErrorNumber::kFileNotFound);
    EXPECT_EQ(openError("\\"), ErrorNumber::kFileNotFound);
    // Another drive is refused before any host file is looked up.
    EXPECT_EQ(openError("d:\\file.txt"), ErrorNumber::kDeviceUnavailable);
}

TEST_F(HostFilesInDirectory, NoPermissionIsAccessDenied) {
    if (::geteuid() == 0) return pager::testkit::rerunAsUnprivilegedUser();  // root reads all
    dir.write("secret.txt", "x");
    dir.makeDirectory("closed");
    dir.write("closed/inside.txt", "x");
    ::chmod((dir.path() / "secret.txt").c_str(), 0);
    ::chmod((dir.path() / "closed").c_str(), 0);
    EXPECT_EQ(openError("secret.txt"), ErrorNumber::kPathFileAccessError);
    EXPECT_EQ(openError("closed\\inside.txt"), ErrorNumber::kPathFileAccessError);
    ::chmod((dir.path() / "closed").c_str(), 0700);
}

TEST_F(HostFilesInDirectory, ADirectoryThatCanBeSearchedButNotListed) {
    if (::geteuid() == 0) return pager::testkit::rerunAsUnprivilegedUser();  // root lists all
    dir.makeDirectory("home/inner");
    dir.write("home/inner/file.txt", "x");
    ::chmod((dir.path() / "home").c_str(), 0311);  // searched, not listed, like a home of 711
    // The working directory's parts are looked up as they stand, so a working directory below
    // it is reached; a name that needs the listing is not.
    std::filesystem::current_path(dir.path() / "home/inner");
    EXPECT_EQ(hostPathOf("file.txt"), dir.path().string() + "/home/inner/file.txt");
    std::filesystem::current_path(dir.path());
    EXPECT_EQ(openError("home\\inner\\file.txt"), ErrorNumber::kPathFileAccessError);
    ::chmod((dir.path() / "home").c_str(), 0700);
}

TEST_F(HostFilesInDirectory, NonRegularFilesAreDevices) {
    ASSERT_EQ(::mkfifo((dir.path() / "pipe").c_str(), 0600), 0);
    // No writer: the open does not wait for one.
    OpenedHostFile fifo = openHostFile(canonicalPath("pipe", hostDrives()));
    EXPECT_TRUE(fifo.isDevice);
    // NULL is not a DOS device name, so this reaches the host's file by an ordinary walk, and
    // fstat alone makes it a device.
    OpenedHostFile null = openHostFile(canonicalPath("\\dev\\null", hostDrives()));
    EXPECT_TRUE(null.isDevice);
}

}  // namespace
}  // namespace pager
