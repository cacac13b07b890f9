// Matching canonical paths to host files, and the host-error table.
#include "pager/host_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "pager/files_test_support.h"

namespace pager {
namespace {

using pager::testing::errorOf;

using pager::testing::TestDirectory;

// Checks the way from a DOS name to an open host file at three levels: the choice of one directory
// entry for one path part, on plain lists of names; whole paths found and opened among real files;
// and the table that turns errno values into error numbers. The tests with real files run in a
// scratch directory that is also the working directory, and hostDrives() is asked again for each
// name, so relative names start wherever the process stands at that moment.
TEST(HostFiles, MatchPartPrefersExactThenCaseThenPartRules) {
    struct Case {
        std::vector<std::string> entries;
        std::string_view part;
        std::string expected;  // empty: no match
    };
    // An exact name beats one that differs only in case, and that beats one that fits only after
    // cutting. The cut keeps three characters of an extension, so notes.markdown answers to
    // NOTES.MAR; a long name without a dot is split after eight, so longfilename and longfilenames
    // both answer to LONGFILE.NAM. Ties go by byte order, not list order: LongFileName wins
    // because L sorts before l.
    const Case cases[] = {
        {{"readme.txt"}, "README.TXT", "readme.txt"},
        {{"readme.txt", "README.TXT", "Readme.txt"}, "README.TXT", "README.TXT"},
        // two of one kind: the first in byte order
        {{"readme.txt", "Readme.txt", "rEADME.TXT"}, "README.TXT", "Readme.txt"},
        {{"notes.markdown"}, "NOTES.MAR", "notes.markdown"},
        {{"notes.marzipan", "notes.markdown", "Notes.mar"}, "NOTES.MAR", "Notes.mar"},
        {{"notes.marzipan", "notes.markdown"}, "NOTES.MAR", "notes.markdown"},
        {{"longfilename"}, "LONGFILE.NAM", "longfilename"},
        {{"longfilenames", "LongFileName"}, "LONGFILE.NAM", "LongFileName"},
        // names the part rules refuse are reached neither way
        {{"notes.v2.txt"}, "NOTES.V2", ""},
        {{".profile"}, "PROFILE", ""},
        {{"a+b"}, "A", ""},
        {{"readme.txt"}, "README", ""},
        {{"readme"}, "README.TXT", ""},
        {{"x"}, "", ""},
        // bytes beyond 7Fh are not letters
        {{"\xe9t\xe9"}, "\xe9T\xe9", "\xe9t\xe9"},
        {{"\xc9T\xc9"}, "\xe9T\xe9", ""},
    };
    for (const Case& c : cases) {
        // The result is an index into the entries, negative when none fits, so it must be tested
        // before it is used.
        const int found = matchPart(c.entries, c.part);
        const std::string got = found < 0 ? "" : c.entries[static_cast<std::size_t>(found)];
        EXPECT_EQ(got, c.expected) << c.part;
    }
}

// GoogleTest makes a new fixture for each test, so each starts in an empty directory; the member
// enters it before the test body runs.
class HostFilesInDirectory : public ::testing::Test {
  protected:
    std::string hostPathOf(std::string_view name) {
        return findHostFile(canonicalPath(name, hostDrives()));
    }
    // Should the open succeed after all, errorOf fails the test and the discarded result closes
    // its descriptor.
    ErrorNumber openError(std::string_view name) {
        return errorOf([&] { openHostFile(canonicalPath(name, hostDrives())); });
    }
    TestDirectory dir;
};

TEST_F(HostFilesInDirectory, WorkingDirectoryIsTheCurrentDirectoryOfC) {
    const Drives drives = hostDrives();
    // Must stop the test when it fails, since the next check dereferences the optional.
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
    EXPECT_EQ(hostPathOf("NOTES.MAR"), here + "notes.markdown");
    EXPECT_EQ(hostPathOf("longfilename"), here + "longfilename");
    // The blank counts as a character: "Deep Folder" is cut to "Deep Fol" and "der". The result
    // has the host's spelling of each part, not the typed one.
    EXPECT_EQ(hostPathOf("docs/deep fol.der/part.one"), here + "Docs/Deep Folder/Part.one");
    EXPECT_EQ(hostPathOf(dir.canonicalPrefix() + "readme.txt"), here + "readme.txt");
}

TEST_F(HostFilesInDirectory, TheFirstOfTheBestKindWins) {
    dir.write("readme.txt", "1");
    dir.write("Readme.txt", "2");
    dir.write("notes.markdown", "3");
    dir.write("notes.mar", "4");
    const std::string here = dir.path().string() + "/";
    EXPECT_EQ(hostPathOf("readme.txt"), here + "Readme.txt");
    // Even the full name does not reach notes.markdown: it is cut to NOTES.MAR first, and
    // notes.mar then fits by case alone, which ranks higher.
    EXPECT_EQ(hostPathOf("notes.markdown"), here + "notes.mar");
    // Needs a file system that tells case apart; otherwise the three readme files would be one.
    dir.write("README.TXT", "5");
    EXPECT_EQ(hostPathOf("readme.txt"), here + "README.TXT");
}

TEST_F(HostFilesInDirectory, SymbolicLinksAreFollowed) {
    dir.makeDirectory("real");
    dir.write("real/file.txt", "x");
    std::filesystem::create_directory_symlink(dir.path() / "real", dir.path() / "linked");
    std::filesystem::create_symlink(dir.path() / "real/file.txt", dir.path() / "alias.txt");
    std::filesystem::create_symlink(dir.path() / "missing", dir.path() / "dangling");
    OpenedHostFile file = openHostFile(canonicalPath("linked\\file.txt", hostDrives()));
    EXPECT_GE(file.fd.get(), 0);
    // The kind of file is that of the link's target, not of the link.
    EXPECT_FALSE(file.isDevice);
    file = openHostFile(canonicalPath("alias.txt", hostDrives()));
    EXPECT_GE(file.fd.get(), 0);
    // The link itself is in the directory, but a missing target counts as a missing file.
    EXPECT_EQ(openError("dangling"), ErrorNumber::FileNotFound);
}

TEST_F(HostFilesInDirectory, FailuresGiveTheOpensNumbers) {
    dir.write("file.txt", "x");
    dir.makeDirectory("sub");
    EXPECT_EQ(openError("missing.txt"), ErrorNumber::FileNotFound);
    // The part that fails decides the number: a missing directory is a path error, even though the
    // file is missing too.
    EXPECT_EQ(openError("nodir\\file.txt"), ErrorNumber::PathNotFound);
    EXPECT_EQ(openError("\\nodir\\file.txt"), ErrorNumber::PathNotFound);
    EXPECT_EQ(openError("file.txt\\x"), ErrorNumber::PathNotFound);  // a file as a directory
    EXPECT_EQ(openError("sub"), ErrorNumber::FileNotFound);          // a directory as the file
    EXPECT_EQ(openError("sub\\"), ErrorNumber::FileNotFound);
    // A bare drive and the bare root name no file, so they answer as a directory does.
    EXPECT_EQ(openError("C:"), ErrorNumber::FileNotFound);
    EXPECT_EQ(openError("\\"), ErrorNumber::FileNotFound);
    EXPECT_EQ(openError("d:\\file.txt"), ErrorNumber::DeviceUnavailable);
}

TEST_F(HostFilesInDirectory, NoPermissionIsAccessDenied) {
    // Mode bits do not stop root, so the expected errors would not be raised.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    dir.write("secret.txt", "x");
    dir.makeDirectory("closed");
    dir.write("closed/inside.txt", "x");
    ::chmod((dir.path() / "secret.txt").c_str(), 0);
    ::chmod((dir.path() / "closed").c_str(), 0);
    EXPECT_EQ(openError("secret.txt"), ErrorNumber::PathFileAccessError);
    // The directory gets its mode back after this check, because its contents could not be removed
    // while it is closed.
    EXPECT_EQ(openError("closed\\inside.txt"), ErrorNumber::PathFileAccessError);
    ::chmod((dir.path() / "closed").c_str(), 0700);
}

TEST_F(HostFilesInDirectory, ADirectoryThatCanBeSearchedButNotListed) {
    if (::geteuid() == 0) GTEST_SKIP() << "root lists every directory";
    dir.makeDirectory("home/inner");
    dir.write("home/inner/file.txt", "x");
    ::chmod((dir.path() / "home").c_str(), 0311);  // searched, not listed, like a home of 711
    // The working directory's parts are looked up as they stand, so a working directory below
    // it is reached; a name that needs the listing is not.
    std::filesystem::current_path(dir.path() / "home/inner");
    EXPECT_EQ(hostPathOf("file.txt"), dir.path().string() + "/home/inner/file.txt");
    std::filesystem::current_path(dir.path());
    // From here "inner" is a typed part, so it has to be looked up in a listing of "home", which
    // mode 0311 refuses even to the owner.
    EXPECT_EQ(openError("home\\inner\\file.txt"), ErrorNumber::PathFileAccessError);
    ::chmod((dir.path() / "home").c_str(), 0700);
}

TEST_F(HostFilesInDirectory, NonRegularFilesAreDevices) {
    ASSERT_EQ(::mkfifo((dir.path() / "pipe").c_str(), 0600), 0);
    // No writer: the open does not wait for one.
    OpenedHostFile fifo = openHostFile(canonicalPath("pipe", hostDrives()));
    EXPECT_TRUE(fifo.isDevice);
    // The leading backslash starts the path at the host's root instead of the scratch directory.
    OpenedHostFile null = openHostFile(canonicalPath("\\dev\\null", hostDrives()));
    EXPECT_TRUE(null.isDevice);
}

TEST(HostFiles, ErrorTable) {
    struct Case {
        int hostErrno;
        HostStep step;
        bool isDevice;
        ErrorNumber expected;
    };
    using E = ErrorNumber;
    // One errno can give several numbers: EBADF on a read or close is a path/file access error for
    // a disk file but a device I/O error for a device. ENOMEDIUM splits the same way, into disk
    // not ready and device timeout.
    const Case cases[] = {
        {ENOENT, HostStep::Open, false, E::FileNotFound},
        {ENOTDIR, HostStep::Open, false, E::PathNotFound},
        {EACCES, HostStep::Open, false, E::PathFileAccessError},
        {EISDIR, HostStep::Open, false, E::FileNotFound},
        {EMFILE, HostStep::Open, false, E::FileNotFound},
        {ENFILE, HostStep::Open, false, E::FileNotFound},
        {EIO, HostStep::Open, false, E::DeviceIoError},
        {ELOOP, HostStep::Open, false, E::FileNotFound},
        {EIO, HostStep::ReadOrClose, false, E::DeviceIoError},
        {EBADF, HostStep::ReadOrClose, false, E::PathFileAccessError},
        {EBADF, HostStep::ReadOrClose, true, E::DeviceIoError},
        {ENOMEDIUM, HostStep::ReadOrClose, false, E::DiskNotReady},
        {ENOMEDIUM, HostStep::ReadOrClose, true, E::DeviceTimeout},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hostError(c.hostErrno, c.step, c.isDevice), c.expected) << c.hostErrno;
    }
    // The step in between, from errno to DOS answer, checked alone; EINVAL stands for the values
    // that no row names.
    EXPECT_EQ(dosAnswerFor(ENOENT), DosAnswer::FileNotFound);
    EXPECT_EQ(dosAnswerFor(ENOTDIR), DosAnswer::PathNotFound);
    EXPECT_EQ(dosAnswerFor(EACCES), DosAnswer::AccessDenied);
    EXPECT_EQ(dosAnswerFor(EIO), DosAnswer::CriticalGeneralFailure);
    EXPECT_EQ(dosAnswerFor(EINVAL), DosAnswer::Refused);
}

}  // namespace
}  // namespace pager
