// Generated executables made by the real pack tool from settings_dump, run as real processes:
// what the store loads from the embedded block and the external files, and that a damaged
// tail loads nothing embedded without reading outside the file.
#include "DumpFormat.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using settingstest::EscapeBytes;
using testsupport::Pack;
using testsupport::PackRequest;
using testsupport::ProcessOptions;
using testsupport::ProcessResult;
using testsupport::ReadFile;
using testsupport::RunProcess;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

using Dump = std::map<std::string, std::string>;

// There is no final newline. The dump reports this text with one NUL appended.
const char kEmbedded[] = "mainclass Hello\njvmdll /embedded";

std::string Escaped(const std::string& bytes)
{
    return EscapeBytes(bytes);
}

// Splits the output at newlines and each line at its first '=', so "text=a=b" gives key "text" and
// value "a=b". Lines without '=' are dropped, a later line with the same name replaces an earlier
// one, and a last line without a newline is still taken.
Dump Parse(const std::string& out)
{
    Dump dump;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos)
            end = out.size();
        std::string line = out.substr(start, end - start);
        size_t equals = line.find('=');
        if (equals != std::string::npos)
            dump[line.substr(0, equals)] = line.substr(equals + 1);
        start = end + 1;
    }
    return dump;
}

// A field of the dump, or a text that no test expects when the program printed none.
std::string At(const Dump& dump, const std::string& name)
{
    auto found = dump.find(name);
    // The placeholder text cannot equal a real field, so a missing field fails the comparison
    // instead of matching "".
    return found == dump.end() ? "<no " + name + ">" : found->second;
}

// Little-endian: the loop starts at the highest byte and shifts it up, so the bytes 7A 00 00 00
// give 122.
uint32_t ReadLe32(const std::string& bytes, size_t offset)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

// Writes the lowest byte first, the reverse of ReadLe32's loop.
void WriteLe32(std::string& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>(value >> (8 * i));
}

// One temporary directory per test for the executables, all packed from one small jar.
class SettingsSourcesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The jar's size locates the tail: it lies 16 bytes plus the jar's length before the end
        // of a packed executable without a comment.
        m_jarSize = ReadFile(SETTINGS_HELLO_JAR).size();
        // A ZIP end record alone takes 22 bytes, so anything this short cannot be the archive the
        // offsets below assume.
        ASSERT_GT(m_jarSize, 22u);
    }

    // Packs settings_dump with settings (and a comment when given) into path.
    void PackDump(const std::string& path, const std::string& settings, const char* comment = nullptr)
    {
        PackRequest request;
        request.jar = SETTINGS_HELLO_JAR;
        request.settings = settings;
        request.output = path;
        // The launcher is replaced by settings_dump, so running the result prints what the
        // settings store loaded instead of starting Java.
        request.launcher = SETTINGS_DUMP_PATH;
        // hasComment follows the pointer, not the text, so an empty comment string still asks for
        // a comment.
        if (comment) {
            request.comment = comment;
            request.hasComment = true;
        }
        Pack(request);
    }

    // Runs exe (in the test directory unless options say otherwise) and parses what it printed.
    Dump Run(const std::string& exe, const std::vector<std::string>& args = {}, ProcessOptions options = {})
    {
        std::vector<std::string> argv = {exe};
        argv.insert(argv.end(), args.begin(), args.end());
        // An empty cwd means the test directory, so relative external names are looked up there.
        if (options.cwd.empty())
            options.cwd = m_dir.Path();
        ProcessResult result = RunProcess(argv, options);
        EXPECT_EQ(0, result.status) << result.err;
        // Any message on standard error fails the test, which is why trace runs use RunProcess
        // directly.
        EXPECT_EQ("", result.err);
        return Parse(result.out);
    }

    // Expects exactly the embedded text of kEmbedded (its final NUL included).
    void ExpectEmbeddedOnly(const Dump& dump)
    {
        EXPECT_EQ(Escaped(std::string(kEmbedded) + '\0'), At(dump, "text"));
        // An embedded start of 0 means no external text precedes the embedded block.
        EXPECT_EQ("0", At(dump, "embedded_start"));
    }

    TempDir m_dir;
    size_t m_jarSize = 0;
};

