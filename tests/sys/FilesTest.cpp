/*
 * Checks the helpers of sys/Files.h against real files in temporary directories. It covers
 * opening, reading and sizing handles, read-only mapping and its release, and copying the
 * executable path and working directory into bounded buffers. It also covers readability checks,
 * one made by a forked child under an unprivileged user, and a strncpy-like bounded copy. Each
 * test opens its handles through Open, which names the path on failure, and closes them with
 * CloseSysHandle. The expectations fix the return codes: 1 means success, and a failed read shows
 * only as -1 stored in the count.
 */
#include "sys/Files.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testsupport::TempDir;
using testsupport::WriteFile;

// Opens path and fails the test when it cannot.
SysHandle* Open(const std::string& path)
{
    SysHandle* file = OpenReadOnly(path.c_str());
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void; each caller asserts again on the returned handle before using it.
    EXPECT_NE(INVALID_SYS_HANDLE, file) << path;
    return file;
}

TEST(FilesTest, OpenOfAMissingFileGivesTheInvalidHandle)
{
    TempDir dir;
    EXPECT_EQ(INVALID_SYS_HANDLE, OpenReadOnly((dir / "missing").c_str()));
    // A null path must give the invalid handle as well, not crash.
    EXPECT_EQ(INVALID_SYS_HANDLE, OpenReadOnly(nullptr));
}

TEST(FilesTest, OpenGivesAFileHandle)
{
    TempDir dir;
    WriteFile(dir / "data", "hello");
    SysHandle* file = Open(dir / "data");
    ASSERT_NE(INVALID_SYS_HANDLE, file);
    EXPECT_EQ(kSysHandleFile, file->kind);
    // A file handle just opened carries length 0, so the file's size has to be asked for with
    // GetHandleFileSize: 5 for "hello".
    EXPECT_EQ(0u, file->length);
    EXPECT_EQ(5u, GetHandleFileSize(file));
    // CloseSysHandle reports success as 1.
    EXPECT_EQ(1, CloseSysHandle(file));
}

TEST(FilesTest, ReadHandleUntilTheEnd)
{
    TempDir dir;
    WriteFile(dir / "data", "hello");
    SysHandle* file = Open(dir / "data");
    ASSERT_NE(INVALID_SYS_HANDLE, file);
    char buffer[16];
    // -2 is a value no read stores, so each expectation below shows that the count was actually
    // written.
    long count = -2;
    EXPECT_EQ(1, ReadHandle(file, buffer, 3, &count));
    EXPECT_EQ(3, count);
    EXPECT_EQ("hel", std::string(buffer, 3));
    // Asks for 16 bytes when only the last 2 of the 5 remain: 3 + 2 = 5.
    EXPECT_EQ(1, ReadHandle(file, buffer, sizeof(buffer), &count));
    EXPECT_EQ(2, count);
    EXPECT_EQ("lo", std::string(buffer, 2));
    // At end of file the call still returns 1 and stores 0, so end of file shows only in the
    // count.
    EXPECT_EQ(1, ReadHandle(file, buffer, sizeof(buffer), &count));
    EXPECT_EQ(0, count);
    // A null count pointer is accepted and the call still reports success.
    EXPECT_EQ(1, ReadHandle(file, buffer, sizeof(buffer), nullptr));
    CloseSysHandle(file);
}

TEST(FilesTest, ReadOfADirectoryStoresMinusOne)
{
    TempDir dir;
    SysHandle* file = Open(dir.Path());
    ASSERT_NE(INVALID_SYS_HANDLE, file);
    char buffer[16];
    long count = 0;
    // A read from a directory handle returns 1 but stores -1, so a caller must check the count and
    // not only the return value.
    EXPECT_EQ(1, ReadHandle(file, buffer, sizeof(buffer), &count));
    EXPECT_EQ(-1, count);
    CloseSysHandle(file);
}

