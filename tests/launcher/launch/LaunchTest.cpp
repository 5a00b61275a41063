// Generated executables of a probe application, run as a user would run them: what Java
// received, the message line on standard error and the exit status.
#include "LaunchFixture.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

using namespace testsupport;

namespace {

// Default jar of MakeApp; LoaderErrorPrecedesTheMessage also uses it as a jvmdll that cannot load
// and looks for its path in the loader's error.
const char* const kProbeJar = LAUNCH_PROBE_JAR;

// ---- Every result of a launch: status and the last line on standard error ----

struct ResultCase {
    const char* name;
    const char* settings;
    int status;
    const char* lastLine;  // "{version}" is the runtime's java.version
};

// Lets gtest print a failing case by its name instead of the raw bytes of the struct.
void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

class LaunchResultTest : public LaunchTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(LaunchResultTest, ExitsWithItsMessage)
{
    const ResultCase& c = GetParam();
    // MakeApp fills the markers {jvm}, {jar}, {fake}, {noentry} and {dir} of the settings; only
    // {version} in the expected line is left for the Fill below.
    ProcessResult result = RunProcess({MakeApp(c.settings)});
    EXPECT_EQ(result.status, c.status) << result.err;
    // Only the last line is compared, because for LibraryNotLoadable the loader's own error comes
    // on the line before it (see LoaderErrorPrecedesTheMessage); {version} becomes the test
    // runtime's java.version.
    EXPECT_EQ(LastLine(result.err), Fill(c.lastLine, {{"version", TestJavaVersion()}}));
    // Every case fails before main runs, so standard output stays empty.
    EXPECT_EQ(result.out, "");
}

// The statuses are the launcher's codes: 1 no runtime, 2 library unusable, 4 creation failed, 5
// version unreadable, 6 too low, 7 class not found, 8 no main, 12 too high. VersionTooHigh's last
// line is the bare number 12, and the too-low message repeats the bound as it was written, even
// past 64 bits.
const ResultCase kResultCases[] = {
    {"RuntimeNotFound", "mainclass probe.Probe\njre_order c\n", 1, "Java Runtime Environment not found."},
    {"LibraryNotLoadable", "mainclass probe.Probe\njvmdll {jar}\n", 2, "Java Runtime Environment not valid."},
    {"LibraryWithoutEntry", "mainclass probe.Probe\njvmdll {noentry}\n", 2, "Java Runtime Environment not valid."},
    // a malformed value is refused although unknown options are ignored
    {"CreationFails", "mainclass probe.Probe\njvmdll {jvm}\noption -XX:MaxHeapSize=abc\n", 4,
     "Java Virtual Machine starts failed."},
    {"VersionUnreadable", "mainclass probe.Probe\njvmdll {fake}\nminjre 1.6\n", 5, "Can not get the virtual machine version."},
    {"VersionTooLow", "mainclass probe.Probe\njvmdll {jvm}\nminjre 99\n", 6,
     "Java virtual machine version {version} is too low, require 99 or higher."},
    // The classpath line lets launcher-pack accept a class the jar does not hold.
    {"ClassMissing", "mainclass probe.NoSuchClass\nclasspath {dir}/none.jar\njvmdll {jvm}\n", 7,
     "The main startup class could not be found."},
    {"MainClassEmpty", "jvmdll {jvm}\n", 7, "The main startup class could not be found."},
    {"MainMethodMissing", "mainclass probe.NoMain\njvmdll {jvm}\n", 8,
     "The main startup class is not valid, main method missing."},
    {"VersionTooHigh", "mainclass probe.Probe\njvmdll {jvm}\nmaxjre 1.8\n", 12, "12"},
    // A field too large for 32 bits is larger than every version, in both builds.
    {"LowerBoundPast32Bits", "mainclass probe.Probe\njvmdll {jvm}\nminjre 4294967313\n", 6,
     "Java virtual machine version {version} is too low, require 4294967313 or higher."},
    {"LowerBoundPast64Bits", "mainclass probe.Probe\njvmdll {jvm}\nminjre 99999999999999999999999\n", 6,
     "Java virtual machine version {version} is too low, require 99999999999999999999999 or higher."},
    // Without bounds the version is never asked for: the JVM that cannot tell it gets as far
    // as the main class.
    {"NoBoundsNoVersionQuery", "mainclass probe.Probe\njvmdll {fake}\n", 7, "The main startup class could not be found."},
};

// The lambda names each instance after its case, e.g.
// Results/LaunchResultTest.ExitsWithItsMessage/VersionTooLow; gtest needs these names to be unique
// and made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Results, LaunchResultTest, ::testing::ValuesIn(kResultCases),
                         [](const ::testing::TestParamInfo<ResultCase>& info) { return std::string(info.param.name); });