TEST_F(SettingsSourcesTest, BlockOf122BytesIsFoundBeforeTheArchive)
{
    std::string text = "mainclass Hello\r\njvmdll /opt/java/lib/server/libjvm.so\r\noption -Dpad=";
    // The text is padded with 'x' to exactly 118 bytes, so the block's size is known in advance.
    text += std::string(118 - text.size(), 'x');
    ASSERT_EQ(118u, text.size());
    std::string exe = m_dir / "app";
    PackDump(exe, text);
    std::string bytes = ReadFile(exe);
    size_t tail = bytes.size() - m_jarSize - 16;
    // The four bytes just before the tail hold the block's length: 118 bytes of text, 1 NUL and 3
    // more, 122 in all.
    ASSERT_EQ(122u, ReadLe32(bytes, tail - 4)) << "the block is mark, 118 bytes and a NUL";

    // With a key as argument, the dump also prints that key's value as "value".
    Dump dump = Run(exe, {"jvmdll"});
    EXPECT_EQ(Escaped(text + '\0'), At(dump, "text"));
    EXPECT_EQ(std::to_string(tail), At(dump, "tail_offset"));
    EXPECT_EQ("0", At(dump, "embedded_start"));
    EXPECT_EQ(exe, At(dump, "exe_path"));
    EXPECT_EQ(m_dir.Path() + "/", At(dump, "app_home"));
    EXPECT_EQ(m_dir.Path() + "/", At(dump, "work_dir"));
    EXPECT_EQ("/opt/java/lib/server/libjvm.so", At(dump, "value"));
}

TEST_F(SettingsSourcesTest, WorkDirIsTheCurrentDirectory)
{
    std::string exe = m_dir / "app";
    PackDump(exe, kEmbedded);
    ProcessOptions options;
    options.cwd = "/";
    // work_dir follows the process's current directory, not the executable's folder.
    EXPECT_EQ("/", At(Run(exe, {}, options), "work_dir"));
}

struct CommentCase {
    const char* name;
    std::string comment;
};

void PrintTo(const CommentCase& c, std::ostream* os)
{
    *os << c.name;
}

// A comment follows the archive's end record, so the test subtracts its size to find the same tail
// as without one.
const CommentCase kCommentCases[] = {
    {"FortyBytes", std::string(40, 'c')},
    {"HoldingTheEndSignature", "before PK\x05\x06 after, at least twenty-two bytes of it"},
    // The signature 22 bytes before the end of the file, the last position the search examines,
    // in a record whose comment-length field does not match the bytes after it.
    {"EndingInTheSignature", "comment PK\x05\x06" + std::string(18, 'c')},
};

class ArchiveCommentTest : public SettingsSourcesTest, public testing::WithParamInterface<CommentCase> {};

TEST_P(ArchiveCommentTest, ChangesNothingOfTheSettings)
{
    std::string exe = m_dir / "app";
    PackDump(exe, kEmbedded, GetParam().comment.c_str());
    std::string bytes = ReadFile(exe);
    Dump dump = Run(exe);
    ExpectEmbeddedOnly(dump);
    // For the forty-byte comment, the file is 40 bytes longer and the expected tail is unchanged:
    // size − 40 − jar − 16.
    EXPECT_EQ(std::to_string(bytes.size() - GetParam().comment.size() - m_jarSize - 16), At(dump, "tail_offset"));
}

INSTANTIATE_TEST_SUITE_P(Comments, ArchiveCommentTest, testing::ValuesIn(kCommentCases),
                         [](const testing::TestParamInfo<CommentCase>& info) { return info.param.name; });

