// FindJavaRuntime and its sources over fixture runtimes, with a test PATH and environment.
#include "JreFixture.h"
#include "TestSupport.h"

#include "jre/JavaOnPath.h"
#include "jre/JvmLibrary.h"
#include "jre/RuntimeSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <elf.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::TempDir;

#define CPU LAUNCHER_CPU_DIR

// One runtime per source, so that the result tells which source answered.
const char kSourceC[] = "{tmp}/c/libjvm.so";
const char kSourceB[] = "{app}./jre/lib/server/libjvm.so";
const char kSourceS[] = "{tmp}/sjdk/bin/../lib/server/libjvm.so";
const char kSourceE[] = "{tmp}/ejdk/lib/server/libjvm.so";
const char kJvmdll[] = "jvmdll {tmp}/c/libjvm.so\n";

// Fixture for the runtime search tests: each test gets a fresh temporary directory with an
// application home and a working directory below it. All environment changes go through one
// object, and PATH points at a directory without java, so that nothing of the machine running the
// tests can answer.
class RuntimeSearch : public testing::Test {
protected:
    // JRE_HOME and JAVA_HOME are cleared and PATH narrowed before any test places its sources, so
    // the letter e and s sources see only what the test itself sets.
    void SetUp() override
    {
        // The application and working directories exist even in tests that place nothing in them,
        // so a relative setting can be tried under both.
        testsupport::MakeDirectories(m_app);
        testsupport::MakeDirectories(m_work);
        m_environment.Unset("JRE_HOME");
        m_environment.Unset("JAVA_HOME");
        UsePath("");
    }

    // The search path: directory (below the test's directory, if any), then one without java.
    void UsePath(const std::string& directory)
    {
        // The "empty" entry stands last in every PATH set here, as a directory that holds no java
        // command.
        const std::string empty = m_dir / "empty";
        // For example, UsePath("spath") gives "<tmp>/spath:<tmp>/empty", and UsePath("") gives
        // just "<tmp>/empty".
        m_environment.Set("PATH", directory.empty() ? empty : m_dir / directory + ":" + empty);
    }

    // Gives each of the sources c, b, s and e its own library, so that the path returned names the
    // source that answered.
    void PlaceAllSources()
    {
        jretest::PlaceLibrary(Fill(kSourceC));
        jretest::PlaceLibrary(m_app + "jre/lib/server/libjvm.so");
        jretest::PlaceLibrary(m_dir / "sjdk/lib/server/libjvm.so");
        // The s runtime is reached through a link on PATH: spath/java points at sjdk/bin/java, so
        // the library is found beside the link's target and not beside the link.
        jretest::PlaceJavaCommand(m_dir / "sjdk/bin/java");
        // MakeLink takes the target first and the link second.
        jretest::MakeLink(m_dir / "sjdk/bin/java", m_dir / "spath/java");
        UsePath("spath");
        jretest::PlaceLibrary(m_dir / "ejdk/lib/server/libjvm.so");
        // Source e answers through JAVA_HOME, which SetUp cleared.
        m_environment.Set("JAVA_HOME", m_dir / "ejdk");
    }

    // text with {tmp}, {app} and {work} filled in.
    std::string Fill(const std::string& text) const
    {
        // {tmp} is filled in first, then {app} and {work}. For example, "{app}jvm/libjvm.so"
        // becomes m_app followed by "jvm/libjvm.so"; m_app ends in a slash, so no slash is written
        // between them.
        std::string filled = jretest::Substitute(text, "tmp", m_dir.Path());
        filled = jretest::Substitute(filled, "app", m_app);
        return jretest::Substitute(filled, "work", m_work);
    }

    // Runs the whole search with the given settings, after filling in their placeholders, and with
    // the fixture's application and working directories.
    std::string Search(const std::string& settings)
    {
        jretest::TestStore store(Fill(settings), m_app, m_work);
        return FindJavaRuntime(store.Get()).c_str();
    }

    // Asks only the PATH source, with no settings at all.
    std::string SearchPath()
    {
        jretest::TestStore store("", m_app, m_work);
        return FindJvmFromPath(store.Get()).c_str();
    }

    // m_dir is declared before m_app and m_work, which are built from it; members are initialised
    // in the order of declaration, so this order has to stay.
    TempDir m_dir;
    // The trailing slash lets expectations such as "{app}./jre/..." join without a separator.
    const std::string m_app = m_dir / "app/";
    const std::string m_work = m_dir / "work/";
    jretest::ScopedEnvironment m_environment;
};

// ---- Order of the sources ----

struct OrderCase {
    // Settings text as a settings file would hold it, with {tmp}, {app} and {work} still to be
    // filled in.
    const char* name;
    const char* settings;
    // The library expected, in the same placeholder form; "" when no source may answer.
    const char* expected;
};

