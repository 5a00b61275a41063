// The runtime search seen through generated executables: the real launcher, packed with a
// small application, finds the test runtime by each source or reports that there is none.
#include "JreFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::HasLine;
using testsupport::TempDir;
using testsupport::TraceLines;

const char kMainSource[] =
    "public class Hello {\n"
    "    public static void main(String[] args) {\n"
    "        System.out.println(\"hello from \" + System.getProperty(\"java.specification.version\"));\n"
    "    }\n"
    "}\n";

// The installed runtime of the other processor, whose library this launcher cannot load.
const char* const kOtherJavaHome =
    sizeof(void*) == 8 ? "/usr/lib/jvm/java-17-openjdk-i386" : "/usr/lib/jvm/java-17-openjdk-amd64";

struct SearchCase {
    const char* name;
    const char* settings;  // after the mainclass line; {java} is the test runtime's home
    // {java}, {other} (kOtherJavaHome) and {tmp} filled in.
    std::vector<std::pair<const char*, const char*>> environment;
    int status;
    const char* out;
    const char* err;
};

// Cases show as their names in test listings.
void PrintTo(const SearchCase& test, std::ostream* os) { *os << test.name; }

const SearchCase kCases[] = {
    {"ExplicitLibrary", "jre_order c\njvmdll {java}/lib/server/libjvm.so", {}, 0, "hello from 17\n", ""},
    {"JavaHome", "jre_order e", {{"JAVA_HOME", "{java}"}}, 0, "hello from 17\n", ""},
    {"JavaCommandOnPath", "jre_order s", {{"PATH", "{tmp}/bin"}}, 0, "hello from 17\n", ""},
    {"OtherProcessorRuntimePassedOver", "jre_order e", {{"JRE_HOME", "{other}"}, {"JAVA_HOME", "{java}"}}, 0,
     "hello from 17\n", ""},
    {"NoSource", "jre_order i", {}, 1, "", "Java Runtime Environment not found.\n"},
};

class RuntimeSearchE2E : public testing::TestWithParam<SearchCase> {};

TEST_P(RuntimeSearchE2E, RunsOrReports)
{
    const SearchCase& test = GetParam();
    TempDir dir;
    // A java command reached through a link.
    jretest::MakeLink(std::string(testsupport::kTestJavaHome) + "/bin/java", dir / "bin/java");
    testsupport::MakeJar(dir / "hello.jar", {{"Hello.java", kMainSource}});
    testsupport::PackRequest pack;
    pack.jar = dir / "hello.jar";
    pack.settings = jretest::Substitute(std::string("mainclass Hello\n") + test.settings + "\n", "java",
                                        testsupport::kTestJavaHome);
    pack.output = dir / "hello";
    testsupport::Pack(pack);

    testsupport::ProcessOptions options;
    options.unsetEnv = {"JRE_HOME", "JAVA_HOME", "CLASSPATH", "CLASS_PATH"};
    for (const auto& [name, value] : test.environment) {
        std::string filled = jretest::Substitute(value, "java", testsupport::kTestJavaHome);
        filled = jretest::Substitute(filled, "other", kOtherJavaHome);
        options.setEnv.push_back(std::string(name) + "=" + jretest::Substitute(filled, "tmp", dir.Path()));
    }
    const testsupport::ProcessResult result = testsupport::RunProcess({dir / "hello"}, options);

    EXPECT_EQ(result.status, test.status) << result.err;
    EXPECT_EQ(result.out, test.out);
    EXPECT_EQ(result.err, test.err);
}

