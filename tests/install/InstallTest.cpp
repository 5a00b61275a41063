// The installed tree and the Debian package as a user gets them: the x86_64 and i386 builds
// installed into one prefix with cmake --install, and the package of scripts/package unpacked
// with dpkg-deb. From each, the example application is packed with the launcher-pack found
// there, without --launcher, for this machine and for i386, and run.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testsupport::MakeJar;
using testsupport::ProcessOptions;
using testsupport::ProcessResult;
using testsupport::ReadFile;
using testsupport::ReleaseVersion;
using testsupport::RunProcess;
using testsupport::TempDir;

// These paths come from compile definitions, so the test uses whatever builds and runtimes the
// build system configured.
const std::string kSourceDir = LAUNCHER_TEST_SOURCE_DIR;
const std::string kX86_64Build = LAUNCHER_TEST_X86_64_BUILD;
const std::string kI386Build = LAUNCHER_TEST_I386_BUILD;
const std::string kX86_64JavaHome = LAUNCHER_TEST_X86_64_JAVA_HOME;
const std::string kI386JavaHome = LAUNCHER_TEST_I386_JAVA_HOME;
// Every packed example uses these settings, so ExampleOutput has to match what they produce.
const std::string kExampleSettings = kSourceDir + "/examples/hello/hello.settings";

// Every file below root, as a path relative to root; sorted.
std::vector<std::string> FilesBelow(const std::string& root) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code error;
    // The error_code overloads are used, so a failure ends the walk instead of throwing, and the
    // EXPECT below reports it.
    for (fs::recursive_directory_iterator entry(root, error), end; !error && entry != end; entry.increment(error)) {
        // Directories are left out, so an empty directory left in the tree does not show in the
        // comparison.
        if (!entry->is_directory(error)) {
            files.push_back(entry->path().lexically_relative(root).string());
        }
    }
    EXPECT_FALSE(error) << root << ": " << error.message();
    // Sorted, so the comparison does not depend on the order the file system lists entries in.
    std::sort(files.begin(), files.end());
    return files;
}

bool EndsWith(const std::string& text, const std::string& end) {
    // The size check comes first so the start never wraps below zero: "ab" against "abc" gives
    // false without calling compare.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

void ExpectBuilt(const std::string& build) {
    // A failed ASSERT returns only from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
    // to stop the test as well.
    ASSERT_FALSE(ReadFile(build + "/launcher").empty())
        << build << " holds no launcher: build the x86_64 and i386 presets first (scripts/test does)";
}

// What the example prints when exe runs with the arguments of RunExample on the runtime at javaHome.
std::string ExampleOutput(const std::string& exe, const std::string& javaHome) {
    // The greeting names the executable's directory with its trailing slash: "/tmp/x/hello" gives
    // "/tmp/x/". The last two of the four arguments are the two that PackAndRunExample passes.
    return "Hello from the settings, everyone in " + exe.substr(0, exe.rfind('/') + 1) + "!\n" +
           "Java " + ReleaseVersion(javaHome) + " from " + javaHome + "\n" +
           "Executable: " + exe + "\n" +
           "4 argument(s):\n"
           "  [0] --greeted-by\n"
           "  [1] the settings\n"
           "  [2] first argument\n"
           "  [3] second\n";
}

// Packs the example into dir/name with the launcher-pack at tool and the more arguments, and
// runs it with the runtime at javaHome first on PATH.
void PackAndRunExample(const std::string& tool, const std::vector<std::string>& more, const std::string& javaHome,
                       const TempDir& dir, const std::string& name) {
    // Extra arguments, such as --arch i386, go after the output.
    std::vector<std::string> pack = {tool, "--jar", dir / "hello.jar", "--settings", kExampleSettings, "--output",
                                     dir / name};
    pack.insert(pack.end(), more.begin(), more.end());
    ProcessResult packed = RunProcess(pack);
    // Stops if packing failed, so nothing runs a missing executable. Any warning on stderr also
    // fails the test.
    ASSERT_EQ(packed.status, 0) << packed.err;
    EXPECT_EQ(packed.err, "");

    ProcessOptions options;
    // PATH puts javaHome's bin before the system directories, so the java command found there is
    // this runtime's.
    options.setEnv = {"PATH=" + javaHome + "/bin:/usr/bin:/bin"};
    // Without this, a LAUNCHER_TRACE inherited from the caller could put trace lines into stderr,
    // which must stay empty.
    options.unsetEnv = {"LAUNCHER_TRACE"};
    ProcessResult ran = RunProcess({dir / name, "first argument", "second"}, options);
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, ExampleOutput(dir / name, javaHome));
    EXPECT_EQ(ran.err, "");
}