// The JVM ends the process itself when it cannot start with what it was given: status 1 and its
// own explanation, as under java, and no line of the launcher's.
class JvmEndsStartupTest : public LaunchTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(JvmEndsStartupTest, WithStatusOne)
{
    // The parameter is one JVM option placed after the option keyword, so each value reaches the
    // JVM's creation unchanged.
    ProcessResult result = RunProcess({MakeApp(std::string("mainclass probe.Probe\njvmdll {jvm}\noption ") + GetParam())});
    EXPECT_EQ(result.status, 1);
    // Output and error are searched together, so the check holds whichever stream the JVM writes
    // its explanation to.
    EXPECT_TRUE(Contains(result.out + result.err, "Error occurred during initialization of ")) << result.out << result.err;
    // The status-4 line of CreationFails must be absent, because the process ended inside the JVM
    // and not through the launcher's failed-creation path.
    EXPECT_FALSE(Contains(result.err, "Java Virtual Machine starts failed.")) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Options, JvmEndsStartupTest,
                         ::testing::Values("-Xmx1k", "-javaagent:/nonexistent/agent.jar", "--add-modules=bogus"));

TEST_F(LaunchTest, LoaderErrorPrecedesTheMessage)
{
    // With {jar} as jvmdll, the file exists but is no shared library, so loading it fails with the
    // loader's own text.
    ProcessResult result = RunProcess({MakeApp("mainclass probe.Probe\njvmdll {jar}\n")});
    std::vector<std::string> lines = Lines(result.err);
    // There must be exactly two lines: the loader's error naming the jar, then the launcher's
    // status-2 message.
    ASSERT_EQ(lines.size(), 2u) << result.err;
    EXPECT_NE(lines[0].find(kProbeJar), std::string::npos) << lines[0];
}