INSTANTIATE_TEST_SUITE_P(Sources, RuntimeSearchE2E, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

// ---- Hijack attempts ----

const char* const kMarkLibrary = JRETEST_MARK_LIBRARY;

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// A generated executable of the Hello application in dir/app/, settings as given.
std::string PackHello(const TempDir& dir, const std::string& settings)
{
    testsupport::MakeJar(dir / "hello.jar", {{"Hello.java", kMainSource}});
    testsupport::PackRequest pack;
    pack.jar = dir / "hello.jar";
    pack.settings = "mainclass Hello\n" + settings;
    pack.output = dir / "app/hello";
    testsupport::MakeDirectories(dir / "app");
    testsupport::Pack(pack);
    return pack.output;
}

// Starts the command in a mount namespace of its own, with a tmpfs holding the mark library
// as libjvm.so mounted on /mnt: a top-level directory that no other process sees.
std::vector<std::string> InNamespaceWithRootLibrary(const std::string& command)
{
    return {"/usr/bin/unshare", "--mount", "/bin/sh", "-c",
            "/bin/mount -t tmpfs -o mode=755 tmpfs /mnt && /bin/cp \"$0\" /mnt/libjvm.so && exec \"$1\"",
            kMarkLibrary, command};
}

bool CanMakeMountNamespace()
{
    testsupport::ProcessResult probe = testsupport::RunProcess(
        {"/usr/bin/unshare", "--mount", "/bin/sh", "-c", "/bin/mount -t tmpfs tmpfs /mnt"});
    return probe.status == 0;
}

// A copy of the mark library at path, parent directories made.
void PlaceMark(const std::string& path)
{
    testsupport::WriteFile(path, testsupport::ReadFile(kMarkLibrary), 0755);
}

struct HijackCase {
    const char* name;
    // Where the planted library lies, below the test's directory ("" for the root's /mnt).
    const char* planted;
    const char* path;       // PATH, {tmp} filled in
    const char* opened;     // made writable by all (with the sticky bit when it ends in '+'), or ""
    const char* workDir;    // below the test's directory
    const char* traced;     // a trace line the refusal shows, or ""
};

void PrintTo(const HijackCase& test, std::ostream* os) { *os << test.name; }

const HijackCase kHijacks[] = {
    // A java command nowhere on PATH once made the search probe "/" and its subdirectories.
    {"TopLevelDirectory", "", "{tmp}/nojava", "", "work", "runtime s: no java command on the search path lies in a runtime"},
    // Whoever can put a jre/ where the user stands.
    {"WorkingDirectoryJre", "work/jre/lib/server/libjvm.so", "{tmp}/nojava", "", "work",
     "runtime b: Java home {tmp}/app/./jre/"},
    // A runtime on PATH that other users may change.
    {"OpenRuntimeOnPath", "open/lib/server/libjvm.so", "{tmp}/open/bin", "open", "work",
     "probe {tmp}/open/bin/../lib/server/libjvm.so: skipped, other users may write {tmp}/open"},
    {"StickyLibraryDirectoryOnPath", "jdk/lib/server/libjvm.so", "{tmp}/jdk/bin", "jdk/lib/server+", "work",
     "probe {tmp}/jdk/bin/../lib/server/libjvm.so: skipped, other users may write {tmp}/jdk/lib/server"},
};

class HijackE2E : public testing::TestWithParam<HijackCase> {};

// The default search order with a good JAVA_HOME behind the planted library: the application
// runs on the good runtime, and the planted library never gets loaded.
TEST_P(HijackE2E, PlantedLibraryIsNeverLoaded)
{
    const HijackCase& test = GetParam();
    const bool inRoot = *test.planted == '\0';
    if (inRoot && !CanMakeMountNamespace())
        GTEST_SKIP() << "no mount namespace can be made here (needs unshare and the right to mount)";
    TempDir dir;
    const std::string app = PackHello(dir, "");
    if (!inRoot)
        PlaceMark(dir / test.planted);
    // Java commands that lie beside the planted libraries.
    testsupport::WriteFile(dir / "open/bin/java", "#!/bin/sh\nexit 1\n", 0755);
    testsupport::WriteFile(dir / "jdk/bin/java", "#!/bin/sh\nexit 1\n", 0755);
    testsupport::MakeDirectories(dir / "nojava");
    testsupport::MakeDirectories(dir / test.workDir);
    std::string opened = test.opened;
    if (!opened.empty()) {
        const bool sticky = opened.back() == '+';
        if (sticky)
            opened.pop_back();
        ASSERT_EQ(chmod((dir / opened).c_str(), sticky ? 01777 : 0777), 0);
    }

    testsupport::ProcessOptions options;
    options.unsetEnv = {"JRE_HOME", "CLASSPATH", "CLASS_PATH"};
    options.setEnv = {"JAVA_HOME=" + std::string(testsupport::kTestJavaHome),
                      "PATH=" + jretest::Substitute(test.path, "tmp", dir.Path()), "JRETEST_MARK=" + dir / "mark",
                      "LAUNCHER_TRACE=1"};
    options.cwd = dir / test.workDir;
    const testsupport::ProcessResult result =
        testsupport::RunProcess(inRoot ? InNamespaceWithRootLibrary(app) : std::vector<std::string>{app}, options);

    EXPECT_NE(access((dir / "mark").c_str(), F_OK), 0) << "the planted library was loaded\n" << result.err;
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "hello from 17\n");
    const std::vector<std::string> trace = TraceLines(result.err);
    EXPECT_TRUE(HasLine(trace, jretest::Substitute(test.traced, "tmp", dir.Path()))) << Joined(trace);
    EXPECT_TRUE(HasLine(trace, "runtime e: " + std::string(testsupport::kTestJavaHome) + "/lib/server/libjvm.so"))
        << Joined(trace);
}

