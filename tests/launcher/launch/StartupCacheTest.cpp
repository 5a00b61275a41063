// The startup cache seen from generated executables: the same bytes and status as without it,
// on the run that creates the archive and on the runs that use it, whatever happens to the
// archive or its folder. On Java 17 (dynamic archives) and, where installed, Java 25 (AOT caches).
#include "LaunchFixture.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

using namespace testsupport;

namespace {

const char* const kParityJar = LAUNCH_PARITY_JAR;

// The names in folder, sorted.
std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* directory = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(directory))
            if (entry->d_name[0] != '.')
                names.push_back(entry->d_name);
        closedir(directory);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The archives in folder: names that end in ".jsa" or ".aot".
std::vector<std::string> Archives(const std::string& folder)
{
    std::vector<std::string> archives;
    for (const std::string& name : FolderEntries(folder))
        if (EndsWith(name, ".jsa") || EndsWith(name, ".aot"))
            archives.push_back(name);
    return archives;
}

class StartupCacheTest : public LaunchTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        m_home = GetParam() <= 17 ? kTestJavaHome : FindJavaHome(GetParam());
        if (m_home.empty())
            GTEST_SKIP() << "no Java " << GetParam() << " for this processor under /usr/lib/jvm";
    }

    // Packs the class with the settings (runtime and main class given) into dir/name.
    std::string Make(const std::string& mainClass, const std::string& settings, const std::string& name = "app",
                     const std::string& jar = kParityJar)
    {
        PackRequest request;
        request.jar = jar;
        request.settings = "mainclass " + mainClass + "\njvmdll " + m_home + "/lib/server/libjvm.so\n" + settings;
        request.output = dir / name;
        Pack(request);
        return dir / name;
    }

    // Runs with the trace on; the trace lines are kept apart from standard error.
    ProcessResult Run(const std::vector<std::string>& command, std::vector<std::string>& trace)
    {
        ProcessOptions options;
        options.setEnv = {"LAUNCHER_TRACE=1"};
        ProcessResult result = RunProcess(command, options);
        trace.clear();
        std::string err;
        for (const std::string& line : Lines(result.err)) {
            if (line.compare(0, 10, "launcher: ") == 0)
                trace.push_back(line.substr(10));
            else
                err += line + "\n";
        }
        result.err = err;
        return result;
    }

    // Runs app once to create its archive in m_cache; the archive's path, or "" (failed).
    std::string CreateArchive(const std::string& app)
    {
        std::vector<std::string> trace;
        EXPECT_EQ(Run({app}, trace).status, 0);
        std::vector<std::string> archives = Archives(m_cache);
        EXPECT_EQ(archives.size(), 1u);
        return archives.size() == 1 ? m_cache + "/" + archives[0] : "";
    }

    static bool Traced(const std::vector<std::string>& trace, const std::string& start)
    {
        return std::any_of(trace.begin(), trace.end(),
                           [&](const std::string& line) { return line.compare(0, start.size(), start) == 0; });
    }

    std::string m_home;
    std::string m_cache = dir / "cache";
};

struct SameCase {
    const char* name;
    const char* mainClass;
    std::vector<std::string> arguments;
};

const SameCase kSameCases[] = {
    {"Output", "parity.Chatty", {"3"}},
    {"SystemExit", "parity.ExitsWith", {"42"}},
    {"ExceptionOutOfMain", "parity.Throws", {}},
};

// Without the cache, on the run that creates it, and on two runs that use it: the same bytes
// and the same status.
TEST_P(StartupCacheTest, NeverChangesWhatTheApplicationShows)
{
    for (const SameCase& c : kSameCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> trace;
        std::vector<std::string> plain = {Make(c.mainClass, "", "plain")};
        std::vector<std::string> cached = {Make(c.mainClass, "startupcache " + m_cache + "/" + c.name + "\n", "cached")};
        plain.insert(plain.end(), c.arguments.begin(), c.arguments.end());
        cached.insert(cached.end(), c.arguments.begin(), c.arguments.end());
        ProcessResult reference = Run(plain, trace);
        EXPECT_TRUE(Traced(trace, "startup cache: off"));
        const char* expected[] = {"startup cache: created ", "startup cache: using ", "startup cache: using "};
        for (const char* step : expected) {
            ProcessResult result = Run(cached, trace);
            EXPECT_EQ(result.status, reference.status) << step;
            EXPECT_EQ(result.out, reference.out) << step;
            EXPECT_EQ(result.err, reference.err) << step;
            EXPECT_TRUE(Traced(trace, step)) << step;
        }
        EXPECT_EQ(Archives(m_cache + "/" + c.name).size(), 1u);
    }
}

