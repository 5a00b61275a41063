// launcher-pack: makes a generated executable from the launcher, an application's jar and
// its settings text, in the tail layout of settings/SettingsTail.h, and shows the settings
// packed into one.
//
// Every input is read and checked before anything is written; the output is written to a
// temporary file beside it, read back with the launcher's own reader, and only then renamed
// into place, so a failure never leaves a partial or unreadable file behind.
#include "JarArchive.h"
#include "Manifest.h"
#include "PackSettings.h"

#include "settings/MappedFile.h"
#include "settings/SettingsLoader.h"
#include "settings/SettingsTail.h"
#include "settings/ZipSizeSlot.h"

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

constexpr char kUsage[] =
    "Usage: launcher-pack --jar APP.jar --settings SETTINGS.txt --output OUT\n"
    "                     [--arch x86_64|i386 | --launcher LAUNCHER] [--comment TEXT]\n"
    "       launcher-pack --show EXE\n"
    "\n"
    "Makes the executable OUT from the launcher program, the application's jar and its\n"
    "settings, in the layout the launcher reads at start-up, and reads the settings back\n"
    "from OUT with the launcher's own reader before it reports success.\n"
    "\n"
    "  --jar APP.jar          the application's archive; its classes are run from OUT.\n"
    "                         Bytes before its first entry (such as a shell-script\n"
    "                         preamble) are left out\n"
    "  --settings FILE        the settings text, UTF-8 (a leading byte-order mark is dropped)\n"
    "  --output OUT           the executable file to write (mode 0755); replaced if it\n"
    "                         exists; a directory is refused\n"
    "  --arch ARCH            the processor OUT runs on, x86_64 or i386; by default this\n"
    "                         machine's. Its launcher is ARCH/launcher in the folder\n"
    "                         " LAUNCHER_PACK_LAUNCHER_DIR ", relative to this tool's own folder; in a\n"
    "                         build folder (without that folder) it is the \"launcher\"\n"
    "                         beside this tool, for the tool's own processor\n"
    "  --launcher LAUNCHER    the launcher program to copy instead, whatever --arch says\n"
    "  --comment TEXT         the archive comment to store instead of the jar's own\n"
    "  --show EXE             print the settings packed into the generated executable EXE,\n"
    "                         in UTF-8, as they were packed\n"
    "  --help                 show this text\n"
    "\n"
    "Without a mainclass setting, the Main-Class of the jar's manifest is packed as one.\n"
    "Refused, with one line and nothing written:\n"
    "  - an archive comment (the jar's own or --comment) longer than 51200 bytes, behind\n"
    "    which the launcher would not find its settings;\n"
    "  - settings that are not UTF-8 or hold a NUL byte;\n"
    "  - a mainclass value that ends in blanks;\n"
    "  - a main class the jar does not hold, unless a classpath or libs setting (or the\n"
    "    manifest's Class-Path) can add it;\n"
    "  - no launcher for the processor.\n"
    "A settings line whose key is followed by a tab gets a warning: the launcher separates\n"
    "a key from its value only by spaces and '=', so the tab becomes part of the value.\n"
    "\n"
    "Exit status: 0 when OUT was written or EXE shown, 1 when an input was refused,\n"
    "2 for a wrong command line.\n";

constexpr size_t kMaxJarCommentLength = 65535;
constexpr size_t kEntryCountField = 10;  // in the end record

constexpr int kInputRefused = 1;
constexpr int kWrongCommandLine = 2;

struct Options {
    std::string jar;
    std::string settings;
    std::string output;
    std::string launcher;
    std::string arch;
    std::string comment;
    std::string show;
    bool hasComment = false;
    bool help = false;
};

void Report(const std::string& message) {
    std::fprintf(stderr, "launcher-pack: %s\n", message.c_str());
}

std::string ErrnoText() {
    return std::strerror(errno);
}

// A view of bytes for the launcher's reader and writer.
CBufferRefT<char> View(const std::string& bytes) {
    return CBufferRefT<char>(const_cast<char*>(bytes.data()), static_cast<int>(bytes.size()));
}

// ---- Command line ----

