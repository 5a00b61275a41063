#include "sys/Files.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

bool IsHandleOfKind(const SysHandle* handle, int32_t kind)
{
    return handle && handle != INVALID_SYS_HANDLE && handle->kind == kind;
}

int DescriptorOf(const SysHandle* file) { return static_cast<int>(file->value); }

const char kSelfExe[] = "/proc/self/exe";
const char kDeletedSuffix[] = " (deleted)";

// True when path is the file this process runs (the same inode as /proc/self/exe's).
bool IsRunningImage(const char* path)
{
    struct stat64 named;
    struct stat64 running;
    return stat64(path, &named) == 0 && stat64(kSelfExe, &running) == 0 && named.st_dev == running.st_dev &&
           named.st_ino == running.st_ino;
}

// Cuts the kernel's mark of a deleted file from the link text, unless a file of that very
// name is what runs. True when the mark was cut.
bool CutDeletedSuffix(char* path, size_t& length)
{
    const size_t suffixLength = sizeof kDeletedSuffix - 1;
    if (length < suffixLength || strcmp(path + length - suffixLength, kDeletedSuffix) != 0 || IsRunningImage(path))
        return false;
    length -= suffixLength;
    path[length] = '\0';
    return true;
}

// readlink of /proc/self/exe into buffer, the deleted mark cut; false when it fails or is cut off.
bool ReadExecutableLink(char* buffer, size_t size, bool& deleted)
{
    ssize_t count = readlink(kSelfExe, buffer, size);
    // A path that fills the whole buffer may have been cut.
    if (count < 0 || static_cast<size_t>(count) >= size) {
        buffer[0] = '\0';
        return false;
    }
    size_t length = static_cast<size_t>(count);
    buffer[length] = '\0';
    deleted = CutDeletedSuffix(buffer, length);
    return true;
}

}  // namespace

void GetExecutablePath(char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return;
    bool deleted = false;
    (void)ReadExecutableLink(buffer, size, deleted);
}

bool IsExecutableDeleted()
{
    char buffer[PATH_MAX];
    bool deleted = false;
    return ReadExecutableLink(buffer, sizeof buffer, deleted) && deleted;
}

SysHandle* OpenReadOnly(const char* path)
{
    if (!path)
        return INVALID_SYS_HANDLE;
    // Close on exec: redirection and "which java" start shells that must not inherit it.
    // open64: on i386 a plain open refuses files of 2 GiB and more.
    // Non-blocking: a named pipe in place of a settings file or a JVM library must not stop
    // the launch waiting for a writer; for regular files the flag changes nothing.
    int fd = open64(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return INVALID_SYS_HANDLE;
    return new SysHandle{fd, kSysHandleFile, 0};
}

long long GetHandleFileSize64(SysHandle* file)
{
    struct stat64 info;
    if (!IsHandleOfKind(file, kSysHandleFile) || fstat64(DescriptorOf(file), &info) != 0)
        return -1;
    return static_cast<long long>(info.st_size);
}

uint32_t GetHandleFileSize(SysHandle* file)
{
    long long size = GetHandleFileSize64(file);
    return size < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
}

SysHandle* MapReadOnly(SysHandle* file)
{
    // The whole file, not its size cut to 32 bits; a file larger than the address space fails.
    long long size = GetHandleFileSize64(file);
    if (size <= 0 || static_cast<unsigned long long>(size) > SIZE_MAX)
        return INVALID_SYS_HANDLE;
    size_t length = static_cast<size_t>(size);
    void* address = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, DescriptorOf(file), 0);
    if (address == MAP_FAILED)
        return INVALID_SYS_HANDLE;
    return new SysHandle{reinterpret_cast<intptr_t>(address), kSysHandleMapping, length};
}

const void* GetMappedAddress(SysHandle* mapping)
{
    return reinterpret_cast<const void*>(mapping->value);
}

int ReleaseMappedAddress(const void*)
{
    return 1;  // the mapping lives until its handle is closed
}

int CloseSysHandle(SysHandle* handle)
{
    if (!handle || handle == INVALID_SYS_HANDLE)
        return 1;
    if (handle->kind == kSysHandleFile)
        close(DescriptorOf(handle));
    else if (handle->kind == kSysHandleMapping)
        munmap(reinterpret_cast<void*>(handle->value), handle->length);
    delete handle;
    return 1;
}

int ReadHandle(SysHandle* file, void* buffer, size_t count, long* bytesRead)
{
    long result = -1;
    if (IsHandleOfKind(file, kSysHandleFile))
        result = static_cast<long>(read(DescriptorOf(file), buffer, count));
    if (bytesRead)
        *bytesRead = result;
    return 1;
}

int GetWorkingDirectory(size_t size, char* buffer)
{
    if (!buffer || size == 0)
        return 0;
    if (!getcwd(buffer, size)) {
        buffer[0] = '\0';
        return 0;
    }
    return static_cast<int>(strlen(buffer));
}

bool IsReadable(const char* path)
{
    return path && access(path, R_OK) == 0;
}

bool IsRegularFile(const char* path)
{
    struct stat64 info;
    return stat64(path, &info) == 0 && S_ISREG(info.st_mode);
}

bool GetRealPath(const char* path, char* buffer, size_t size)
{
    if (size == 0)
        return false;
    buffer[0] = '\0';
    char* resolved = realpath(path, nullptr);
    if (!resolved)
        return false;
    size_t length = strlen(resolved);
    bool fits = length < size;
    if (fits)
        memcpy(buffer, resolved, length + 1);
    free(resolved);
    return fits;
}

bool IsWritableByOthers(const char* path)
{
    struct stat64 info;
    if (stat64(path, &info) != 0)
        return true;
    if (info.st_mode & S_IWOTH)
        return true;
    if ((info.st_mode & S_IWGRP) && info.st_gid != 0 && info.st_gid != getegid())
        return true;
    return info.st_uid != 0 && info.st_uid != geteuid();
}

bool GetFileStamp(const char* path, long long& size, long long& modified)
{
    struct stat64 info;
    if (stat64(path, &info) != 0)
        return false;
    size = static_cast<long long>(info.st_size);
    modified = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    return true;
}

long long GetFreeBytes(const char* path)
{
    struct statvfs64 info;
    if (statvfs64(path, &info) != 0)
        return -1;
    return static_cast<long long>(info.f_bavail) * static_cast<long long>(info.f_frsize);
}

bool IsWritableDirectory(const char* path)
{
    return access(path, W_OK | X_OK) == 0;
}

bool MakeDirectoryPath(const char* path, unsigned int mode)
{
    char partial[PATH_MAX];
    size_t length = strlen(path);
    if (length == 0 || length >= sizeof partial)
        return false;
    memcpy(partial, path, length + 1);
    // Each directory on the way, then path itself; those that exist stay as they are.
    for (size_t i = 1; i <= length; ++i) {
        if (partial[i] != '/' && partial[i] != '\0')
            continue;
        char kept = partial[i];
        partial[i] = '\0';
        mkdir(partial, mode);
        partial[i] = kept;
    }
    struct stat64 info;
    return stat64(path, &info) == 0 && S_ISDIR(info.st_mode);
}

size_t CopyBounded(const char* source, size_t size, char* target)
{
    strncpy(target, source, size);
    return strlen(source);
}
