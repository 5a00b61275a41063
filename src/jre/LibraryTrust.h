#pragma once

#include "text/Buffer.h"

// What another user could change of a JVM library found below home: the library itself, then
// the directories it lies in, from its own up to the one it shares with home (home itself when
// the library lies below it). Each is checked with its links resolved, and so is the directory
// that holds the library's name, should that name be a link. Returns the first of them that a
// user other than root and the running user may write (or that cannot be examined), or "" when
// there is none.
[[nodiscard]] MyCString FindWritableByOthers(const char* library, const char* home);