struct ExternalNameCase {
    const char* name;
    const char* exe;                  // relative to the test directory
    std::vector<std::string> files;   // relative to the test directory; each names itself
    const char* used;                 // the file whose text is loaded, "" for none
};

void PrintTo(const ExternalNameCase& c, std::ostream* os)
{
    *os << c.name;
}

// The names tried are the full name with ".cfg", then with ".config", then the name with its
// extension replaced by ".cfg" and ".config". Only a dot in the last path component counts as an
// extension, as the two DotInDirectory cases show.
const ExternalNameCase kExternalNameCases[] = {
    {"CfgBeforeConfig", "app", {"app.cfg", "app.config"}, "app.cfg"},
    {"ConfigAlone", "app", {"app.config"}, "app.config"},
    {"FullNameFirst", "app.bin", {"app.bin.cfg", "app.bin.config", "app.cfg", "app.config"}, "app.bin.cfg"},
    {"FullNameConfigSecond", "app.bin", {"app.bin.config", "app.cfg", "app.config"}, "app.bin.config"},
    {"ExtensionReplacedThird", "app.bin", {"app.cfg", "app.config"}, "app.cfg"},
    {"ExtensionReplacedFourth", "app.bin", {"app.config"}, "app.config"},
    {"DotInDirectoryIgnored", "my.tools/app", {"my.cfg", "my.config"}, ""},
    {"DotInDirectoryPlainName", "my.tools/app", {"my.cfg", "my.tools/app.config"}, "my.tools/app.config"},
    {"NoFile", "app", {"app.txt"}, ""},
};

class ExternalNameTest : public SettingsSourcesTest, public testing::WithParamInterface<ExternalNameCase> {};

TEST_P(ExternalNameTest, FirstExistingNameIsUsed)
{
    const ExternalNameCase& c = GetParam();
    for (const std::string& file : c.files)
        WriteFile(m_dir / file, "jvmdll /" + file);
    std::string exe = m_dir / c.exe;
    // This creates the executable's parent, such as "my.tools" for "my.tools/app".
    testsupport::MakeDirectories(exe.substr(0, exe.rfind('/')));
    PackDump(exe, kEmbedded);
    Dump dump = Run(exe, {"jvmdll"});
    std::string used = c.used;
    if (used.empty()) {
        ExpectEmbeddedOnly(dump);
        EXPECT_EQ("/embedded", At(dump, "value"));
        return;
    }
    std::string external = "jvmdll /" + used;
    // The external text comes first, joined to the embedded text by "\r\n". For "jvmdll /app.cfg"
    // (15 bytes) the embedded start is 15 + 2 = 17.
    EXPECT_EQ(Escaped(external + "\r\n" + kEmbedded + '\0'), At(dump, "text"));
    EXPECT_EQ(std::to_string(external.size() + 2), At(dump, "embedded_start"));
    EXPECT_EQ("/" + used, At(dump, "value"));
}

INSTANTIATE_TEST_SUITE_P(Names, ExternalNameTest, testing::ValuesIn(kExternalNameCases),
                         [](const testing::TestParamInfo<ExternalNameCase>& info) { return info.param.name; });

// Only a regular file, or a link to one, is a settings file: anything else of the first name
// is passed over for the next.
struct FileKindCase {
    const char* name;
    void (*make)(const std::string& path);  // makes dir/app.cfg
    const char* value;                      // of jvmdll: which file was used
};

void PrintTo(const FileKindCase& c, std::ostream* os)
{
    *os << c.name;
}

// A link to /dev/null resolves to a device, not a regular file, so it is passed over like the
// directory and the pipe.
const FileKindCase kFileKindCases[] = {
    {"Directory", [](const std::string& path) { testsupport::MakeDirectories(path); }, "/config"},
    {"NamedPipe", [](const std::string& path) { ASSERT_EQ(0, mkfifo(path.c_str(), 0644)); }, "/config"},
    {"LinkToDevice", [](const std::string& path) { ASSERT_EQ(0, symlink("/dev/null", path.c_str())); }, "/config"},
    {"LinkToRegularFile",
     [](const std::string& path) {
         WriteFile(path + ".real", "jvmdll /linked");
         ASSERT_EQ(0, symlink((path + ".real").c_str(), path.c_str()));
     },
     "/linked"},
};

