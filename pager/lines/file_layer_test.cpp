// The file layer: opening channels, the end-of-file test and line reading, closing, and the
// room a channel takes.
#include "pager/lines/file_layer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pager/testing/files_test_support.h"

namespace pager {
namespace {

using pager::testing::errorOf;

using pager::testing::repeated;
using pager::testing::TestDirectory;

class FileLayerTest : public ::testing::Test {
  protected:
    // Every line of channel 1, read as the load reads them: the test before each read.
    std::vector<std::string> readAll() {
        std::vector<std::string> lines;
        StoredText line;
        while (!files.endOfFile(1)) {
            files.readLine(1, line);
            lines.emplace_back(line.view());
        }
        return lines;
    }
    std::vector<std::string> linesOf(std::string_view contents) {
        dir.write("t.txt", contents);
        files.openForReading(1, "T.TXT");
        std::vector<std::string> lines = readAll();
        files.close(1);
        return lines;
    }
    TestDirectory dir;
    FileLayer files;
};

using Lines = std::vector<std::string>;

TEST_F(FileLayerTest, ContentsAndTheLinesTheyGive) {
    using namespace std::string_literals;
    struct Case {
        std::string contents;
        Lines lines;
    };
    const std::string a511(511, 'a');
    const Case cases[] = {
        {""s, {}},
        {"A\r\nB"s, {"A", "B"}},
        {"A\r\n"s, {"A"}},
        {"A\r\n\r\n"s, {"A", ""}},
        {"A\rB"s, {"A", "B"}},
        {"A"s, {"A"}},
        {"\r"s, {""}},
        {"\0\0\0"s, {""}},
        {"A\nB\n"s, {"A\nB\n"}},
        {"A\n\rB\r\n"s, {"A\n\rB"}},
        {"A\n\n\rB\rC"s, {"A\n\n\rB", "C"}},
        {"A\n\0\rB\r"s, {"A\n", "B"}},  // a NUL after LF leads back to Plain
        {"\r\r\n\n\r"s, {"", "", "\n\r"}},
        {"A\r\x1a"s, {"A"}},
        {"A\r\n\x1a"s, {"A"}},
        {"AB\x1a"
         "CD\r\n"s,
         {"AB"}},
        {"\x1a"
         "AB"s,
         {}},
        {"A\tB\x0c"
         "C\r\n"s,
         {"A\tB\x0c"
          "C"}},
        {"\x80\xff\x1b[31m\r\n"s, {"\x80\xff\x1b[31m"}},
        {"A\0B\r\n"s, {"AB"}},
        // block boundaries: a LF that goes with its CR and a byte given back across 512
        {a511 + "\r\nB"s, {a511, "B"}},
        {a511 + "\rB"s, {a511, "B"}},
        {a511 + "\r\x1a"
                "B"s,
         {a511}},
        {std::string(512, 'b') + "\x1a"
                                 "C"s,
         {std::string(512, 'b')}},
        // piece boundaries and long lines, never split
        {std::string(255, 'p') + "\r\n"s, {std::string(255, 'p')}},
        {std::string(510, 'p') + "\r\n" + std::string(256, 'q'),
         {std::string(510, 'p'), std::string(256, 'q')}},
        {std::string(300, 'x') + "\r\n"s, {std::string(300, 'x')}},
        {std::string(20000, 'y') + "\r\n"s, {std::string(20000, 'y')}},
        // the bytes that are not plain, amid long runs, at a piece's and a block's end
        {std::string(254, 'a') + "\0bbb\r\n"s, {std::string(254, 'a') + "bbb"}},
        {std::string(300, 'c') + "\n\r" + std::string(300, 'd') + "\r"s,
         {std::string(300, 'c') + "\n\r" + std::string(300, 'd')}},
        {std::string(511, 'e') + "\n\rf\r"s, {std::string(511, 'e') + "\n\rf"}},
        // control bytes that are plain (tab, form feed, 1Bh) amid long runs
        {std::string(20, 't') + "\t" + std::string(20, 'u') + "\x0c\x1b" + std::string(20, 'v') +
             "\r\n"s,
         {std::string(20, 't') + "\t" + std::string(20, 'u') + "\x0c\x1b" + std::string(20, 'v')}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(linesOf(c.contents), c.lines)
            << ::testing::PrintToString(c.contents.substr(0, 20));
        EXPECT_EQ(files.dataArea()->used(), 0u);  // every line and the channel gave room back
    }
}

TEST_F(FileLayerTest, AFileLongerThanTheHostsReadsGivesEveryLineOnce) {
    // 700 lines of 100 bytes: lines and blocks of 512 bytes cross the host's 64 KiB reads.
    std::string contents;
    Lines expected;
    for (int i = 1; i <= 700; ++i) {
        std::string line = "line " + std::to_string(i);
        line.resize(98, i % 2 == 0 ? '.' : '\t');
        contents += line + "\r\n";
        expected.push_back(line);
    }
    EXPECT_EQ(linesOf(contents), expected);
    // An end mark past the first 64 KiB, in the middle of line 661, ends the file there.
    contents.replace(66050, 0, 1, '\x1a');
    Lines upToTheMark(expected.begin(), expected.begin() + 661);
    upToTheMark.back().resize(50);
    EXPECT_EQ(linesOf(contents), upToTheMark);
}

TEST_F(FileLayerTest, AfterTheEndEveryReadIsInputPastEnd) {
    dir.write("t.txt",
              "A\r\x1a"
              "B\r\n");
    files.openForReading(1, "t.txt");
    StoredText line;
    files.readLine(1, line);
    EXPECT_TRUE(files.endOfFile(1));
    EXPECT_EQ(errorOf([&] { files.readLine(1, line); }), ErrorNumber::kInputPastEndOfFile);
    EXPECT_TRUE(files.endOfFile(1));
    EXPECT_EQ(line.view(), "A");  // a failed read leaves the target as it was
}

TEST_F(FileLayerTest, ReadLineReplacesTheTargetAndItsRoom) {
    dir.write("t.txt", "ABCDEFGHIJ\r\nK\r\n");
    files.openForReading(1, "t.txt");
    const std::size_t channel = files.dataArea()->used();
    StoredText line;
    files.readLine(1, line);
    EXPECT_EQ(files.dataArea()->used(), channel + 12);
    files.readLine(1, line);
    EXPECT_EQ(files.dataArea()->used(), channel + 4);
}

TEST_F(FileLayerTest, ChannelNumbersAndNames) {
    dir.write("t.txt", "x");
    StoredText line;
    EXPECT_EQ(errorOf([&] { files.openForReading(1, ""); }), ErrorNumber::kBadFileNameOrNumber);
    EXPECT_EQ(errorOf([&] { files.openForReading(0, "t.txt"); }),
              ErrorNumber::kBadFileNameOrNumber);
    EXPECT_EQ(errorOf([&] { files.openForReading(256, "t.txt"); }),
              ErrorNumber::kBadFileNameOrNumber);
    EXPECT_EQ(errorOf([&] { files.endOfFile(1); }), ErrorNumber::kBadFileNameOrNumber);
    EXPECT_EQ(errorOf([&] { files.readLine(7, line); }), ErrorNumber::kBadFileNameOrNumber);
    EXPECT_EQ(errorOf([&] { files.openForReading(1, "a*.txt"); }), ErrorNumber::kBadFileName);
    EXPECT_EQ(errorOf([&] { files.openForReading(1, "none.txt"); }), ErrorNumber::kFileNotFound);
    files.close(1);    // not open: nothing
    files.close(300);  // no such channel: nothing
    files.openForReading(255, "t.txt");
    EXPECT_EQ(errorOf([&] { files.openForReading(255, "t.txt"); }),
              ErrorNumber::kBadFileNameOrNumber);
    files.openForReading(1, "t.txt");  // one file on two channels
    EXPECT_FALSE(files.endOfFile(1));
    EXPECT_FALSE(files.endOfFile(255));
    files.close(1);
    files.close(255);
    EXPECT_FALSE(files.isOpen(1));
    EXPECT_FALSE(files.isOpen(255));
    EXPECT_EQ(files.dataArea()->used(), 0u);
}

// Each operation raises for the step under way, wherever inside the layer the failure was
// found (the name rules, the host's open, the read, the data area): the report names the step.
TEST_F(FileLayerTest, AnErrorNamesTheStepUnderWay) {
    dir.write("t.txt", "");
    files.openForReading(2, "t.txt");
    StoredText line;
    const struct {
        Step step;
        std::function<void()> call;
    } cases[] = {
        {Step::kFirstOpen, [&] { files.openForReading(1, "a*.txt"); }},
        {Step::kSecondOpen, [&] { files.openForReading(1, "none.txt"); }},
        {Step::kFirstOpen, [&] { files.openForReading(2, "t.txt"); }},
        {Step::kFirstPassEndTest, [&] { files.endOfFile(3); }},
        {Step::kSecondPassRead, [&] { files.readLine(2, line); }},
        {Step::kFirstPassRead, [&] { files.readBufferedLines(4, line); }},
        {Step::kSecondPassEndTest, [&] { files.channel(5); }},
        {Step::kNameStore, [&] { files.storeText(std::string(40000, 'x')); }},
    };
    for (const auto& c : cases) {
        const int step = static_cast<int>(c.step);
        try {
            const StepUnderWay underWay(c.step);
            c.call();
            ADD_FAILURE() << "step " << step << ": no error";
        } catch (const PagerError& error) {
            EXPECT_EQ(error.step(), c.step) << step;
            EXPECT_EQ(error.where(), addressOf(c.step)) << step;
        }
    }
    // Outside every step, the same errors name none.
    EXPECT_EQ(errorOf([&] { files.endOfFile(3); }), ErrorNumber::kBadFileNameOrNumber);
    try {
        files.endOfFile(3);
    } catch (const PagerError& error) {
        EXPECT_EQ(error.step(), Step::kUnnamed);
    }
}

TEST_F(FileLayerTest, TheChannelRecord) {
    dir.write("readme.txt", "x");
    files.openForReading(1, "readme.txt");
    const FileChannel& channel = files.channel(1);
    const std::string path = dir.canonicalPrefix() + "README.TXT";
    EXPECT_EQ(channel.path, path);
    EXPECT_EQ(channel.number, 1);
    EXPECT_TRUE(channel.moreData);
    EXPECT_FALSE(channel.isDevice);
    EXPECT_EQ(channel.bufferFill, 0u);
    EXPECT_EQ(channel.readPosition, 0u);
    EXPECT_EQ(files.dataArea()->used(), (512 + path.size() + 1 + 32) / 2 * 2);
    files.close(1);
    EXPECT_EQ(files.dataArea()->used(), 0u);
}

std::size_t openDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

TEST_F(FileLayerTest, NoRoomForTheRecordIsOutOfMemoryAndKeepsNoFile) {
    dir.write("t.txt", "x");
    // Leave less room than the record needs.
    const std::size_t record = (512 + dir.canonicalPrefix().size() + 5 + 1 + 32) / 2 * 2;
    StoredText filler1 = files.storeText(std::string(32767, 'f'));
    StoredText filler2 = files.storeText(std::string(60768 - 32770 - record, 'g'));
    ASSERT_EQ(files.dataArea()->freeRoom(), record - 2);
    const std::size_t before = openDescriptors();
    EXPECT_EQ(errorOf([&] { files.openForReading(1, "t.txt"); }), ErrorNumber::kOutOfMemory);
    EXPECT_FALSE(files.isOpen(1));
    EXPECT_EQ(openDescriptors(), before);
    filler1 = StoredText();
    files.openForReading(1, "t.txt");
    EXPECT_TRUE(files.isOpen(1));
}

TEST_F(FileLayerTest, AFifoIsADeviceWhere1AhIsData) {
    ASSERT_EQ(::mkfifo((dir.path() / "pipe").c_str(), 0600), 0);
    // O_RDWR opens a FIFO without waiting; the bytes wait in the pipe for the reader.
    const int writer = ::open((dir.path() / "pipe").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const std::string bytes =
        "A\x1a"
        "B\r\nC\x1a";
    ASSERT_EQ(::write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    files.openForReading(1, "PIPE");
    ::close(writer);  // the reader sees the end once the bytes are read
    EXPECT_TRUE(files.channel(1).isDevice);
    EXPECT_EQ(readAll(), (Lines{"A\x1a"
                                "B",
                                "C\x1a"}));
}

TEST_F(FileLayerTest, AFifoWithoutAWriterReadsAsEmpty) {
    ASSERT_EQ(::mkfifo((dir.path() / "pipe").c_str(), 0600), 0);
    files.openForReading(1, "pipe");
    EXPECT_TRUE(files.endOfFile(1));
}

TEST_F(FileLayerTest, ALineTooLongForTwoCopiesIsOutOfStringSpace) {
    dir.write("t.txt", std::string(40000, 'z'));
    files.openForReading(1, "t.txt");
    const std::size_t channel = files.dataArea()->used();
    StoredText line;
    EXPECT_FALSE(files.endOfFile(1));
    EXPECT_EQ(errorOf([&] { files.readLine(1, line); }), ErrorNumber::kOutOfStringSpace);
    // The half-made line gave its room back.
    EXPECT_EQ(files.dataArea()->used(), channel);
}

TEST_F(FileLayerTest, TheLongestLineFitsWhenTheAreaIsLarger) {
    // With room for both copies, 32767 bytes are the limit: one more is kIllegalFunctionCall.
    auto large = std::make_shared<DataArea>(200000);
    FileLayer roomy(large);
    dir.write("t.txt", std::string(32767, 'z') + "\r\n" + std::string(32768, 'w'));
    roomy.openForReading(1, "t.txt");
    StoredText line;
    roomy.readLine(1, line);
    EXPECT_EQ(line.size(), 32767u);
    EXPECT_EQ(errorOf([&] { roomy.readLine(1, line); }), ErrorNumber::kIllegalFunctionCall);
}

}  // namespace
}  // namespace pager
