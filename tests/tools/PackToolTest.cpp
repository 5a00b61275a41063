// launcher-pack run as a user runs it: real jars from the JDK's tools, a stand-in launcher
// made of known bytes, and the exact bytes, status and messages that come out.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using testsupport::kPackToolPath;
using testsupport::ProcessResult;
using testsupport::ReadFile;
using testsupport::RunProcess;
using testsupport::TempDir;
using testsupport::WriteFile;

// All the bytes of a literal, NULs included, without its terminator.
template <size_t N>
std::string Bytes(const char (&literal)[N]) {
    // N - 1 drops only the literal's own terminator and keeps the NULs inside it, which the const
    // char* constructor of std::string would cut at.
    return std::string(literal, N - 1);
}

// A launcher image with one archive size slot, pre-filled so that every patched byte shows.
const std::string kLauncherHead = Bytes("\x7F" "ELF stand-in launcher\0\x01\x02");
// The 8-byte slot just before the marker. The pack tool writes the archive's length into it in
// little-endian order, and the 0xAA fill shows any byte it leaves untouched.
const std::string kSlotFill(8, '\xAA');
const std::string kMarker = Bytes("ZIPSIZE\0");
const std::string kLauncherRest = Bytes("\0read-only data after the marker\xFF");
// The layout is head, 8-byte slot, the marker ZIPSIZE with its NUL, and more data ending in 0xFF.
// The refusal rows expect the marker to occur once with 8 bytes of room before it.
const std::string kStandInLauncher = kLauncherHead + kSlotFill + kMarker + kLauncherRest;

// The smallest ZIP archive: an end-of-central-directory record of an empty directory.
const std::string kEmptyZip = Bytes("PK\x05\x06") + std::string(18, '\0');

// Prints its arguments joined by commas, so a run's output shows which arguments came from the
// settings and which from the command line.
const std::vector<std::pair<std::string, std::string>> kMainSource = {
    {"Main.java",
     "public class Main {\n"
     "    public static void main(String[] args) {\n"
     "        System.out.println(\"main ran with \" + String.join(\",\", args));\n"
     "    }\n"
     "}\n"}};

// The width low-order bytes of value, least significant first, as ZIP fields and the launcher's
// slot store numbers: LittleEndian(300, 2) gives 2C 01.
std::string LittleEndian(uint64_t value, size_t width) {
    std::string bytes;
    for (size_t i = 0; i < width; ++i) {
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return bytes;
}

// The archive's length up to and including its end record; the JDK's jar tool writes no comment.
size_t ArchiveLength(const std::string& jar) {
    // An end record without a comment is 22 bytes long; its signature 22 bytes before the end
    // shows that there is no comment, so the archive length is the file's size.
    EXPECT_GE(jar.size(), 22u);
    EXPECT_EQ(jar.substr(jar.size() - 22, 4), Bytes("PK\x05\x06")) << "the jar tool wrote a comment";
    return jar.size();
}

// The jar with a comment appended and its end record's comment length set to match.
std::string WithComment(std::string jar, const std::string& comment) {
    size_t length = ArchiveLength(jar);
    // The comment length is the end record's last field, 2 bytes at length - 2, and the comment
    // follows the record directly.
    jar.replace(length - 2, 2, LittleEndian(comment.size(), 2));
    return jar + comment;
}

ProcessResult RunPack(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {kPackToolPath};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunProcess(argv);
}

// Names in readdir order, without . and ..; a missing directory gives no names.
std::vector<std::string> DirectoryEntries(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        closedir(dir);
    }
    return names;
}

mode_t PermissionsOf(const std::string& path) {
    struct stat info {};
    // Keeps only the permission bits (07777); 0 when stat fails.
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// ---- Layout of the output ----

struct LayoutCase {
    const char* name;
    std::string settingsFile;    // the bytes of --settings
    std::string settingsText;    // what the block must hold between its mark and its NUL
    std::string jarComment;      // the jar's own comment
    std::optional<std::string> comment;  // --comment
    std::string remark;          // what must follow the end record
};

// settingsFile and settingsText differ only where the tool removes a leading UTF-8 byte-order
// mark. comment decides the remark: --comment replaces the jar's own comment, an empty --comment
// removes it, and without --comment the jar's own comment is kept.
const LayoutCase kLayoutCases[] = {
    {"Plain", "mainclass Main\r\nargv one\n", "mainclass Main\r\nargv one\n", "", std::nullopt, ""},
    {"EmptySettings", "", "", "", std::nullopt, ""},
    {"OneByteOrderMark", "\xEF\xBB\xBFmainclass Main\n", "mainclass Main\n", "", std::nullopt, ""},
    {"NonAscii", "property greeting=Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5 \xF0\x9F\x98\x80\n",
     "property greeting=Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5 \xF0\x9F\x98\x80\n", "", std::nullopt, ""},
    {"JarCommentKept", "mainclass Main\n", "mainclass Main\n", "built by the test", std::nullopt, "built by the test"},
    {"CommentGiven", "mainclass Main\n", "mainclass Main\n", "", "a remark", "a remark"},
    {"CommentReplacesJarComment", "mainclass Main\n", "mainclass Main\n", "the jar's own", "replaced", "replaced"},
    {"EmptyCommentRemovesJarComment", "mainclass Main\n", "mainclass Main\n", "the jar's own", "", ""},
};

void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.name;
}

class PackLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(PackLayoutTest, WritesLauncherBlockLengthReservedArchiveAndRemark) {
    const LayoutCase& c = GetParam();
    TempDir dir;
    testsupport::MakeJar(dir / "plain.jar", kMainSource);
    std::string plainJar = ReadFile(dir / "plain.jar");
    // The length of the jar without a comment: the output's archive holds exactly these bytes
    // apart from its comment-length field, whatever comment the input jar had.
    size_t archiveLength = ArchiveLength(plainJar);
    WriteFile(dir / "app.jar", c.jarComment.empty() ? plainJar : WithComment(plainJar, c.jarComment));
    WriteFile(dir / "settings.txt", c.settingsFile);
    WriteFile(dir / "launcher", kStandInLauncher, 0755);
    std::vector<std::string> arguments = {"--jar", dir / "app.jar", "--settings", dir / "settings.txt",
                                          "--output", dir / "app", "--launcher", dir / "launcher"};
    if (c.comment) {
        arguments.insert(arguments.end(), {"--comment", *c.comment});
    }

    ProcessResult result = RunPack(arguments);

    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // The block begins with the UTF-8 byte-order mark in every row, whether or not the settings
    // file had one, and ends in a NUL.
    std::string block = "\xEF\xBB\xBF" + c.settingsText + '\0';
    // The archive is copied up to its 2-byte comment-length field, which is rewritten to the
    // remark's length.
    std::string archive = plainJar.substr(0, archiveLength - 2) + LittleEndian(c.remark.size(), 2);
    // The launcher with its slot set to the archive length as 8 bytes, then the rest of the
    // launcher, the block, the block's length in 4 bytes, 16 NUL bytes, the archive and its
    // remark. For Plain the block is 3 + 25 + 1 = 29 bytes, stored as 1D 00 00 00.
    std::string expected = kLauncherHead + LittleEndian(archiveLength, 4) + std::string(4, '\0') + kMarker +
                           kLauncherRest + block + LittleEndian(block.size(), 4) + std::string(16, '\0') + archive +
                           c.remark;
    EXPECT_EQ(ReadFile(dir / "app"), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PackLayoutTest, testing::ValuesIn(kLayoutCases),
                         [](const testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

// ---- The packed file as the JVM's class path ----

class PackRunTest : public testing::TestWithParam<std::optional<std::string>> {};

// java -cp on the output must find Main, so the JVM reads the archive behind the launcher bytes
// and the settings block, with or without a remark after it.
TEST_P(PackRunTest, JavaRunsMainFromThePackedFile) {
    TempDir dir;
    testsupport::MakeJar(dir / "app.jar", kMainSource);
    WriteFile(dir / "launcher", kStandInLauncher, 0755);
    testsupport::PackRequest request;
    request.jar = dir / "app.jar";
    request.settings = "mainclass Main\n";
    request.output = dir / "app";
    request.launcher = dir / "launcher";
    // hasComment is set only in the WithComment case, so the "" from value_or is never passed as a
    // comment.
    request.hasComment = GetParam().has_value();
    request.comment = GetParam().value_or("");
    testsupport::Pack(request);

    ProcessResult java = RunProcess({std::string(testsupport::kTestJavaHome) + "/bin/java", "-cp", dir / "app",
                                     "Main", "x", "y"});

    EXPECT_EQ(java.status, 0) << java.err;
    EXPECT_EQ(java.out, "main ran with x,y\n");
}

INSTANTIATE_TEST_SUITE_P(Comments, PackRunTest,
                         testing::Values(std::nullopt, std::optional<std::string>("remark after the archive")),
                         [](const testing::TestParamInfo<std::optional<std::string>>& info) {
                             return info.param ? "WithComment" : "WithoutComment";
                         });

// ---- Real inputs, packed with the real launcher and run ----

// The jar each case packs: the test's Main class, in one of the shapes jars come in.
enum class JarShape {
    kPlain,
    kMainClassInManifest,      // Main-Class: Main
    kOwnComment51200,          // the jar's own comment, as long as the launcher allows
    kOwnComment51201,          // one byte longer
    kShellPreamble,            // a shell script before the archive, offsets counted from the archive
    kAdjustedShellPreamble,    // the same, offsets counted from the file's start (zip -A)
};

// Written in front of the jar's bytes, it moves the archive 35 bytes into the file.
const char kShellPreamble[] = "#!/bin/sh\nexec java -jar \"$0\" \"$@\"\n";

// Makes dir/app.jar in the given shape.
void MakeShapedJar(const TempDir& dir, JarShape shape) {
    std::string jar = dir / "app.jar";
    // The jar is built plain first; each shape then rewrites it in place from the plain bytes kept
    // in plain.
    testsupport::MakeJar(jar, kMainSource);
    std::string plain = ReadFile(jar);
    switch (shape) {
    case JarShape::kPlain:
        return;
    case JarShape::kMainClassInManifest: {
        // The JDK's jar tool adds Main-Class: Main to the manifest of the existing jar.
        ProcessResult updated = RunProcess({testsupport::kJarToolPath, "--update", "--file", jar, "--main-class", "Main"});
        ASSERT_EQ(updated.status, 0) << updated.err;
        return;
    }
    case JarShape::kOwnComment51200:
    case JarShape::kOwnComment51201:
        // 51200 is the longest comment behind which the launcher still finds its settings (see
        // kCommentLimitLine), and 51201 is one byte past it.
        WriteFile(jar, WithComment(plain, std::string(shape == JarShape::kOwnComment51200 ? 51200 : 51201, 'j')));
        return;
    case JarShape::kShellPreamble:
    case JarShape::kAdjustedShellPreamble:
        WriteFile(jar, kShellPreamble + plain);
        if (shape == JarShape::kAdjustedShellPreamble) {
            // zip -A rewrites the archive's offsets in place.
            ProcessResult adjusted = RunProcess({"zip", "-A", jar});
            ASSERT_EQ(adjusted.status, 0) << "zip -A (scripts/setup installs zip): " << adjusted.err;
        }
        return;
    }
}

struct PackedRunCase {
    const char* name;
    JarShape jar;
    std::string settings;                // after the jvmdll line
    std::optional<std::string> comment;  // --comment
    int status;
    std::string err;   // launcher-pack's standard error; {jar} and {settings} stand for their paths
    bool written;      // OUT written, then run with its settings read
};

void PrintTo(const PackedRunCase& c, std::ostream* out) {
    *out << c.name;
}

const std::string kCommentLimitLine =
    "the launcher finds its settings only behind an archive comment of at most 51200 bytes";

// The rows cover both sides of the 51200-byte comment limit, for --comment and for the jar's own
// comment. They also cover jars behind a shell preamble and a main class named only by the
// manifest. A mainclass setting takes precedence over the manifest, so naming a class the jar
// lacks is refused. So is a value ending in blanks. A tab after a key only warns, so that row
// still writes and runs.
const PackedRunCase kPackedRunCases[] = {
    {"CommentAtTheLimit", JarShape::kPlain, "mainclass Main\nargv from-settings\n", std::string(51200, 'c'), 0, "",
     true},
    {"CommentOneByteOver", JarShape::kPlain, "mainclass Main\nargv from-settings\n", std::string(51201, 'c'), 1,
     "launcher-pack: the comment is 51201 bytes long; " + kCommentLimitLine + "\n", false},
    {"JarsOwnCommentAtTheLimit", JarShape::kOwnComment51200, "mainclass Main\nargv from-settings\n", std::nullopt, 0,
     "", true},
    {"JarsOwnCommentOneByteOver", JarShape::kOwnComment51201, "mainclass Main\nargv from-settings\n", std::nullopt,
     1, "launcher-pack: the jar '{jar}' has a comment of 51201 bytes; " + kCommentLimitLine +
            " (give a shorter one with --comment)\n",
     false},
    {"JarsOwnLongCommentReplaced", JarShape::kOwnComment51201, "mainclass Main\nargv from-settings\n",
     std::string("short"), 0, "", true},
    {"ShellPreamble", JarShape::kShellPreamble, "mainclass Main\nargv from-settings\n", std::nullopt, 0, "", true},
    {"ShellPreambleWithAdjustedOffsets", JarShape::kAdjustedShellPreamble, "mainclass Main\nargv from-settings\n",
     std::nullopt, 0, "", true},
    {"MainClassFromTheManifestOnly", JarShape::kMainClassInManifest, "argv from-settings\n", std::nullopt, 0, "",
     true},
    {"MainClassSettingBeforeTheManifest", JarShape::kMainClassInManifest,
     "mainclass Absent\nargv from-settings\n", std::nullopt, 1,
     "launcher-pack: the main class 'Absent' is not in the jar '{jar}' (no entry Absent.class), and no classpath "
     "or libs setting adds archives that could hold it\n",
     false},
    {"AbsentClass", JarShape::kPlain, "mainclass app.Missing\nargv from-settings\n", std::nullopt, 1,
     "launcher-pack: the main class 'app.Missing' is not in the jar '{jar}' (no entry app/Missing.class), and no "
     "classpath or libs setting adds archives that could hold it\n",
     false},
    {"TrailingBlanks", JarShape::kPlain, "mainclass Main \t\nargv from-settings\n", std::nullopt, 1,
     "launcher-pack: the mainclass value 'Main \t' ends in blanks, which the launcher takes as part of the class "
     "name\n",
     false},
    {"TabAfterAKey", JarShape::kPlain, "mainclass Main\nproperty\tunused=1\nargv from-settings\n", std::nullopt, 0,
     "launcher-pack: warning: line 3 of the settings file '{settings}': a tab follows the key 'property'; the "
     "launcher separates a key from its value only by spaces and '=', so the tab becomes part of the value\n",
     true},
};

class PackedRunTest : public testing::TestWithParam<PackedRunCase> {};

TEST_P(PackedRunTest, PacksAndRunsOrRefusesInOneLine) {
    const PackedRunCase& c = GetParam();
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(MakeShapedJar(dir, c.jar));
    std::string settings = "jvmdll " + std::string(testsupport::kTestLibJvm) + "\n" + c.settings;
    WriteFile(dir / "settings.txt", settings);
    std::vector<std::string> arguments = {"--jar", dir / "app.jar", "--settings", dir / "settings.txt",
                                          "--output", dir / "out/app", "--launcher", testsupport::kLauncherPath};
    if (c.comment) {
        arguments.insert(arguments.end(), {"--comment", *c.comment});
    }
    // The output goes into its own empty directory, so the refusal rows can check that no output
    // or temporary file was left there.
    testsupport::MakeDirectories(dir / "out");

    ProcessResult packed = RunPack(arguments);

    // EXPECT rather than ASSERT, so that the message is still compared when the status differs.
    EXPECT_EQ(packed.status, c.status) << packed.err;
    std::string err = c.err;
    // Only the first occurrence of each token is replaced, which is all the rows hold.
    for (const auto& [name, path] : {std::pair{"{jar}", dir / "app.jar"}, std::pair{"{settings}", dir / "settings.txt"}}) {
        size_t at = err.find(name);
        if (at != std::string::npos) {
            err.replace(at, strlen(name), path);
        }
    }
    EXPECT_EQ(packed.err, err);
    if (!c.written) {
        EXPECT_TRUE(DirectoryEntries(dir / "out").empty()) << "an output or temporary file was written";
        return;
    }
    // Exactly one entry, the output itself, with no temporary file beside it.
    ASSERT_EQ(DirectoryEntries(dir / "out"), std::vector<std::string>{"app"});
    // Run on its own, the output reads its settings: argv from-settings comes before the command
    // line's x, giving "from-settings,x".
    ProcessResult run = RunProcess({dir / "out/app", "x"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "main ran with from-settings,x\n") << "the settings were not read: " << run.err;
    // java -cp on the same file must see only y, so the output is still an archive the JVM reads
    // while the settings play no part.
    ProcessResult java = RunProcess({std::string(testsupport::kTestJavaHome) + "/bin/java", "-cp", dir / "out/app",
                                     "Main", "y"});
    EXPECT_EQ(java.out, "main ran with y\n") << "Java does not read the archive in the output: " << java.err;
}

INSTANTIATE_TEST_SUITE_P(Inputs, PackedRunTest, testing::ValuesIn(kPackedRunCases),
                         [](const testing::TestParamInfo<PackedRunCase>& info) { return info.param.name; });

// A class of the Java runtime itself, such as a JDK tool's, is supplied by the runtime: it is
// packed, and the launch runs it.
TEST(PackedRunTest, RuntimeClassNeedsNoEntryInTheJar) {
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(MakeShapedJar(dir, JarShape::kPlain));
    // keytool's main class comes from the runtime, not from the jar; with no classpath or libs
    // setting the tool still packs it, unlike the AbsentClass row.
    WriteFile(dir / "settings.txt", "jvmdll " + std::string(testsupport::kTestLibJvm) +
                                        "\nmainclass sun.security.tools.keytool.Main\nargv -help\n");
    ProcessResult packed = RunPack({"--jar", dir / "app.jar", "--settings", dir / "settings.txt", "--output",
                                    dir / "app", "--launcher", testsupport::kLauncherPath});
    ASSERT_EQ(packed.status, 0) << packed.err;
    ProcessResult run = RunProcess({dir / "app"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Only the word keytool is looked for in standard error, where the run's help text is
    // expected.
    EXPECT_NE(run.err.find("keytool"), std::string::npos) << run.err;
}

// ---- Showing the settings of a generated executable ----

TEST(PackShowTest, PrintsThePackedSettingsAsPacked) {
    TempDir dir;
    MakeShapedJar(dir, JarShape::kMainClassInManifest);
    // The settings file starts with a byte-order mark and holds CR LF and non-ASCII text. --show
    // must print it without the mark and otherwise byte for byte.
    const std::string settings = "# shipped to \xC3\xA9quipe 7\r\nargv from-settings\n";
    WriteFile(dir / "settings.txt", "\xEF\xBB\xBF" + settings);
    ProcessResult packed = RunPack({"--jar", dir / "app.jar", "--settings", dir / "settings.txt", "--output",
                                    dir / "app", "--launcher", testsupport::kLauncherPath});
    ASSERT_EQ(packed.status, 0) << packed.err;

    // --show takes only the executable's path.
    ProcessResult shown = RunPack({"--show", dir / "app"});

    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.err, "");
    EXPECT_EQ(shown.out, "mainclass Main\n" + settings) << "the manifest's main class leads the packed settings";
}

TEST(PackShowTest, RefusesTheBareLauncher) {
    ProcessResult shown = RunPack({"--show", testsupport::kLauncherPath});

    EXPECT_EQ(shown.status, 1);
    // The launcher as built has an empty slot, so --show finds nothing to print.
    EXPECT_EQ(shown.err, std::string("launcher-pack: '") + testsupport::kLauncherPath +
                             "' holds no packed settings: it is a launcher whose archive size slot is empty\n");
    EXPECT_EQ(shown.out, "");
}

// ---- Output file ----

TEST(PackOutputTest, ReplacesAnExistingFileWithAnExecutableOne) {
    TempDir dir;
    WriteFile(dir / "app.jar", kEmptyZip);
    WriteFile(dir / "settings.txt", "argv x\n");
    WriteFile(dir / "launcher", kStandInLauncher, 0755);
    // An older file of mode 0600 is in the way; the output must replace it and end up with mode
    // 0755.
    WriteFile(dir / "app", "an older file", 0600);

    ProcessResult result = RunPack({"--jar", dir / "app.jar", "--settings", dir / "settings.txt", "--output",
                                    dir / "app", "--launcher", dir / "launcher"});

    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(PermissionsOf(dir / "app"), 0755u);
    EXPECT_EQ(ReadFile(dir / "app").substr(0, kLauncherHead.size()), kLauncherHead);
    // Four entries are app.jar, settings.txt, launcher and app; a fifth would be a leftover
    // temporary file.
    EXPECT_EQ(DirectoryEntries(dir.Path()).size(), 4u) << "a temporary file was left beside the output";
}

TEST(PackOutputTest, DefaultLauncherIsTheOneBesideTheTool) {
    TempDir dir;
    // A copy of the tool in dir/bin with kStandInLauncher beside it; without --launcher,
    // bin/launcher must be the one packed.
    WriteFile(dir / "bin/launcher-pack", ReadFile(kPackToolPath), 0755);
    WriteFile(dir / "bin/launcher", kStandInLauncher, 0755);
    WriteFile(dir / "app.jar", kEmptyZip);
    WriteFile(dir / "settings.txt", "");

    ProcessResult result = RunProcess({dir / "bin/launcher-pack", "--jar", dir / "app.jar", "--settings",
                                       dir / "settings.txt", "--output", dir / "app"});

    ASSERT_EQ(result.status, 0) << result.err;
    // The slot holds the length of the 22-byte empty archive as 8 little-endian bytes.
    EXPECT_EQ(ReadFile(dir / "app").substr(0, kLauncherHead.size() + 8),
              kLauncherHead + LittleEndian(kEmptyZip.size(), 8));
}

// ---- Which launcher is packed ----

// The processors as --arch names them: this build's, the other one, and the machine's.
const std::string kOwnArch = LAUNCHER_TEST_ARCH;
// The other of the two processors --arch accepts.
const std::string kOtherArch = kOwnArch == "x86_64" ? "i386" : "x86_64";

std::string MachineArch() {
    // Only the first line of uname's output is kept.
    std::string machine = RunProcess({"uname", "-m"}).out;
    machine = machine.substr(0, machine.find('\n'));
    // A four-character name of the form i?86 (such as i686) maps to i386, the name --arch uses;
    // other names pass unchanged.
    return machine.size() == 4 && machine[0] == 'i' && machine.compare(2, 2, "86") == 0 ? "i386" : machine;
}

struct LauncherChoiceCase {
    const char* name;
    std::vector<std::string> launchers;  // stand-ins, by their paths in the tree of bin/launcher-pack
    std::vector<std::string> arguments;  // after --jar, --settings and --output
    std::string packed;                  // the stand-in that the output begins with; "" when refused
    std::string err;                     // the line of a refusal
};

// {tree} is the tree's path; {own}, {other} and {machine} name processors as above.
const LauncherChoiceCase kLauncherChoiceCases[] = {
    // An installed tree: bin/launcher-pack and lib/launcher/ARCH/launcher.
    {"InstalledForTheMachine", {"lib/launcher/x86_64/launcher", "lib/launcher/i386/launcher"}, {},
     "lib/launcher/{machine}/launcher", ""},
    {"InstalledForI386", {"lib/launcher/x86_64/launcher", "lib/launcher/i386/launcher"}, {"--arch", "i386"},
     "lib/launcher/i386/launcher", ""},
    {"InstalledForX86_64", {"lib/launcher/x86_64/launcher", "lib/launcher/i386/launcher"}, {"--arch", "x86_64"},
     "lib/launcher/x86_64/launcher", ""},
    {"LauncherOverridesArch", {"lib/launcher/x86_64/launcher", "lib/launcher/i386/launcher", "custom/launcher"},
     {"--arch", "i386", "--launcher", "{tree}/custom/launcher"}, "custom/launcher", ""},
    {"InstalledWithoutTheArch", {"lib/launcher/x86_64/launcher"}, {"--arch", "i386"}, "",
     "launcher-pack: no launcher for i386: '{tree}/lib/launcher/i386/launcher' does not exist; give --launcher\n"},
    {"InstalledTreeTakesNoneBesideTheTool", {"bin/launcher", "lib/launcher/{other}/launcher"}, {"--arch", "{own}"}, "",
     "launcher-pack: no launcher for {own}: '{tree}/lib/launcher/{own}/launcher' does not exist; give --launcher\n"},
    // A build folder: the launcher beside the tool, built for the tool's processor.
    {"BuildFolderForItsOwnArch", {"bin/launcher"}, {"--arch", "{own}"}, "bin/launcher", ""},
    {"BuildFolderForTheOtherArch", {"bin/launcher"}, {"--arch", "{other}"}, "",
     "launcher-pack: no launcher for {other}: '{tree}/lib/launcher/{other}/launcher' does not exist; give "
     "--launcher\n"},
    {"BuildFolderWithoutLauncher", {}, {}, "",
     "launcher-pack: no launcher for {own}: '{tree}/bin/launcher' does not exist; give --launcher\n"},
};

void PrintTo(const LauncherChoiceCase& c, std::ostream* out) {
    *out << c.name;
}

class PackLauncherChoiceTest : public testing::TestWithParam<LauncherChoiceCase> {};

// When lib/launcher exists, the tool takes lib/launcher/ARCH/launcher for --arch, or for the
// machine's processor without it, and ignores bin/launcher. Otherwise it takes bin/launcher, and
// only for this build's processor. --launcher overrides --arch.
TEST_P(PackLauncherChoiceTest, PacksTheLauncherOfTheTreeOrRefusesInOneLine) {
    const LauncherChoiceCase& c = GetParam();
    TempDir dir;
    const std::string tree = dir / "tree";
    // Replaces every occurrence of each token in the order {tree}, {own}, {other}, {machine};
    // MachineArch runs uname on each call of expand.
    auto expand = [&](std::string text) {
        for (const auto& [token, value] : {std::pair<std::string, std::string>{"{tree}", tree}, {"{own}", kOwnArch},
                                           {"{other}", kOtherArch}, {"{machine}", MachineArch()}}) {
            for (size_t at; (at = text.find(token)) != std::string::npos;) {
                text.replace(at, token.size(), value);
            }
        }
        return text;
    };
    // The tool is copied into the tree and started from there, so its own location decides where
    // it looks for launchers.
    WriteFile(tree + "/bin/launcher-pack", ReadFile(kPackToolPath), 0755);
    for (const std::string& launcher : c.launchers) {
        // Each stand-in begins with its own path, so that the output shows which one was packed.
        WriteFile(tree + "/" + expand(launcher), kLauncherHead + expand(launcher) + kSlotFill + kMarker + kLauncherRest,
                  0755);
    }
    WriteFile(dir / "app.jar", kEmptyZip);
    WriteFile(dir / "settings.txt", "");
    std::vector<std::string> arguments = {tree + "/bin/launcher-pack", "--jar", dir / "app.jar", "--settings",
                                          dir / "settings.txt", "--output", dir / "app"};
    for (const std::string& argument : c.arguments) {
        arguments.push_back(expand(argument));
    }

    ProcessResult result = RunProcess(arguments);

    // An empty packed marks a refusal row: status 1 and the exact message.
    if (c.packed.empty()) {
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, expand(c.err));
        // No output may be left; ReadFile gives "" for a missing file.
        EXPECT_EQ(ReadFile(dir / "app"), "");
    } else {
        ASSERT_EQ(result.status, 0) << result.err;
        // Each launcher's path follows the head, so these bytes tell which launcher was packed.
        std::string head = kLauncherHead + expand(c.packed);
        EXPECT_EQ(ReadFile(dir / "app").substr(0, head.size()), head);
    }
}

INSTANTIATE_TEST_SUITE_P(Trees, PackLauncherChoiceTest, testing::ValuesIn(kLauncherChoiceCases),
                         [](const testing::TestParamInfo<LauncherChoiceCase>& info) { return info.param.name; });

// ---- Refused inputs and command lines ----

// Stand-ins for paths in the argument lists of the cases below.
const std::vector<std::string> kStandardArguments = {"--jar", "JAR", "--settings", "SETTINGS",
                                                     "--output", "OUT", "--launcher", "LAUNCHER"};

std::vector<std::string> StandardArgumentsAnd(const std::vector<std::string>& more) {
    std::vector<std::string> arguments = kStandardArguments;
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// One refusal: each of jar, settings and launcher is written only when set, messagePart must
// appear in standard error, and status is the exit status expected, 1 for bad inputs and 2 for bad
// command lines.
struct RefusalCase {
    const char* name;
    std::optional<std::string> jar;       // nullopt: no such file
    std::optional<std::string> settings;
    std::optional<std::string> launcher;
    std::vector<std::string> arguments;
    const char* messagePart;
    int status;
};

// It names a main class, which the empty archive lacks; rows that must get past the class check
// use kSettingsWithoutMainClass instead.
const std::string kValidSettings = "mainclass Main\n";
// Settings that an empty archive can satisfy: they name no main class.
const std::string kSettingsWithoutMainClass = "argv x\n";

// Byte positions count from 0: in "key=\xC3\x28" the bad sequence starts at index 4, and the NUL
// after the 15 bytes of "mainclass Main\n" is byte 15. In CommentHoldingAnEndRecord the comment is
// itself shaped as an end record whose comment-length field 0x0101 = 257 matches the 257 bytes
// after it, so it also reads as a valid record ending the file.
const RefusalCase kRefusalCases[] = {
    // Missing or unreadable inputs.
    {"MissingJar", std::nullopt, kValidSettings, kStandInLauncher, kStandardArguments,
     "cannot read the jar", 1},
    {"MissingSettings", kEmptyZip, std::nullopt, kStandInLauncher, kStandardArguments,
     "cannot read the settings file", 1},
    {"MissingLauncher", kEmptyZip, kValidSettings, std::nullopt, kStandardArguments,
     "cannot read the launcher", 1},
    {"SettingsIsADirectory", kEmptyZip, kValidSettings, kStandInLauncher,
     {"--jar", "JAR", "--settings", "DIR", "--output", "OUT", "--launcher", "LAUNCHER"},
     "cannot read the settings file", 1},
    {"OutputDirectoryMissing", kEmptyZip, kSettingsWithoutMainClass, kStandInLauncher,
     {"--jar", "JAR", "--settings", "SETTINGS", "--output", "DIR/none/app", "--launcher", "LAUNCHER"},
     "cannot create", 1},
    // Outputs that name a directory.
    {"OutputIsTheWorkingDirectory", kEmptyZip, kSettingsWithoutMainClass, kStandInLauncher,
     {"--jar", "JAR", "--settings", "SETTINGS", "--output", ".", "--launcher", "LAUNCHER"},
     "launcher-pack: the output '.' is a directory; --output names the executable file to write\n", 1},
    {"OutputIsADirectory", kEmptyZip, kSettingsWithoutMainClass, kStandInLauncher,
     {"--jar", "JAR", "--settings", "SETTINGS", "--output", "DIR/out", "--launcher", "LAUNCHER"},
     "' is a directory; --output names the executable file to write", 1},
    {"OutputEndsInASlash", kEmptyZip, kSettingsWithoutMainClass, kStandInLauncher,
     {"--jar", "JAR", "--settings", "SETTINGS", "--output", "DIR/out/app/", "--launcher", "LAUNCHER"},
     "/out/app/' is a directory; --output names the executable file to write", 1},
    // Jars that are not ZIP archives.
    {"JarIsText", std::string("mainclass Main\n"), kValidSettings, kStandInLauncher, kStandardArguments,
     "is not a ZIP archive", 1},
    {"JarIsEmpty", std::string(), kValidSettings, kStandInLauncher, kStandardArguments,
     "is not a ZIP archive", 1},
    {"JarEndRecordCut", kEmptyZip.substr(0, 21), kValidSettings, kStandInLauncher, kStandardArguments,
     "is not a ZIP archive", 1},
    {"JarBytesAfterEndRecord", kEmptyZip + "junk", kValidSettings, kStandInLauncher, kStandardArguments,
     "is not a ZIP archive", 1},
    {"JarDirectoryBeyondEndRecord",
     Bytes("PK\x05\x06") + std::string(8, '\0') + LittleEndian(10, 4) + LittleEndian(0, 4) +
         std::string(2, '\0'),
     kValidSettings, kStandInLauncher, kStandardArguments, "is not a ZIP archive", 1},
    // Launchers without exactly one slot.
    {"LauncherWithoutMarker", kEmptyZip, kValidSettings, kLauncherHead + kLauncherRest, kStandardArguments,
     "marker ZIPSIZE not found", 1},
    {"LauncherWithTwoMarkers", kEmptyZip, kValidSettings, kStandInLauncher + kSlotFill + kMarker,
     kStandardArguments, "more than once", 1},
    {"LauncherWithoutRoomForSlot", kEmptyZip, kValidSettings, "1234567" + kMarker + kLauncherRest,
     kStandardArguments, "marker ZIPSIZE not found", 1},
    // Settings the launcher would misread.
    {"SettingsBadContinuation", kEmptyZip, std::string("key=\xC3\x28"), kStandInLauncher, kStandardArguments,
     "is not valid UTF-8 (byte 4)", 1},
    {"SettingsOverlong", kEmptyZip, std::string("\xC0\xAF"), kStandInLauncher, kStandardArguments,
     "is not valid UTF-8 (byte 0)", 1},
    {"SettingsSurrogate", kEmptyZip, std::string("a\xED\xA0\x80"), kStandInLauncher, kStandardArguments,
     "is not valid UTF-8 (byte 1)", 1},
    {"SettingsBeyondUnicode", kEmptyZip, std::string("ab\xF4\x90\x80\x80"), kStandInLauncher, kStandardArguments,
     "is not valid UTF-8 (byte 2)", 1},
    {"SettingsCutSequence", kEmptyZip, std::string("key=\xE2\x82"), kStandInLauncher, kStandardArguments,
     "is not valid UTF-8 (byte 4)", 1},
    {"SettingsInUtf16", kEmptyZip, Bytes("\xFF\xFEm\0a\0"), kStandInLauncher, kStandardArguments,
     "is not valid UTF-8 (byte 0)", 1},
    {"SettingsWithNul", kEmptyZip, Bytes("mainclass Main\n\0argv x\n"), kStandInLauncher,
     kStandardArguments, "holds a NUL byte (byte 15)", 1},
    // Comments behind which the launcher would not find its settings.
    {"CommentTooLong", kEmptyZip, kValidSettings, kStandInLauncher,
     StandardArgumentsAnd({"--comment", std::string(65536, 'c')}),
     "launcher-pack: the comment is 65536 bytes long; the launcher finds its settings only behind an archive "
     "comment of at most 51200 bytes\n", 1},
    {"CommentHoldingAnEndRecord", kEmptyZip, kSettingsWithoutMainClass, kStandInLauncher,
     StandardArgumentsAnd({"--comment", "PK\x05\x06" + std::string(16, 'x') + "\x01\x01" + std::string(257, 'c')}),
     "the archive comment holds the signature of an end-of-central-directory record (PK\\x05\\x06); give "
     "another --comment\n", 1},
    // Showing what is not a generated executable.
    {"ShowOfATextFile", kEmptyZip, kValidSettings, kStandInLauncher, {"--show", "SETTINGS"},
     "settings.txt' is not a generated executable: it has no archive size slot\n", 1},
    {"ShowOfAStandInLauncher", kEmptyZip, kValidSettings, kStandInLauncher, {"--show", "LAUNCHER"},
     "launcher' holds no packed settings: its archive size slot, archive and settings block do not fit together\n", 1},
    {"ShowOfAMissingFile", kEmptyZip, kValidSettings, kStandInLauncher, {"--show", "DIR/missing"},
     "cannot read the executable '", 1},
    {"ShowWithOtherOptions", kEmptyZip, kValidSettings, kStandInLauncher, StandardArgumentsAnd({"--show", "OUT"}),
     "launcher-pack: --show takes no other option (see --help)\n", 2},
    {"ShowWithArch", kEmptyZip, kValidSettings, kStandInLauncher, {"--show", "OUT", "--arch", "i386"},
     "launcher-pack: --show takes no other option (see --help)\n", 2},
    // Wrong command lines.
    {"UnknownOption", kEmptyZip, kValidSettings, kStandInLauncher, StandardArgumentsAnd({"--verbose"}),
     "unknown argument '--verbose'", 2},
    {"OptionWithoutValue", kEmptyZip, kValidSettings, kStandInLauncher, StandardArgumentsAnd({"--comment"}),
     "--comment needs a value", 2},
    {"OutputNotGiven", kEmptyZip, kValidSettings, kStandInLauncher,
     {"--jar", "JAR", "--settings", "SETTINGS", "--launcher", "LAUNCHER"}, "--output is required", 2},
    {"NoArguments", kEmptyZip, kValidSettings, kStandInLauncher, {}, "--jar is required", 2},
    {"UnknownArch", kEmptyZip, kValidSettings, kStandInLauncher, StandardArgumentsAnd({"--arch", "amd64"}),
     "launcher-pack: --arch takes x86_64 or i386, not 'amd64'\n", 2},
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.name;
}

class PackRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(PackRefusalTest, PrintsOneLineAndWritesNothing) {
    const RefusalCase& c = GetParam();
    TempDir dir;
    const std::pair<const std::optional<std::string>*, const char*> inputs[] = {
        {&c.jar, "app.jar"}, {&c.settings, "settings.txt"}, {&c.launcher, "launcher"}};
    // A row without bytes leaves its file absent, which gives the missing-file refusals.
    for (const auto& [bytes, name] : inputs) {
        if (*bytes) {
            WriteFile(dir / name, **bytes);
        }
    }
    testsupport::MakeDirectories(dir / "out");
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments) {
        // JAR, SETTINGS, LAUNCHER and OUT are replaced by the files in dir, and a DIR prefix by
        // dir itself, so "DIR/none/app" lies in a directory that does not exist.
        arguments.push_back(argument == "JAR"        ? dir / "app.jar"
                            : argument == "SETTINGS" ? dir / "settings.txt"
                            : argument == "LAUNCHER" ? dir / "launcher"
                            : argument == "OUT"      ? dir / "out/app"
                            : argument.compare(0, 3, "DIR") == 0 ? dir.Path() + argument.substr(3)
                                                                 : argument);
    }

    ProcessResult result = RunPack(arguments);

    EXPECT_EQ(result.status, c.status);
    // rfind from position 0 checks the prefix: the message must start with "launcher-pack: ".
    EXPECT_EQ(result.err.rfind("launcher-pack: ", 0), 0u) << result.err;
    // The first newline must be the last character, so the message is exactly one line ending in a
    // newline.
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "not one line: " << result.err;
    EXPECT_NE(result.err.find(c.messagePart), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    // out exists and is empty before the run, and every refusal must leave it empty.
    EXPECT_TRUE(DirectoryEntries(dir / "out").empty()) << "an output or temporary file was written";
}

INSTANTIATE_TEST_SUITE_P(Cases, PackRefusalTest, testing::ValuesIn(kRefusalCases),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// ---- Help ----

class PackHelpTest : public testing::TestWithParam<std::vector<std::string>> {};

// --help must print the usage and exit 0 even after other options, one of them naming a missing
// jar.
TEST_P(PackHelpTest, ExplainsEveryOptionAndSucceeds) {
    ProcessResult result = RunPack(GetParam());

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out.rfind("Usage: launcher-pack --jar APP.jar --settings SETTINGS.txt --output OUT", 0), 0u)
        << result.out;
    for (const char* option : {"--jar", "--settings", "--output", "--arch", "--launcher", "--comment", "--show", "--help"}) {
        // Each option must start a line of the usage after two spaces and be followed by a space,
        // so a mention inside other text does not count.
        EXPECT_NE(result.out.find(std::string("\n  ") + option + " "), std::string::npos) << option;
    }
}

INSTANTIATE_TEST_SUITE_P(CommandLines, PackHelpTest,
                         testing::Values(std::vector<std::string>{"--help"},
                                         std::vector<std::string>{"--jar", "missing.jar", "--help"}),
                         [](const testing::TestParamInfo<std::vector<std::string>>& info) {
                             return info.param.size() == 1 ? "Alone" : "AfterOtherArguments";
                         });

}  // namespace