// Cases show as their names in test listings.
void PrintTo(const OrderCase& test, std::ostream* os) { *os << test.name; }

// With all four sources placed, each case tells which source answers first. "DefaultWithoutJvmdll"
// shows that the default order moves on from c to b when no jvmdll is set. "LetterCWithoutJvmdll"
// yields nothing because c only takes jvmdll. In "JreNamesOnlyTheEnvironment", "JRE" is lowered to
// "jre": j and r name no source and are skipped, so only e is left.
const OrderCase kOrders[] = {
    {"DefaultWhenAbsent", kJvmdll, kSourceC},
    {"DefaultWhenEmpty", "jre_order\njvmdll {tmp}/c/libjvm.so", kSourceC},
    {"DefaultWithoutJvmdll", "", kSourceB},
    {"LetterC", "jre_order c\njvmdll {tmp}/c/libjvm.so", kSourceC},
    {"LetterCWithoutJvmdll", "jre_order c", ""},
    {"LetterB", "jre_order b\njvmdll {tmp}/c/libjvm.so", kSourceB},
    {"LetterS", "jre_order s\njvmdll {tmp}/c/libjvm.so", kSourceS},
    {"LetterE", "jre_order e\njvmdll {tmp}/c/libjvm.so", kSourceE},
    {"LetterI", "jre_order i\njvmdll {tmp}/c/libjvm.so", ""},
    {"UpperCaseLowered", "jre_order E\njvmdll {tmp}/c/libjvm.so", kSourceE},
    {"EnvironmentBeforeBundled", "jre_order eb", kSourceE},
    {"BundledBeforeEnvironment", "jre_order be", kSourceB},
    {"JreNamesOnlyTheEnvironment", "jre_order JRE\njvmdll {tmp}/c/libjvm.so", kSourceE},
    {"NoSourceLettersGiveDefault", "jre_order xyz\njvmdll {tmp}/c/libjvm.so", kSourceC},
    {"DashGivesDefault", "jre_order -\njvmdll {tmp}/c/libjvm.so", kSourceC},
    {"IThenC", "jre_order ic\njvmdll {tmp}/c/libjvm.so", kSourceC},
    {"OtherBytesSkipped", "jre_order i-x s\njvmdll {tmp}/c/libjvm.so", kSourceS},
    {"OrderNotExpanded", "jre_order %XQ%\njvmdll {tmp}/c/libjvm.so", kSourceC},
};

// The fixture combined with one OrderCase per test.
class SearchOrder : public RuntimeSearch, public testing::WithParamInterface<OrderCase> {};

