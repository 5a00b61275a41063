#pragma once

#include "text/Buffer.h"

// What another user could change of a file found below home (a JVM library, or a script to
// run): the file itself, then the directories it lies in, from its own up to the one it shares
// with home (home itself when the file lies below it). Each is checked with its links
// resolved, and so is the directory that holds the file's name, should that name be a link.
// Returns the first of them that a user other than root and the running user may write (or
// that cannot be examined), or "" when there is none.
[[nodiscard]] MyCString FindWritableByOthers(const char* file, const char* home);
