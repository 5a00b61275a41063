#include "jre/LibraryTrust.h"

#include "jre/PathText.h"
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

// The first of directory (resolved) and those above it, up to the first one at or above home,
// that others may write; "" when there is none.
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

// "." and ".." cannot be replaced by anyone; every other name can, by who may write its directory.
bool IsReplaceableName(const char* name, size_t length)
{
    return length > 0 && !(length == 1 && name[0] == '.') && !(length == 2 && name[0] == '.' && name[1] == '.');
}

// Walks the names of file that follow start (the directory part of home, which file begins
// with): for each, the directory that holds it and those above it, as FindWritableDirectory.
MyCString FindWritableOnTheWay(const char* file, const MyCString& start, const MyCString& home)
{
    MyCString holder = start;
    for (const char* name = file + start.GetLength(); *name;) {
        const char* end = strchr(name, '/');
        size_t length = end ? static_cast<size_t>(end - name) : strlen(name);
        if (IsReplaceableName(name, length)) {
            MyCString realHolder = RealPath(holder.IsEmpty() ? "." : holder.c_str());
            MyCString found = realHolder.IsEmpty() ? holder : FindWritableDirectory(realHolder, home);
            if (!found.IsEmpty())
                return found;
        }
        holder.Append(name, static_cast<int>(end ? length + 1 : length));
        name = end ? end + 1 : name + length;
    }
    return MyCString();
}

}  // namespace

MyCString FindWritableByOthers(const char* file, const char* home)
{
    // A home whose text does not end in '/' (one ending in '\' is joined without a '/') counts
    // from the directory its text lies in.
    MyCString start = DirectoryPartOf(home);
    if (strncmp(file, start.c_str(), static_cast<size_t>(start.GetLength())) != 0)
        start = DirectoryPartOf(file);
    MyCString realHome = RealPath(start.IsEmpty() ? "." : start.c_str());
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
    return FindWritableOnTheWay(file, start, realHome);
}
