// The thread that creates the JVM and runs main. Like the java command, the launcher gives it
// the stack that -Xss asks for, which the process's initial thread cannot give.
#pragma once

#include "text/Buffer.h"

#include <cstddef>

// The stack size for that thread: the last -Xss or -XX:ThreadStackSize (in KiB) among the options,
// with an optional k, m, g or t; else the initial thread's stack limit and at least 1 MiB.
[[nodiscard]] size_t JavaThreadStackSize(const MyCStringArray& options);
