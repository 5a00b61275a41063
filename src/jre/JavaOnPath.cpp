// The java commands along the search path, in the order the shell would find them. A version
// manager may put a script of its own first, which lies in no runtime: then the next command
// is tried, and the script is asked only when no command leads to a runtime (and only when no
// other user could have changed it).
#include "jre/JavaOnPath.h"

#include "jre/JavaHomeQuery.h"
#include "jre/JvmLibrary.h"
#include "jre/LibraryTrust.h"
#include "jre/PathText.h"
#include "sys/Files.h"
#include "sys/Trace.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A chain longer than this is taken for a loop.
constexpr int kMaxLinks = 40;

// PATH, or, when it is not set, the system's default path, which execvp and the shell search then.
MyCString SearchPath()
{
    const char* path = getenv("PATH");
    if (path)
        return MyCString(path);
    MyCString fallback;
    size_t size = confstr(_CS_PATH, nullptr, 0);
    if (size > 1) {
        fallback.SetLength(static_cast<int>(size - 1));
        (void)confstr(_CS_PATH, fallback.GetData(), size);
    }
    Trace("runtime s: PATH is not set; searching the system's default path \"%s\"", fallback.c_str());
    return fallback;
}

bool IsExecutableFile(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode) && access(path, X_OK) == 0;
}

// The next executable regular file named "java" in the ':'-separated directories from cursor
// on, moving cursor past its directory; "" after the last. As for the shell, an empty directory
// name stands for the working directory.
MyCString NextJavaCommand(const char*& cursor)
{
    while (cursor) {
        const char* end = strchr(cursor, ':');
        int length = end ? static_cast<int>(end - cursor) : static_cast<int>(strlen(cursor));
        MyCString command = length > 0 ? MyCString(cursor, length) : MyCString(".");
        AppendText(command, "/java");
        cursor = end ? end + 1 : nullptr;
        if (IsExecutableFile(command.c_str()))
            return command;
    }
    return MyCString();
}

// True for a file that begins with "#!".
bool IsScript(const char* path)
{
    SysHandle* file = OpenReadOnly(path);
    if (file == INVALID_SYS_HANDLE)
        return false;
    char start[2] = {};
    long count = 0;
    ReadHandle(file, start, sizeof start, &count);
    CloseSysHandle(file);
    return count == 2 && start[0] == '#' && start[1] == '!';
}

// A relative link target is relative to the directory that holds the link.
MyCString ResolveLinkTarget(const MyCString& link, const MyCString& target)
{
    if (target.CharAt(0, 0) == '/')
        return target;
    return Concatenate(DirectoryPartOf(link.c_str()).c_str(), target.c_str());
}

// Replaces path by the end of its chain of symbolic links; false for a chain of more than
// kMaxLinks links.
bool FollowLinks(MyCString& path)
{
    for (int followed = 0;; ++followed) {
        char target[PATH_MAX];
        ssize_t length = readlink(path.c_str(), target, sizeof target);
        if (length < 0)
            return true;
        // Linux keeps link targets below PATH_MAX bytes, so a full buffer means a cut target.
        if (followed == kMaxLinks || length == static_cast<ssize_t>(sizeof target))
            return false;
        path = ResolveLinkTarget(path, MyCString(target, static_cast<int>(length)));
    }
}

// The library of the runtime that holds the command, links followed; "" when there is none.
MyCString LibraryOfCommand(CSettingsLoader& store, MyCString command)
{
    Trace("runtime s: java command %s", command.c_str());
    if (!FollowLinks(command)) {
        Trace("runtime s: more than %d links to follow", kMaxLinks);
        return MyCString();
    }
    MyCString directory = DirectoryPartOf(command.c_str());
    Trace("runtime s: the java command is in \"%s\"", directory.c_str());
    return FindJvmLibrary(store, directory.c_str());
}

// A script is run, so like a library it must be one that no other user could have changed.
bool MayBeAsked(const MyCString& script)
{
    MyCString writable = FindWritableByOthers(script.c_str(), DirectoryPartOf(script.c_str()).c_str());
    if (writable.IsEmpty())
        return true;
    Trace("runtime s: %s is not asked for its Java home: other users may write %s", script.c_str(), writable.c_str());
    return false;
}

// The library under the Java home that the script reports.
MyCString LibraryOfScript(CSettingsLoader& store, const MyCString& script)
{
    MyCString home = AskJavaHome(script.c_str());
    return home.IsEmpty() ? MyCString() : FindJvmLibrary(store, home.c_str());
}

}  // namespace

MyCString FindJvmFromPath(CSettingsLoader& store)
{
    MyCString directories = SearchPath();
    const char* cursor = directories.c_str();
    MyCString firstScript;
    for (MyCString command = NextJavaCommand(cursor); !command.IsEmpty(); command = NextJavaCommand(cursor)) {
        MyCString found = LibraryOfCommand(store, command);
        if (!found.IsEmpty())
            return found;
        if (firstScript.IsEmpty() && IsScript(command.c_str()) && MayBeAsked(command))
            firstScript = command;
    }
    if (firstScript.IsEmpty()) {
        Trace("runtime s: no java command on the search path lies in a runtime");
        return MyCString();
    }
    return LibraryOfScript(store, firstScript);
}