// A sparse file: no disk space is used.
TEST(FilesTest, SizeOfAFileBeyond4GiBKeepsItsLow32Bits)
{
    TempDir dir;
    std::string path = dir / "big";
    // open64 and ftruncate64 give the file a size of 2^32 + 10 bytes without writing data, so the
    // file is sparse.
    int fd = open64(path.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    const long long size = (1LL << 32) + 10;
    ASSERT_EQ(0, ftruncate64(fd, size));
    close(fd);
    SysHandle* file = Open(path);
    ASSERT_NE(INVALID_SYS_HANDLE, file);
    // The 32-bit size keeps only the low bits, (2^32 + 10) mod 2^32 = 10, while the 64-bit call
    // gives the full 4294967306.
    EXPECT_EQ(10u, GetHandleFileSize(file));
    EXPECT_EQ(size, GetHandleFileSize64(file));
    CloseSysHandle(file);
}

TEST(FilesTest, MapReadOnlyMapsTheWholeFileUntilClosed)
{
    TempDir dir;
    // 10003 bytes span three pages of 4096 bytes, so the mapping covers more than one page.
    std::string bytes(10000, 'm');
    bytes += "end";
    WriteFile(dir / "data", bytes);
    SysHandle* file = Open(dir / "data");
    ASSERT_NE(INVALID_SYS_HANDLE, file);
    SysHandle* mapping = MapReadOnly(file);
    ASSERT_NE(INVALID_SYS_HANDLE, mapping);
    EXPECT_EQ(kSysHandleMapping, mapping->kind);
    EXPECT_EQ(bytes.size(), mapping->length);
    const void* address = GetMappedAddress(mapping);
    EXPECT_EQ(bytes, std::string(static_cast<const char*>(address), bytes.size()));
    // Releasing the address must not unmap it; the next line still reads the first byte, and the
    // mapping goes away only with CloseSysHandle of the mapping handle.
    EXPECT_EQ(1, ReleaseMappedAddress(address));
    EXPECT_EQ('m', *static_cast<const char*>(address)) << "still mapped after the release";
    EXPECT_EQ(1, CloseSysHandle(mapping));
    // mincore fails with ENOMEM for a range that is no longer mapped.
    std::vector<unsigned char> pages(bytes.size() / 4096 + 2);
    // mincore needs a page-aligned start, so the low 12 bits are cleared. Its ENOMEM then shows
    // that the range is no longer fully mapped.
    void* page = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(address) & ~uintptr_t{4095});
    EXPECT_EQ(-1, mincore(page, bytes.size(), pages.data()));
    EXPECT_EQ(ENOMEM, errno);
    CloseSysHandle(file);
}

TEST(FilesTest, MapOfAnEmptyFileGivesTheInvalidHandle)
{
    TempDir dir;
    WriteFile(dir / "empty", "");
    SysHandle* file = Open(dir / "empty");
    ASSERT_NE(INVALID_SYS_HANDLE, file);
    EXPECT_EQ(0u, GetHandleFileSize(file));
    // A size of 0 must give the invalid handle instead of a mapping of no bytes.
    EXPECT_EQ(INVALID_SYS_HANDLE, MapReadOnly(file));
    CloseSysHandle(file);
}

std::string RealExecutablePath()
{
    // The resolved /proc/self/exe is the running test's own path, the value GetExecutablePath must
    // reproduce; realpath allocates the result, hence free.
    char* resolved = realpath("/proc/self/exe", nullptr);
    std::string path = resolved ? resolved : "";
    free(resolved);
    return path;
}

TEST(FilesTest, ExecutablePathFitsOrIsEmpty)
{
    const std::string expected = RealExecutablePath();
    ASSERT_FALSE(expected.empty());
    struct Case {
        size_t size;
        std::string path;
    };
    // A buffer of exactly the path's length has no room for the terminator, so the result must be
    // empty; length + 1 is the smallest size that gets the path.
    const Case cases[] = {
        {4096, expected},
        {expected.size() + 1, expected},
        {expected.size(), ""},  // fills the whole buffer: may have been cut
        {4, ""},
        {1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "size " << c.size);
        // One byte beyond the given size is filled with 'Z' to catch writes past it; with size 4,
        // only bytes 0 to 3 may change.
        std::vector<char> buffer(c.size + 1, 'Z');
        GetExecutablePath(buffer.data(), c.size);
        EXPECT_EQ(c.path, std::string(buffer.data()).substr(0, c.size));
        // The terminator must sit right after the expected text, which is index 0 when the result
        // is empty.
        EXPECT_EQ('\0', buffer[c.path.size()]);
        EXPECT_EQ('Z', buffer[c.size]) << "nothing written past the size";
    }
    char untouched = 'Z';
    // A size of 0 must leave the buffer untouched, not even writing a terminator.
    GetExecutablePath(&untouched, 0);
    EXPECT_EQ('Z', untouched);
}

