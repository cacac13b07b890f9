// The program's name from argv[0], the two requests a whole argument list can make, and their
// answers on standard output.
#include "platform/host/command_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// Checks how the name is cut from argv[0], which argument lists count as a request, and what
// answering one writes and returns. The name is state of the whole process, so the tests that set
// it put it back to empty at the end. The answers are tested by pointing descriptor 1 at a pipe or
// a device and giving it back before the result is checked.
TEST(CommandLine, TheNameIsTheBaseNameOfArgvZeroOrTheFallback) {
    // A path that ends in a slash has an empty base name, so it takes the fallback as well.
    const struct {
        const char* argv0;
        std::string name;
    } cases[] = {
        {"/usr/bin/quillex-pager", "quillex-pager"},
        {"build/bin/pager", "pager"},
        {"pager", "pager"},
        {"", "quillex-pager"},
        {nullptr, "quillex-pager"},
        {"/usr/bin/", "quillex-pager"},
    };
    for (const auto& c : cases) {
        setProgramName(c.argv0, "quillex-pager");
        EXPECT_EQ(programName(), c.name) << (c.argv0 != nullptr ? c.argv0 : "(none)");
    }
    setProgramName("", "");
}

// Only the whole argument list counts: --help with a file, or as a file, is no request.
TEST(CommandLine, OnlyExactlyHelpOrVersionAlonePutsARequest) {
    using Args = std::vector<std::string>;
    const struct {
        Args arguments;
        CommandRequest request;
    } cases[] = {
        {{"--help"}, CommandRequest::kHelp},
        {{"--version"}, CommandRequest::kVersion},
        {{}, CommandRequest::kRun},
        {{"/X:", "--help"}, CommandRequest::kRun},
        {{"--help", "--version"}, CommandRequest::kRun},
        {{"--help "}, CommandRequest::kRun},
        {{"-h"}, CommandRequest::kRun},
        {{"--HELP"}, CommandRequest::kRun},
        {{"--vers"}, CommandRequest::kRun},
    };
    for (const auto& c : cases)
        EXPECT_EQ(commandRequest(c.arguments), c.request) << testing::PrintToString(c.arguments);
}

// Standard output on a pipe for one answer: what it got, and the exit status.
struct Answer {
    std::string out;
    int status;
};
// Descriptor 1 is the pipe's sole write end during the answer, so giving standard output back
// closes it and the read loop meets the end instead of waiting. Reading starts after the answer is
// complete, so the usage text must fit in the pipe's buffer.
Answer answerOnAPipe(CommandRequest request, std::string_view usage) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[1]);
    const int status = answerRequest(request, usage);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    std::string got;
    char buffer[256];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        got.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    return {got, status};
}

TEST(CommandLine, TheAnswersGoToStandardOutput) {
    setProgramName("/usr/bin/quillex-launcher", "x");
    const Answer version = answerOnAPipe(CommandRequest::kVersion, "usage\n");
    EXPECT_EQ(version.out, "quillex-launcher " + std::string(kProjectVersion) + "\n");
    EXPECT_EQ(version.status, 0);
    // With an empty version the comparison above would still hold.
    EXPECT_FALSE(kProjectVersion.empty());
    const Answer help = answerOnAPipe(CommandRequest::kHelp, "usage: x\n");
    EXPECT_EQ(help.out, "usage: x\n");
    EXPECT_EQ(help.status, 0);
    setProgramName("", "");
}

TEST(CommandLine, AnAnswerThatCannotBeWrittenEndsWithOne) {
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(full, STDOUT_FILENO);
    ::close(full);
    // Writes to /dev/full fail for lack of space. The status is checked after standard output is
    // back, so that a failure report does not go there too.
    const int status = answerRequest(CommandRequest::kVersion, "");
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    EXPECT_EQ(status, 1);
}

}  // namespace
}  // namespace platform
