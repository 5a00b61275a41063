// Running a short-lived command for its output, bounded in time.
#pragma once

#include <cstddef>

struct ChildRun {
    bool started = false;    // false: the command could not be started (see error)
    bool timedOut = false;   // the time was up before the command closed its output
    int error = 0;           // errno of the failed start
    size_t length = 0;       // bytes of output stored
    int status = -1;         // the exit status when the command ended by itself, else -1
};

// Runs argv[0] (a path; argv ends with null) with the environment envp, standard input from
// /dev/null, standard output and standard error into one pipe, in a process group of its own.
// Stores what it writes, up to size bytes, in output. When the command has closed its output
// (and had a second to end), or after seconds at the most, the process group is killed and the
// command reaped, so nothing it started outlives the call.
[[nodiscard]] ChildRun RunForOutput(const char* const* argv, char* const* envp, int seconds, char* output,
                                    size_t size);

// True while a process of that id exists.
[[nodiscard]] bool IsProcessRunning(long pid);