class SettingsFileKindTest : public SettingsSourcesTest, public testing::WithParamInterface<FileKindCase> {};

TEST_P(SettingsFileKindTest, OnlyARegularFileIsUsed)
{
    const std::string cfg = m_dir / "app.cfg";
    GetParam().make(cfg);
    // app.config is the next name tried, so "/config" shows that app.cfg was passed over.
    WriteFile(m_dir / "app.config", "jvmdll /config");
    std::string exe = m_dir / "app";
    PackDump(exe, kEmbedded);
    ProcessOptions options;
    options.cwd = m_dir.Path();
    options.setEnv = {"LAUNCHER_TRACE=1"};
    ProcessResult result = RunProcess({exe, "jvmdll"}, options);
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ(GetParam().value, At(Parse(result.out), "value"));
    // The trace line must appear exactly when app.cfg was passed over, and not for the link to a
    // regular file.
    const bool passedOver = std::string(GetParam().value) == "/config";
    EXPECT_EQ(passedOver, result.err.find("launcher: settings file " + cfg + ": not a regular file\n") != std::string::npos)
        << result.err;
}

INSTANTIATE_TEST_SUITE_P(Kinds, SettingsFileKindTest, testing::ValuesIn(kFileKindCases),
                         [](const testing::TestParamInfo<FileKindCase>& info) { return info.param.name; });

