#pragma once

#include "text/Buffer.h"

// What another user could change of a file found below home (a JVM library, or a script to
// run), links resolved everywhere: the file itself; the directories it lies in, from its own
// up to the one it shares with home (home itself when the file lies below it); and, for every
// name on the way from home to the file, the directory that holds it and those above that up
// to the one shared with home. Returns the first of them that a user other than root and the
// running user may write (or that cannot be examined), or "" when there is none.
[[nodiscard]] MyCString FindWritableByOthers(const char* file, const char* home);
