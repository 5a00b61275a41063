/*
 * Path text is built by copying into MyCString values; none of these helpers looks at the file
 * system, except that IsSubdirectoryEntry reads a listing entry already made.
 */
#include "jre/PathText.h"

void AppendText(MyCString& target, const char* text)
{
    target.Append(text, static_cast<int>(strlen(text)));
}

MyCString Concatenate(const char* a, const char* b, const char* c)
{
    MyCString result(a);
    AppendText(result, b);
    AppendText(result, c);
    return result;
}

MyCString WithTrailingSeparator(const char* path)
{
    MyCString result(path);
    // For "/opt/jdk" last is 'k' and "/opt/jdk/" results; "C:\jdk\" ends in '\' and is kept as it
    // is.
    int last = result.CharAt(result.GetLength() - 1, 0);
    if (last != '/' && last != '\\')
        AppendText(result, "/");
    return result;
}

bool IsSubdirectoryEntry(const FindData& entry)
{
    if (!(entry.attributes & kFindAttributeDirectory))
        return false;
    return strcmp(entry.name, ".") != 0 && strcmp(entry.name, "..") != 0;
}

MyCString DirectoryPartOf(const char* path)
{
    const char* slash = strrchr(path, '/');
    // The length counts the slash itself, so "/opt/jdk/bin/java" gives "/opt/jdk/bin/"; "java"
    // gives "".
    return slash ? MyCString(path, static_cast<int>(slash - path) + 1) : MyCString();
}
