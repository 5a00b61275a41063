#include "sys/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

long long NowMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Starts argv[0] writing into outputFd, in a new process group; the errno value on failure.
int Spawn(const char* const* argv, char* const* envp, int outputFd, pid_t& pid)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outputFd, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    int error = posix_spawn(&pid, argv[0], &actions, &attributes, const_cast<char* const*>(argv), envp);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

// Reads fd to its end or until the deadline, keeping the first size bytes; false when the
// deadline came first. Bytes beyond size are read and dropped, so the writer never blocks.
bool ReadUntil(int fd, long long deadline, char* output, size_t size, size_t& length)
{
    for (;;) {
        long long left = deadline - NowMilliseconds();
        if (left <= 0)
            return false;
        pollfd ready{fd, POLLIN, 0};
        int polled = poll(&ready, 1, static_cast<int>(left));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            return polled < 0;  // a failing poll ends the reading as an end of output would
        char dropped[4096];
        bool room = length < size;
        ssize_t count = room ? read(fd, output + length, size - length) : read(fd, dropped, sizeof dropped);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return true;
        if (room)
            length += static_cast<size_t>(count);
    }
}

// True when pid ends within milliseconds; it is left unreaped, so its group id stays taken.
bool EndsWithin(pid_t pid, int milliseconds)
{
    for (int waited = 0; waited <= milliseconds; waited += 10) {
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
            return true;
        usleep(10000);
    }
    return false;
}

}  // namespace

ChildRun RunForOutput(const char* const* argv, char* const* envp, int seconds, char* output, size_t size)
{
    ChildRun run;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        run.error = errno;
        return run;
    }
    long long deadline = NowMilliseconds() + static_cast<long long>(seconds) * 1000;
    pid_t pid = -1;
    run.error = Spawn(argv, envp, pipeFds[1], pid);
    close(pipeFds[1]);
    if (run.error != 0) {
        close(pipeFds[0]);
        return run;
    }
    run.started = true;
    run.timedOut = !ReadUntil(pipeFds[0], deadline, output, size, run.length);
    close(pipeFds[0]);
    bool ended = !run.timedOut && EndsWithin(pid, 1000);
    // The group id stays taken until the command is reaped, so this reaches only its processes.
    kill(-pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (ended && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    return run;
}

bool IsProcessRunning(long pid)
{
    return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}
