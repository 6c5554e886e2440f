/* Preloaded into the reader by its tests to make the disk slow: every read()
 * of a regular file waits 150 ms first. The terminal, pipes and the like are
 * left alone, so keys and screen output keep their pace.
 *
 * SLOW_READS_MS sets the wait of a read instead; SLOW_OPENS_MS makes each
 * open() of an issue file (a name that begins with QVL-, in any case) wait
 * as long, as a network disk or a floppy drive may. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static long Milliseconds(const char* variable, long otherwise)
{
    const char* value = getenv(variable);
    return value != NULL && *value != '\0' ? atol(value) : otherwise;
}

static void Wait(long ms)
{
    struct timespec left = {ms / 1000, (ms % 1000) * 1000 * 1000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

static int IsIssueFile(const char* path)
{
    const char* name = strrchr(path, '/');
    name = name != NULL ? name + 1 : path;
    return strncasecmp(name, "QVL-", 4) == 0;
}

ssize_t read(int fd, void* buffer, size_t count)
{
    static ssize_t (*next)(int, void*, size_t);
    if (next == NULL) next = (ssize_t(*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");

    struct stat info;
    const int saved = errno;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) Wait(Milliseconds("SLOW_READS_MS", 150));
    errno = saved;
    return next(fd, buffer, count);
}

static int SlowOpen(const char* symbol, const char* path, int flags, mode_t mode)
{
    int (*next)(const char*, int, ...) = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, symbol);
    const int saved = errno;
    if (IsIssueFile(path)) Wait(Milliseconds("SLOW_OPENS_MS", 0));
    errno = saved;
    return next(path, flags, mode);
}

int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(arguments, mode_t) : 0;
    va_end(arguments);
    return SlowOpen("open", path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(arguments, mode_t) : 0;
    va_end(arguments);
    return SlowOpen("open64", path, flags, mode);
}
