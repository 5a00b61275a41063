// BuildClassPath over real files under a fixture application home and working directory.
#include "JreFixture.h"
#include "TestSupport.h"

#include "jre/ClassPath.h"

#include <gtest/gtest.h>

#include <climits>
#include <dirent.h>
#include <unistd.h>

namespace {

using testsupport::TempDir;

std::string OwnExecutablePath()
{
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

// Where the order of a directory's listing decides: of the entries first and second of
// directory (below the test's directory), expected names first's archives first; otherwise
// holds when the listing shows second first.
struct ListingOrder {
    const char* directory = nullptr;
    const char* first = nullptr;
    const char* second = nullptr;
    const char* otherwise = nullptr;
};

struct ClassPathCase {
    const char* name;
    std::vector<const char*> files;  // empty files below the test's directory, made in this order; a trailing '/' makes a directory
    const char* settings;
    std::vector<std::pair<const char*, const char*>> environment;
    const char* expected;  // what follows the executable's path
    ListingOrder listing = {};
};

// True when the system's listing of directory shows entry first before entry second.
bool IsListedBefore(const std::string& directory, const std::string& first, const std::string& second)
{
    DIR* stream = opendir(directory.c_str());
    if (!stream) {
        ADD_FAILURE() << "cannot list " << directory;
        return true;
    }
    std::string seen;
    while (const dirent* entry = readdir(stream)) {
        if (entry->d_name == first || entry->d_name == second) {
            seen = entry->d_name;
            break;
        }
    }
    closedir(stream);
    return seen == first;
}

// Cases show as their names in test listings.
void PrintTo(const ClassPathCase& test, std::ostream* os) { *os << test.name; }

const ClassPathCase kCases[] = {
    {"ExecutableAlone", {}, "", {}, ""},
    // A subdirectory's archives come where the listing shows it.
    {"Example",
     {"app/lib/a.jar", "app/ext/c.jar", "app/ext/more/d.zip"},
     "classpath=lib/a.jar:/usr/share/java/b.jar\nlibs=ext",
     {},
     ":{app}lib/a.jar:/usr/share/java/b.jar:{app}ext/c.jar:{app}ext/more/d.zip",
     {"app/ext", "c.jar", "more", ":{app}lib/a.jar:/usr/share/java/b.jar:{app}ext/more/d.zip:{app}ext/c.jar"}},
    {"EmptyPiecesDropped", {}, "classpath=:a.jar::b.jar:", {}, ":{app}a.jar:{app}b.jar"},
    {"SeveralLinesInTextOrder",
     {"app/l1/one.jar", "app/l2/two.zip"},
     "classpath a.jar\nlibs l1\nclasspath /x/b.jar\nlibs l2",
     {},
     ":{app}a.jar:/x/b.jar:{app}l1/one.jar:{app}l2/two.zip"},
    {"RelativeOnlyInWorkingDirectory", {"work/w.jar", "work/wl/x.jar"}, "classpath w.jar\nlibs wl", {},
     ":{work}w.jar:{work}wl/x.jar"},
    {"VariableWithSeveralEntriesIsOnePiece", {}, "classpath %JRETEST_CP%", {{"JRETEST_CP", "x.jar:y.jar"}},
     ":{app}x.jar:y.jar"},
    {"LibsValueExpandedNotSplit", {"app/ext/c.jar"}, "libs %JRETEST_LIBS%", {{"JRETEST_LIBS", "ext"}},
     ":{app}ext/c.jar"},
    {"NestedArchives", {"app/deep/a/b/c/x.jar"}, "libs deep", {}, ":{app}deep/a/b/c/x.jar"},
    {"LibsWithTrailingSlash", {"app/ext/c.jar"}, "libs ext/", {}, ":{app}ext/c.jar"},
    {"MissingLibsDirectory", {}, "libs nothere", {}, ""},
    {"ArchiveListedTwice", {"app/lib/a.jar"}, "classpath lib/a.jar\nlibs lib", {}, ":{app}lib/a.jar:{app}lib/a.jar"},
    // One archive per directory, so the listing order cannot change the result.
    {"UpperCaseJarTaken", {"app/s/lib.JAR", "app/s/a.jar.bak", "app/s/readme"}, "libs s", {}, ":{app}s/lib.JAR"},
    {"MixedCaseZipTaken", {"app/s/x.Zip", "app/s/jar", "app/s/.hidden"}, "libs s", {}, ":{app}s/x.Zip"},
    {"DirectoryNamedJarScannedNotAdded", {"app/s/old.jar/in.jar", "app/s/new.zip/"}, "libs s", {},
     ":{app}s/old.jar/in.jar"},
    {"ClasspathEmpty", {}, "", {{"CLASSPATH", ""}}, ":"},
    {"BothVariablesClasspathFirst", {}, "classpath a.jar", {{"CLASS_PATH", "/c2"}, {"CLASSPATH", "/c1"}},
     ":{app}a.jar:/c1:/c2"},
    {"ClassPathAlone", {}, "", {{"CLASS_PATH", "/c2"}}, ":/c2"},
    {"VariableTakenAsItIs", {}, "", {{"CLASSPATH", "rel.jar::$HOME"}}, ":rel.jar::$HOME"},
};

class ClassPath : public testing::TestWithParam<ClassPathCase> {};

TEST_P(ClassPath, IsAssembledInOrder)
{
    const ClassPathCase& test = GetParam();
    TempDir dir;
    const std::string app = dir / "app/";
    const std::string work = dir / "work/";
    testsupport::MakeDirectories(app);
    testsupport::MakeDirectories(work);
    for (const std::string file : test.files) {
        if (file.back() == '/')
            testsupport::MakeDirectories(dir / file);
        else
            testsupport::WriteFile(dir / file, "");
    }
    jretest::ScopedEnvironment environment;
    environment.Unset("CLASSPATH");
    environment.Unset("CLASS_PATH");
    for (const auto& [name, value] : test.environment)
        environment.Set(name, value);
    jretest::TestStore store(test.settings, app, work);

    const std::string classPath = BuildClassPath(store.Get()).c_str();

    const ListingOrder& listing = test.listing;
    const bool otherOrder = listing.directory && !IsListedBefore(dir / listing.directory, listing.first, listing.second);
    const std::string tail = otherOrder ? listing.otherwise : test.expected;
    EXPECT_EQ(classPath, OwnExecutablePath() + jretest::Substitute(jretest::Substitute(tail, "app", app), "work", work));
}

INSTANTIATE_TEST_SUITE_P(Cases, ClassPath, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ClassPathCase>& info) { return std::string(info.param.name); });

// Makes directory/name, a directory, and directory/c.jar, in the order given; true when the
// listing then shows the directory first. Otherwise both are removed again.
bool MakeSubdirectoryListedFirst(const std::string& directory, const std::string& name, bool directoryFirst)
{
    if (directoryFirst)
        testsupport::MakeDirectories(directory + "/" + name);
    testsupport::WriteFile(directory + "/c.jar", "");
    if (!directoryFirst)
        testsupport::MakeDirectories(directory + "/" + name);
    if (IsListedBefore(directory, name, "c.jar"))
        return true;
    rmdir((directory + "/" + name).c_str());
    unlink((directory + "/c.jar").c_str());
    return false;
}

// The listing alone orders the archives: a subdirectory listed before a file gives its archives
// first, although files might seem to come first and its name sorts after the file's.
TEST(ScanJarDirectory, SubdirectoryListedFirstComesFirst)
{
    TempDir dir;
    std::string subdirectory;
    for (char letter = 'm'; letter <= 'z' && subdirectory.empty(); ++letter) {
        for (bool directoryFirst : {true, false}) {
            const std::string name = std::string(1, letter) + "sub";
            if (subdirectory.empty() && MakeSubdirectoryListedFirst(dir.Path(), name, directoryFirst))
                subdirectory = name;
        }
    }
    if (subdirectory.empty())
        GTEST_SKIP() << "this file system lists c.jar before every subdirectory tried";
    testsupport::WriteFile(dir / subdirectory + "/d.zip", "");

    MyCString out;
    ScanJarDirectory(dir.Path().c_str(), out);

    EXPECT_EQ(std::string(out.c_str()), ":" + dir / subdirectory + "/d.zip:" + dir / "c.jar");
}

TEST(ScanJarDirectory, AppendsToWhatIsThere)
{
    TempDir dir;
    testsupport::WriteFile(dir / "a.jar", "");
    MyCString out("start");
    ScanJarDirectory(dir.Path().c_str(), out);
    EXPECT_EQ(std::string(out.c_str()), "start:" + dir.Path() + "/a.jar");
}

}  // namespace