TEST(FilesTest, WorkingDirectory)
{
    char expected[PATH_MAX];
    ASSERT_NE(nullptr, getcwd(expected, sizeof(expected)));
    char buffer[PATH_MAX];
    // GetWorkingDirectory takes the size first and returns the string's length; a 2-byte buffer
    // cannot hold the path, so it returns 0 and leaves an empty string.
    EXPECT_EQ(static_cast<int>(strlen(expected)), GetWorkingDirectory(sizeof(buffer), buffer));
    EXPECT_STREQ(expected, buffer);
    char small[2] = {'Z', 'Z'};
    EXPECT_EQ(0, GetWorkingDirectory(sizeof(small), small));
    EXPECT_STREQ("", small);
}

TEST(FilesTest, IsReadable)
{
    TempDir dir;
    WriteFile(dir / "file", "x");
    EXPECT_TRUE(IsReadable((dir / "file").c_str()));
    // A directory counts as readable too.
    EXPECT_TRUE(IsReadable(dir.Path().c_str()));
    EXPECT_FALSE(IsReadable((dir / "missing").c_str()));
    EXPECT_FALSE(IsReadable(nullptr));
}

// IsReadable of each path, asked by a child process that runs as the unprivileged user
// "nobody" when the test runs as root (access(R_OK) grants root every file, whatever its
// mode). Bit i of the result is set when path i is readable; -1 when the child failed.
int ReadableAsUnprivilegedUser(const std::vector<std::string>& paths)
{
    // The child reports through its exit status, of which waitpid passes on only the low 8 bits,
    // with bit i set for path i. Status 100 is kept for a failed switch of user.
    pid_t child = fork();
    if (child == 0) {
        // setgroups and setgid must come before setuid, because once setuid gives up root the
        // other two calls are refused.
        const uid_t kNobody = 65534;
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(100);
        int readable = 0;
        for (size_t i = 0; i < paths.size(); ++i)
            readable |= IsReadable(paths[i].c_str()) ? 1 << i : 0;
        _exit(readable);
    }
    int status = 0;
    // A failed fork, a failed wait, a death by signal and the status 100 all give -1.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 100)
        return -1;
    return WEXITSTATUS(status);
}

TEST(FilesTest, IsReadableOfAnUnreadableFile)
{
    TempDir dir;
    // Mode 0755 on the directory lets the unprivileged child reach the files inside, so only the
    // files' own modes decide.
    ASSERT_EQ(0, chmod(dir.Path().c_str(), 0755));
    WriteFile(dir / "secret", "x", 0000);
    WriteFile(dir / "open", "x", 0644);
    // 0b10 means bit 0 (secret, mode 0000) is clear and bit 1 (open, mode 0644) is set.
    EXPECT_EQ(0b10, ReadableAsUnprivilegedUser({dir / "secret", dir / "open"}))
        << "expected only the file of mode 0644 to be readable";
}

TEST(FilesTest, CopyBoundedCutsLikeStrncpy)
{
    struct Case {
        const char* source;
        size_t size;
        std::string written;  // the bytes within size
    };
    // As with strncpy, the rest of the target up to size is padded with NULs, and a source that
    // fills size gets no terminator.
    const Case cases[] = {
        {"abc", 6, std::string("abc\0\0\0", 6)},
        {"abc", 4, std::string("abc\0", 4)},
        {"abc", 3, "abc"},  // cut: no terminator
        {"abcdef", 2, "ab"},
        {"", 2, std::string("\0\0", 2)},
        {"abc", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << '"' << c.source << "\" into " << c.size);
        char target[8];
        memset(target, 'Z', sizeof(target));
        // The return is strlen(source) even when the copy is cut: "abcdef" into 2 returns 6.
        EXPECT_EQ(strlen(c.source), CopyBounded(c.source, c.size, target));
        EXPECT_EQ(c.written, std::string(target, c.size));
        // target[size] must keep its 'Z', so nothing is written beyond size; target has 8 bytes
        // and the largest size is 6.
        EXPECT_EQ('Z', target[c.size]);
    }
}

}  // namespace