void MakeExampleJar(const std::string& jar) {
    // The jar is made from the example's own source file.
    MakeJar(jar, {{"hello/Hello.java", ReadFile(kSourceDir + "/examples/hello/src/hello/Hello.java")}});
}

// ---- cmake --install ----

TEST(InstalledTreeTest, HoldsBothLaunchersAndPacksForEitherProcessor) {
    ASSERT_NO_FATAL_FAILURE(ExpectBuilt(kX86_64Build));
    ASSERT_NO_FATAL_FAILURE(ExpectBuilt(kI386Build));
    TempDir dir;
    const std::string prefix = dir / "prefix";
    // The builds are installed in this order, x86_64 first and then i386, into the same prefix.
    for (const std::string& build : {kX86_64Build, kI386Build}) {
        ProcessResult installed = RunProcess({"cmake", "--install", build, "--prefix", prefix});
        ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
    }

    // Exactly these files must be installed; any extra one fails the comparison.
    EXPECT_EQ(FilesBelow(prefix), (std::vector<std::string>{
                                      "bin/launcher-pack",
                                      "lib/launcher/i386/launcher",
                                      "lib/launcher/x86_64/launcher",
                                      "share/doc/launcher-pack/README.md",
                                      "share/man/man1/launcher-pack.1.gz",
                                      "share/man/man5/launcher-settings.5.gz",
                                  }));
    // The i386 build adds its launcher and leaves the x86_64 tool in place.
    EXPECT_TRUE(ReadFile(prefix + "/bin/launcher-pack") == ReadFile(kX86_64Build + "/launcher-pack"))
        << "bin/launcher-pack is not the x86_64 build's";
    // This is a byte-for-byte comparison with the file in the build tree.
    EXPECT_TRUE(ReadFile(prefix + "/lib/launcher/i386/launcher") == ReadFile(kI386Build + "/launcher"))
        << "lib/launcher/i386/launcher is not the i386 build's";

    MakeExampleJar(dir / "hello.jar");
    // No --launcher is given, so the tool has to find each processor's launcher itself. The i386
    // executable then runs on the i386 runtime.
    PackAndRunExample(prefix + "/bin/launcher-pack", {}, kX86_64JavaHome, dir, "hello");
    PackAndRunExample(prefix + "/bin/launcher-pack", {"--arch", "i386"}, kI386JavaHome, dir, "hello32");
}

TEST(InstalledTreeTest, ManualPagesReadWithoutWarnings) {
    ASSERT_NO_FATAL_FAILURE(ExpectBuilt(kX86_64Build));
    TempDir dir;
    // Only the x86_64 build is installed, since both pages come with it.
    ProcessResult installed = RunProcess({"cmake", "--install", kX86_64Build, "--prefix", dir.Path()});
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;

    // Each page is listed with the summary that lexgrog must read from its NAME section.
    const struct {
        std::string page;
        std::string whatis;
    } pages[] = {
        {"man1/launcher-pack.1.gz", "launcher-pack - pack a Java application into a stand-alone Linux executable"},
        {"man5/launcher-settings.5.gz", "launcher-settings - settings of an executable made by launcher-pack"},
    };
    for (const auto& [page, whatis] : pages) {
        const std::string path = dir / ("share/man/" + page);
        ProcessResult summary = RunProcess({"lexgrog", path});
        // lexgrog prints the path, a colon and the quoted summary; the summary must match word for
        // word.
        EXPECT_EQ(summary.out, path + ": \"" + whatis + "\"\n");

        ProcessOptions options;
        // A fixed locale and width keep the rendering, and any warning about it, independent of
        // the caller's terminal.
        options.setEnv = {"LC_ALL=C.UTF-8", "MANWIDTH=80"};
        // --warnings makes man report formatting problems on stderr, and -l reads the file at this
        // path rather than searching for a page.
        ProcessResult shown = RunProcess({"man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", path}, options);
        EXPECT_EQ(shown.status, 0) << page;
        EXPECT_EQ(shown.err, "") << page;
    }
}

// ---- The Debian package ----

std::string Field(const std::string& deb, const char* name) {
    // Values come back with their trailing newline, which the comparisons below include.
    ProcessResult shown = RunProcess({"dpkg-deb", "--field", deb, name});
    EXPECT_EQ(shown.status, 0) << shown.err;
    return shown.out;
}

// The package names of a Depends value, without their versions.
std::vector<std::string> PackageNames(const std::string& depends) {
    std::vector<std::string> names;
    for (size_t start = 0; start < depends.size();) {
        // The last item has no comma, so npos is clamped to the size. "libc6 (>= 2.34),\n
        // libminizip1" gives "libc6 (>= 2.34)" and then "\n libminizip1".
        size_t end = std::min(depends.find(',', start), depends.size());
        std::string item = depends.substr(start, end - start);
        // Leading blanks and newlines are dropped, and then only the text up to the next blank or
        // newline is kept: libc6, libminizip1.
        item.erase(0, item.find_first_not_of(" \n"));
        names.push_back(item.substr(0, item.find_first_of(" \n")));
        // After the last item, start passes the size and the loop ends.
        start = end + 1;
    }
    return names;
}

