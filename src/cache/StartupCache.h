// The startup cache: class-data archives of the JVM (a dynamic archive, or on Java 25 and later
// an AOT cache) that let a generated executable skip the class loading and linking it did on
// an earlier run. The first run creates one at its end; later runs use it.
//
// An archive belongs to one executable, one JVM library and one list of JVM options: its name
// holds a digest of the executable's path, a digest of all of these (paths, sizes, modification
// times, options) and its own size. Any archive of the same executable under another name is
// removed when the launch looks for its own. The JVM writes under a temporary name; the
// launcher renames the archive into place at the process's end, whichever way the JVM ends.
#pragma once

#include "settings/SettingsLoader.h"

// The options that make the JVM use or create this executable's archive, to be given before
// the launch's own options (so that a user's -Xlog options still win); nothing when the
// "startupcache" setting is off or the cache cannot serve this launch (the trace says why).
// jvmOptions are the options the JVM will get besides these.
void AddStartupCacheOptions(CSettingsLoader& store, const char* libraryPath, MyCStringArray& jvmOptions,
                            MyCStringArray& cacheOptions);