// An executable deleted while it runs: the kernel's " (deleted)" is no part of its path, so the
// settings file beside it is still found, and the trace says why nothing embedded was read.
TEST_F(SettingsSourcesTest, DeletedExecutable)
{
    std::string exe = m_dir / "app";
    PackDump(exe, kEmbedded);
    WriteFile(m_dir / "app.cfg", "jvmdll /external");
    // Run through a descriptor of the file, which is deleted before the run.
    int fd = open(exe.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(0, unlink(exe.c_str()));
    ProcessOptions options;
    options.cwd = m_dir.Path();
    options.setEnv = {"LAUNCHER_TRACE=1"};
    ProcessResult result = RunProcess({"/proc/self/fd/" + std::to_string(fd), "jvmdll"}, options);
    close(fd);

    EXPECT_EQ(0, result.status) << result.err;
    Dump dump = Parse(result.out);
    // The path reported is the original one, with the kernel's suffix removed.
    EXPECT_EQ(exe, At(dump, "exe_path"));
    EXPECT_EQ("/external", At(dump, "value"));
    // A tail offset of 0 means no embedded block was found.
    EXPECT_EQ("0", At(dump, "tail_offset"));
    EXPECT_NE(std::string::npos,
              result.err.find("launcher: embedded settings: none (the executable " + exe + " was deleted while running)\n"))
        << result.err;
}

// A file named like the kernel's mark is not cut short.
TEST_F(SettingsSourcesTest, NameEndingLikeTheDeletedMark)
{
    // Here " (deleted)" is part of the real file name, and it must be kept.
    std::string exe = m_dir / "app (deleted)";
    PackDump(exe, kEmbedded);
    Dump dump = Run(exe, {"jvmdll"});
    EXPECT_EQ(exe, At(dump, "exe_path"));
    EXPECT_EQ("/embedded", At(dump, "value"));
}

TEST_F(SettingsSourcesTest, EmptyExternalFileIsUsedAndAddsNothing)
{
    // An empty app.cfg still counts as the file found, so app.config is never read and nothing is
    // put before the embedded text.
    WriteFile(m_dir / "app.cfg", "");
    WriteFile(m_dir / "app.config", "jvmdll /config");
    std::string exe = m_dir / "app";
    PackDump(exe, kEmbedded);
    ExpectEmbeddedOnly(Run(exe));
}

TEST_F(SettingsSourcesTest, EmbeddedDisableExternalDropsTheFile)
{
    WriteFile(m_dir / "app.cfg", "jvmdll /external");
    std::string exe = m_dir / "app";
    // The embedded setting stops the external file from being loaded, although app.cfg exists.
    std::string embedded = "DisableExternal = True\njvmdll /embedded";
    PackDump(exe, embedded);
    Dump dump = Run(exe, {"jvmdll"});
    EXPECT_EQ(Escaped(embedded + '\0'), At(dump, "text"));
    EXPECT_EQ("0", At(dump, "embedded_start"));
    EXPECT_EQ("/embedded", At(dump, "value"));
}

// "option -Dcity=Zürich €" and its second line, as each encoding writes them.
const std::string kUtf8External = "option -Dcity=Z\xC3\xBCrich \xE2\x82\xAC\r\noption 2";

struct EncodingCase {
    const char* name;
    // The bytes written to app.cfg.
    std::string bytes;
    // The value of LC_ALL for the run.
    const char* locale;
    // The UTF-8 text expected after decoding.
    std::string text;
};

void PrintTo(const EncodingCase& c, std::ostream* os)
{
    *os << c.name;
}

// Files with a byte-order mark are decoded by that mark even under the "C" locale. Files without
// one are decoded by the locale's character set, as in the Latin-1 case, where byte FC becomes C3
// BC.
const EncodingCase kEncodingCases[] = {
    {"Utf8WithMark", "\xEF\xBB\xBF" + kUtf8External, "C", kUtf8External},
    {"Utf16LittleEndian", testsupport::Utf16WithMark(u"option -Dcity=Z\u00FCrich \u20AC\r\noption 2", false), "C", kUtf8External},
    {"Utf16BigEndian", testsupport::Utf16WithMark(u"option -Dcity=Z\u00FCrich \u20AC\r\noption 2", true), "C", kUtf8External},
    {"LocaleUtf8", kUtf8External, "en_US.UTF-8", kUtf8External},
    {"LocaleLatin1", "option -Dcity=Z\xFCrich\r\noption 2", "en_US.ISO-8859-1",
     "option -Dcity=Z\xC3\xBCrich\r\noption 2"},
    {"SurrogatePair", testsupport::Utf16WithMark(u"option \U0001D11E", false), "C", "option \xF0\x9D\x84\x9E"},
};

class ExternalEncodingTest : public SettingsSourcesTest, public testing::WithParamInterface<EncodingCase> {};

TEST_P(ExternalEncodingTest, DecodesToUtf8)
{
    const EncodingCase& c = GetParam();
    WriteFile(m_dir / "app.cfg", c.bytes);
    std::string exe = m_dir / "app";
    PackDump(exe, kEmbedded);
    ProcessOptions options;
    // Removing LANG and LANGUAGE leaves LC_ALL alone to choose the locale.
    options.unsetEnv = {"LANG", "LANGUAGE"};
    options.setEnv = {std::string("LC_ALL=") + c.locale};
    Dump dump = Run(exe, {}, options);
    EXPECT_EQ(Escaped(c.text + "\r\n" + kEmbedded + '\0'), At(dump, "text"));
    EXPECT_EQ(std::to_string(c.text.size() + 2), At(dump, "embedded_start"));
}

INSTANTIATE_TEST_SUITE_P(Encodings, ExternalEncodingTest, testing::ValuesIn(kEncodingCases),
                         [](const testing::TestParamInfo<EncodingCase>& info) { return info.param.name; });

// Permission tests need a user whom permissions stop: root reads any file, so as root the
// executable runs as "nobody" through setpriv (skipped where setpriv is missing).
class PermissionTest : public SettingsSourcesTest {
protected:
    void SetUp() override
    {
        SettingsSourcesTest::SetUp();
        if (geteuid() == 0) {
            if (access("/usr/bin/setpriv", X_OK) != 0)
                GTEST_SKIP() << "root reads unreadable files, and setpriv is missing to drop that right";
            // 65534 is used as both user and group, and --clear-groups drops root's supplementary
            // groups.
            m_prefix = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
            // The lowered user must be able to enter the test directory to reach the executable
            // and its settings files.
            ASSERT_EQ(0, chmod(m_dir.Path().c_str(), 0755));
        }
    }

    // With the launch trace on; its lines are kept in m_trace.
    Dump RunUnprivileged(const std::string& exe, const std::vector<std::string>& args = {})
    {
        // m_prefix is empty unless the test runs as root, so otherwise the executable runs
        // directly.
        std::vector<std::string> argv = m_prefix;
        argv.push_back(exe);
        argv.insert(argv.end(), args.begin(), args.end());
        ProcessOptions options;
        options.cwd = m_dir.Path();
        options.setEnv = {"LAUNCHER_TRACE=1"};
        ProcessResult result = RunProcess(argv, options);
        EXPECT_EQ(0, result.status) << result.err;
        // Standard error is kept here instead of being required empty, because the trace writes to
        // it.
        m_trace = result.err;
        return Parse(result.out);
    }

    std::vector<std::string> m_prefix;
    std::string m_trace;
};

TEST_F(PermissionTest, UnreadableCfgIsSkippedForConfig)
{
    // With mode 0000 the file exists but cannot be opened by the run, so the next name is tried.
    WriteFile(m_dir / "app.cfg", "jvmdll /cfg", 0000);
    WriteFile(m_dir / "app.config", "jvmdll /config");
    std::string exe = m_dir / "app";
    PackDump(exe, kEmbedded);
    Dump dump = RunUnprivileged(exe, {"jvmdll"});
    EXPECT_EQ("/config", At(dump, "value"));
    EXPECT_EQ(Escaped(std::string("jvmdll /config\r\n") + kEmbedded + '\0'), At(dump, "text"));
}

TEST_F(PermissionTest, UnreadableExecutableLoadsNothingEmbedded)
{
    if (sizeof(void*) == 4 && access("/proc/sys/fs/binfmt_misc/qemu-i386", F_OK) == 0)
        GTEST_SKIP() << "32-bit programs run here through qemu-user, which cannot run a file it cannot read";
    std::string exe = m_dir / "app";
    PackDump(exe, kEmbedded);
    // The mode allows execution only: the kernel can start the file, but the program cannot open
    // itself to read its block.
    ASSERT_EQ(0, chmod(exe.c_str(), 0111));
    Dump dump = RunUnprivileged(exe, {"jvmdll"});
    // The embedded text was never loaded, so the jvmdll value is empty.
    EXPECT_EQ("", At(dump, "value"));
    EXPECT_EQ("0", At(dump, "tail_offset"));
    EXPECT_EQ("0", At(dump, "embedded_start"));
    EXPECT_NE(std::string::npos,
              m_trace.find("launcher: embedded settings: none (the executable " + exe + " cannot be read: Permission denied)\n"))
        << m_trace;
}

// A damaged copy of a good executable: what to do to its bytes, given the tail offset.
struct DamageCase {
    const char* name;
    void (*damage)(std::string& bytes, size_t tail);
};

void PrintTo(const DamageCase& c, std::ostream* os)
{
    *os << c.name;
}

// The slot is the 4 bytes that begin 8 bytes before the marker. A result of 0 means the marker was
// not found, which the damage test rules out first.
size_t SlotOffset(const std::string& bytes)
{
    const std::string marker = std::string("ZIP") + "SIZE" + '\0';
    size_t found = bytes.find(marker);
    return found == std::string::npos ? 0 : found - 8;
}

void AddToSlot(std::string& bytes, int32_t delta)
{
    size_t slot = SlotOffset(bytes);
    // The addition wraps modulo 2^32, so a delta of −1 subtracts one.
    WriteLe32(bytes, slot, ReadLe32(bytes, slot) + static_cast<uint32_t>(delta));
}

const DamageCase kDamageCases[] = {
    {"CutLastByte", [](std::string& b, size_t) { b.resize(b.size() - 1); }},
    {"CutEndRecord", [](std::string& b, size_t) { b.resize(b.size() - 22); }},
    {"CutInsideArchive", [](std::string& b, size_t tail) { b.resize(tail + 40); }},
    {"CutInsideReserved", [](std::string& b, size_t tail) { b.resize(tail + 8); }},
    {"CutInsideLengthField", [](std::string& b, size_t tail) { b.resize(tail - 2); }},
    {"CutInsideBlock", [](std::string& b, size_t tail) { b.resize(tail - 10); }},
    {"SlotOneMore", [](std::string& b, size_t) { AddToSlot(b, 1); }},
    {"SlotOneLess", [](std::string& b, size_t) { AddToSlot(b, -1); }},
    {"SlotZero", [](std::string& b, size_t) { WriteLe32(b, SlotOffset(b), 0); }},
    {"SlotHuge", [](std::string& b, size_t) { WriteLe32(b, SlotOffset(b), 0xFFFFFFFFu); }},
    {"SlotBeyondTheFile", [](std::string& b, size_t) { WriteLe32(b, SlotOffset(b), static_cast<uint32_t>(b.size())); }},
    {"BlockLengthOneTooLarge", [](std::string& b, size_t tail) { WriteLe32(b, tail - 4, static_cast<uint32_t>(tail - 3)); }},
    {"BlockLengthMaximum", [](std::string& b, size_t tail) { WriteLe32(b, tail - 4, 0x7FFFFFFFu); }},
    {"BlockLengthNegative", [](std::string& b, size_t tail) { WriteLe32(b, tail - 4, 0xFFFFFFFFu); }},
};

class DamagedTailTest : public SettingsSourcesTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedTailTest, LoadsNoEmbeddedSettingsButStillTheExternalFile)
{
    std::string good = m_dir / "good";
    PackDump(good, kEmbedded);
    std::string bytes = ReadFile(good);
    ASSERT_NE(0u, SlotOffset(bytes));
    // The tail is computed from the undamaged file, because some cases cut the copy's end, which
    // would move any offset derived from its size.
    GetParam().damage(bytes, bytes.size() - m_jarSize - 16);
    std::string exe = m_dir / "app";
    WriteFile(exe, bytes, 0755);
    WriteFile(m_dir / "app.cfg", "jvmdll /external");
    Dump dump = Run(exe, {"mainclass"});
    // Only the external text with its "\r\n" separator remains, with no embedded NUL after it.
    EXPECT_EQ(Escaped("jvmdll /external\r\n"), At(dump, "text"));
    EXPECT_EQ("0", At(dump, "tail_offset"));
    // mainclass came only from the embedded block, so its value is empty.
    EXPECT_EQ("", At(dump, "value"));
}

INSTANTIATE_TEST_SUITE_P(Tails, DamagedTailTest, testing::ValuesIn(kDamageCases),
                         [](const testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

TEST_F(SettingsSourcesTest, UnpatchedProgramLoadsOnlyTheExternalFile)
{
    std::string exe = m_dir / "bare";
    // This is a plain copy of settings_dump that was never packed, so it has no tail and no
    // archive.
    WriteFile(exe, ReadFile(SETTINGS_DUMP_PATH), 0755);
    Dump bare = Run(exe);
    EXPECT_EQ("", At(bare, "text"));
    EXPECT_EQ("0", At(bare, "tail_offset"));
    WriteFile(m_dir / "bare.cfg", "jvmdll /external");
    EXPECT_EQ(Escaped("jvmdll /external\r\n"), At(Run(exe), "text"));
}

}  // namespace
