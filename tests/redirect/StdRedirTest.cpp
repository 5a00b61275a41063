// CStdRedir on the test process's own descriptors 1 and 2. The fixture points them at capture
// files first, so a test can tell what reached the streams as they were before a redirection,
// and puts the test runner's streams back afterwards.
#include "redirect/StdRedir.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>
#include <thread>

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// ASSERT_EQ in a helper returns only from WriteTo, so a short write is reported but the calling
// test goes on.
void WriteTo(int fd, const std::string& text)
{
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// The file's content once it equals expected, or what it holds after ten seconds.
std::string WaitForContent(const std::string& path, const std::string& expected)
{
    std::string content;
    // The check runs up to 1000 times with 10 ms between reads, which gives the ten seconds.
    for (int i = 0; i < 1000; ++i) {
        content = ReadFile(path);
        if (content == expected)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return content;
}

// Compares the open file's device and inode with those of the named path. This shows that
// descriptor fd refers to that file, even when it was opened under another spelling. The result is
// false when either stat call fails.
bool SameFile(int fd, const std::string& path)
{
    struct stat open = {};
    struct stat named = {};
    return fstat(fd, &open) == 0 && stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

class StdRedirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Text still buffered by stdio is flushed to the runner's streams before descriptors 1 and
        // 2 are switched, so it never lands in the capture files.
        fflush(stdout);
        fflush(stderr);
        // The saved copies carry FD_CLOEXEC, so commands that a test starts through a "|" target
        // do not inherit the runner's streams.
        m_savedOut = fcntl(1, F_DUPFD_CLOEXEC, 0);
        m_savedErr = fcntl(2, F_DUPFD_CLOEXEC, 0);
        // getcwd with a null buffer allocates the path, and TearDown releases it with free.
        m_savedCwd = getcwd(nullptr, 0);
        // The capture files must exist beforehand, because PointAt opens without O_CREAT.
        WriteFile(m_dir / "before1.txt", "");
        WriteFile(m_dir / "before2.txt", "");
        PointAt(1, m_dir / "before1.txt");
        PointAt(2, m_dir / "before2.txt");
        // Relative targets such as "out.log" are resolved against the process's directory, so the
        // tests' relative names land in m_dir.
        ASSERT_EQ(chdir(m_dir.Path().c_str()), 0);
    }

    void TearDown() override
    {
        // A flush here sends what is still buffered to the capture files, so the failure dump
        // below includes it.
        fflush(stdout);
        fflush(stderr);
        dup2(m_savedOut, 1);
        dup2(m_savedErr, 2);
        close(m_savedOut);
        close(m_savedErr);
        if (chdir(m_savedCwd) != 0)
            ADD_FAILURE() << "cannot return to " << m_savedCwd;
        free(m_savedCwd);
        // Failure texts written while the streams were captured.
        if (HasFailure())
            fprintf(stderr, "captured stdout:\n%s\ncaptured stderr:\n%s\n", ReadFile(m_dir / "before1.txt").c_str(),
                    ReadFile(m_dir / "before2.txt").c_str());
    }

    // Opens in append mode and duplicates onto stream, which then shares that open file. The
    // temporary descriptor is closed afterwards. A failed open returns from PointAt only.
    static void PointAt(int stream, const std::string& path)
    {
        int fd = open(path.c_str(), O_WRONLY | O_APPEND);
        ASSERT_NE(fd, -1);
        dup2(fd, stream);
        close(fd);
    }

    TempDir m_dir;
    int m_savedOut = -1;
    int m_savedErr = -1;
    char* m_savedCwd = nullptr;
};

TEST_F(StdRedirTest, SameValueSharesOneOpenFile)
{
    std::string log = m_dir / "both.log";
    {
        CStdRedir redir;
        redir.RedirectStderr(log.c_str());
        redir.RedirectStdout(log.c_str());
        // Both redirections used the same value, so the second found the first one's target
        // instead of opening the file again.
        EXPECT_EQ(redir.m_bufTargets.GetLength(), 1);
        EXPECT_TRUE(SameFile(1, log));
        EXPECT_TRUE(SameFile(2, log));
        WriteTo(1, "out 1\n");
        WriteTo(2, "err 2\n");
        WriteTo(1, "out 3\n");
        // One open file has one offset: the write through 1 moved the offset seen through 2.
        EXPECT_EQ(lseek(2, 0, SEEK_CUR), 18);
    }
    // Leaving the scope restores both streams, which must not truncate or rewrite what was
    // written.
    EXPECT_EQ(ReadFile(log), "out 1\nerr 2\nout 3\n");
}

TEST_F(StdRedirTest, AppendsToAnExistingFile)
{
    WriteFile(m_dir / "out.log", "earlier run\n");
    {
        CStdRedir redir;
        redir.RedirectStdout("out.log");
        WriteTo(1, "this run\n");
    }
    EXPECT_EQ(ReadFile(m_dir / "out.log"), "earlier run\nthis run\n");
}

// Under a umask that keeps the group's write bit, so that 0664 shows apart from 0644.
TEST_F(StdRedirTest, CreatesAMissingFileWithMode0664UnderTheUmask)
{
    // Under the common umask 022 a 0664 request would also show as 0644, so 002 is set and the old
    // mask is put back after the scope.
    mode_t previous = umask(002);
    {
        CStdRedir redir;
        redir.RedirectStderr("new.log");
        WriteTo(2, "created\n");
    }
    umask(previous);
    struct stat info = {};
    ASSERT_EQ(stat((m_dir / "new.log").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0664u);
    EXPECT_EQ(ReadFile(m_dir / "new.log"), "created\n");
}

TEST_F(StdRedirTest, MissingDirectoryLeavesTheStreamAloneAndIsNotRetried)
{
    std::string value = m_dir / "missing/out.log";
    CStdRedir redir;
    redir.RedirectStdout(value.c_str());
    // -1 means the stream was never saved, that is, no redirection took place.
    EXPECT_EQ(redir.m_nSavedStdout, -1);
    EXPECT_TRUE(SameFile(1, m_dir / "before1.txt"));

    // The failed target is remembered: the same value is not opened again.
    testsupport::MakeDirectories(m_dir / "missing");
    redir.RedirectStdout(value.c_str());
    // The target list still holds only the failed entry. Since the directory exists now, a second
    // open would have succeeded, and the access check confirms the file was never created.
    EXPECT_EQ(redir.m_bufTargets.GetLength(), 1);
    EXPECT_EQ(access(value.c_str(), F_OK), -1);

    WriteTo(1, "still here\n");
    EXPECT_EQ(ReadFile(m_dir / "before1.txt"), "still here\n");
    EXPECT_EQ(ReadFile(m_dir / "before2.txt"), "");
}

TEST_F(StdRedirTest, SecondRedirectionOfAStreamKeepsTheFirstTarget)
{
    {
        CStdRedir redir;
        redir.RedirectStdout("first.log");
        redir.RedirectStdout("second.log");
        WriteTo(1, "to the first\n");
    }
    EXPECT_EQ(ReadFile(m_dir / "first.log"), "to the first\n");
    EXPECT_EQ(ReadFile(m_dir / "second.log"), "");
}

TEST_F(StdRedirTest, CommandReceivesTheStream)
{
    std::string received = m_dir / "received.txt";
    // The "|" prefix marks a command target. The path is single-quoted for the shell that runs the
    // command.
    std::string command = "|cat > '" + received + "'";
    {
        CStdRedir redir;
        redir.RedirectStdout(command.c_str());
        ASSERT_NE(redir.m_nSavedStdout, -1);
        WriteTo(1, "through the pipe\n");
    }
    // Nothing waits for the command: it finishes once the restored streams released the pipe.
    EXPECT_EQ(WaitForContent(received, "through the pipe\n"), "through the pipe\n");
}

TEST_F(StdRedirTest, DestructorRestoresBothStreams)
{
    {
        CStdRedir redir;
        redir.RedirectStderr("err.log");
        redir.RedirectStdout("out.log");
        WriteTo(1, "redirected out\n");
        WriteTo(2, "redirected err\n");
    }
    WriteTo(1, "restored out\n");
    WriteTo(2, "restored err\n");
    EXPECT_EQ(ReadFile(m_dir / "out.log"), "redirected out\n");
    EXPECT_EQ(ReadFile(m_dir / "err.log"), "redirected err\n");
    EXPECT_EQ(ReadFile(m_dir / "before1.txt"), "restored out\n");
    EXPECT_EQ(ReadFile(m_dir / "before2.txt"), "restored err\n");
}

TEST_F(StdRedirTest, BufferedOutputReachesTheTargetItWasWrittenFor)
{
    fputs("before, ", stdout);
    {
        CStdRedir redir;
        redir.RedirectStdout("out.log");
        fputs("buffered without a newline", stdout);
    }
    // The text written before the redirection was still buffered when the redirection began. The
    // test expects it in before1.txt and the text buffered inside the scope in out.log, not merged
    // into either.
    fflush(stdout);
    EXPECT_EQ(ReadFile(m_dir / "out.log"), "buffered without a newline");
    EXPECT_EQ(ReadFile(m_dir / "before1.txt"), "before, ");
}

// A file target and a command target alike: commands started later must not hold them open.
TEST_F(StdRedirTest, KeptDescriptorsAreNotInheritedByCommands)
{
    CStdRedir redir;
    redir.RedirectStdout("out.log");
    redir.RedirectStderr("|cat >/dev/null");
    ASSERT_NE(redir.m_nSavedStdout, -1);
    ASSERT_NE(redir.m_nSavedStderr, -1);
    EXPECT_NE(fcntl(redir.m_nSavedStdout, F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_NE(fcntl(redir.m_nSavedStderr, F_GETFD) & FD_CLOEXEC, 0);
    // GetTarget is called with a value already used, so it returns the existing targets, whose
    // descriptors are the ones examined.
    EXPECT_NE(fcntl(redir.GetTarget("out.log")->m_nDescriptor, F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_NE(fcntl(redir.GetTarget("|cat >/dev/null")->m_nDescriptor, F_GETFD) & FD_CLOEXEC, 0);
    // Descriptors 1 and 2 themselves must stay inheritable, or commands would start without their
    // standard streams. dup2 clears FD_CLOEXEC on the descriptor it creates.
    EXPECT_EQ(fcntl(1, F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ(fcntl(2, F_GETFD) & FD_CLOEXEC, 0);
}

// Targets are shared by the exact value: any difference in spelling opens the file again.
struct TargetCase {
    const char* label;
    const char* first;
    const char* second;
    // Whether the two values are expected to yield one target.
    bool shared;
};

// gtest prints a parameter with this, so a failure names the case by its label.
void PrintTo(const TargetCase& c, std::ostream* os)
{
    *os << c.label;
}

class StdRedirTargetTest : public ::testing::TestWithParam<TargetCase> {};

TEST_P(StdRedirTargetTest, SharesTargetsByExactValue)
{
    TempDir dir;
    const TargetCase& c = GetParam();
    std::string first = dir / c.first;
    std::string second = dir / c.second;
    CStdRedir redir;
    // GetTarget opens or finds a target without redirecting either stream.
    CStdRedir::CStdRedirTarget* a = redir.GetTarget(first.c_str());
    CStdRedir::CStdRedirTarget* b = redir.GetTarget(second.c_str());
    ASSERT_NE(a->m_nDescriptor, -1);
    ASSERT_NE(b->m_nDescriptor, -1);
    EXPECT_EQ(a == b, c.shared);
    EXPECT_EQ(redir.m_bufTargets.GetLength(), c.shared ? 1 : 2);
    // The target keeps the value exactly as it was given.
    EXPECT_EQ(a->m_strValue.c_str(), first);
}

// "./out.log" names the same file as "out.log" and is still a separate target, because only the
// text of the value is compared.
const TargetCase kTargetCases[] = {
    {"SameSpelling", "out.log", "out.log", true},
    {"DotSlash", "out.log", "./out.log", false},
    {"LetterCase", "out.log", "Out.log", false},
    {"TrailingBlank", "out.log", "out.log ", false},
};
INSTANTIATE_TEST_SUITE_P(Values, StdRedirTargetTest, ::testing::ValuesIn(kTargetCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
