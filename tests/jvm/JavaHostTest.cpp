// The host's paths that create no JVM, and the signal watcher without one: the handler wakes
// the watcher, which finds no JVM and chains the disposition saved at installation.
#include "jvm/JavaHost.h"
#include "jvm/JavaServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <ostream>
#include <string>
#include <unistd.h>

namespace {

TEST(JavaHost, UnloadWithoutLoadDoesNothing)
{
    CJavaHost host;
    host.UnloadJavaVM();
    host.UnloadJavaVM();
    EXPECT_EQ(host.m_pLibrary, nullptr);
    EXPECT_EQ(host.m_pJvm, nullptr);
}

TEST(JavaHost, AddOptionKeepsBytesAndOrder)
{
    CJavaHost host;
    host.AddOption("-Dp.a= x ");
    host.AddOption("");
    host.AddOption("-D\xc3\xa4=\xff");
    ASSERT_EQ(host.m_Options.GetSize(), 3);
    EXPECT_STREQ(host.m_Options.GetAt(0), "-Dp.a= x ");
    EXPECT_STREQ(host.m_Options.GetAt(1), "");
    EXPECT_STREQ(host.m_Options.GetAt(2), "-D\xc3\xa4=\xff");
}

TEST(JavaHost, UnloadableLibraryPrintsTheLoaderLine)
{
    CJavaHost host;
    host.AddOption("-Dp.kept=1");
    testing::internal::CaptureStderr();
    int result = host.LoadJavaVM("/nonexistent-dir/libjvm.so");
    std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(result, kHostLibraryInvalid);
    EXPECT_EQ(err, "/nonexistent-dir/libjvm.so: cannot open shared object file: No such file or directory\n");
    EXPECT_EQ(host.m_pLibrary, nullptr);
    EXPECT_EQ(host.m_Options.GetSize(), 1);
    host.UnloadJavaVM();
}

TEST(JavaHost, LibraryWithoutEntryPointIsInvalidAndClosedOnUnload)
{
    CJavaHost host;
    testing::internal::CaptureStderr();
    int result = host.LoadJavaVM("libc.so.6");
    std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(result, kHostLibraryInvalid);
    EXPECT_EQ(err, "");
    EXPECT_NE(host.m_pLibrary, nullptr);
    EXPECT_EQ(host.m_pJvm, nullptr);
    host.UnloadJavaVM();
    EXPECT_EQ(host.m_pLibrary, nullptr);
}

std::atomic<int> chainedSignal{0};

void RecordSignal(int signal)
{
    chainedSignal.store(signal);
}

// Only a real delivery names the sender: raise() sends from this process.
void RecordSignalInfo(int signal, siginfo_t* info, void*)
{
    chainedSignal.store(info && info->si_signo == signal && info->si_pid == getpid() ? signal : -signal);
}

[[nodiscard]] bool WaitForChainedSignal()
{
    for (int i = 0; i < 2000 && chainedSignal.load() == 0; ++i)
        usleep(5000);
    return chainedSignal.load() != 0;
}

enum class Disposition { Default, Ignore, Handler, HandlerWithInfo, IgnoreWithInfo, DefaultWithInfo };

struct sigaction MakeDisposition(Disposition kind)
{
    struct sigaction action;
    memset(&action, 0, sizeof(action));
    sigemptyset(&action.sa_mask);
    switch (kind) {
    case Disposition::Default: action.sa_handler = SIG_DFL; break;
    case Disposition::Ignore: action.sa_handler = SIG_IGN; break;
    case Disposition::Handler: action.sa_handler = RecordSignal; break;
    case Disposition::HandlerWithInfo: action.sa_sigaction = RecordSignalInfo; break;
    // The JVM's own signal API stores these with SA_SIGINFO.
    case Disposition::IgnoreWithInfo: action.sa_handler = SIG_IGN; break;
    case Disposition::DefaultWithInfo: action.sa_handler = SIG_DFL; break;
    }
    if (kind == Disposition::HandlerWithInfo || kind == Disposition::IgnoreWithInfo ||
        kind == Disposition::DefaultWithInfo)
        action.sa_flags = SA_SIGINFO;
    return action;
}

struct WatcherCase {
    const char* name;
    int signal;
    Disposition beforeJvm;  // what the process had before the JVM was created
    Disposition jvm;        // what the JVM left in place
    bool installed;         // the launcher takes the signal over
    int chained;            // what the previous disposition saw of a signal without a JVM (0: nothing)
};

void PrintTo(const WatcherCase& c, std::ostream* out)
{
    *out << c.name;
}

class SignalWatcherTest : public testing::TestWithParam<WatcherCase> {};

// Without a JVM to exit, a signal goes on to the disposition found at installation, which is
// put back exactly as it was.
TEST_P(SignalWatcherTest, TakesOverWhatTheJvmTookAndChainsWithoutAJvm)
{
    const WatcherCase& c = GetParam();
    struct sigaction before = MakeDisposition(c.beforeJvm);
    struct sigaction jvm = MakeDisposition(c.jvm);
    struct sigaction original;
    ASSERT_EQ(sigaction(c.signal, &before, &original), 0);
    NoteSignalDispositions();
    ASSERT_EQ(sigaction(c.signal, &jvm, nullptr), 0);
    chainedSignal.store(0);

    InstallSignalHandlers();
    struct sigaction installed;
    sigaction(c.signal, nullptr, &installed);
    EXPECT_EQ(installed.sa_handler != jvm.sa_handler, c.installed);
    if (c.installed) {
        raise(c.signal);
        if (c.chained != 0) {
            ASSERT_TRUE(WaitForChainedSignal());
        }
    }
    // The watcher handles a pending signal before it stops.
    EXPECT_TRUE(RestoreSignalHandlers());
    EXPECT_TRUE(RestoreSignalHandlers());
    EXPECT_EQ(chainedSignal.load(), c.chained);

    struct sigaction restored;
    sigaction(c.signal, nullptr, &restored);
    EXPECT_EQ(restored.sa_handler, jvm.sa_handler);
    EXPECT_EQ(restored.sa_flags & SA_SIGINFO, jvm.sa_flags & SA_SIGINFO);
    sigaction(c.signal, &original, nullptr);
}

const WatcherCase kWatcherCases[] = {
    {"InterruptToHandler", SIGINT, Disposition::Default, Disposition::Handler, true, SIGINT},
    {"TerminateToHandler", SIGTERM, Disposition::Default, Disposition::Handler, true, SIGTERM},
    {"TerminateToHandlerWithRealInfo", SIGTERM, Disposition::Default, Disposition::HandlerWithInfo, true, SIGTERM},
    // SIG_IGN and SIG_DFL are not functions, whatever the flags: never called.
    {"IgnoreIsNotCalled", SIGTERM, Disposition::Default, Disposition::IgnoreWithInfo, true, 0},
    {"DefaultIsNotCalled", SIGTERM, Disposition::Handler, Disposition::DefaultWithInfo, true, 0},
    // The JVM leaves alone what was ignored when the process started, and every signal under -Xrs.
    {"InheritedIgnoreStays", SIGINT, Disposition::Ignore, Disposition::Ignore, false, 0},
    {"ReducedSignalUseStays", SIGTERM, Disposition::Default, Disposition::Default, false, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, SignalWatcherTest, testing::ValuesIn(kWatcherCases),
                         [](const testing::TestParamInfo<WatcherCase>& info) { return info.param.name; });

}  // namespace