TEST_F(LaunchTest, ExceptionOutOfMainGivesStatusOneWithoutMessage)
{
    // probe.Thrower prints one line and then throws, and Java's own handler writes the exception
    // and its stack trace.
    ProcessResult result = RunProcess({MakeApp("mainclass probe.Thrower\njvmdll {jvm}\n")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "before the throw\n");
    EXPECT_NE(result.err.find("java.lang.IllegalStateException: boom from main"), std::string::npos) << result.err;
    // The trace's last line must be main's frame, because any launcher message would follow it and
    // fail this check.
    EXPECT_EQ(LastLine(result.err).find("\tat probe.Thrower.main"), 0u) << result.err;
}

// ---- Version bounds that let the application run ----

struct AcceptedBoundsCase {
    const char* name;
    const char* bounds;
};

void PrintTo(const AcceptedBoundsCase& c, std::ostream* os) { *os << c.name; }

class AcceptedBoundsTest : public LaunchTest, public ::testing::WithParamInterface<AcceptedBoundsCase> {};

TEST_P(AcceptedBoundsTest, RunsTheApplication)
{
    // Each bounds text is added after a working main class and JVM, so only the bounds decide
    // whether the launch goes on.
    ProcessResult result = RunProcess({MakeApp(std::string("mainclass probe.Probe\njvmdll {jvm}\n") + GetParam().bounds)});
    EXPECT_EQ(result.status, 0) << result.err;
    // Standard error must be empty: an accepted bound prints no warning.
    EXPECT_EQ(result.err, "");
    // probe.Probe prints "argc=" with its argument count, so exactly one "argc=0" line shows that
    // main ran with no arguments.
    EXPECT_EQ(LinesWith(result.out, "argc="), std::vector<std::string>{"argc=0"});
}

// SameMajor and SameMinor rely on the test runtime being Java 17, with minjre 17.0 and maxjre
// 17.0.99_1 admitting it. Bounds that are not numbers, upper bounds past 32 or 64 bits, and a
// negative lower bound all still let the application run.
INSTANTIATE_TEST_SUITE_P(Bounds, AcceptedBoundsTest,
                         ::testing::Values(AcceptedBoundsCase{"OldLowerBound", "minjre 1.6\n"},
                                           AcceptedBoundsCase{"HighUpperBound", "maxjre 99\n"},
                                           AcceptedBoundsCase{"SameMajor", "minjre 17\nmaxjre 17\n"},
                                           AcceptedBoundsCase{"SameMinor", "minjre 17.0\nmaxjre 17.0.99_1\n"},
                                           AcceptedBoundsCase{"BoundNotANumber", "minjre abc\nmaxjre x1\n"},
                                           AcceptedBoundsCase{"UpperBoundPast32Bits", "maxjre 4294967296\n"},
                                           AcceptedBoundsCase{"UpperBoundPast64Bits", "maxjre 99999999999999999999999\n"},
                                           AcceptedBoundsCase{"NegativeLowerBound", "minjre -4294967296\n"}),
                         [](const ::testing::TestParamInfo<AcceptedBoundsCase>& info) { return std::string(info.param.name); });

// ---- Message overrides, as the user sees them ----

struct MessageCase {
    const char* name;
    const char* external;  // app.cfg beside the executable, "" for none
    const char* settings;
    const char* err;       // the whole of standard error; "{version}" is java.version
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class MessageOverrideTest : public LaunchTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(MessageOverrideTest, PrintsTheOverride)
{
    const MessageCase& c = GetParam();
    // The override file is written after packing, beside the executable as app.cfg, so it is read
    // at launch and not packed.
    std::string app = MakeApp(c.settings);
    if (*c.external)
        WriteFile(app + ".cfg", c.external);
    ProcessResult result = RunProcess({app});
    // The whole of standard error is compared, so the message must be its only line; Fill puts the
    // runtime's version into {version}.
    EXPECT_EQ(result.err, Fill(c.err, {{"version", TestJavaVersion()}}));
}

const MessageCase kMessageCases[] = {
    {"NoOverride", "", "jre_order c\n", "Java Runtime Environment not found.\n"},
    {"Override", "", "jre_order c\nmessage 1=Kein Java\n", "Kein Java\n"},
    {"FirstOverrideWins", "", "jre_order c\nmessage 1=Kein Java\nmessage 1=other\n", "Kein Java\n"},
    {"ExternalOverrideFirst", "message 1=from the cfg\n", "jre_order c\nmessage 1=embedded\n", "from the cfg\n"},
    {"BadNumbersSkipped", "", "jre_order c\nmessage 0=a\nmessage -1=b\nmessage abc=c\nmessage 4294967297=d\nmessage 01=right\n",
     "right\n"},
    {"Unescaped", "", "jre_order c\nmessage 1=one\\ntwo \\\\ end\\\n", "one\ntwo \\ end\n"},
    {"PercentPercent", "", "jre_order c\nmessage 1=100%% sure\n", "100% sure\n"},
    {"ExportedVariable", "", "jre_order c\nexport T_WHO=nobody\nmessage 1=%T_WHO% found $T_WHO\n", "nobody found nobody\n"},
    {"OtherMessagesUnformatted", "", "jre_order c\nmessage 1=%s %d\n", "%s %d\n"},
    {"TwelveFormatted", "", "jvmdll {jvm}\nmaxjre 1.8\nmessage 12=Java %s is newer than %s%s\n",
     "Java {version} is newer than 1.8\n"},
    // '%%' is one '%' after expansion, so a formatted text spells a percent sign '%%%%'
    {"SixWithFiveStrings", "", "jvmdll {jvm}\nminjre 99\nmessage 6=[%s][%s][%s][%s][%s] 100%%%%\n",
     "[{version}][99][][][] 100%\n"},
    // Texts that would read arguments that are not there are printed as they are.
    {"SixWithOtherConversion", "", "jvmdll {jvm}\nminjre 99\nmessage 6=%s %d %n\n", "%s %d %n\n"},
    {"SixWithSixStrings", "", "jvmdll {jvm}\nminjre 99\nmessage 6=%s%s%s%s%s%s\n", "%s%s%s%s%s%s\n"},
    {"TwelveWithTrailingPercent", "", "jvmdll {jvm}\nmaxjre 1.8\nmessage 12=%s 50%\n", "%s 50%\n"},
};

INSTANTIATE_TEST_SUITE_P(Messages, MessageOverrideTest, ::testing::ValuesIn(kMessageCases),
                         [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// ---- What Java receives ----

// Runs a probe class with the settings (main class and JVM given) and returns its output:
// probe.Probe shows arguments, T_ variables and properties, probe.JvmArgs the JVM's options.
class ProbeTest : public LaunchTest {
protected:
    // Packs mainClass with the test JVM plus settings, runs it with args after the executable and
    // expects status 0, so callers only need to look at the output.
    ProcessResult RunClass(const std::string& mainClass, const std::string& settings,
                           const std::vector<std::string>& args = {}, const ProcessOptions& options = {})
    {
        std::vector<std::string> argv{MakeApp("mainclass " + mainClass + "\njvmdll {jvm}\n" + settings)};
        argv.insert(argv.end(), args.begin(), args.end());
        ProcessResult result = RunProcess(argv, options);
        EXPECT_EQ(result.status, 0) << result.err;
        return result;
    }

    ProcessResult RunProbe(const std::string& settings, const std::vector<std::string>& args = {},
                           const ProcessOptions& options = {})
    {
        return RunClass("probe.Probe", settings, args, options);
    }
};

TEST_F(ProbeTest, ExportRules)
{
    ProcessOptions options;
    // T_OLD is inherited so that $T_OLD in the settings can be shown to expand to its value at
    // start.
    options.setEnv = {"T_OLD=old"};
    // T_NOEQ is removed first, so its missing env line shows that an export without '=' sets
    // nothing.
    options.unsetEnv = {"T_NOEQ"};
    ProcessResult result = RunProbe("export T_SPACED=   value\n"
                                    "export T_TAB=\t\tv\n"
                                    "export T_NAME =v\n"
                                    "export T_NOEQ\n"
                                    "export T_TWICE=first\n"
                                    "export T_TWICE=second\n"
                                    "export T_OLD=$T_OLD:new\n"
                                    "export T_EMPTY=\n",
                                    {}, options);
    // Leading spaces and tabs of a value are dropped, a space before '=' stays part of the name,
    // the later T_TWICE wins, and T_EMPTY is set even though it is empty; the lines are in name
    // order, as the probe prints them.
    EXPECT_EQ(LinesWith(result.out, "env:"), (std::vector<std::string>{
                                                  "env:[T_EMPTY]=[]",
                                                  "env:[T_NAME ]=[v]",
                                                  "env:[T_OLD]=[old:new]",
                                                  "env:[T_SPACED]=[value]",
                                                  "env:[T_TAB]=[v]",
                                                  "env:[T_TWICE]=[second]",
                                              }));
}

TEST_F(ProbeTest, ExportedJavaHomeIsSearched)
{
    ProcessOptions options;
    // Both runtime variables are removed, so only the exported JAVA_HOME can let search order e
    // find the runtime.
    options.unsetEnv = {"JAVA_HOME", "JRE_HOME"};
    std::string settings = Fill("mainclass probe.Probe\njre_order e\nexport JAVA_HOME={home}\n", Markers());
    ProcessResult found = RunProcess({MakeApp(settings)}, options);
    EXPECT_EQ(found.status, 0) << found.err;

    // MakeApp repacks dir/app after the first run has ended; without the export the same order
    // finds nothing, and the launch ends with status 1, runtime not found.
    ProcessResult withoutExport = RunProcess({MakeApp("mainclass probe.Probe\njre_order e\n")}, options);
    EXPECT_EQ(withoutExport.status, 1);
}

// The JVM leaves -Djava.class.path out of the input arguments it reports; the class path
// option shows its place by overriding the one from the settings.
TEST_F(ProbeTest, SettingOptionsComeBeforeTheThreeBuiltIn)
{
    // This is the path MakeApp packs to, which the launcher passes both as plm.app.path and as the
    // class path.
    std::string app = dir / "app";
    ProcessResult result = RunClass("probe.JvmArgs", "option -Dt.first=1\n"
                                                     "option -Xss2m\n"
                                                     "option -Dapplication.home=/nowhere/\n"
                                                     "option -Djava.class.path=/nowhere.jar\n"
                                                     "option -Dt.last=%APPLICATION_HOME%x\n");
    // The settings' options come first and in their own order, with %APPLICATION_HOME% expanded to
    // the home with its trailing slash (dir/x). After them come plm.app.path and application.home,
    // and the second application.home overrides /nowhere/, as the prop line below shows.
    EXPECT_EQ(LinesWith(result.out, "jvmarg:"), (std::vector<std::string>{
                                                     "jvmarg:[-Dt.first=1]",
                                                     "jvmarg:[-Xss2m]",
                                                     "jvmarg:[-Dapplication.home=/nowhere/]",
                                                     "jvmarg:[-Dt.last=" + dir.Path() + "/x]",
                                                     "jvmarg:[-Dplm.app.path=" + app + "]",
                                                     "jvmarg:[-Dapplication.home=" + dir.Path() + "/]",
                                                 }));
    // The settings' -Djava.class.path=/nowhere.jar is overridden by the built-in class path, which
    // is the executable itself.
    EXPECT_EQ(LinesWith(result.out, "prop:[java.class.path]"), std::vector<std::string>{"prop:[java.class.path]=[" + app + "]"});
    EXPECT_EQ(LinesWith(result.out, "prop:[application.home]"),
              std::vector<std::string>{"prop:[application.home]=[" + dir.Path() + "/]"});
}

TEST_F(ProbeTest, WithoutOptionsOnlyTheThreeBuiltIn)
{
    std::string app = dir / "app";
    ProcessResult result = RunClass("probe.JvmArgs", "");
    EXPECT_EQ(LinesWith(result.out, "jvmarg:"), (std::vector<std::string>{
                                                     "jvmarg:[-Dplm.app.path=" + app + "]",
                                                     "jvmarg:[-Dapplication.home=" + dir.Path() + "/]",
                                                 }));
    EXPECT_EQ(LinesWith(result.out, "prop:[java.class.path]"), std::vector<std::string>{"prop:[java.class.path]=[" + app + "]"});
}

TEST_F(ProbeTest, PropertiesAreSetAfterCreation)
{
    ProcessResult result = RunProbe("option -Dt.win=from-option\n"
                                    "option -Dt.kept=option-only\n"
                                    "property t.win=from-property\n"
                                    "property t.flag\n"
                                    "property t.eq=a=b\n"
                                    "property t.home=%APPLICATION_HOME%\n");
    // t.win's property value replaces the option's, t.flag without '=' is set empty, t.eq keeps
    // everything after its first '=', and %APPLICATION_HOME% expands with its trailing slash.
    EXPECT_EQ(LinesWith(result.out, "prop:[t."), (std::vector<std::string>{
                                                      "prop:[t.eq]=[a=b]",
                                                      "prop:[t.flag]=[]",
                                                      "prop:[t.home]=[" + dir.Path() + "/]",
                                                      "prop:[t.kept]=[option-only]",
                                                      "prop:[t.win]=[from-property]",
                                                  }));
}

struct ArgumentsCase {
    const char* name;
    std::vector<std::string> commandLine;
    std::vector<std::string> expected;
};

void PrintTo(const ArgumentsCase& c, std::ostream* os) { *os << c.name; }

class ArgumentsTest : public ProbeTest, public ::testing::WithParamInterface<ArgumentsCase> {};

TEST_P(ArgumentsTest, SettingArgumentsComeFirst)
{
    // The settings give three arguments, because "--mode fast" splits at the blank into two; the
    // command line's arguments follow unchanged.
    ProcessResult result = RunProbe("argv -v\nargv --mode fast\n", GetParam().commandLine);
    std::vector<std::string> expected;
    // Each expected argument is wrapped as the probe prints it, so an empty argument shows as
    // arg:[].
    for (const std::string& arg : GetParam().expected)
        expected.push_back("arg:[" + arg + "]");
    EXPECT_EQ(LinesWith(result.out, "arg:"), expected);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ArgumentsTest,
    ::testing::Values(ArgumentsCase{"None", {}, {"-v", "--mode", "fast"}},
                      ArgumentsCase{"Two", {"x", "y"}, {"-v", "--mode", "fast", "x", "y"}},
                      // the launcher takes no options of its own
                      ArgumentsCase{"OptionLike", {"-Xmx1g", "-Dt.x=1", "--help", ""},
                                    {"-v", "--mode", "fast", "-Xmx1g", "-Dt.x=1", "--help", ""}},
                      ArgumentsCase{"Blanks", {"a b", " "}, {"-v", "--mode", "fast", "a b", " "}}),
    [](const ::testing::TestParamInfo<ArgumentsCase>& info) { return std::string(info.param.name); });

TEST_F(ProbeTest, OptionLikeArgumentsChangeNoJvmOption)
{
    std::string app = dir / "app";
    // Option-like command-line arguments reach main only, as ArgumentsTest's OptionLike case
    // shows; the JVM options stay the two built-in ones.
    ProcessResult result = RunClass("probe.JvmArgs", "", {"-Dt.x=1", "-Xmx1g"});
    EXPECT_EQ(LinesWith(result.out, "jvmarg:"), (std::vector<std::string>{
                                                     "jvmarg:[-Dplm.app.path=" + app + "]",
                                                     "jvmarg:[-Dapplication.home=" + dir.Path() + "/]",
                                                 }));
}

struct WorkingDirectoryCase {
    const char* name;
    const char* settings;
    const char* expected;  // Java's user.dir; "{dir}" is the application home, "{cwd}" where it was started
};

void PrintTo(const WorkingDirectoryCase& c, std::ostream* os) { *os << c.name; }

class WorkingDirectoryTest : public ProbeTest, public ::testing::WithParamInterface<WorkingDirectoryCase> {};

TEST_P(WorkingDirectoryTest, UserDirShowsIt)
{
    // A second temporary directory is the start directory, so {cwd} and the application home
    // differ and a relative forcecwd shows which one it is resolved against.
    TempDir started;
    // Both directories get a data subdirectory, so Relative and Absolute each name an existing
    // directory and only the base decides user.dir.
    MakeDirectories(dir / "data");
    MakeDirectories(started / "data");
    ProcessOptions options;
    options.cwd = started.Path();
    ProcessResult result = RunProbe(Fill(GetParam().settings, {{"cwd", started.Path()}}), {}, options);
    std::string expected = Fill(GetParam().expected, {{"dir", dir.Path()}, {"cwd", started.Path()}});
    EXPECT_EQ(LinesWith(result.out, "prop:[user.dir]"), std::vector<std::string>{"prop:[user.dir]=[" + expected + "]"});
}

// Missing shows that a forcecwd naming no existing directory leaves the start directory in place,
// as Empty and Absent do.
INSTANTIATE_TEST_SUITE_P(
    Forcecwd, WorkingDirectoryTest,
    ::testing::Values(WorkingDirectoryCase{"Absent", "", "{cwd}"},
                      WorkingDirectoryCase{"Empty", "forcecwd\n", "{cwd}"},
                      // relative to the application home, not to where it was started
                      WorkingDirectoryCase{"Relative", "forcecwd data\n", "{dir}/data"},
                      WorkingDirectoryCase{"Absolute", "forcecwd {cwd}/data\n", "{cwd}/data"},
                      WorkingDirectoryCase{"Variable", "forcecwd %APPLICATION_HOME%data\n", "{dir}/data"},
                      WorkingDirectoryCase{"Missing", "forcecwd nowhere\n", "{cwd}"}),
    [](const ::testing::TestParamInfo<WorkingDirectoryCase>& info) { return std::string(info.param.name); });

// The working directory that the settings see is the forced one: the built-in PWD, and the
// place of a relative stdout target.
TEST_F(ProbeTest, ForcedDirectoryComesFirst)
{
    MakeDirectories(dir / "data");
    ProcessOptions options;
    // PWD is unset, so %PWD% in the settings can only come from the launcher's own value: the
    // forced directory with a trailing slash.
    options.unsetEnv = {"PWD"};
    std::string app = MakeApp("mainclass probe.Probe\njvmdll {jvm}\nforcecwd data\nproperty t.pwd=%PWD%\nstdout out.log\n");
    ProcessResult result = RunProcess({app}, options);
    EXPECT_EQ(result.status, 0) << result.err;
    // Nothing reaches the caller, because stdout out.log is resolved against the forced data
    // directory, where the file is read below.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(LinesWith(ReadFile(dir / "data/out.log"), "prop:[t.pwd]"),
              std::vector<std::string>{"prop:[t.pwd]=[" + dir.Path() + "/data/]"});
}

// The main class is the packed one: a settings file beside the executable cannot change it.
TEST_F(ProbeTest, MainClassOnlyFromThePackedSettings)
{
    std::string app = MakeApp("mainclass probe.Probe\njvmdll {jvm}\n");
    // An app.cfg naming probe.JvmArgs is written beside the executable; if it changed the main
    // class, jvmarg lines would appear.
    WriteFile(app + ".cfg", "mainclass probe.JvmArgs\n");
    ProcessResult result = RunProcess({app});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(LinesWith(result.out, "argc="), std::vector<std::string>{"argc=0"});
    // No jvmarg lines and a single argc=0 line show that probe.Probe ran.
    EXPECT_EQ(LinesWith(result.out, "jvmarg:"), std::vector<std::string>{});
}

// Property values reach Java as the UTF-8 of the settings, whatever the locale's encoding.
TEST_F(ProbeTest, PropertiesKeepTheirTextInALatin1Locale)
{
    ProcessOptions options;
    // The locale asks for Latin-1 while the settings hold UTF-8 bytes, so any conversion through
    // the locale's encoding would change them.
    options.setEnv = {"LC_ALL=en_US.ISO-8859-1"};
    // The two encoding options make Java print in UTF-8, so the bytes on standard output can be
    // compared with those in the settings.
    ProcessResult result = RunProbe("option -Dfile.encoding=UTF-8\noption -Dsun.stdout.encoding=UTF-8\n"
                                    "property t.text=\xc3\xa4\xe2\x82\xac\n",
                                    {}, options);
    EXPECT_EQ(LinesWith(result.out, "prop:[t.text]"), std::vector<std::string>{"prop:[t.text]=[\xc3\xa4\xe2\x82\xac]"});
}

// The class path Java sees starts with the executable, whose tail holds the application.
TEST_F(ProbeTest, ExecutableIsTheClassPath)
{
    ProcessOptions options;
    // Both class path variables are removed, so nothing from the environment can join the class
    // path.
    options.unsetEnv = {"CLASSPATH", "CLASS_PATH"};
    ProcessResult result = RunProbe("", {}, options);
    std::string app = dir / "app";
    EXPECT_EQ(LinesWith(result.out, "prop:[java.class.path]"), std::vector<std::string>{"prop:[java.class.path]=[" + app + "]"});
    EXPECT_EQ(LinesWith(result.out, "prop:[plm.app.path]"), std::vector<std::string>{"prop:[plm.app.path]=[" + app + "]"});
}

// A process may be started without even a program name; the launch still works.
TEST_F(LaunchTest, EmptyArgumentVector)
{
    std::string app = MakeApp("mainclass probe.Probe\njvmdll {jvm}\nargv only\n");
    std::string output = dir / "out.txt";
    pid_t pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
        // The child's standard output goes to a file, because this process is started by hand
        // instead of through RunProcess.
        int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        // The argument vector holds only the terminating null, so the launcher starts with argc 0
        // and no program name.
        char* const noArguments[] = {nullptr};
        execve(app.c_str(), noArguments, environ);
        // This is reached only if execve fails; _exit skips the exit handlers and buffered output
        // that the forked child copied from the test process.
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // argc=1 counts the one argument from the settings; the empty argument vector added none.
    EXPECT_EQ(LinesWith(ReadFile(output), "arg"), (std::vector<std::string>{"argc=1", "arg:[only]"}));
}

}  // namespace

// ---- The launch trace ----

TEST_F(LaunchTest, TraceNamesEveryDecisionOfAFailedSearch)
{
    // Order ce tries the settings' jvmdll first, which names a file that does not exist, and then
    // JRE_HOME, which is unset below, so the search fails with status 1 and the trace gives both
    // reasons.
    std::string app = MakeApp("mainclass probe.Probe\njre_order ce\njvmdll {dir}/missing.so\n");
    ProcessOptions options;
    // Both 1 here and yes in the next test turn the trace on, while WithoutTraceOnlyTheMessage
    // shows that 0 and an empty value leave it off.
    options.setEnv = {"LAUNCHER_TRACE=1"};
    options.unsetEnv = {"JAVA_HOME", "JRE_HOME"};
    ProcessResult result = RunProcess({app}, options);

    EXPECT_EQ(result.status, 1);
    std::vector<std::string> trace = TraceLines(result.err);
    EXPECT_TRUE(HasLine(trace, "runtime search order \"ce\"")) << result.err;
    EXPECT_TRUE(HasLine(trace, "runtime c: jvmdll " + dir / "missing.so" + " is not a readable file")) << result.err;
    EXPECT_TRUE(HasLine(trace, "runtime e: JRE_HOME is not set")) << result.err;
    EXPECT_TRUE(HasLine(trace, "class path " + app)) << result.err;
    EXPECT_TRUE(HasLine(trace, "result 1")) << result.err;
    // Every line but the message itself belongs to the trace.
    EXPECT_EQ(Lines(result.err).size(), trace.size() + 1) << result.err;
    EXPECT_TRUE(HasLine(Lines(result.err), "Java Runtime Environment not found.")) << result.err;
}

TEST_F(LaunchTest, TraceFollowsASuccessfulLaunch)
{
    std::string app = MakeApp("mainclass probe.Probe\njvmdll {jvm}\noption -Dtraced=yes\n");
    ProcessOptions options;
    options.setEnv = {"LAUNCHER_TRACE=yes"};
    ProcessResult result = RunProcess({app, "a", "b"}, options);

    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<std::string> trace = TraceLines(result.err);
    // The runtime is found through search c, the settings' jvmdll, which is the test runtime's
    // library.
    EXPECT_TRUE(HasLine(trace, std::string("runtime c: ") + kTestLibJvm)) << result.err;
    EXPECT_TRUE(HasLine(trace, "JVM option 1: -Dtraced=yes")) << result.err;
    // The settings' option is number 1 and the class path (the executable) is number 2, so the
    // settings' options come before the built-in ones.
    EXPECT_TRUE(HasLine(trace, "JVM option 2: -Djava.class.path=" + app)) << result.err;
    EXPECT_TRUE(HasLine(trace, "main class probe.Probe with 2 arguments")) << result.err;
    EXPECT_TRUE(HasLine(trace, "result 0")) << result.err;
}

TEST_F(LaunchTest, WithoutTraceOnlyTheMessage)
{
    std::string app = MakeApp("mainclass probe.Probe\njre_order c\n");
    // A variable set to 0 and one set but empty both leave the trace off, so standard error holds
    // only the message line.
    for (const char* setting : {"LAUNCHER_TRACE=0", "LAUNCHER_TRACE="}) {
        ProcessOptions options;
        options.setEnv = {setting};
        ProcessResult result = RunProcess({app}, options);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "Java Runtime Environment not found.\n") << setting;
    }
}