std::string* OptionValue(Options& options, const std::string& name) {
    return name == "--jar"        ? &options.jar
           : name == "--settings" ? &options.settings
           : name == "--output"   ? &options.output
           : name == "--launcher" ? &options.launcher
           : name == "--arch"     ? &options.arch
           : name == "--comment"  ? &options.comment
           : name == "--show"     ? &options.show
                                  : nullptr;
}

// False (reported) unless the options make either a packing or a showing.
bool IsComplete(const Options& options) {
    if (!options.show.empty()) {
        bool alone = options.jar.empty() && options.settings.empty() && options.output.empty() &&
                     options.launcher.empty() && options.arch.empty() && !options.hasComment;
        if (!alone) {
            Report("--show takes no other option (see --help)");
        }
        return alone;
    }
    for (const auto& [given, name] : {std::pair{&options.jar, "--jar"}, std::pair{&options.settings, "--settings"},
                                      std::pair{&options.output, "--output"}}) {
        if (given->empty()) {
            Report(std::string(name) + " is required (see --help)");
            return false;
        }
    }
    if (!options.arch.empty() && options.arch != "x86_64" && options.arch != "i386") {
        Report("--arch takes x86_64 or i386, not '" + options.arch + "'");
        return false;
    }
    return true;
}

// The value of each option; nullopt (reported) on an unknown option or a missing value or input.
std::optional<Options> ParseCommandLine(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (name == "--help") {
            options.help = true;
            return options;
        }
        std::string* value = OptionValue(options, name);
        if (value == nullptr) {
            Report("unknown argument '" + name + "' (see --help)");
            return std::nullopt;
        }
        if (i + 1 == argc) {
            Report(name + " needs a value (see --help)");
            return std::nullopt;
        }
        *value = argv[++i];
        options.hasComment = options.hasComment || name == "--comment";
    }
    if (!IsComplete(options)) {
        return std::nullopt;
    }
    return options;
}

// ---- Inputs ----

// The processor this machine runs, named as --arch names it ("x86_64", "i386"), or as the
// system names it when --arch has no name for it.
std::string MachineArch() {
    utsname system{};
    if (uname(&system) != 0) {
        return "unknown";
    }
    std::string machine = system.machine;
    bool isIntel32 = machine.size() == 4 && machine[0] == 'i' && machine[1] >= '3' && machine[1] <= '6' &&
                     machine.compare(2, 2, "86") == 0;
    return isIntel32 ? "i386" : machine;
}

// The launcher for the processor arch ("" for this machine's): the one installed for it
// relative to this tool, or, in a build folder, the one built beside the tool for the tool's
// own processor. nullopt (reported) when there is none.
std::optional<std::string> FindLauncher(const std::string& arch) {
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        Report("cannot find this tool's own path: " + ErrnoText() + "; give --launcher");
        return std::nullopt;
    }
    std::filesystem::path toolDir = std::filesystem::path(std::string(self, static_cast<size_t>(length))).parent_path();
    std::filesystem::path installed = (toolDir / LAUNCHER_PACK_LAUNCHER_DIR).lexically_normal();
    std::string wanted = arch.empty() ? MachineArch() : arch;
    std::filesystem::path launcher = installed / wanted / "launcher";
    if (access(installed.c_str(), F_OK) != 0 && (arch.empty() || arch == LAUNCHER_PACK_OWN_ARCH)) {
        wanted = LAUNCHER_PACK_OWN_ARCH;
        launcher = toolDir / "launcher";
    }
    if (access(launcher.c_str(), F_OK) != 0) {
        Report("no launcher for " + wanted + ": '" + launcher.string() + "' does not exist; give --launcher");
        return std::nullopt;
    }
    return launcher.string();
}

// A descriptor of the regular file at path; -1 (reported, naming the input by its role) when
// it cannot be opened.
int OpenInput(const std::string& path, const char* role) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Report(std::string("cannot read the ") + role + " '" + path + "': " + ErrnoText());
        return -1;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        Report(std::string("cannot read the ") + role + " '" + path + "': not a regular file");
        close(fd);
        return -1;
    }
    return fd;
}