// The names in the program's dynamic symbol table, one a line.
std::string DynamicSymbols(const std::string& program) {
    // --defined-only lists what the program exports, not what it imports, one name per line.
    ProcessResult listed = RunProcess({"nm", "-D", "--defined-only", "--format=just-symbols", program});
    EXPECT_EQ(listed.status, 0) << listed.err;
    return listed.out;
}

TEST(PackageTest, UnpackedPackagePacksAndRunsForEitherProcessor) {
    ASSERT_NO_FATAL_FAILURE(ExpectBuilt(kX86_64Build));
    ASSERT_NO_FATAL_FAILURE(ExpectBuilt(kI386Build));
    TempDir dir;
    ProcessOptions slow;
    // Building and checking the package can take long, so it gets a 300-second timeout.
    slow.timeoutSeconds = 300;
    ProcessResult made = RunProcess(
        {kSourceDir + "/scripts/package", "--output", dir / "package", "--builds", kX86_64Build, kI386Build}, slow);
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    // Its path comes last, after what lintian says, which is no error.
    const std::string deb = dir / "package/launcher-pack_" LAUNCHER_TEST_PACKAGE_VERSION "-1_amd64.deb";
    EXPECT_TRUE(EndsWith(made.out, "\n" + deb + "\n")) << made.out;
    // No output line may start with "E: ", lintian's mark for an error.
    EXPECT_EQ(made.out.find("\nE: "), std::string::npos) << made.out;

    EXPECT_EQ(Field(deb, "Package"), "launcher-pack\n");
    EXPECT_EQ(Field(deb, "Architecture"), "amd64\n");
    // Computed from the 64-bit programs alone: the i386 launcher is data here.
    EXPECT_EQ(PackageNames(Field(deb, "Depends")), (std::vector<std::string>{"libc6", "libminizip1", "libstdc++6"}));
    EXPECT_EQ(Field(deb, "Recommends"), "default-jre-headless | java-runtime-headless\n");

    const std::string root = dir / "root";
    // -x only extracts the files; nothing is installed.
    ProcessResult unpacked = RunProcess({"dpkg-deb", "-x", deb, root});
    ASSERT_EQ(unpacked.status, 0) << unpacked.err;
    EXPECT_EQ(FilesBelow(root), (std::vector<std::string>{
                                    "usr/bin/launcher-pack",
                                    "usr/lib/launcher/i386/launcher",
                                    "usr/lib/launcher/x86_64/launcher",
                                    "usr/share/doc/launcher-pack/README.md",
                                    "usr/share/doc/launcher-pack/changelog.Debian.gz",
                                    "usr/share/doc/launcher-pack/copyright",
                                    "usr/share/lintian/overrides/launcher-pack",
                                    "usr/share/man/man1/launcher-pack.1.gz",
                                    "usr/share/man/man5/launcher-settings.5.gz",
                                }));
    // Stripped, yet exporting what native code in the process may use.
    for (const char* program : {"usr/bin/launcher-pack", "usr/lib/launcher/i386/launcher",
                                "usr/lib/launcher/x86_64/launcher"}) {
        // file -b prints the type without the path, and a stripped program's type ends with ",
        // stripped".
        std::string kind = RunProcess({"file", "-b", root + "/" + program}).out;
        EXPECT_TRUE(EndsWith(kind, ", stripped\n")) << program << ": " << kind;
    }
    // Each packaged launcher must export the same names as its build's launcher, so stripping
    // leaves the dynamic symbol table alone.
    for (const auto& [build, arch] : {std::pair{kX86_64Build, "x86_64"}, std::pair{kI386Build, "i386"}}) {
        std::string symbols = DynamicSymbols(root + "/usr/lib/launcher/" + arch + "/launcher");
        EXPECT_EQ(symbols, DynamicSymbols(build + "/launcher")) << arch;
        // Newlines on both sides keep a longer name that contains pldr from matching.
        EXPECT_NE(symbols.find("\npldr\n"), std::string::npos) << arch << ":\n" << symbols;
    }

    MakeExampleJar(dir / "hello.jar");
    // The same check as for the installed tree, now with the tool from the unpacked package.
    PackAndRunExample(root + "/usr/bin/launcher-pack", {}, kX86_64JavaHome, dir, "hello");
    PackAndRunExample(root + "/usr/bin/launcher-pack", {"--arch", "i386"}, kI386JavaHome, dir, "hello32");
}

}  // namespace
