// What the launcher knows of a Java runtime before it creates the JVM: where the runtime lies
// and its version, from the runtime's release file.
#pragma once

#include "text/Buffer.h"

struct RuntimeRelease {
    MyCString home;   // the directory that holds the release file, ending in '/'
    int feature = 0;  // the feature version: 17 for "17.0.2", 8 for "1.8.0_392"; 0 when unknown
};

// The release file nearest above the JVM library, at most four directories up; a feature of
// 0 when none is found or it names no JAVA_VERSION.
[[nodiscard]] RuntimeRelease ReadRuntimeRelease(const char* libraryPath);
// The feature version of a JAVA_VERSION value; 0 when it does not begin with a number.
[[nodiscard]] int FeatureVersion(const char* version);
