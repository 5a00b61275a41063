// A generated executable behaves as the java command does with the same classes: the same
// bytes on both streams and the same status, on Java 17 and, where it is installed, on Java 25
// (whose java command launches more kinds of main method).
#include "LaunchFixture.h"

#include <csignal>
#include <cstdlib>
#include <unistd.h>

using namespace testsupport;

namespace {

const char* const kParityJar = LAUNCH_PARITY_JAR;
const char* const kMainMissing = "The main startup class is not valid, main method missing.";

// The test runtime, or the newest one for the feature version asked; "" when not installed.
std::string RuntimeHome(int feature)
{
    return feature <= 17 ? kTestJavaHome : FindJavaHome(feature);
}

struct ParityCase {
    const char* name;
    const char* mainClass;
    std::vector<std::string> arguments;
    int since;  // the first Java version whose java command launches it; 0 for none
};

void PrintTo(const ParityCase& c, std::ostream* os) { *os << c.name; }

const ParityCase kParityCases[] = {
    {"Output", "parity.Chatty", {"3"}, 17},
    {"SystemExit", "parity.ExitsWith", {"42"}, 17},
    // Java's uncaught-exception handling reports an exception out of main.
    {"ExceptionOutOfMain", "parity.Throws", {}, 17},
    {"OwnUncaughtExceptionHandler", "parity.HandledThrow", {}, 17},
    {"HandlerEndsTheProcess", "parity.HandlerExits", {}, 17},
    {"ReportFollowsSetErr", "parity.ErrToOut", {}, 17},
    {"StaticInitialiserThrows", "parity.BadInitialiser", {}, 17},
    // Which main runs.
    {"InheritedMain", "parity.Inherited", {"x"}, 17},
    {"PrivateStaticMain", "parity.PrivateStatic", {}, 0},
    {"PackageStaticMain", "parity.PackageStatic", {"x"}, 25},
    {"InstanceMainWithArguments", "parity.InstanceWithArgs", {"x", "y"}, 25},
    {"PublicInstanceMain", "parity.PublicInstance", {}, 25},
    {"StaticMainWithoutArguments", "parity.StaticNoArgs", {"x"}, 25},
    {"InstanceMainWithoutArguments", "parity.InstanceNoArgs", {}, 25},
    {"ArgumentsPreferred", "parity.BothShapes", {"x"}, 25},
    {"ConstructorThrows", "parity.ConstructorThrows", {}, 25},
    {"AbstractClass", "parity.AbstractInstance", {}, 0},
    {"PrivateConstructor", "parity.PrivateConstructor", {}, 0},
};

class JavaParityTest : public LaunchTest, public ::testing::WithParamInterface<std::tuple<int, ParityCase>> {
protected:
    // Runs the class with the runtime both ways; options go to both JVMs.
    void Compare(int feature, const ParityCase& c, const std::vector<std::string>& options)
    {
        std::string home = RuntimeHome(feature);
        if (home.empty())
            GTEST_SKIP() << "no Java " << feature << " for this processor under /usr/lib/jvm";
        std::string settings = "mainclass " + std::string(c.mainClass) + "\njvmdll " + home +
                               "/lib/server/libjvm.so\nminjre 1.8\nmaxjre 99\n";
        std::vector<std::string> java = {home + "/bin/java"};
        for (const std::string& option : options) {
            settings += "option " + option + "\n";
            java.push_back(option);
        }
        std::vector<std::string> app = {MakeApp(settings, kParityJar)};
        java.insert(java.end(), {"-cp", kParityJar, c.mainClass});
        app.insert(app.end(), c.arguments.begin(), c.arguments.end());
        java.insert(java.end(), c.arguments.begin(), c.arguments.end());

        ProcessResult ours = RunProcess(app);
        if (c.since == 0 || c.since > feature) {
            EXPECT_EQ(ours.status, 8) << ours.err;
            EXPECT_EQ(LastLine(ours.err), kMainMissing);
            EXPECT_EQ(ours.out, "");
            return;
        }
        ProcessResult reference = RunProcess(java);
        EXPECT_EQ(ours.status, reference.status) << ours.err;
        EXPECT_EQ(ours.out, reference.out);
        EXPECT_EQ(ours.err, reference.err);
    }
};

TEST_P(JavaParityTest, SameBytesAndStatus)
{
    Compare(std::get<0>(GetParam()), std::get<1>(GetParam()), {});
}

// JNI checking finds no call that the launcher makes wrongly, on any path.
TEST_P(JavaParityTest, SameUnderJniChecks)
{
    Compare(std::get<0>(GetParam()), std::get<1>(GetParam()), {"-Xcheck:jni"});
}

INSTANTIATE_TEST_SUITE_P(Cases, JavaParityTest, ::testing::Combine(::testing::Values(17, 25), ::testing::ValuesIn(kParityCases)),
                         [](const ::testing::TestParamInfo<std::tuple<int, ParityCase>>& info) {
                             return "Java" + std::to_string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// ---- main's stack ----

class StackTest : public LaunchTest {
protected:
    // How deep parity.Depth recursed with the option, under an 8 MiB limit for the initial
    // thread. Interpreted only, so that every frame has the same size.
    long Depth(const std::string& option)
    {
        std::string settings = "mainclass parity.Depth\njvmdll {jvm}\noption -Xint\n";
        if (!option.empty())
            settings += "option " + option + "\n";
        std::string app = MakeApp(settings, kParityJar);
        ProcessResult result = RunProcess({"/bin/sh", "-c", "ulimit -s 8192 && exec \"$0\"", app});
        EXPECT_EQ(result.status, 0) << result.err;
        std::vector<std::string> lines = LinesWith(result.out, "depth ");
        return lines.size() == 1 ? atol(lines[0].c_str() + 6) : 0;
    }
};

// -Xss sizes main's stack beyond the initial thread's 8 MiB, as it does under java; without
// it, main has at least the initial thread's stack.
TEST_F(StackTest, XssSizesMainsStack)
{
    long small = Depth("-Xss4m");
    EXPECT_GT(Depth("-Xss32m"), 6 * small);
    EXPECT_GT(Depth("-XX:ThreadStackSize=32768"), 6 * small);
    EXPECT_GT(Depth(""), 3 * small / 2);
}

// ---- what jps and jcmd show ----

TEST_F(LaunchTest, JpsAndJcmdNameTheApplication)
{
    if (sizeof(void*) != 8)
        GTEST_SKIP() << "the JDK's jps and jcmd here are 64-bit and cannot attach to a 32-bit JVM";
    std::string app = MakeApp("mainclass parity.Sleeper\njvmdll {jvm}\nargv first\n", kParityJar);
    std::string ready = dir / "ready";
    RunningProcess process = StartProcess({app, ready});
    ASSERT_TRUE(WaitForFile(ready));
    std::string pid = std::to_string(process.pid);
    std::string jdk = kTestJavaHome;
    ProcessResult jps = RunProcess({jdk + "/bin/jps", "-l", "-m"});
    ProcessResult jcmd = RunProcess({jdk + "/bin/jcmd", pid, "VM.command_line"});
    kill(process.pid, SIGTERM);
    ProcessResult ended = WaitProcess(process);

    std::string command = "parity.Sleeper first " + ready + "\n";
    EXPECT_TRUE(Contains(jps.out, pid + " " + command)) << jps.out;
    EXPECT_TRUE(Contains(jcmd.out, "java_command: " + command)) << jcmd.out << jcmd.err;
    EXPECT_TRUE(Contains(jcmd.out, "Launcher Type: SUN_STANDARD\n")) << jcmd.out;
    EXPECT_EQ(ended.status, 128 + SIGTERM);
}

}  // namespace
