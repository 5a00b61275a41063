#include "jre/LibraryTrust.h"

#include "sys/Files.h"

#include <climits>

namespace {

// path with every link resolved; "" when it does not exist.
MyCString RealPath(const char* path)
{
    char resolved[PATH_MAX];
    return GetRealPath(path, resolved, sizeof resolved) ? MyCString(resolved) : MyCString();
}

// The directory that holds a resolved path ("/" for "/" and for "/name").
MyCString ParentOf(const MyCString& path)
{
    const char* slash = strrchr(path.c_str(), '/');
    int length = slash ? static_cast<int>(slash - path.c_str()) : 0;
    return length > 0 ? MyCString(path.c_str(), length) : MyCString("/");
}

// True when directory is path or one of the directories above it (both resolved).
bool IsAtOrAbove(const MyCString& directory, const MyCString& path)
{
    int length = directory.GetLength();
    if (strcmp(directory.c_str(), "/") == 0 || strcmp(directory.c_str(), path.c_str()) == 0)
        return true;
    return strncmp(directory.c_str(), path.c_str(), static_cast<size_t>(length)) == 0 && path.c_str()[length] == '/';
}

// The first of directory and those above it, up to the first one at or above home, that others may write.
MyCString FindWritableDirectory(MyCString directory, const MyCString& home)
{
    for (;;) {
        if (IsWritableByOthers(directory.c_str()))
            return directory;
        if (IsAtOrAbove(directory, home))
            return MyCString();
        directory = ParentOf(directory);
    }
}

// The directory part of path as written, "." when it has none.
MyCString NamedDirectoryOf(const char* path)
{
    const char* slash = strrchr(path, '/');
    return slash ? MyCString(path, static_cast<int>(slash - path) + 1) : MyCString(".");
}

}  // namespace

MyCString FindWritableByOthers(const char* file, const char* home)
{
    // A home that names no directory (one ending in '\' is joined without a '/') stands for
    // the directory its text lies in.
    MyCString realHome = RealPath(home);
    if (realHome.IsEmpty())
        realHome = RealPath(NamedDirectoryOf(home).c_str());
    if (realHome.IsEmpty())
        realHome = "/";  // every directory up to the root is checked
    MyCString realFile = RealPath(file);
    if (realFile.IsEmpty())
        return MyCString(file);
    if (IsWritableByOthers(realFile.c_str()))
        return realFile;
    MyCString found = FindWritableDirectory(ParentOf(realFile), realHome);
    if (!found.IsEmpty())
        return found;
    MyCString namedDirectory = RealPath(NamedDirectoryOf(file).c_str());
    if (namedDirectory.IsEmpty())
        return NamedDirectoryOf(file);
    return FindWritableDirectory(namedDirectory, realHome);
}