INSTANTIATE_TEST_SUITE_P(Attempts, HijackE2E, testing::ValuesIn(kHijacks),
                         [](const testing::TestParamInfo<HijackCase>& info) { return std::string(info.param.name); });

// The namespace keeps the planted library from every other process. Inside it, a probe of "/"
// (asked for here by a jre setting) does reach the library: the search without a java command
// would have loaded it, had it still probed "/".
TEST(HijackE2E, ProbeOfTheRootReachesTheTopLevelLibrary)
{
    if (!CanMakeMountNamespace())
        GTEST_SKIP() << "no mount namespace can be made here (needs unshare and the right to mount)";
    TempDir dir;
    const std::string app = PackHello(dir, "jre_order b\njre /\n");
    testsupport::ProcessOptions options;
    options.setEnv = {"JRETEST_MARK=" + dir / "mark"};
    const testsupport::ProcessResult result = testsupport::RunProcess(InNamespaceWithRootLibrary(app), options);
    EXPECT_EQ(access((dir / "mark").c_str(), F_OK), 0) << result.err;
    EXPECT_EQ(result.status, 2) << result.err;
}

// ---- Version managers' scripts ----

struct ShimE2ECase {
    const char* name;
    const char* path;    // PATH, {tmp} filled in; null: unset
    bool scriptRuns;     // whether the script is asked
    const char* traced;  // a trace line the launch shows; {java} is the test runtime's home
};

void PrintTo(const ShimE2ECase& test, std::ostream* os) { *os << test.name; }

const ShimE2ECase kShimCases[] = {
    {"RealJavaLaterOnPath", "{tmp}/shims:{tmp}/bin", false,
     "runtime s: java command {tmp}/bin/java"},
    {"OnlyTheScript", "{tmp}/shims", true, "runtime s: {tmp}/shims/java names the Java home {java}"},
};

class VersionManagerE2E : public testing::TestWithParam<ShimE2ECase> {};

