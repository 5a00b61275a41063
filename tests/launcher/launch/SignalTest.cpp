// Signals sent to generated executables, as a terminal, a shell or a service manager sends
// them: the status, the shutdown hooks, and never a hang or a crash.
#include "LaunchFixture.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace testsupport;

namespace {

const char* const kParityJar = LAUNCH_PARITY_JAR;

std::string SignalName(int signal)
{
    return signal == SIGINT ? "Interrupt" : signal == SIGHUP ? "Hangup" : "Terminate";
}

// The name that kill -l and env --ignore-signal use.
std::string ShortSignalName(int signal)
{
    return signal == SIGINT ? "INT" : signal == SIGHUP ? "HUP" : "TERM";
}

class SignalTest : public LaunchTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        if (RunsUnderEmulation())
            GTEST_SKIP() << "qemu's user-mode emulation crashes the JVM when a signal ends it; runs on a native kernel";
    }

    // Starts the application (extra settings and command line given) and waits until it has
    // created the file "ready", the last argument it receives.
    RunningProcess Start(const std::string& settings, std::vector<std::string> prefix = {})
    {
        std::string app = MakeApp("jvmdll {jvm}\n" + settings, kParityJar);
        prefix.insert(prefix.end(), {app, dir / "ready"});
        RunningProcess process = StartProcess(prefix);
        EXPECT_TRUE(WaitForFile(dir / "ready"));
        return process;
    }

    // True when the process is still running after a second.
    static bool StillRunning(const RunningProcess& process)
    {
        sleep(1);
        return kill(process.pid, 0) == 0 && waitpid(process.pid, nullptr, WNOHANG) == 0;
    }
};

// As with java: the hooks run and the status is 128 + the signal's number.
TEST_P(SignalTest, EndsThroughTheShutdownHooksWithTheSignalsStatus)
{
    RunningProcess process = Start("mainclass parity.Sleeper\n");
    kill(process.pid, GetParam());
    ProcessResult result = WaitProcess(process, 30);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.status, 128 + GetParam()) << result.err;
    EXPECT_EQ(result.out, "started\nhook ran\n");
}

// A signal while the hooks run after main returned: the hooks finish. As with java, the status
// is main's or, when the JVM's exit for the signal wins the race with its end, the signal's.
TEST_P(SignalTest, DuringTheHooksAfterMainNeverHangs)
{
    RunningProcess process = Start("mainclass parity.SlowHook\n");
    usleep(500000);
    kill(process.pid, GetParam());
    ProcessResult result = WaitProcess(process, 30);
    ASSERT_FALSE(result.timedOut);
    EXPECT_TRUE(result.status == 0 || result.status == 128 + GetParam()) << result.status << result.err;
    EXPECT_EQ(result.out, "main returns\nhook started\nhook ended\n");
}

// The launcher ends the application through System.exit, which the application can see.
TEST_F(SignalTest, EndsThroughSystemExit)
{
    RunningProcess process = Start("mainclass parity.LogsExit\noption -Djava.security.manager=allow\n");
    kill(process.pid, SIGTERM);
    ProcessResult result = WaitProcess(process, 30);
    EXPECT_EQ(result.status, 128 + SIGTERM) << result.err;
    EXPECT_EQ(result.out, "System.exit(143)\nhook ran\n");
}

// nohup and `trap '' INT` leave signals ignored for the program they start; java keeps them so.
TEST_P(SignalTest, InheritedIgnoreStays)
{
    int signal = GetParam();
    RunningProcess process =
        Start("mainclass parity.Sleeper\n", {"env", "--ignore-signal=" + ShortSignalName(signal)});
    kill(process.pid, signal);
    EXPECT_TRUE(StillRunning(process));
    int other = signal == SIGTERM ? SIGINT : SIGTERM;
    kill(process.pid, other);
    ProcessResult result = WaitProcess(process, 30);
    EXPECT_EQ(result.status, 128 + other) << result.err;
    EXPECT_EQ(result.out, "started\nhook ran\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) { return SignalName(info.param); });

// -Xrs leaves every signal to the system's default action, as java -Xrs does.
TEST_F(SignalTest, ReducedSignalUseLeavesTheDefaultAction)
{
    RunningProcess process = Start("mainclass parity.Sleeper\noption -Xrs\n");
    kill(process.pid, SIGTERM);
    ProcessResult result = WaitProcess(process, 30);
    EXPECT_EQ(result.signal, SIGTERM) << result.err;
    EXPECT_EQ(result.out, "started\n");
}

// An agent has the JVM ignore SIGTERM, and the application refuses System.exit: SIGTERM then
// does nothing, and nothing crashes; SIGINT still ends it through the JVM's own handler.
TEST_F(SignalTest, IgnoredByAnAgentAndExitRefused)
{
    std::string agent = kParityJar;
    RunningProcess process = Start("mainclass parity.RefusesExit\noption -javaagent:" + agent +
                                   "\noption -Djava.security.manager=allow\n");
    kill(process.pid, SIGTERM);
    EXPECT_TRUE(StillRunning(process));
    kill(process.pid, SIGINT);
    ProcessResult result = WaitProcess(process, 30);
    EXPECT_EQ(result.status, 128 + SIGINT) << result.err;
    EXPECT_EQ(result.out, "started\n");
    EXPECT_FALSE(Contains(result.out + result.err, "hs_err")) << result.err;
}

// ---- SIGPIPE ----

struct BrokenPipeCase {
    const char* name;
    const char* settings;
};

void PrintTo(const BrokenPipeCase& c, std::ostream* os) { *os << c.name; }

class BrokenPipeTest : public LaunchTest, public ::testing::WithParamInterface<BrokenPipeCase> {};

// A '|command' that is gone when the launcher writes its message: the status stays the message's.
TEST_P(BrokenPipeTest, MessageStatusSurvives)
{
    std::string app = MakeApp(std::string("mainclass parity.Chatty\njre_order c\n") + GetParam().settings, kParityJar);
    for (int run = 0; run < 20; ++run) {
        ProcessResult result = RunProcess({app});
        ASSERT_EQ(result.signal, 0) << "run " << run;
        ASSERT_EQ(result.status, 1) << "run " << run;
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, BrokenPipeTest,
                         ::testing::Values(BrokenPipeCase{"CommandExitsAtOnce", "stderr |true\n"},
                                           BrokenPipeCase{"CommandNotInstalled", "stderr |no-such-command-here 2>/dev/null\n"}),
                         [](const ::testing::TestParamInfo<BrokenPipeCase>& info) { return std::string(info.param.name); });

}  // namespace
