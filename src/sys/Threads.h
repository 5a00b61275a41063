// Threads with a chosen stack, and the stack of the process's initial thread.
#pragma once

#include <cstddef>

// Runs body(argument) on a new thread with a stack of stackBytes (the system's default when 0
// or not accepted) and waits for it. False when no thread could be started; body did not run.
[[nodiscard]] bool RunOnNewThread(size_t stackBytes, void* (*body)(void*), void* argument);
// The stack limit of the process's initial thread (ulimit -s); 8 MiB when it is unlimited or unknown.
[[nodiscard]] size_t InitialThreadStackLimit();
