/*
 * Support code for the launcher tests: temporary directories that can be removed even after tests
 * lock them down, file helpers, and child processes whose output is gathered under a deadline.
 * StartProcess forks and execs with a chosen environment, directory and stdin text. WaitProcess
 * must then be called once to gather stdout and stderr, reap the child and mark the handle spent;
 * RunProcess does both steps. On top of these sit helpers that build jars and packed programs with
 * external tools, find a suitable Java home, and pick the launcher's own trace lines out of
 * stderr.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The parent's environment, copied for children unless the options ask for an empty one.
extern char** environ;

namespace testsupport {

const char* const kLauncherPath = LAUNCHER_TEST_LAUNCHER_PATH;
const char* const kPackToolPath = LAUNCHER_TEST_PACK_TOOL_PATH;
const char* const kJavacPath = LAUNCHER_TEST_JAVAC_PATH;
const char* const kJarToolPath = LAUNCHER_TEST_JAR_TOOL_PATH;
const char* const kTestJavaHome = LAUNCHER_TEST_JAVA_HOME_PATH;
const char* const kTestLibJvm = LAUNCHER_TEST_LIBJVM_PATH;

namespace {

std::string ErrnoText() {
    return std::strerror(errno);
}

// ---- Temporary directories ----

bool g_sawUnreadableDirectory = false;

// FTW_DNR marks a directory nftw could not read, so its contents went unvisited; opening it to
// 0700 lets the next pass go one level deeper. Returning 0 keeps the walk going.
int MakeDirectoryRemovable(const char* path, const struct stat*, int type, struct FTW*) {
    if (type == FTW_DNR) {
        g_sawUnreadableDirectory = true;
    }
    if (type == FTW_D || type == FTW_DNR) {
        chmod(path, 0700);
    }
    return 0;
}

// Failures are ignored and the walk goes on, so one stuck entry does not stop the rest from being
// removed.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    remove(path);
    return 0;
}

// Tests make directories unreadable or read-only on purpose: open them all up first, one
// level deeper each pass, then remove depth first.
void RemoveTree(const std::string& path) {
    // Each pass opens one more level of unreadable directories, and 64 passes bound the loop.
    constexpr int kMaxPasses = 64;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        g_sawUnreadableDirectory = false;
        // FTW_PHYS does not follow symbolic links, so chmod never touches anything outside the
        // tree.
        nftw(path.c_str(), MakeDirectoryRemovable, 16, FTW_PHYS);
        if (!g_sawUnreadableDirectory) {
            break;
        }
    }
    // FTW_DEPTH visits a directory's contents before the directory itself, so each directory is
    // empty by the time it is removed.
    nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// ---- Processes ----

std::vector<char*> PointersTo(std::vector<std::string>& strings) {
    // The pointers stay valid only while strings is alive and unchanged; exec needs the trailing
    // null.
    std::vector<char*> pointers;
    for (std::string& text : strings) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

bool NameIs(const std::string& entry, const std::string& name) {
    // The name must be followed directly by '=', so "PATHX=1" does not match the name "PATH".
    return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=';
}

std::string NameOf(const std::string& entry) {
    // An entry with no '=' counts as a name on its own.
    return entry.substr(0, entry.find('='));
}

std::vector<std::string> ChildEnvironment(const ProcessOptions& options) {
    std::vector<std::string> result;
    if (!options.clearEnv) {
        for (char** entry = environ; *entry != nullptr; ++entry) {
            result.emplace_back(*entry);
        }
    }
    // Each name given in setEnv is dropped as well, so the new value replaces an inherited one
    // rather than sitting beside it; with "HOME=/x" set, the inherited HOME entry goes and
    // "HOME=/x" is appended.
    std::vector<std::string> removed = options.unsetEnv;
    for (const std::string& entry : options.setEnv) {
        removed.push_back(NameOf(entry));
    }
    std::vector<std::string> kept;
    for (const std::string& entry : result) {
        bool drop = false;
        for (const std::string& name : removed) {
            drop = drop || NameIs(entry, name);
        }
        if (!drop) {
            kept.push_back(entry);
        }
    }
    kept.insert(kept.end(), options.setEnv.begin(), options.setEnv.end());
    return kept;
}

// The child's standard input: an anonymous file holding the text, so writing it can never
// block however much the child leaves unread.
int StandardInputFile(const std::string& text) {
    // dup2 in the child leaves the new descriptor 0 without close-on-exec, so the child keeps its
    // stdin while this original copy closes at exec.
    int fd = memfd_create("test-stdin", MFD_CLOEXEC);
    if (fd < 0) {
        ADD_FAILURE() << "memfd_create: " << ErrnoText();
        return -1;
    }
    size_t written = 0;
    while (written < text.size()) {
        ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ADD_FAILURE() << "writing the child's input: " << ErrnoText();
            break;
        }
        written += static_cast<size_t>(n);
    }
    // The child shares this file offset through dup2, so it must start at the beginning; on
    // failure -1 is returned, dup2 then fails, and the child keeps the parent's stdin.
    lseek(fd, 0, SEEK_SET);
    return fd;
}

// Runs in the forked child: only async-signal-safe calls until exec.
[[noreturn]] void ExecChild(char* const* argv, char* const* envp, const char* cwd, int inFd, int outFd, int errFd) {
    // The pipe ends are close-on-exec, so only these duplicated copies survive into the program.
    dup2(inFd, STDIN_FILENO);
    dup2(outFd, STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    // An empty cwd keeps the parent's working directory.
    if (cwd[0] != '\0' && chdir(cwd) != 0) {
        static const char kMessage[] = "test child: cannot change directory\n";
        (void)!write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
        _exit(127);
    }
    // An ignored SIGPIPE would stay ignored across exec, so the default is restored for the
    // program.
    signal(SIGPIPE, SIG_DFL);
    execvpe(argv[0], argv, envp);
    static const char kMessage[] = "test child: exec failed\n";
    (void)!write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    // Both a failed chdir and a failed exec exit with 127, reporting through stderr which it was.
    _exit(127);
}

// Appends what is available on fd; closes it and sets it to -1 at end of file.
void Drain(int& fd, std::string& into) {
    // Only one read is made per call; EINTR or EAGAIN leave the descriptor open for the next poll,
    // while end of file or any other error closes it.
    char buffer[65536];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
        return;
    }
    if (n <= 0) {
        close(fd);
        fd = -1;
        return;
    }
    into.append(buffer, static_cast<size_t>(n));
}

void CloseIfOpen(int& fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

int MillisecondsUntil(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // A passed deadline becomes 0, which makes poll return at once and ends the loops.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// A status that is neither exit nor signal leaves the result's defaults untouched.
void RecordStatus(int waitStatus, ProcessResult& result) {
    if (WIFEXITED(waitStatus)) {
        result.status = WEXITSTATUS(waitStatus);
    } else if (WIFSIGNALED(waitStatus)) {
        result.signal = WTERMSIG(waitStatus);
    }
}

}  // namespace

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    // A set, non-empty TMPDIR is used, otherwise /tmp; mkdtemp fills in the X's in place, which is
    // why data() is passed.
    std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/launcher-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp " << pattern << ": " << ErrnoText();
        // m_path stays empty, so the destructor removes nothing.
        return;
    }
    m_path = pattern;
}

TempDir::~TempDir() {
    if (!m_path.empty()) {
        RemoveTree(m_path);
    }
}

void MakeDirectories(const std::string& path) {
    // Each prefix up to a slash is created in turn, and the search starts at index 1 so a leading
    // slash is not a split; "/a/b/c" creates "/a", "/a/b", then the whole path, where npos makes
    // substr take everything.
    for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        std::string prefix = path.substr(0, slash);
        // Directories that already exist are accepted.
        if (!prefix.empty() && mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) {
            ADD_FAILURE() << "mkdir " << prefix << ": " << ErrnoText();
            return;
        }
        if (slash == std::string::npos) {
            return;
        }
    }
}

void WriteFile(const std::string& path, const std::string& bytes, mode_t mode) {
    size_t slash = path.rfind('/');
    // A file directly under the root has slash 0 and no directory to create.
    if (slash != std::string::npos && slash > 0) {
        MakeDirectories(path.substr(0, slash));
    }
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        ADD_FAILURE() << "open " << path << ": " << ErrnoText();
        return;
    }
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ADD_FAILURE() << "write " << path << ": " << ErrnoText();
            break;
        }
        written += static_cast<size_t>(n);
    }
    // Set after writing so that a read-only mode still gets its content, and regardless of umask.
    if (fchmod(fd, mode) != 0) {
        ADD_FAILURE() << "chmod " << path << ": " << ErrnoText();
    }
    close(fd);
}

std::string ReadFile(const std::string& path) {
    std::string bytes;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // An unopenable file and a read error both give an empty string, just as an empty file
        // does.
        return bytes;
    }
    for (;;) {
        char buffer[65536];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            bytes.clear();
            break;
        }
        if (n == 0) {
            break;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return bytes;
}

RunningProcess StartProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
    RunningProcess process;
    if (argv.empty()) {
        ADD_FAILURE() << "StartProcess without a program";
        return process;
    }
    // Copied because PointersTo needs writable strings; both pointer arrays are built before fork
    // so the child allocates nothing.
    std::vector<std::string> arguments = argv;
    std::vector<std::string> environment = ChildEnvironment(options);
    std::vector<char*> argvPointers = PointersTo(arguments);
    std::vector<char*> envPointers = PointersTo(environment);
    int outPipe[2];
    int errPipe[2];
    // The pipes are close-on-exec so the read ends and the original write ends do not reach the
    // exec'd program.
    if (pipe2(outPipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << ErrnoText();
        return process;
    }
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << ErrnoText();
        close(outPipe[0]);
        close(outPipe[1]);
        return process;
    }
    int inFd = StandardInputFile(options.stdinText);
    pid_t pid = fork();
    if (pid == 0) {
        ExecChild(argvPointers.data(), envPointers.data(), options.cwd.c_str(), inFd, outPipe[1], errPipe[1]);
    }
    if (inFd >= 0) {
        close(inFd);
    }
    // The parent must drop its write ends, or the read ends would never reach end of file and
    // WaitProcess would run to its deadline.
    close(outPipe[1]);
    close(errPipe[1]);
    if (pid < 0) {
        ADD_FAILURE() << "fork: " << ErrnoText();
        close(outPipe[0]);
        close(errPipe[0]);
        return process;
    }
    process.pid = pid;
    process.outFd = outPipe[0];
    process.errFd = errPipe[0];
    return process;
}

ProcessResult WaitProcess(RunningProcess& process, int timeoutSeconds) {
    ProcessResult result;
    if (process.pid <= 0) {
        return result;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    // pid is not positive when StartProcess failed or the process was already waited for.
    while ((process.outFd >= 0 || process.errFd >= 0) && MillisecondsUntil(deadline) > 0) {
        // A closed stream is -1, which poll skips, so one stream can end before the other.
        pollfd fds[2] = {{process.outFd, POLLIN, 0}, {process.errFd, POLLIN, 0}};
        int ready = poll(fds, 2, MillisecondsUntil(deadline));
        // At end of file revents shows a hangup; Drain then reads 0 and closes the descriptor.
        if (ready > 0 && fds[0].revents != 0) {
            Drain(process.outFd, result.out);
        }
        if (ready > 0 && fds[1].revents != 0) {
            Drain(process.errFd, result.err);
        }
    }
    // Streams still open here were cut off by the deadline.
    CloseIfOpen(process.outFd);
    CloseIfOpen(process.errFd);
    int waitStatus = 0;
    pid_t waited = 0;
    // The child may close its output and still run: keep to the same deadline.
    while ((waited = waitpid(process.pid, &waitStatus, WNOHANG)) == 0 && MillisecondsUntil(deadline) > 0) {
        usleep(10000);
    }
    // Zero means the child still ran at the deadline, so it is killed and then reaped with a
    // blocking wait that retries on EINTR.
    if (waited == 0) {
        result.timedOut = true;
        kill(process.pid, SIGKILL);
        while (waitpid(process.pid, &waitStatus, 0) < 0 && errno == EINTR) {
        }
    }
    RecordStatus(waitStatus, result);
    // Marks the handle spent, so a second wait returns an empty result.
    process.pid = -1;
    return result;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
    RunningProcess process = StartProcess(argv, options);
    return WaitProcess(process, options.timeoutSeconds);
}

void MakeJar(const std::string& jarPath, const std::vector<std::pair<std::string, std::string>>& javaSources) {
    TempDir work;
    // Classes are compiled for release 17 into a temporary folder that is deleted when work goes
    // out of scope.
    std::vector<std::string> javac = {kJavacPath, "--release", "17", "-encoding", "UTF-8", "-d", work / "classes"};
    for (const auto& [name, text] : javaSources) {
        WriteFile(work / ("src/" + name), text);
        javac.push_back(work / ("src/" + name));
    }
    ProcessResult compiled = RunProcess(javac);
    // ASSERT returns from this function early, so no jar is built after a failed compile.
    ASSERT_EQ(compiled.status, 0) << "javac failed:\n" << compiled.out << compiled.err;
    ProcessResult packed = RunProcess({kJarToolPath, "cf", jarPath, "-C", work / "classes", "."});
    ASSERT_EQ(packed.status, 0) << "jar failed:\n" << packed.out << packed.err;
}

void Pack(const PackRequest& request) {
    TempDir work;
    // The tool reads settings from a path, so the text is written to a temporary file first.
    WriteFile(work / "settings.txt", request.settings);
    std::vector<std::string> argv = {kPackToolPath, "--jar", request.jar, "--settings", work / "settings.txt",
                                     "--output", request.output};
    if (!request.launcher.empty()) {
        argv.insert(argv.end(), {"--launcher", request.launcher});
    }
    // hasComment is checked separately, so an empty comment is still passed on to the tool.
    if (request.hasComment) {
        argv.insert(argv.end(), {"--comment", request.comment});
    }
    ProcessResult packed = RunProcess(argv);
    ASSERT_EQ(packed.status, 0) << "launcher-pack failed:\n" << packed.err;
}

bool WaitForFile(const std::string& path)
{
    struct stat info;
    // 6000 checks 10 ms apart wait about 60 seconds.
    for (int i = 0; i < 6000; ++i) {
        if (stat(path.c_str(), &info) == 0)
            return true;
        usleep(10000);
    }
    return false;
}

bool RunsUnderEmulation()
{
    // Only a 32-bit build checks the qemu-i386 entry; rfind with position 0 tests whether the text
    // starts with "enabled".
    return sizeof(void*) == 4 && ReadFile("/proc/sys/fs/binfmt_misc/qemu-i386").rfind("enabled", 0) == 0;
}

std::string ReleaseVersion(const std::string& home)
{
    std::string release = ReadFile(home + "/release");
    std::string key = "JAVA_VERSION=\"";
    size_t start = release.find(key);
    if (start == std::string::npos)
        return "";
    start += key.size();
    // JAVA_VERSION="17.0.2" gives 17.0.2; a missing key gives an empty string, and a missing
    // closing quote gives the rest of the file.
    return release.substr(start, release.find('"', start) - start);
}

namespace {

// Whether the ELF file at path is built for this build's processor.
bool SuitsThisBuild(const std::string& path)
{
    std::string header = ReadFile(path).substr(0, 20);
    if (header.size() < 20 || header.compare(0, 4, "\x7f" "ELF") != 0)
        return false;
    int machine = static_cast<unsigned char>(header[18]) | static_cast<unsigned char>(header[19]) << 8;
    // Byte 4 is the ELF class, 2 for 64-bit and 1 for 32-bit, and bytes 18 and 19 hold the machine
    // field, read low byte first.
    return sizeof(void*) == 8 ? header[4] == 2 && machine == 62 : header[4] == 1 && machine == 3;
}

}  // namespace

std::string TestJavaVersion()
{
    return ReleaseVersion(kTestJavaHome);
}

// Homes are tried in name order and the first fitting one is returned, or an empty string when
// none fits.
std::string FindJavaHome(int feature)
{
    const std::string folder = "/usr/lib/jvm/";
    std::vector<std::string> names;
    if (DIR* directory = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(directory))
            names.push_back(entry->d_name);
        closedir(directory);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::string home = folder + name;
        // atoi stops at the first non-digit, so "17.0.2" counts as 17, and a home with no release
        // file counts as 0.
        if (name[0] != '.' && atoi(ReleaseVersion(home).c_str()) >= feature &&
            SuitsThisBuild(home + "/lib/server/libjvm.so"))
            return home;
    }
    return "";
}

std::string Utf16WithMark(const std::u16string& units, bool bigEndian)
{
    // A byte-order mark comes first, then each unit as two bytes; u"A" gives FE FF 00 41
    // big-endian and FF FE 41 00 little-endian.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : units) {
        char high = static_cast<char>(unit >> 8);
        char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

std::vector<std::string> TraceLines(const std::string& err) {
    const std::string prefix = "launcher: ";
    std::vector<std::string> lines;
    // A last line without a newline is still checked; "launcher: a\nx\n" yields just "a".
    for (size_t start = 0; start < err.size();) {
        size_t end = err.find('\n', start);
        if (end == std::string::npos) {
            end = err.size();
        }
        if (err.compare(start, prefix.size(), prefix) == 0) {
            lines.push_back(err.substr(start + prefix.size(), end - start - prefix.size()));
        }
        start = end + 1;
    }
    return lines;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& wanted) {
    // Only a whole trace line counts as a match, not a part of one.
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

}  // namespace testsupport
