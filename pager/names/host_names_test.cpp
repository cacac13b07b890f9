// Host names as DOS sees them: the compared form, the basis and plain cut, the short names of a
// directory, the matching of one part, and the device names.
#include "pager/names/host_names.h"

#include <gtest/gtest.h>

namespace pager {
namespace {

TEST(HostNames, TrailingBlanksAndDotsDoNotCount) {
    struct Case {
        std::string_view name;
        std::string_view compared;
    };
    const Case cases[] = {
        {"README", "README"},
        {"README.", "README"},
        {"README ", "README"},
        {"README .", "README"},
        {"README. ", "README"},
        {"A.B", "A.B"},
        {"A B", "A B"},
        {" A", " A"},
        {"", ""},
        {"...", ""},
        {"   ", ""},
        {"A.B .", "A.B"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(comparedName(c.name), c.compared) << '"' << c.name << '"';
    }
}

TEST(HostNames, BasisAndPlainCut) {
    struct Case {
        std::string_view hostName;
        std::string_view plainCut;  // empty: no basis
        bool isTheName;
    };
    const Case cases[] = {
        // long, dotted, with blanks
        {"changelog.txt", "CHANGELO.TXT", false},
        {"longfilename.text", "LONGFILE.TEX", false},
        {"my.notes.txt", "MYNOTES.TXT", false},     // dots but the last are left out
        {"archive.tar.gz", "ARCHIVET.GZ", false},   //
        {"with space.txt", "WITHSPAC.TXT", false},  // blanks are left out
        {"a b", "AB", false},                       //
        // already 8.3 names, also with their letters in any case or trailing blanks and dots
        {"readme.txt", "README.TXT", true},
        {"Makefile", "MAKEFILE", true},
        {"README.TXT", "README.TXT", true},
        {"readme.", "README", true},
        {"readme  ", "README", true},
        {"CHANGE~1.TXT", "CHANGE~1.TXT", true},
        // characters DOS refuses, and characters outside ASCII (one UTF-8 sequence is one)
        {"a+b[1].txt", "A_B_1_.TXT", false},
        {"x\\y", "X_Y", false},
        {"r\xc3\xa9sum\xc3\xa9.txt", "R_SUM_.TXT", false},
        {"\xe9t\xe9", "_T_", false},                   // Latin-1 bytes, no UTF-8
        {"\u20AC100", "_100", false},                  // a three-byte sequence
        {"\U0001F600notes.txt", "_NOTES.TXT", false},  // a four-byte sequence
        {"\x80notes.txt", "_NOTES.TXT", false},        // a byte 80h alone
        // leading dots: hidden names have no basis; after a blank they are left out
        {".profile", "", false},
        {"...", "", false},
        {" .profile", "PROFILE", false},
        {"   ", "", false},
        // a device's name is the device: a file of that name is not its own 8.3 name
        {"con", "CON", false},
        {"Nul.txt", "NUL.TXT", false},
        {"console", "CONSOLE", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hostName));
        const std::optional<BasisName> basis = basisName(c.hostName);
        if (c.plainCut.empty()) {
            EXPECT_FALSE(basis.has_value());
            continue;
        }
        ASSERT_TRUE(basis);
        EXPECT_EQ(plainCut(*basis), c.plainCut);
        EXPECT_EQ(basis->isTheName, c.isTheName);
    }
}

TEST(HostNames, ShortNamesOfADirectory) {
    struct Case {
        std::vector<std::string> entries;
        std::vector<std::string> expected;  // one for each entry, empty where it has none
    };
    std::vector<std::string> logs;
    std::vector<std::string> logNames;
    for (int i = 0; i <= 10; ++i) {
        logs.push_back("logfile" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".txt");
        logNames.push_back(i < 9 ? "LOGFIL~" + std::to_string(i + 1) + ".TXT"
                                 : "LOGFI~" + std::to_string(i + 1) + ".TXT");
    }
    const Case cases[] = {
        {{"changelog.txt"}, {"CHANGE~1.TXT"}},
        {{"my.notes.txt"}, {"MYNOTE~1.TXT"}},
        {{"with space.txt"}, {"WITHSP~1.TXT"}},
        {{"notes.markdown"}, {"NOTES~1.MAR"}},
        {{"a b.c d"}, {"AB~1.CD"}},
        {{"r\xc3\xa9sum\xc3\xa9.txt"}, {"R_SUM_~1.TXT"}},
        {{"\xe9t\xe9"}, {"_T_~1"}},
        {{"\x80notes.txt"}, {"_NOTES~1.TXT"}},        // a byte 80h that begins no sequence: one "_"
        {{"\U0001F600notes.txt"}, {"_NOTES~1.TXT"}},  // a four-byte sequence is one "_"
        {{"con.txt"}, {"CON~1.TXT"}},
        // names that are already 8.3 get none, nor do hidden ones and "." and ".."
        {{"readme.txt", "README.TXT", "Makefile", "readme.", ".profile", ".", ".."},
         {"", "", "", "", "", "", ""}},
        // numbered in byte order of the long names, not in the order of the listing
        {{"changes.txt", "changelog.txt", "changelog-old.txt"},
         {"", "CHANGE~2.TXT", "CHANGE~1.TXT"}},
        // a tail that an 8.3 name in the directory holds is skipped
        {{"changelog.txt", "CHANGE~1.TXT"}, {"CHANGE~2.TXT", ""}},
        // bases that differ after six characters share the tails
        {{"abcdefghi.txt", "abcdefxyz.txt", "abcdef.txt"}, {"ABCDEF~1.TXT", "ABCDEF~2.TXT", ""}},
        // different extensions number apart
        {{"changelog.txt", "changelog.md"}, {"CHANGE~1.TXT", "CHANGE~1.MD"}},
        // from the tenth on, five characters of the basis
        {logs, logNames},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shortNames(c.entries), c.expected) << testing::PrintToString(c.entries);
    }
}

TEST(HostNames, MatchPartTakesTheBestKindThenTheFirstInByteOrder) {
    struct Case {
        std::vector<std::string> entries;
        std::string_view part;
        std::string expected;  // empty: no match
    };
    const Case cases[] = {
        // exact, then ignoring case, then through the part rules
        {{"readme.txt"}, "README.TXT", "readme.txt"},
        {{"readme.txt", "README.TXT", "Readme.txt"}, "README.TXT", "README.TXT"},
        // two of one kind: the first in byte order
        {{"readme.txt", "Readme.txt", "rEADME.TXT"}, "README.TXT", "Readme.txt"},
        {{"notes.markdown"}, "NOTES.MAR", "notes.markdown"},
        {{"notes.marzipan", "notes.markdown", "Notes.mar"}, "NOTES.MAR", "Notes.mar"},
        {{"notes.marzipan", "notes.markdown"}, "NOTES.MAR", "notes.markdown"},
        {{"longfilename"}, "LONGFILE.NAM", "longfilename"},
        {{"longfilenames", "LongFileName"}, "LONGFILE.NAM", "LongFileName"},
        // then the short name, then the plain cut where one entry alone gives it
        {{"changelog.txt"}, "CHANGE~1.TXT", "changelog.txt"},
        {{"changelog.txt"}, "CHANGELO.TXT", "changelog.txt"},
        {{"changelog.txt", "changelog-old.txt"}, "CHANGE~1.TXT", "changelog-old.txt"},
        {{"changelog.txt", "changelog-old.txt"}, "CHANGE~2.TXT", "changelog.txt"},
        {{"changelog.txt", "changelog-old.txt"}, "CHANGELO.TXT", ""},
        {{"changelog.txt", "changelo.txt"}, "CHANGELO.TXT", "changelo.txt"},
        {{"my.notes.txt"}, "MYNOTE~1.TXT", "my.notes.txt"},
        {{"my.notes.txt"}, "MYNOTES.TXT", "my.notes.txt"},
        {{"with space.txt"}, "WITHSP~1.TXT", "with space.txt"},
        {{"with space.txt"}, "WITHSPAC.TXT", "with space.txt"},
        {{"notes.v2.txt"}, "NOTESV2.TXT", "notes.v2.txt"},
        {{"a+b"}, "A_B~1", "a+b"},
        {{"a+b"}, "A_B", "a+b"},
        {{"notes.markdown", "notes~1.mar"}, "NOTES~1.MAR", "notes~1.mar"},
        // trailing blanks and dots count on neither side
        {{"readme"}, "README.", "readme"},
        {{"readme"}, "README ", "readme"},
        {{"readme."}, "README", "readme."},
        {{"readme.", "readme "}, "README", "readme "},
        {{"readme.", "README"}, "README.", "README"},
        {{"changelog.txt"}, "CHANGE~1.TXT .", "changelog.txt"},
        // names the forms do not give
        {{"notes.v2.txt"}, "NOTES.V2", ""},
        {{".profile"}, "PROFILE", ""},
        {{".profile"}, "PROFIL~1", ""},
        {{"a+b"}, "A", ""},
        {{"readme.txt"}, "README", ""},
        {{"readme"}, "README.TXT", ""},
        {{"changelog.txt"}, "CHANGE~2.TXT", ""},
        {{"x"}, "", ""},
        {{"x"}, " .", ""},
        // bytes beyond 7Fh are not letters
        {{"\xe9t\xe9"}, "\xe9T\xe9", "\xe9t\xe9"},
        {{"\xc9T\xc9"}, "\xe9T\xe9", ""},
    };
    for (const Case& c : cases) {
        const int found = matchPart(c.entries, c.part);
        const std::string got = found < 0 ? "" : c.entries[static_cast<std::size_t>(found)];
        EXPECT_EQ(got, c.expected) << testing::PrintToString(c.entries) << " " << c.part;
    }
}

TEST(HostNames, DeviceNames) {
    struct Case {
        std::string_view part;
        std::optional<std::string_view> hostPath;
    };
    const Case cases[] = {
        {"NUL", "/dev/null"},    {"NUL.TXT", "/dev/null"},  // the extension does not count
        {"NUL.", "/dev/null"},   {"NUL .X", "/dev/null"},  {"nul", "/dev/null"},
        {"CON", "/dev/tty"},     {"AUX", "/dev/ttyS0"},    {"COM1", "/dev/ttyS0"},
        {"COM4", "/dev/ttyS3"},  {"PRN", "/dev/null"},     {"LPT3", "/dev/null"},
        {"CLOCK$", "/dev/null"}, {"NULL", std::nullopt},   {"CONFIG.SYS", std::nullopt},
        {"COM5", std::nullopt},  {"LPT", std::nullopt},    {"X.NUL", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(deviceHostPath(c.part), c.hostPath) << c.part;
    }
}

}  // namespace
}  // namespace pager
