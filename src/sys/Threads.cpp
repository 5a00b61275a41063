#include "sys/Threads.h"

#include <pthread.h>
#include <sys/resource.h>

bool RunOnNewThread(size_t stackBytes, void* (*body)(void*), void* argument)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    // A size the system refuses (below its minimum) leaves its default.
    if (stackBytes > 0)
        (void)pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_t thread;
    bool started = pthread_create(&thread, &attributes, body, argument) == 0;
    pthread_attr_destroy(&attributes);
    if (started)
        pthread_join(thread, nullptr);
    return started;
}

size_t InitialThreadStackLimit()
{
    const size_t unlimited = 8u << 20;
    struct rlimit limit;
    if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return unlimited;
    // A limit beyond the address space (i386) cannot be a thread's stack.
    if (limit.rlim_cur > static_cast<rlim_t>(static_cast<size_t>(-1) / 4))
        return unlimited;
    return static_cast<size_t>(limit.rlim_cur);
}
