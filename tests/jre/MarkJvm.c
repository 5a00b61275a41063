/* A library planted where a JVM library might be looked for: when anything loads it, it
   creates the file that JRETEST_MARK names, and that is all it does. */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

__attribute__((constructor)) static void LeaveMark(void)
{
    const char* mark = getenv("JRETEST_MARK");
    if (!mark)
        return;
    int fd = open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0)
        close(fd);
}