TEST_P(SearchOrder, FirstSourceWithALibraryWins)
{
    // Every source has a library, so any letter that names a source finds one.
    PlaceAllSources();
    // The order is used as written: expanded, "%XQ%" would search only the environment.
    m_environment.Set("XQ", "e");
    // Fill leaves "" as it is, so cases that expect nothing compare against an empty string.
    EXPECT_EQ(Search(GetParam().settings), Fill(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Orders, SearchOrder, testing::ValuesIn(kOrders),
                         [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

// ---- Letter c ----

struct ExplicitCase {
    // Libraries to place, the jvmdll value as written, and the library expected in placeholder
    // form.
    const char* name;
    std::vector<const char*> libraries;  // below the test's directory
    const char* jvmdll;
    const char* expected;
};

void PrintTo(const ExplicitCase& test, std::ostream* os) { *os << test.name; }

// A relative jvmdll is tried under the application home before the working directory.
// "%APPLICATION_HOME%" expands to m_app with its trailing slash, so
// "%APPLICATION_HOME%jvm/libjvm.so" is the same file as "{app}jvm/libjvm.so".
const ExplicitCase kExplicit[] = {
    {"RelativeUnderApplicationHomeFirst", {"app/jvm/libjvm.so", "work/jvm/libjvm.so"}, "jvm/libjvm.so",
     "{app}jvm/libjvm.so"},
    {"RelativeUnderWorkingDirectory", {"work/jvm/libjvm.so"}, "jvm/libjvm.so", "{work}jvm/libjvm.so"},
    // Tests run as root, for whom every existing file is readable: a missing file stands in.
    {"Unreadable", {}, "jvm/libjvm.so", ""},
    {"Absolute", {"elsewhere/libjvm.so"}, "{tmp}/elsewhere/libjvm.so", "{tmp}/elsewhere/libjvm.so"},
    {"Expanded", {"app/jvm/libjvm.so"}, "%APPLICATION_HOME%jvm/libjvm.so", "{app}jvm/libjvm.so"},
};

class ExplicitLibrary : public RuntimeSearch, public testing::WithParamInterface<ExplicitCase> {};

TEST_P(ExplicitLibrary, IsTakenWhenReadable)
{
    // The cases write their library paths relative to the test's directory, so no Fill is needed
    // here.
    for (const char* library : GetParam().libraries)
        jretest::PlaceLibrary(m_dir / library);
    // Every case uses the order c alone, so only jvmdll can answer.
    EXPECT_EQ(Search(std::string("jre_order c\njvmdll ") + GetParam().jvmdll), Fill(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Jvmdll, ExplicitLibrary, testing::ValuesIn(kExplicit),
                         [](const testing::TestParamInfo<ExplicitCase>& info) { return std::string(info.param.name); });

// A jvmdll library is taken as it stands, even when it is an ELF file of the other class that this
// process could not load.
TEST_F(RuntimeSearch, ExplicitLibraryIsNotCheckedForItsClass)
{
    // The class of the other word size, paired with the x86 processor of that size.
    constexpr unsigned char kOtherClass = sizeof(void*) == 8 ? ELFCLASS32 : ELFCLASS64;
    constexpr unsigned short kOtherMachine = sizeof(void*) == 8 ? EM_386 : EM_X86_64;
    jretest::PlaceElfHeader(m_dir / "other/libjvm.so", kOtherClass, kOtherMachine);
    // The jvmdll value is absolute, so it is taken as written.
    EXPECT_EQ(Search("jre_order c\njvmdll {tmp}/other/libjvm.so"), m_dir / "other/libjvm.so");
}

// ---- Letter b ----

struct BundledCase {
    // Libraries to place, the settings lines that follow "jre_order b", and the library expected
    // in placeholder form.
    const char* name;
    std::vector<const char*> libraries;  // below the test's directory
    const char* settings;
    const char* expected;
};

void PrintTo(const BundledCase& test, std::ostream* os) { *os << test.name; }

// When jre is unset or empty, the home is "./jre" under the application home, and the "./" stays
// in the result. A relative jre value is tried under the application home and then under the
// working directory. An unset jre is never looked for in the working directory.
const BundledCase kBundled[] = {
    {"UnsetUnderApplicationHome", {"app/jre/lib/server/libjvm.so", "work/jre/lib/server/libjvm.so"}, "",
     "{app}./jre/lib/server/libjvm.so"},
    // Whoever put a jre/ where the user stands does not choose the runtime.
    {"UnsetNeverFromWorkingDirectory", {"work/jre/lib/server/libjvm.so"}, "", ""},
    {"EmptyIsUnset", {"app/jre/lib/server/libjvm.so"}, "jre", "{app}./jre/lib/server/libjvm.so"},
    {"Relative", {"app/runtime/lib/server/libjvm.so"}, "jre runtime", "{app}runtime/lib/server/libjvm.so"},
    // The application names it: it is taken as other relative settings are.
    {"RelativeOnlyUnderWorkingDirectory", {"work/runtime/lib/server/libjvm.so"}, "jre runtime",
     "{work}runtime/lib/server/libjvm.so"},
    {"Absolute", {"java/lib/" CPU "/server/libjvm.so"}, "jre {tmp}/java", "{tmp}/java/lib/" CPU "/server/libjvm.so"},
    {"Missing", {}, "", ""},
};

class BundledRuntime : public RuntimeSearch, public testing::WithParamInterface<BundledCase> {};

TEST_P(BundledRuntime, IsFoundUnderTheResolvedHome)
{
    // Libraries are placed under app/ or work/, so each case shows which directory the bundled
    // home was resolved against.
    for (const char* library : GetParam().libraries)
        jretest::PlaceLibrary(m_dir / library);
    // An empty settings field leaves only the order line.
    EXPECT_EQ(Search(std::string("jre_order b\n") + GetParam().settings), Fill(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Jre, BundledRuntime, testing::ValuesIn(kBundled),
                         [](const testing::TestParamInfo<BundledCase>& info) { return std::string(info.param.name); });

// Changes the working directory of the test process; the destructor goes back.
class ScopedWorkingDirectory {
public:
    // Records the current directory, falling back to "/" when getcwd fails, and then moves to
    // path.
    explicit ScopedWorkingDirectory(const std::string& path)
    {
        // getcwd writes into this buffer; the string copy made from it outlives it.
        char previous[PATH_MAX];
        m_previous = getcwd(previous, sizeof previous) ? previous : "/";
        // A failed chdir is reported, but the object is still built and its destructor still runs.
        EXPECT_EQ(chdir(path.c_str()), 0) << path;
    }
    // Restores the recorded directory when the scope ends.
    ~ScopedWorkingDirectory() { EXPECT_EQ(chdir(m_previous.c_str()), 0) << m_previous; }
    // Copying is deleted so that exactly one object restores the directory.
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

private:
    // The directory to return to.
    std::string m_previous;
};

// When the executable's directory is unknown, a relative "./jre/" would be the working directory's.
TEST_F(RuntimeSearch, BundledRuntimeNeedsTheExecutablesDirectory)
{
    // A bundled runtime placed where "./jre/" would find it if it were read against the working
    // directory.
    jretest::PlaceLibrary(m_work + "jre/lib/server/libjvm.so");
    ScopedWorkingDirectory inWork(m_work);
    // An empty application home stands for an executable whose directory could not be found.
    jretest::TestStore store("jre_order b", "", m_work);
    // The library in the working directory must not be taken.
    EXPECT_EQ(std::string(FindJavaRuntime(store.Get()).c_str()), "");
}

// ---- Letter e ----

struct EnvironmentCase {
    // jreHome and javaHome take {tmp}; expected is the library in placeholder form, or "" for
    // none.
    const char* name;
    const char* jreHome;   // nullptr: unset
    const char* javaHome;  // nullptr: unset
    const char* expected;
};

void PrintTo(const EnvironmentCase& test, std::ostream* os) { *os << test.name; }

// JRE_HOME is tried before JAVA_HOME, and an empty JRE_HOME, or one holding no library, passes on
// to JAVA_HOME. With the home "{tmp}/jdk/", the library is "{tmp}/jdk/lib/server/libjvm.so" with a
// single slash before lib.
const EnvironmentCase kEnvironments[] = {
    {"JavaHomeAlone", nullptr, "{tmp}/jdk", "{tmp}/jdk/lib/server/libjvm.so"},
    {"EmptyJreHomeSkipped", "", "{tmp}/jdk", "{tmp}/jdk/lib/server/libjvm.so"},
    {"JreHomeFirst", "{tmp}/jre", "{tmp}/jdk", "{tmp}/jre/lib/server/libjvm.so"},
    {"JreHomeWithoutLibrary", "{tmp}/empty", "{tmp}/jdk", "{tmp}/jdk/lib/server/libjvm.so"},
    {"TrailingSlashKept", nullptr, "{tmp}/jdk/", "{tmp}/jdk/lib/server/libjvm.so"},
    {"NeitherSet", nullptr, nullptr, ""},
};

class EnvironmentRuntime : public RuntimeSearch, public testing::WithParamInterface<EnvironmentCase> {};

TEST_P(EnvironmentRuntime, FirstVariableWithALibraryWins)
{
    // Both runtimes and the empty home exist in every case; only the variables differ from case to
    // case.
    jretest::PlaceLibrary(m_dir / "jre/lib/server/libjvm.so");
    jretest::PlaceLibrary(m_dir / "jdk/lib/server/libjvm.so");
    testsupport::MakeDirectories(m_dir / "empty");
    // A null field leaves the variable as SetUp left it, that is, unset.
    if (GetParam().jreHome)
        m_environment.Set("JRE_HOME", Fill(GetParam().jreHome));
    if (GetParam().javaHome)
        m_environment.Set("JAVA_HOME", Fill(GetParam().javaHome));
    EXPECT_EQ(Search("jre_order e"), Fill(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Variables, EnvironmentRuntime, testing::ValuesIn(kEnvironments),
                         [](const testing::TestParamInfo<EnvironmentCase>& info) { return std::string(info.param.name); });

// ---- Letter s ----

struct LinkCase {
    // The PATH directory, the links to make before searching, and the library expected in
    // placeholder form.
    const char* name;
    const char* pathDirectory;                                 // below the test's directory
    // Each pair is a link and its target; a target may hold {tmp} or be relative to the link's
    // directory.
    std::vector<std::pair<const char*, const char*>> links;  // link (below the test's directory), target
    const char* expected;
};

void PrintTo(const LinkCase& test, std::ostream* os) { *os << test.name; }

// Relative link targets are joined to the directory of the link without normalising. For example,
// bin/java -> ../alternatives/java gives {tmp}/bin/../alternatives/java, and its target
// ../sjdk/bin/java gives {tmp}/bin/../alternatives/../sjdk/bin/java. An absolute target replaces
// the path built so far. A loop yields nothing. The last case puts java in a PATH directory whose
// path passes 200 bytes.
const LinkCase kLinkChains[] = {
    {"CommandItself", "sjdk/bin", {}, "{tmp}/sjdk/bin/../lib/server/libjvm.so"},
    {"AbsoluteTargets", "bin", {{"bin/java", "{tmp}/alternatives/java"}, {"alternatives/java", "{tmp}/sjdk/bin/java"}},
     "{tmp}/sjdk/bin/../lib/server/libjvm.so"},
    {"RelativeTargetsFromTheLinksDirectory", "bin",
     {{"bin/java", "../alternatives/java"}, {"alternatives/java", "../sjdk/bin/java"}},
     "{tmp}/bin/../alternatives/../sjdk/bin/../lib/server/libjvm.so"},
    {"RelativeTargetInTheSameDirectory", "bin", {{"bin/java", "java.real"}, {"bin/java.real", "{tmp}/sjdk/bin/java"}},
     "{tmp}/sjdk/bin/../lib/server/libjvm.so"},
    {"Loop", "bin", {{"bin/java", "java2"}, {"bin/java2", "java"}}, ""},
    {"LongerThan200Bytes",
     "p123456789012345678901234567890123456789012345678901234567890123456789/"
     "q123456789012345678901234567890123456789012345678901234567890123456789/"
     "r123456789012345678901234567890123456789012345678901234567890123456789",
     {{"p123456789012345678901234567890123456789012345678901234567890123456789/"
       "q123456789012345678901234567890123456789012345678901234567890123456789/"
       "r123456789012345678901234567890123456789012345678901234567890123456789/java",
       "{tmp}/sjdk/bin/java"}},
     "{tmp}/sjdk/bin/../lib/server/libjvm.so"},
};

class JavaCommandLinks : public RuntimeSearch, public testing::WithParamInterface<LinkCase> {};

TEST_P(JavaCommandLinks, AreFollowedToTheRuntime)
{
    // The real command and its runtime sit in sjdk in every case; the links differ.
    jretest::PlaceLibrary(m_dir / "sjdk/lib/server/libjvm.so");
    jretest::PlaceJavaCommand(m_dir / "sjdk/bin/java");
    for (const auto& [link, target] : GetParam().links)
        jretest::MakeLink(Fill(target), m_dir / link);
    UsePath(GetParam().pathDirectory);
    EXPECT_EQ(SearchPath(), Fill(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Chains, JavaCommandLinks, testing::ValuesIn(kLinkChains),
                         [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

// The number of links from bin/java to the command, and whether the runtime is still found.
struct ChainLengthCase {
    int links;
    bool found;
};

// Parameters print as their link count in test listings.
void PrintTo(const ChainLengthCase& test, std::ostream* os) { *os << test.links << " links"; }

class JavaCommandChainLength : public RuntimeSearch, public testing::WithParamInterface<ChainLengthCase> {};

// bin/java -> l1 -> ... -> l<n-1> -> the command: n links in all.
TEST_P(JavaCommandChainLength, AtMostFortyLinksAreFollowed)
{
    jretest::PlaceLibrary(m_dir / "sjdk/lib/server/libjvm.so");
    jretest::PlaceJavaCommand(m_dir / "sjdk/bin/java");
    const int links = GetParam().links;
    // For example, with links = 3: bin/java -> chain/l1, chain/l1 -> chain/l2, and chain/l2 ->
    // sjdk/bin/java. With links = 1, bin/java points at the command directly.
    for (int i = 0; i < links; ++i) {
        const std::string link = i == 0 ? m_dir / "bin/java" : m_dir / ("chain/l" + std::to_string(i));
        // Every target is absolute, so the library path carries no "../" beyond the final bin/..
        // step.
        const std::string target = i == links - 1 ? m_dir / "sjdk/bin/java" : m_dir / ("chain/l" + std::to_string(i + 1));
        jretest::MakeLink(target, link);
    }
    UsePath("bin");
    // The result is either the runtime beside the command or nothing.
    EXPECT_EQ(SearchPath(), GetParam().found ? m_dir / "sjdk/bin/../lib/server/libjvm.so" : "");
}

// Forty links are still followed; forty-one are not.
INSTANTIATE_TEST_SUITE_P(Bound, JavaCommandChainLength, testing::Values(ChainLengthCase{40, true}, ChainLengthCase{41, false}),
                         [](const testing::TestParamInfo<ChainLengthCase>& info) {
                             return std::to_string(info.param.links) + "Links";
                         });

// The java command is the first executable regular file named java along PATH.
struct PathCase {
    // PATH as written, then the library expected, both in placeholder form.
    const char* name;
    const char* path;      // PATH, with {tmp} filled in
    const char* expected;
};

void PrintTo(const PathCase& test, std::ostream* os) { *os << test.name; }

// Entries are tried left to right. A java that is not executable, a directory named java, or an
// entry that yields no java is passed over, and the next entry is tried.
const PathCase kPathCases[] = {
    {"FirstDirectoryWithJavaWins", "{tmp}/nojava:{tmp}/sjdk/bin:{tmp}/other/bin", "{tmp}/sjdk/bin/../lib/server/libjvm.so"},
    {"NonExecutableJavaSkipped", "{tmp}/plain:{tmp}/sjdk/bin", "{tmp}/sjdk/bin/../lib/server/libjvm.so"},
    {"DirectoryNamedJavaSkipped", "{tmp}/dir:{tmp}/sjdk/bin", "{tmp}/sjdk/bin/../lib/server/libjvm.so"},
    {"EmptyEntryWithoutJavaSkipped", ":{tmp}/other/bin", "{tmp}/other/bin/../lib/server/libjvm.so"},
};

class JavaOnPath : public RuntimeSearch, public testing::WithParamInterface<PathCase> {};

TEST_P(JavaOnPath, DecidesTheDirectory)
{
    // Two real runtimes, sjdk and other, so the result tells which PATH entry answered.
    jretest::PlaceLibrary(m_dir / "sjdk/lib/server/libjvm.so");
    jretest::PlaceJavaCommand(m_dir / "sjdk/bin/java");
    jretest::PlaceLibrary(m_dir / "other/lib/server/libjvm.so");
    jretest::PlaceJavaCommand(m_dir / "other/bin/java");
    // Mode 0644: a regular file named java that cannot be run.
    testsupport::WriteFile(m_dir / "plain/java", "not a program\n", 0644);
    // A directory named java, which is not a regular file.
    testsupport::MakeDirectories(m_dir / "dir/java");
    testsupport::MakeDirectories(m_dir / "nojava");
    m_environment.Set("PATH", Fill(GetParam().path));
    EXPECT_EQ(SearchPath(), Fill(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Path, JavaOnPath, testing::ValuesIn(kPathCases),
                         [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

// A vm value that names the test runtime's library directory relative to "/": any probe of
// the root directory finds that library.
std::string VmBelowTheRoot()
{
    // kTestJavaHome is absolute; dropping its first character makes the value relative to "/". For
    // example, a home of "/x/jdk" gives "vm x/jdk/lib/server".
    return "vm " + std::string(testsupport::kTestJavaHome).substr(1) + "/lib/server";
}

TEST_F(RuntimeSearch, NoJavaOnPathYieldsNothing)
{
    testsupport::MakeDirectories(m_dir / "nojava");
    m_environment.Set("PATH", m_dir / "nojava");
    // This vm value would let any probe that falls back to the root directory find a library, so
    // an empty result shows that nothing was probed.
    jretest::TestStore store(VmBelowTheRoot(), m_app, m_work);
    EXPECT_EQ(std::string(FindJvmFromPath(store.Get()).c_str()), "");
}

// Without PATH the search is that of execvp and the shell: the system's default path.
TEST_F(RuntimeSearch, UnsetPathSearchesTheSystemDefaultPath)
{
    // confstr returns the size needed including the terminating null, so anything above 1 means
    // the default path is not empty.
    char defaultPath[1024] = "";
    ASSERT_GT(confstr(_CS_PATH, defaultPath, sizeof defaultPath), 1u);
    m_environment.Set("PATH", defaultPath);
    // What the search finds with PATH set to the default path explicitly is the reference for the
    // unset case.
    const std::string onDefaultPath = SearchPath();
    if (onDefaultPath.empty())
        GTEST_SKIP() << "no java command of this processor on the system's default path " << defaultPath;
    m_environment.Unset("PATH");
    // With PATH unset, the search must land on the same library.
    EXPECT_EQ(SearchPath(), onDefaultPath);
}

// ---- Letter s: version managers' scripts ----

// Every script leaves "<its path>.ran" when it runs (PATH holds no ordinary commands); the
// answering one names {tmp}/ejdk as its home when asked as a runtime is asked.
const char kAnswers[] =
    "[ \"$*\" = \"-XshowSettings:properties -version\" ] && echo '    java.home = {tmp}/ejdk' >&2\n"
    "echo 'openjdk version \"17\"' >&2\n";
// Names a runtime whose home the test makes writable by all, so the answer must be refused.
const char kAnswersOpenRuntime[] = "echo '    java.home = {tmp}/open' >&2\n";
// A relative java.home, which must not be taken.
const char kAnswersRelative[] = "echo '    java.home = ejdk' >&2\n";
// A script that runs but gives no answer.
const char kSilent[] = "exit 0\n";

// One case of version-manager scripts standing as java commands on PATH.
struct ShimCase {
    const char* name;
    // Each pair is a script path below the test's directory and the shell body that follows its
    // ".ran" line.
    std::vector<std::pair<const char*, const char*>> scripts;  // java commands below the test's directory, their body
    const char* path;                                          // PATH, with {tmp} filled in
    const char* expected;
    // The scripts expected to run; every other script listed must leave no ".ran" file.
    std::vector<const char*> ran;  // the scripts that ran; the others must not have run
    // Directory below the test's directory made writable by all, or null for none.
    const char* openDirectory = nullptr;  // made writable by all, when given
};

void PrintTo(const ShimCase& test, std::ostream* os) { *os << test.name; }

// A script is asked only when no java on PATH lies in a runtime. Only the first script is asked,
// and its answer is taken only when it is absolute and names a runtime that others cannot change.
// A script in a directory that others may write is never run.
const ShimCase kShimCases[] = {
    {"RealJavaLaterOnPath", {{"shims/java", kAnswers}}, "{tmp}/shims:{tmp}/sjdk/bin",
     "{tmp}/sjdk/bin/../lib/server/libjvm.so", {}},
    {"OnlyTheScriptIsAsked", {{"shims/java", kAnswers}}, "{tmp}/shims:{tmp}/nojava", "{tmp}/ejdk/lib/server/libjvm.so",
     {"shims/java"}},
    {"OnlyTheFirstScriptIsAsked", {{"first/java", kSilent}, {"second/java", kAnswers}}, "{tmp}/first:{tmp}/second", "",
     {"first/java"}},
    {"AnswerNamingAnOpenRuntime", {{"shims/java", kAnswersOpenRuntime}}, "{tmp}/shims", "", {"shims/java"}},
    {"RelativeAnswer", {{"shims/java", kAnswersRelative}}, "{tmp}/shims", "", {"shims/java"}},
    // A script that others could have changed is never run.
    {"ScriptOthersMayChange", {{"shims/java", kAnswers}}, "{tmp}/shims", "", {}, "shims"},
};

class VersionManagerScript : public RuntimeSearch, public testing::WithParamInterface<ShimCase> {};

TEST_P(VersionManagerScript, IsAskedOnlyWhenNoJavaLiesInARuntime)
{
    jretest::PlaceLibrary(m_dir / "sjdk/lib/server/libjvm.so");
    jretest::PlaceJavaCommand(m_dir / "sjdk/bin/java");
    jretest::PlaceLibrary(m_dir / "ejdk/lib/server/libjvm.so");
    jretest::PlaceLibrary(m_dir / "open/lib/server/libjvm.so");
    // Writable by all, so a runtime named here must be refused.
    ASSERT_EQ(chmod((m_dir / "open").c_str(), 0777), 0);
    testsupport::MakeDirectories(m_dir / "nojava");
    for (const auto& [script, body] : GetParam().scripts)
        testsupport::WriteFile(m_dir / script, Fill(std::string("#!/bin/sh\n: > \"$0.ran\"\n") + body), 0755);
    if (GetParam().openDirectory) {
        // Applied after the scripts are written, so the write itself is not affected.
        ASSERT_EQ(chmod((m_dir / GetParam().openDirectory).c_str(), 0777), 0);
    }
    m_environment.Set("PATH", Fill(GetParam().path));

    EXPECT_EQ(SearchPath(), Fill(GetParam().expected));

    for (const auto& [script, body] : GetParam().scripts) {
        // A ".ran" file beside the script shows that it ran.
        const bool ran = access((m_dir / script + ".ran").c_str(), F_OK) == 0;
        const auto& expectedRuns = GetParam().ran;
        // Each script must have run exactly when the case lists it.
        EXPECT_EQ(ran, std::find_if(expectedRuns.begin(), expectedRuns.end(), [&](const char* name) {
                           return std::string(name) == script;
                       }) != expectedRuns.end())
            << script;
    }
}

INSTANTIATE_TEST_SUITE_P(Shims, VersionManagerScript, testing::ValuesIn(kShimCases),
                         [](const testing::TestParamInfo<ShimCase>& info) { return std::string(info.param.name); });

// True while the process whose id the file holds runs: it exists and is not a zombie left
// for its new parent to reap.
bool IsAlive(const std::string& pid)
{
    // The state letter follows the last ") " of the stat line; the command name in parentheses may
    // itself hold ") ". A read that finds no ") ", such as an empty one, counts as not alive.
    const std::string stat = testsupport::ReadFile("/proc/" + pid + "/stat");
    const size_t state = stat.rfind(") ");
    return state != std::string::npos && stat[state + 2] != 'Z';
}

// True once the process whose id the file holds has ended. A process killed along with its
// group may take a moment to end: it is given up to a minute, far less than it would live.
bool HasEnded(const std::string& pidFile)
{
    // echo wrote the id with a newline, which is stripped so the id can be part of a /proc path.
    std::string pid = testsupport::ReadFile(pidFile);
    pid.erase(pid.find_last_not_of('\n') + 1);
    // Polls every 10 ms, up to 6000 times: a minute in all.
    for (int wait = 0; wait < 6000 && IsAlive(pid); ++wait)
        usleep(10000);
    return !IsAlive(pid);
}

// A script that does not end is stopped, with what it started, and the search goes on empty.
TEST_F(RuntimeSearch, ScriptThatDoesNotAnswerIsStopped)
{
    // The script starts a background sleep, records its own id and the sleep's id, and waits for
    // the sleep, so it never answers by itself.
    testsupport::WriteFile(m_dir / "shims/java",
                           Fill("#!/bin/sh\n/bin/sleep 600 &\necho $! > {tmp}/child.pid\necho $$ > {tmp}/script.pid\nwait\n"),
                           0755);
    m_environment.Set("PATH", m_dir / "shims");

    // The search gives up on the script and answers nothing.
    EXPECT_EQ(SearchPath(), "");

    // An empty pid file would mean the script never started, and the checks below would prove
    // nothing.
    ASSERT_NE(testsupport::ReadFile(m_dir / "child.pid"), "") << "the script did not run";
    // Both the script and the sleep it started must have ended.
    EXPECT_TRUE(HasEnded(m_dir / "script.pid"));
    EXPECT_TRUE(HasEnded(m_dir / "child.pid"));
}

// A launch that a question started (its java command a script that runs a generated
// executable) asks no further script: questions would start one another without end.
TEST_F(RuntimeSearch, QuestionIsNotAskedAgainBelowItself)
{
    // A script that would answer with a good runtime, if it were asked.
    testsupport::WriteFile(m_dir / "shims/java", Fill(std::string("#!/bin/sh\n: > \"$0.ran\"\n") + kAnswers), 0755);
    jretest::PlaceLibrary(m_dir / "ejdk/lib/server/libjvm.so");
    m_environment.Set("PATH", m_dir / "shims");
    // Marks this process as one started by a question.
    m_environment.Set("LAUNCHER_ASKING_JAVA_HOME", "1");

    EXPECT_EQ(SearchPath(), "");
    // No ".ran" file: the script was not run.
    EXPECT_NE(access((m_dir / "shims/java.ran").c_str(), F_OK), 0);
}

// ---- Runtime layouts through every letter ----

struct RuntimeLayout {
    // A layout's name and where its library lies below the home.
    const char* name;
    const char* library;  // below the runtime's home
};

void PrintTo(const RuntimeLayout& test, std::ostream* os) { *os << test.name; }

// Java 8 runtimes keep the library under lib/<cpu>/server; Java 8 kits keep it under
// jre/lib/<cpu>/server; current runtimes keep it under lib/server.
const RuntimeLayout kRuntimeLayouts[] = {
    {"Java8Runtime", "lib/" CPU "/server/libjvm.so"},
    {"Java8Kit", "jre/lib/" CPU "/server/libjvm.so"},
    {"Today", "lib/server/libjvm.so"},
};

class LayoutThroughLetter : public RuntimeSearch,
                            public testing::WithParamInterface<std::tuple<RuntimeLayout, char>> {};

TEST_P(LayoutThroughLetter, FindsTheLibrary)
{
    // One layout and one source letter per test.
    const auto& [layout, letter] = GetParam();
    const std::string home = m_dir / "runtime";
    jretest::PlaceLibrary(home + "/" + layout.library);
    // The java command is needed for letter s and is harmless for the other letters.
    jretest::PlaceJavaCommand(home + "/bin/java");
    std::string settings = std::string("jre_order ") + letter + "\n";
    std::string expected = home + "/" + layout.library;
    switch (letter) {
    // Letter c is given the library's full path through jvmdll.
    case 'c':
        settings += "jvmdll " + expected;
        break;
    // Letter b is given the runtime home through jre.
    case 'b':
        settings += "jre " + home;
        break;
    case 's':
        // The PATH source reaches the library through bin/.., which stays in the result.
        UsePath("runtime/bin");
        expected = home + "/bin/../" + layout.library;
        break;
    case 'e':
        // Letter e is given the runtime home through JAVA_HOME.
        m_environment.Set("JAVA_HOME", home);
        break;
    }
    EXPECT_EQ(Search(settings), expected);
}

// Every layout is tried with every letter: three layouts by four letters, twelve tests.
INSTANTIATE_TEST_SUITE_P(Layouts, LayoutThroughLetter,
                         testing::Combine(testing::ValuesIn(kRuntimeLayouts), testing::Values('c', 'b', 's', 'e')),
                         [](const testing::TestParamInfo<std::tuple<RuntimeLayout, char>>& info) {
                             // Names such as "Today_s": the layout, then the letter.
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
                         });

}  // namespace
