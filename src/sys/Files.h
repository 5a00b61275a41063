// Read-only file access through handle records, the executable's own path, the working
// directory and the readability test. Failures are results: the invalid handle, all bits
// set, an empty string or false. Nothing here prints.
#pragma once

#include <cstddef>
#include <cstdint>

struct SysHandle {
    intptr_t value;  // descriptor (kind 1) or mapping address (kind 2)
    int32_t kind;    // 1 = open file, 2 = read-only mapping
    size_t length;   // bytes mapped (kind 2), 0 for a file
};

enum : int32_t { kSysHandleFile = 1, kSysHandleMapping = 2 };

// The invalid handle: a handle value with all bits set.
#define INVALID_SYS_HANDLE (reinterpret_cast<SysHandle*>(~static_cast<uintptr_t>(0)))

// Fills buffer with the running executable's absolute path; an empty string when it cannot be
// read or does not fit (size - 1 bytes at most). The " (deleted)" that the kernel shows after
// the name of a file deleted while running is not part of the path.
void GetExecutablePath(char* buffer, size_t size);
// True when the running executable's file was deleted while it runs.
[[nodiscard]] bool IsExecutableDeleted();

// A kind-1 handle for path, or INVALID_SYS_HANDLE.
[[nodiscard]] SysHandle* OpenReadOnly(const char* path);
// The file's size, low 32 bits; 0xFFFFFFFF when it cannot be read.
[[nodiscard]] uint32_t GetHandleFileSize(SysHandle* file);
// Size of the file in full (64 bits); -1 when it cannot be read.
[[nodiscard]] long long GetHandleFileSize64(SysHandle* file);
// A kind-2 handle mapping the whole file read-only, or INVALID_SYS_HANDLE (also for an empty file).
[[nodiscard]] SysHandle* MapReadOnly(SysHandle* file);
const void* GetMappedAddress(SysHandle* mapping);
int ReleaseMappedAddress(const void* address);
// Closes the descriptor or unmaps the range, frees the record. Always 1.
int CloseSysHandle(SysHandle* handle);
// One read of up to count bytes; what read returned (or -1) goes to *bytesRead. Always 1.
int ReadHandle(SysHandle* file, void* buffer, size_t count, long* bytesRead);

// getcwd into buffer; the length stored, or 0 and an empty string on failure.
int GetWorkingDirectory(size_t size, char* buffer);

// access(path, R_OK) == 0. Directories count.
[[nodiscard]] bool IsReadable(const char* path);
// True when path (links followed) is a regular file: not a directory, pipe or device.
[[nodiscard]] bool IsRegularFile(const char* path);
// Fills buffer with the absolute path of path, every link, "." and ".." resolved; false (and
// an empty string) when path does not exist or its resolved form does not fit size bytes.
[[nodiscard]] bool GetRealPath(const char* path, char* buffer, size_t size);
// True when a user other than root and the running user may write path (links followed): it
// is writable by all (sticky directories too), writable by a group other than root's and the
// running user's, or owned by another user. Also true when path cannot be examined.
[[nodiscard]] bool IsWritableByOthers(const char* path);

// The size and the modification time (nanoseconds) of path, links followed; false when it
// cannot be examined.
[[nodiscard]] bool GetFileStamp(const char* path, long long& size, long long& modified);
// The bytes an unprivileged user may still write on the file system of path; -1 when unknown.
[[nodiscard]] long long GetFreeBytes(const char* path);
// True when this process may create files in the directory path.
[[nodiscard]] bool IsWritableDirectory(const char* path);
// mkdir -p with mode for the directories it makes; true when path is a directory afterwards.
[[nodiscard]] bool MakeDirectoryPath(const char* path, unsigned int mode);

// strncpy(target, source, size); returns strlen(source). A source of size bytes or more is
// cut and left without a terminator.
size_t CopyBounded(const char* source, size_t size, char* target);