// A folder of its own for each executable under "auto", and nothing else there afterwards.
TEST_P(StartupCacheTest, AutoFolderUnderTheUsersCache)
{
    std::string app = Make("parity.Chatty", "startupcache auto\n", "tool");
    ProcessOptions options;
    options.setEnv = {"XDG_CACHE_HOME=" + dir / "xdg"};
    EXPECT_EQ(RunProcess({app}, options).status, 0);
    std::vector<std::string> entries = FolderEntries(dir / "xdg/tool");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(EndsWith(entries[0], GetParam() >= 25 ? ".aot" : ".jsa")) << entries[0];

    options.setEnv = {"HOME=" + dir / "home"};
    options.unsetEnv = {"XDG_CACHE_HOME"};
    EXPECT_EQ(RunProcess({app}, options).status, 0);
    EXPECT_EQ(Archives(dir / "home/.cache/tool").size(), 1u);
}

// An archive cut short is never given to the JVM (a cut dynamic archive crashes Java 17): it is
// removed and made again.
TEST_P(StartupCacheTest, ArchiveCutShortIsMadeAgain)
{
    std::string app = Make("parity.Chatty", "startupcache " + m_cache + "\n");
    std::string archive = CreateArchive(app);
    ASSERT_FALSE(archive.empty());
    ASSERT_EQ(truncate(archive.c_str(), 100000), 0);

    std::vector<std::string> trace;
    ProcessResult result = Run({app}, trace);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "out 0\n");
    EXPECT_EQ(result.err, "err 0\n");
    EXPECT_TRUE(Traced(trace, "startup cache: removing " + archive));
    EXPECT_TRUE(Traced(trace, "startup cache: created "));
}

// An archive whose bytes were damaged: the JVM refuses it without a word.
TEST_P(StartupCacheTest, DamagedArchiveIsRefusedQuietly)
{
    std::string app = Make("parity.Chatty", "startupcache " + m_cache + "\n");
    std::string archive = CreateArchive(app);
    ASSERT_FALSE(archive.empty());
    std::string bytes = ReadFile(archive);
    std::fill(bytes.begin(), bytes.begin() + 4096, '\x5a');
    chmod(archive.c_str(), 0644);
    WriteFile(archive, bytes);

    std::vector<std::string> trace;
    ProcessResult result = Run({app}, trace);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "out 0\n");
    EXPECT_EQ(result.err, "err 0\n");
    EXPECT_TRUE(Traced(trace, "startup cache: using " + archive));
}

// A folder that cannot be made (a file lies in the way): the launch goes on without a cache.
TEST_P(StartupCacheTest, FolderThatCannotBeMade)
{
    WriteFile(dir / "file", "in the way");
    std::string app = Make("parity.Chatty", "startupcache %APPLICATION_HOME%file/cache\n");
    std::vector<std::string> trace;
    ProcessResult result = Run({app}, trace);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "out 0\n");
    EXPECT_TRUE(Traced(trace, "startup cache: skipped, the folder " + dir / "file/cache/ cannot be made")) << result.err;
}

// A disk too full for an archive: the JVM would end the run when it cannot write one, so the
// run does not create one. The folder lies on a small file system of a mount namespace.
TEST_P(StartupCacheTest, FullDiskCreatesNothing)
{
    MakeDirectories(m_cache);
    std::string app = Make("parity.Chatty", "startupcache " + m_cache + "\n");
    std::string mount = "/bin/mount -t tmpfs -o size=1m,mode=0700 tmpfs " + m_cache;
    if (RunProcess({"/usr/bin/unshare", "--mount", "/bin/sh", "-c", mount}).status != 0)
        GTEST_SKIP() << "no mount namespace can be made here (needs unshare and the right to mount)";
    ProcessOptions options;
    options.setEnv = {"LAUNCHER_TRACE=1"};
    ProcessResult result =
        RunProcess({"/usr/bin/unshare", "--mount", "/bin/sh", "-c", mount + " && exec \"$0\"", app}, options);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "out 0\n");
    EXPECT_TRUE(Contains(result.err, "launcher: startup cache: not created, only 1 MiB are free in " + m_cache + "/\n"))
        << result.err;
}