// The whole file; nullopt (reported, naming the input by its role) when it cannot be read.
std::optional<std::string> ReadInput(const std::string& path, const char* role) {
    int fd = OpenInput(path, role);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string bytes;
    char buffer[65536];
    ssize_t n = 0;
    while ((n = read(fd, buffer, sizeof buffer)) != 0) {
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            Report(std::string("cannot read the ") + role + " '" + path + "': " + ErrnoText());
            close(fd);
            return std::nullopt;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return bytes;
}

uint32_t ReadLittleEndian(const std::string& bytes, size_t at, size_t width) {
    uint32_t value = 0;
    for (size_t i = width; i > 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i - 1]);
    }
    return value;
}

void ReportNotAnArchive(const std::string& path) {
    Report("the jar '" + path + "' is not a ZIP archive (no end-of-central-directory record)");
}

// The offset of the jar's end-of-central-directory record: the last one whose comment runs
// exactly to the end of the file and whose central directory lies before it.
std::optional<size_t> FindJarEndRecord(const std::string& jar, const std::string& path) {
    if (jar.size() >= kEndRecordSize) {
        size_t last = jar.size() - kEndRecordSize;
        size_t first = last > kMaxJarCommentLength ? last - kMaxJarCommentLength : 0;
        for (size_t at = last + 1; at-- > first;) {
            if (jar.compare(at, kSignatureSize, kEndRecordSignature) != 0 ||
                ReadLittleEndian(jar, at + kCommentLengthField, 2) != last - at) {
                continue;
            }
            uint64_t directoryEnd = uint64_t{ReadLittleEndian(jar, at + 16, 4)} + ReadLittleEndian(jar, at + 12, 4);
            if (directoryEnd <= at) {
                return at;
            }
        }
    }
    ReportNotAnArchive(path);
    return std::nullopt;
}

// The offset of the launcher's archive size slot; nullopt (reported) unless its marker occurs
// exactly once, with room for the slot before it.
std::optional<long long> FindSizeSlot(const std::string& launcher, const std::string& path) {
    long long slot = FindZipSizeSlot(reinterpret_cast<const unsigned char*>(launcher.data()),
                                     static_cast<long long>(launcher.size()));
    if (slot == kZipSizeSlotMissing) {
        Report("the launcher '" + path + "' has no archive size slot (marker ZIPSIZE not found)");
        return std::nullopt;
    }
    if (slot == kZipSizeSlotRepeated) {
        Report("the launcher '" + path + "' has the marker ZIPSIZE more than once");
        return std::nullopt;
    }
    return slot;
}

// ---- The archive and its comment ----

// The archive comment to store: --comment, else the jar's own; nullopt (reported) when it is
// longer than the launcher searches.
std::optional<std::string> ChooseRemark(const std::string& jar, size_t endRecord, const Options& options) {
    const std::string limit = "the launcher finds its settings only behind an archive comment of at most " +
                              std::to_string(kMaxRemarkSize) + " bytes";
    if (options.hasComment) {
        if (options.comment.size() > static_cast<size_t>(kMaxRemarkSize)) {
            Report("the comment is " + std::to_string(options.comment.size()) + " bytes long; " + limit);
            return std::nullopt;
        }
        return options.comment;
    }
    std::string own = jar.substr(endRecord + kEndRecordSize);
    if (own.size() > static_cast<size_t>(kMaxRemarkSize)) {
        Report("the jar '" + options.jar + "' has a comment of " + std::to_string(own.size()) + " bytes; " + limit +
               " (give a shorter one with --comment)");
        return std::nullopt;
    }
    return own;
}

// The archive to store, up to and including its end record. Bytes before the first entry (a
// preamble) would stand where the launcher expects the archive to start, so then the entries
// are copied into an archive without them. nullopt (reported) when that fails.
std::optional<std::string> StoredArchive(const std::string& jar, size_t endRecord, CJarArchive& archive,
                                         const std::string& path) {
    if (jar.compare(0, kSignatureSize, kLocalHeaderSignature) == 0 || endRecord == 0) {
        return jar.substr(0, endRecord + kEndRecordSize);
    }
    std::optional<std::string> copy = archive.CopyEntries();
    if (!copy) {
        Report("cannot copy the entries of the jar '" + path + "' without the bytes before its first entry");
    }
    return copy;
}

