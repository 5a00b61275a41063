/*
 * Queries the current SIGPIPE disposition first and installs the empty handler only when the
 * signal is not ignored; a failed query changes nothing.
 */
#include "sys/BrokenPipe.h"

#include <csignal>
#include <cstring>

namespace {

void IgnoreBrokenPipe(int) {}

}  // namespace

void SurviveBrokenPipes()
{
    struct sigaction current;
    if (sigaction(SIGPIPE, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
        return;
    struct sigaction action;
    memset(&action, 0, sizeof(action));
    action.sa_handler = IgnoreBrokenPipe;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}
