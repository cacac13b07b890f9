// The name rules: the canonical path each name gives, and the names refused.
#include "pager/names/canonical_path.h"

#include <gtest/gtest.h>

#include <variant>

#include "pager/base/errors.h"

namespace pager {
namespace {

using Outcome = std::variant<std::string, ErrorNumber>;  // the path's text, or the error

Outcome outcomeOf(std::string_view name, const Drives& drives) {
    try {
        return canonicalPath(name, drives).text;
    } catch (const PagerError& error) {
        return error.number();
    }
}

const Drives kInTmpX{kCurrentDrive, std::vector<std::string>{"tmp", "x"}};

TEST(CanonicalPath, NamesAndTheirPaths) {
    struct Case {
        std::string_view name;
        Outcome expected;
    };
    const ErrorNumber bad = ErrorNumber::kBadFileName;
    const Case cases[] = {
        // relative to the current directory, whose parts stand as they are
        {"readme.txt", "C:\\tmp\\x\\README.TXT"},
        {"c:readme.txt", "C:\\tmp\\x\\README.TXT"},
        {"sub\\a.b", "C:\\tmp\\x\\SUB\\A.B"},
        {"a b.txt", "C:\\tmp\\x\\A B.TXT"},
        // trailing blanks and a trailing dot stay in the path (the host match leaves them out)
        {"readme.", "C:\\tmp\\x\\README."},
        {"readme ", "C:\\tmp\\x\\README "},
        {"change~1.txt", "C:\\tmp\\x\\CHANGE~1.TXT"},
        {"\x82t\xff", "C:\\tmp\\x\\\x82T\xff"},
        // from the root; both separators, each kept as written
        {"\\readme.txt", "C:\\README.TXT"},
        {"/dir/file", "C:/DIR/FILE"},
        {"C:\\dir/file", "C:\\DIR/FILE"},
        {"\\", "C:\\"},
        // the current drive's name alone, and names ending with a separator
        {"C:", "C:\\tmp\\x\\"},
        {"notes.v2\\", "C:\\tmp\\x\\NOTES.V2\\"},
        // "." and ".."
        {".\\a", "C:\\tmp\\x\\A"},
        {"a\\.", "C:\\tmp\\x\\A\\"},
        {"\\a\\..\\b", "C:\\B"},
        {"..\\b", "C:\\tmp\\B"},  // takes out a part of the current directory
        {"..\\..\\b", "C:\\B"},
        {"..\\..\\..\\b", bad},
        {"\\..", bad},
        {".hidden", bad},
        {"a\\...\\b", bad},
        // eight characters, a "." put in before a ninth, extensions of three
        {"longfilename", "C:\\tmp\\x\\LONGFILE.NAM"},
        {"notes.markdown", "C:\\tmp\\x\\NOTES.MAR"},
        {"abcdefgh", "C:\\tmp\\x\\ABCDEFGH"},
        {"abcdefghi", "C:\\tmp\\x\\ABCDEFGH.I"},
        {"abcdefghi.txt", bad},  // the ninth character began an extension already
        {"a.b.c", bad},
        {"a.bcde.f", bad},  // a second "." even among the characters left out
        {"longdirectory\\file", "C:\\tmp\\x\\LONGDIRE.CTO\\FILE"},
        // refused bytes, anywhere in a part
        {"a\"b", bad},
        {"a+b", bad},
        {"a,b", bad},
        {"ab:c", bad},
        {"a;b", bad},
        {"a<b", bad},
        {"a=b", bad},
        {"a>b", bad},
        {"a[b", bad},
        {"a]b", bad},
        {"a|b", bad},
        {"a\x01"
         "b",
         bad},
        {"a\x1f", bad},
        {"abcdefghijk+", bad},
        // wildcards, anywhere in the name
        {"a*", bad},
        {"a?.txt", bad},
        {"\\dir?\\..\\x", bad},
        // drives: C: is the only one; a relative name on another fails at once, an absolute
        // one at the open
        {"d:readme.txt", ErrorNumber::kDeviceUnavailable},
        {"d:\\readme.txt", "D:\\README.TXT"},
        {"*:x", ErrorNumber::kDeviceUnavailable},  // the drive comes before the rules
        // an empty part stays, and names no directory
        {"a\\\\b", "C:\\tmp\\x\\A\\\\B"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outcomeOf(c.name, kInTmpX), c.expected) << c.name;
    }
}

TEST(CanonicalPath, PartsForMatching) {
    EXPECT_EQ(canonicalPath("sub\\file.txt", kInTmpX).parts,
              (std::vector<std::string>{"tmp", "x", "SUB", "FILE.TXT"}));
    // Ending with a separator: the last part, the file, is empty.
    EXPECT_EQ(canonicalPath("sub\\", kInTmpX).parts,
              (std::vector<std::string>{"tmp", "x", "SUB", ""}));
    EXPECT_EQ(canonicalPath("\\", kInTmpX).parts, (std::vector<std::string>{""}));
    EXPECT_EQ(canonicalPath("d:\\a", kInTmpX).drive, 'D');
}

TEST(CanonicalPath, TheCurrentDirectory) {
    const Drives atRoot{kCurrentDrive, std::vector<std::string>{}};
    EXPECT_EQ(outcomeOf("a", atRoot), Outcome("C:\\A"));
    EXPECT_EQ(outcomeOf("..\\a", atRoot), Outcome(ErrorNumber::kBadFileName));
    // The current directory's parts are not judged by the part rules, nor upper-cased.
    const Drives unusual{kCurrentDrive, std::vector<std::string>{"my.long.dirname", ".cache"}};
    EXPECT_EQ(outcomeOf("a", unusual), Outcome("C:\\my.long.dirname\\.cache\\A"));
    // No current directory (the working directory is gone): relative names only.
    const Drives none{kCurrentDrive, std::nullopt};
    EXPECT_EQ(outcomeOf("a", none), Outcome(ErrorNumber::kDeviceUnavailable));
    EXPECT_EQ(outcomeOf("\\a", none), Outcome("C:\\A"));
}

TEST(CanonicalPath, TheCurrentDirectorysPartsAreCounted) {
    EXPECT_EQ(canonicalPath("a", kInTmpX).currentDirectoryParts, 2u);
    EXPECT_EQ(canonicalPath("..\\a", kInTmpX).currentDirectoryParts, 1u);
    EXPECT_EQ(canonicalPath("sub\\..\\a", kInTmpX).currentDirectoryParts, 2u);
    EXPECT_EQ(canonicalPath("\\tmp\\x\\a", kInTmpX).currentDirectoryParts, 0u);
    EXPECT_FALSE(canonicalPath("a", kInTmpX).fromWorkingDirectory);
}

// DOS gives a current directory of at most 63 characters. One that is longer is left out of
// the path: a relative name stays relative to the working directory, and only the name counts
// against the 129 characters, as from the root.
TEST(CanonicalPath, ACurrentDirectoryTooLongForDosLeavesRelativeNamesRelative) {
    std::vector<std::string> parts(4, "ABCDEFGH.IJK");
    parts.push_back("ABCDEFGH.IJ");
    const Drives at63{kCurrentDrive, parts};  // 4 x 13 + 11 characters
    parts.back() = "ABCDEFGH.IJK";
    const Drives at64{kCurrentDrive, parts};
    const std::string joined63 =
        "ABCDEFGH.IJK\\ABCDEFGH.IJK\\ABCDEFGH.IJK\\ABCDEFGH.IJK\\ABCDEFGH.IJ";
    ASSERT_EQ(joined63.size(), kMaxCurrentDirectoryLength);
    EXPECT_EQ(outcomeOf("a", at63), Outcome("C:\\" + joined63 + "\\A"));

    struct Case {
        std::string_view name;
        Outcome expected;
        std::size_t levelsUp;
    };
    std::string directories;
    for (int i = 0; i < 13; ++i)
        directories += "AAAAAAAA\\";  // 13 x 9 = 117
    const Case cases[] = {
        {"a", "C:A", 0},
        {"C:sub\\a.txt", "C:SUB\\A.TXT", 0},
        {"sub/a", "C:SUB/A", 0},
        {"..\\a", "C:..\\A", 1},
        {"sub\\..\\..\\a", "C:..\\A", 1},
        {"..\\..\\..\\..\\..\\a", "C:..\\..\\..\\..\\..\\A", 5},  // up to the root
        {"..\\..\\..\\..\\..\\..\\a", ErrorNumber::kBadFileName, 0},
        {"C:", "C:", 0},
        {".", "C:", 0},
        {".\\\\a", "C:.\\\\A", 0},  // an empty first part, not the root
        {"..\\\\a", "C:..\\\\A", 1},
        {"\\a", "C:\\A", 0},  // a name from the root is not affected
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const Outcome got = outcomeOf(c.name, at64);
        EXPECT_EQ(got, c.expected);
        if (!std::holds_alternative<std::string>(got)) continue;
        const CanonicalPath path = canonicalPath(c.name, at64);
        EXPECT_EQ(path.fromWorkingDirectory, c.name.front() != '\\');
        EXPECT_EQ(path.levelsUp, c.levelsUp);
        EXPECT_EQ(path.currentDirectoryParts, 0u);
        // The path builds itself again.
        EXPECT_EQ(outcomeOf(path.text, at64), got);
    }
    EXPECT_EQ(canonicalPath("sub\\a", at64).parts, (std::vector<std::string>{"SUB", "A"}));
    EXPECT_EQ(canonicalPath("..\\", at64).parts, (std::vector<std::string>{""}));
    // The name alone counts, as it would from the root ("C:\" and it): 126 characters, not
    // 127, so that a name is refused here exactly when it is at the root.
    EXPECT_EQ(outcomeOf(directories + "BBBBB.BBB", at64),
              Outcome("C:" + directories + "BBBBB.BBB"));
    EXPECT_EQ(outcomeOf(directories + "BBBBBB.BBB", at64), Outcome(ErrorNumber::kBadFileName));
    EXPECT_EQ(outcomeOf("\\" + directories + "BBBBBB.BBB", at64),
              Outcome(ErrorNumber::kBadFileName));
}

TEST(CanonicalPath, AtMost129Characters) {
    std::string parts;
    for (int i = 0; i < 13; ++i)
        parts += "\\AAAAAAAA";                         // 13 x 9 = 117
    const std::string at129 = parts + "\\BBBBB.BBB";   // "C:" + 127
    const std::string at130 = parts + "\\BBBBBB.BBB";  // "C:" + 128
    EXPECT_EQ(outcomeOf(at129, kInTmpX), Outcome("C:" + at129));
    EXPECT_EQ(outcomeOf(at130, kInTmpX), Outcome(ErrorNumber::kBadFileName));
    // The length is that of the path as built: characters left out do not count.
    EXPECT_EQ(outcomeOf(parts + "\\BBBBB.BBBXXXX", kInTmpX), Outcome("C:" + at129));
}

TEST(CanonicalPath, ShapePart) {
    EXPECT_EQ(shapePart("LONGFILENAME"), "LONGFILE.NAM");
    EXPECT_EQ(shapePart("notes.markdown"), "notes.mar");  // letters are left as they are
    EXPECT_EQ(shapePart(""), "");
    EXPECT_EQ(shapePart("A.B.C"), std::nullopt);
    EXPECT_EQ(shapePart("A+B"), std::nullopt);
}

}  // namespace
}  // namespace pager
