#include "cache/RuntimeRelease.h"

#include "jre/PathText.h"
#include "sys/Files.h"

#include <cstdlib>
#include <cstring>

namespace {

const char kVersionKey[] = "JAVA_VERSION=\"";
// A release file is a few hundred bytes.
const int kReleaseLimit = 16384;

// The first kReleaseLimit bytes of the file; "" when it cannot be read.
MyCString ReadSmallFile(const char* path)
{
    MyCString text;
    SysHandle* file = OpenReadOnly(path);
    if (file == INVALID_SYS_HANDLE)
        return text;
    text.SetLength(kReleaseLimit);
    long count = 0;
    ReadHandle(file, text.GetData(), kReleaseLimit, &count);
    CloseSysHandle(file);
    text.SetLength(count > 0 ? static_cast<int>(count) : 0);
    return text;
}

}  // namespace

int FeatureVersion(const char* version)
{
    // "1.8.0_392" and older name the feature after "1.".
    if (strncmp(version, "1.", 2) == 0)
        version += 2;
    if (*version < '0' || *version > '9')
        return 0;
    long feature = strtol(version, nullptr, 10);
    return feature > 0 && feature < 10000 ? static_cast<int>(feature) : 0;
}

RuntimeRelease ReadRuntimeRelease(const char* libraryPath)
{
    RuntimeRelease release;
    MyCString directory = DirectoryPartOf(libraryPath);
    for (int level = 0; level < 4 && !directory.IsEmpty(); ++level) {
        MyCString text = ReadSmallFile(Concatenate(directory.c_str(), "release").c_str());
        const char* value = strstr(text.c_str(), kVersionKey);
        if (value) {
            release.home = directory;
            release.feature = FeatureVersion(value + sizeof kVersionKey - 1);
            return release;
        }
        // One directory up: cut the last name.
        directory = DirectoryPartOf(MyCString(directory.c_str(), directory.GetLength() - 1).c_str());
    }
    return release;
}