// A script first on PATH, as version managers put theirs, that runs the test runtime's java.
TEST_P(VersionManagerE2E, RunsOnTheRuntimeOfTheScript)
{
    const ShimE2ECase& test = GetParam();
    TempDir dir;
    const std::string app = PackHello(dir, "jre_order s\n");
    testsupport::WriteFile(dir / "shims/java",
                           "#!/bin/sh\n: > \"$0.ran\"\nexec " + std::string(testsupport::kTestJavaHome) +
                               "/bin/java \"$@\"\n",
                           0755);
    jretest::MakeLink(std::string(testsupport::kTestJavaHome) + "/bin/java", dir / "bin/java");

    testsupport::ProcessOptions options;
    options.unsetEnv = {"JRE_HOME", "JAVA_HOME", "CLASSPATH", "CLASS_PATH"};
    options.setEnv = {"PATH=" + jretest::Substitute(test.path, "tmp", dir.Path()), "LAUNCHER_TRACE=1"};
    const testsupport::ProcessResult result = testsupport::RunProcess({app}, options);

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "hello from 17\n");
    EXPECT_EQ(access((dir / "shims/java.ran").c_str(), F_OK) == 0, test.scriptRuns);
    const std::string traced =
        jretest::Substitute(jretest::Substitute(test.traced, "tmp", dir.Path()), "java", testsupport::kTestJavaHome);
    EXPECT_TRUE(HasLine(TraceLines(result.err), traced)) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Shims, VersionManagerE2E, testing::ValuesIn(kShimCases),
                         [](const testing::TestParamInfo<ShimE2ECase>& info) { return std::string(info.param.name); });

// Without PATH the launcher searches where execvp and the shell search then.
TEST(PathE2E, UnsetPathSearchesTheSystemDefaultPath)
{
    char defaultPath[1024] = "";
    ASSERT_GT(confstr(_CS_PATH, defaultPath, sizeof defaultPath), 1u);
    TempDir dir;
    const std::string app = PackHello(dir, "jre_order se\n");

    testsupport::ProcessOptions options;
    options.unsetEnv = {"PATH", "JRE_HOME", "CLASSPATH", "CLASS_PATH"};
    options.setEnv = {"JAVA_HOME=" + std::string(testsupport::kTestJavaHome), "LAUNCHER_TRACE=1"};
    const testsupport::ProcessResult result = testsupport::RunProcess({app}, options);

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "hello from 17\n");
    const std::vector<std::string> trace = TraceLines(result.err);
    EXPECT_TRUE(HasLine(trace, "runtime s: PATH is not set; searching the system's default path \"" +
                                   std::string(defaultPath) + "\""))
        << Joined(trace);
    EXPECT_FALSE(std::any_of(trace.begin(), trace.end(), [](const std::string& line) {
        return line.rfind("probe /:", 0) == 0;
    })) << Joined(trace);
}

// ---- Relative class path entries taken from the working directory ----

TEST(ClassPathE2E, WorkingDirectoryEntriesAreTraced)
{
    TempDir dir;
    const std::string app = PackHello(dir, "jvmdll " + std::string(testsupport::kTestLibJvm) +
                                               "\nclasspath here.jar:w.jar\nlibs wl\n");
    testsupport::WriteFile(dir / "app/here.jar", "");
    testsupport::WriteFile(dir / "work/w.jar", "");
    testsupport::WriteFile(dir / "work/wl/x.jar", "");

    testsupport::ProcessOptions options;
    options.setEnv = {"LAUNCHER_TRACE=1"};
    options.unsetEnv = {"CLASSPATH", "CLASS_PATH"};
    options.cwd = dir / "work";
    const testsupport::ProcessResult result = testsupport::RunProcess({app}, options);

    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> trace = TraceLines(result.err);
    const std::string work = dir / "work/";
    EXPECT_TRUE(HasLine(trace, "w.jar: not beside the executable, taken from the working directory: " + work + "w.jar"))
        << Joined(trace);
    EXPECT_TRUE(HasLine(trace, "wl: not beside the executable, taken from the working directory: " + work + "wl"))
        << Joined(trace);
    EXPECT_TRUE(HasLine(trace, "class path " + app + ":" + dir / "app/here.jar:" + work + "w.jar:" + work + "wl/x.jar"))
        << Joined(trace);
    // One line for each entry taken from there, and none for the entry beside the executable.
    EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                            [](const std::string& line) { return line.find("taken from the working directory") != std::string::npos; }),
              2);
}

}  // namespace