// ---- Settings ----

// The settings file's text without its byte-order mark; nullopt (reported) for text the
// launcher would misread.
std::optional<std::string> CheckedSettingsText(std::string text, const std::string& path) {
    if (text.compare(0, kUtf8ByteOrderMarkSize, kUtf8ByteOrderMark) == 0) {
        text.erase(0, kUtf8ByteOrderMarkSize);
    }
    size_t invalid = FindInvalidUtf8(text);
    if (invalid != std::string::npos) {
        Report("the settings file '" + path + "' is not valid UTF-8 (byte " + std::to_string(invalid) + ")");
        return std::nullopt;
    }
    // The launcher's copy of the block stops at the first NUL: whatever followed would be lost.
    size_t nul = text.find('\0');
    if (nul != std::string::npos) {
        Report("the settings file '" + path + "' holds a NUL byte (byte " + std::to_string(nul) + ")");
        return std::nullopt;
    }
    return text;
}

void WarnAboutTabs(const std::string& text, const std::string& path) {
    for (const TabAfterKey& found : FindTabsAfterKeys(text)) {
        Report("warning: line " + std::to_string(found.line) + " of the settings file '" + path + "': a tab follows the key '" +
               found.key + "'; the launcher separates a key from its value only by spaces and '=', so the tab "
               "becomes part of the value");
    }
}

bool EndsInBlank(const std::string& value) {
    return !value.empty() && (value.back() == ' ' || value.back() == '\t');
}

// The jar's manifest, read at most once; nullopt (reported) when it cannot be read.
class CLazyManifest {
public:
    CLazyManifest(CJarArchive& archive, const std::string& path) : m_archive(archive), m_path(path) {}

    std::optional<std::string> Attribute(const char* name) {
        if (!m_manifest) {
            m_manifest = m_archive.ReadManifest();
        }
        if (!m_manifest) {
            Report("cannot read the manifest of the jar '" + m_path + "'");
            return std::nullopt;
        }
        return MainAttribute(*m_manifest, name);
    }

private:
    CJarArchive& m_archive;
    const std::string& m_path;
    std::optional<std::string> m_manifest;
};

// The main class the launcher will run: the mainclass setting, else the manifest's Main-Class
// ("" when neither names one). nullopt (reported) when the value would fail at run time.
std::optional<std::string> ChooseMainClass(const CPackSettings& settings, CLazyManifest& manifest,
                                           const std::string& jarPath) {
    std::string mainClass = settings.Value("mainclass");
    if (EndsInBlank(mainClass)) {
        Report("the mainclass value '" + mainClass + "' ends in blanks, which the launcher takes as part of the "
               "class name");
        return std::nullopt;
    }
    if (!mainClass.empty()) {
        return mainClass;
    }
    std::optional<std::string> fromManifest = manifest.Attribute("Main-Class");
    if (fromManifest && (FindInvalidUtf8(*fromManifest) != std::string::npos || fromManifest->find('\0') != std::string::npos)) {
        Report("the Main-Class in the manifest of the jar '" + jarPath + "' is not valid UTF-8");
        return std::nullopt;
    }
    return fromManifest;
}

// A class of the Java runtime's own packages, such as a JDK tool's, which the runtime supplies.
bool IsRuntimeClass(const std::string& mainClass) {
    for (const char* package : {"java", "javax", "jdk", "sun", "com.sun", "com/sun"}) {
        size_t length = strlen(package);
        if (mainClass.compare(0, length, package) == 0 && (mainClass[length] == '.' || mainClass[length] == '/')) {
            return true;
        }
    }
    return false;
}

// False (reported) when the jar lacks the main class and nothing else on the class path can add it.
bool IsMainClassReachable(const std::string& mainClass, const CPackSettings& settings, CJarArchive& archive,
                          CLazyManifest& manifest, const std::string& jarPath) {
    if (mainClass.empty() || settings.HasValue("classpath") || settings.HasValue("libs") ||
        IsRuntimeClass(mainClass) || archive.HasEntry(ClassEntryName(mainClass))) {
        return true;
    }
    std::optional<std::string> classPath = manifest.Attribute("Class-Path");
    if (!classPath) {
        return false;
    }
    if (!classPath->empty()) {
        return true;
    }
    Report("the main class '" + mainClass + "' is not in the jar '" + jarPath + "' (no entry " +
           ClassEntryName(mainClass) + "), and no classpath or libs setting adds archives that could hold it");
    return false;
}