// A folder the user cannot write: the JVM would end the run when it cannot write its archive,
// so the run does not create one. As root every folder is writable: the run is made as nobody.
TEST_P(StartupCacheTest, FolderThatCannotBeWritten)
{
    if (geteuid() == 0 && access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "root writes every folder, and setpriv is missing to drop that right";
    MakeDirectories(m_cache);
    ASSERT_EQ(chmod(m_cache.c_str(), 0555), 0);
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    std::string app = Make("parity.Chatty", "startupcache " + m_cache + "\n");
    std::vector<std::string> command = {app};
    if (geteuid() == 0)
        command.insert(command.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    std::vector<std::string> trace;
    ProcessResult result = Run(command, trace);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "out 0\n");
    EXPECT_EQ(result.err, "err 0\n");
    EXPECT_TRUE(Traced(trace, "startup cache: not created, " + m_cache + "/ cannot be written"))
        << testing::PrintToString(trace);
}

// Several first runs at once each create an archive under a name of their own; one of them
// takes the archive's place, and no temporary file is left.
TEST_P(StartupCacheTest, FirstRunsAtOnce)
{
    std::string app = Make("parity.Chatty", "startupcache " + m_cache + "\n");
    std::vector<RunningProcess> runs;
    for (int i = 0; i < 4; ++i)
        runs.push_back(StartProcess({app, "2"}));
    for (RunningProcess& run : runs) {
        ProcessResult result = WaitProcess(run);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, "out 0\nout 1\n");
    }
    std::vector<std::string> trace;
    EXPECT_EQ(Run({app}, trace).out, "out 0\n");
    EXPECT_TRUE(Traced(trace, "startup cache: using ")) << testing::PrintToString(trace);
    EXPECT_EQ(Archives(m_cache).size(), 1u) << testing::PrintToString(FolderEntries(m_cache));
    EXPECT_EQ(FolderEntries(m_cache).size(), 1u) << testing::PrintToString(FolderEntries(m_cache));
}

// The executable packed again with another jar at the same path: the old archive goes.
TEST_P(StartupCacheTest, RepackedExecutable)
{
    std::string app = Make("parity.Chatty", "startupcache " + m_cache + "\n");
    std::vector<std::string> trace;
    ASSERT_EQ(Run({app}, trace).status, 0);
    std::vector<std::string> before = Archives(m_cache);
    ASSERT_EQ(before.size(), 1u);

    Make("probe.Probe", "startupcache " + m_cache + "\n", "app", LAUNCH_PROBE_JAR);
    ProcessResult result = Run({app}, trace);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(LinesWith(result.out, "argc="), std::vector<std::string>{"argc=0"});
    EXPECT_TRUE(Traced(trace, "startup cache: removing " + m_cache + "/" + before[0]));
    std::vector<std::string> after = Archives(m_cache);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NE(after[0], before[0]);
}

// An archive on the class path changed while the executable stayed as it was: a new archive.
TEST_P(StartupCacheTest, ClassPathArchiveChanged)
{
    std::string extra = dir / "extra.jar";
    WriteFile(extra, ReadFile(LAUNCH_PROBE_JAR));
    std::string app = Make("parity.Chatty", "startupcache " + m_cache + "\nclasspath " + extra + "\n");
    std::vector<std::string> trace;
    ASSERT_EQ(Run({app}, trace).status, 0);
    WriteFile(extra, ReadFile(kParityJar));

    ProcessResult result = Run({app}, trace);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "out 0\n");
    EXPECT_EQ(result.err, "err 0\n");
    EXPECT_TRUE(Traced(trace, "startup cache: removing ")) << testing::PrintToString(trace);
    EXPECT_TRUE(Traced(trace, "startup cache: created ")) << testing::PrintToString(trace);
}

// The cache keeps the JVM's messages about archives quiet, not the user's own logging, not
// even of archives: its options come before the settings' own.
TEST_P(StartupCacheTest, UsersLoggingStillPrints)
{
    // Java 25 logs its archives under the tag aot, which Java 17 does not know.
    std::string tag = GetParam() >= 25 ? "aot" : "cds";
    std::string app = Make("parity.Chatty", "startupcache " + m_cache + "\noption -Xlog:gc\noption -Xlog:" + tag + "\n");
    std::vector<std::string> trace;
    for (const char* step : {"startup cache: created ", "startup cache: using "}) {
        ProcessResult result = Run({app}, trace);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(Contains(result.out, "[gc] Using ")) << step << result.out;
        EXPECT_TRUE(Contains(result.out, "[" + tag + "]")) << step << result.out;
        EXPECT_TRUE(Traced(trace, step)) << step;
    }
}

INSTANTIATE_TEST_SUITE_P(Runtimes, StartupCacheTest, ::testing::Values(17, 25),
                         [](const ::testing::TestParamInfo<int>& info) { return "Java" + std::to_string(info.param); });

}  // namespace