// The settings text to pack: the checked text, led by a mainclass line from the manifest when
// it has none. nullopt (reported) when it is refused.
std::optional<std::string> PrepareSettings(const std::string& file, const Options& options, CJarArchive& archive) {
    std::optional<std::string> text = CheckedSettingsText(file, options.settings);
    if (!text) {
        return std::nullopt;
    }
    WarnAboutTabs(*text, options.settings);
    CPackSettings settings(*text);
    CLazyManifest manifest(archive, options.jar);
    std::optional<std::string> mainClass = ChooseMainClass(settings, manifest, options.jar);
    if (!mainClass || !IsMainClassReachable(*mainClass, settings, archive, manifest, options.jar)) {
        return std::nullopt;
    }
    if (settings.Value("mainclass").empty() && !mainClass->empty()) {
        // First, so that it wins over a mainclass line with an empty value.
        return "mainclass " + *mainClass + "\n" + *text;
    }
    return text;
}

// ---- Output ----

// True (reported) when path names a directory: an existing one, or any path ending in '/'.
bool IsDirectoryOutput(const std::string& path) {
    struct stat info;
    if (path.back() != '/' && (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))) {
        return false;
    }
    Report("the output '" + path + "' is a directory; --output names the executable file to write");
    return true;
}

bool WriteAll(int fd, const char* bytes, size_t length) {
    size_t written = 0;
    while (written < length) {
        ssize_t n = write(fd, bytes + written, length - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

// What the launcher is to read from the output.
struct ExpectedTail {
    MyCString block;
    long long offset = 0;
};

// True when the launcher's own reader finds the expected block, at its place, in the file.
bool LauncherReadsBack(const std::string& path, const ExpectedTail& expected) {
    CMappedFile image(path.c_str());
    long long offset = 0;
    MyCString block;
    return ReadPackedBlock(image, offset, block) == PackedBlockResult::kFound && offset == expected.offset &&
           block.GetLength() == expected.block.GetLength() &&
           memcmp(block.GetData(), expected.block.GetData(), static_cast<size_t>(block.GetLength())) == 0;
}

void ReportNotReadBack(const std::string& path, const std::string& remark) {
    if (remark.find(kEndRecordSignature) != std::string::npos) {
        Report("the launcher would not find the settings in '" + path + "': the archive comment holds the "
               "signature of an end-of-central-directory record (PK\\x05\\x06); give another --comment");
    } else {
        Report("the launcher would not find the settings in '" + path + "'");
    }
}

// Writes a temporary file beside the output, checks it with the launcher's reader and renames
// it into place; false (reported) on failure.
bool WriteOutput(const std::string& path, const CBufferT<char>& bytes, const ExpectedTail& expected,
                 const std::string& remark) {
    std::string temporary = path + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) {
        Report("cannot create '" + path + "': " + ErrnoText());
        return false;
    }
    bool written = WriteAll(fd, bytes.GetData(), static_cast<size_t>(bytes.GetLength())) && fchmod(fd, 0755) == 0;
    written = close(fd) == 0 && written;
    if (!written) {
        Report("cannot write '" + path + "': " + ErrnoText());
    } else if (!LauncherReadsBack(temporary, expected)) {
        ReportNotReadBack(path, remark);
        written = false;
    } else if (rename(temporary.c_str(), path.c_str()) != 0) {
        Report("cannot write '" + path + "': " + ErrnoText());
        written = false;
    }
    if (!written) {
        unlink(temporary.c_str());
    }
    return written;
}

// The pieces of a generated executable, checked.
struct PackInputs {
    std::string launcher;
    long long slot = 0;
    std::string archive;
    std::string remark;
    std::string settings;
};

// Reads and checks every input; nullopt (reported) when one is refused.
std::optional<PackInputs> GatherInputs(const Options& options) {
    std::optional<std::string> launcher = ReadInput(options.launcher, "launcher");
    std::optional<std::string> jar = launcher ? ReadInput(options.jar, "jar") : std::nullopt;
    std::optional<std::string> settings = jar ? ReadInput(options.settings, "settings file") : std::nullopt;
    std::optional<long long> slot = settings ? FindSizeSlot(*launcher, options.launcher) : std::nullopt;
    std::optional<size_t> endRecord = slot ? FindJarEndRecord(*jar, options.jar) : std::nullopt;
    if (!endRecord) {
        return std::nullopt;
    }
    CJarArchive archive(*jar);
    if (!archive.IsOpen() && ReadLittleEndian(*jar, *endRecord + kEntryCountField, 2) != 0) {
        ReportNotAnArchive(options.jar);
        return std::nullopt;
    }
    std::optional<std::string> remark = ChooseRemark(*jar, *endRecord, options);
    std::optional<std::string> stored = remark ? StoredArchive(*jar, *endRecord, archive, options.jar) : std::nullopt;
    std::optional<std::string> text = stored ? PrepareSettings(*settings, options, archive) : std::nullopt;
    if (!text) {
        return std::nullopt;
    }
    return PackInputs{std::move(*launcher), *slot, std::move(*stored), std::move(*remark), std::move(*text)};
}

int Pack(Options options) {
    if (IsDirectoryOutput(options.output)) {
        return kInputRefused;
    }
    if (options.launcher.empty()) {
        std::optional<std::string> launcherPath = FindLauncher(options.arch);
        if (!launcherPath) {
            return kInputRefused;
        }
        options.launcher = *launcherPath;
    }
    std::optional<PackInputs> inputs = GatherInputs(options);
    if (!inputs) {
        return kInputRefused;
    }
    ExpectedTail expected;
    expected.block = MakeSettingsBlock(View(inputs->settings));
    expected.offset = static_cast<long long>(inputs->launcher.size()) + expected.block.GetLength() + kBlockLengthSize;
    long long size = expected.offset + kReservedSize + static_cast<long long>(inputs->archive.size() + inputs->remark.size());
    if (size > kMaxExecutableSize) {
        Report("the output would be larger than " + std::to_string(kMaxExecutableSize) + " bytes");
        return kInputRefused;
    }
    CBufferT<char> output;
    MakeGeneratedExecutable(View(inputs->launcher), inputs->slot, expected.block, View(inputs->archive),
                            View(inputs->remark), output);
    return WriteOutput(options.output, output, expected, inputs->remark) ? 0 : kInputRefused;
}

// ---- Showing ----

// Prints the packed settings of a generated executable; status 1 (reported) without them.
int Show(const std::string& path) {
    int fd = OpenInput(path, "executable");
    if (fd < 0) {
        return kInputRefused;
    }
    close(fd);
    CMappedFile image(path.c_str());
    long long offset = 0;
    MyCString block;
    switch (ReadPackedBlock(image, offset, block)) {
    case PackedBlockResult::kNoSizeSlot:
        Report("'" + path + "' is not a generated executable: it has no archive size slot");
        return kInputRefused;
    case PackedBlockResult::kEmptySlot:
        Report("'" + path + "' holds no packed settings: it is a launcher whose archive size slot is empty");
        return kInputRefused;
    case PackedBlockResult::kNoValidTail:
        Report("'" + path + "' holds no packed settings: its archive size slot, archive and settings block do not "
               "fit together");
        return kInputRefused;
    case PackedBlockResult::kFound:
        break;
    }
    // Decoded as the launcher decodes its block: a block packed by this tool is UTF-8 already.
    CSettingsLoader settings(false);
    settings.AppendDecodedText(block);
    std::fwrite(settings.GetData(), 1, strnlen(settings.GetData(), static_cast<size_t>(settings.GetLength())), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A block in the locale's encoding is decoded for --show as the launcher would decode it.
    std::setlocale(LC_ALL, "");
    std::optional<Options> options = ParseCommandLine(argc, argv);
    if (!options) {
        return kWrongCommandLine;
    }
    if (options->help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!options->show.empty()) {
        return Show(options->show);
    }
    return Pack(*options);
}
