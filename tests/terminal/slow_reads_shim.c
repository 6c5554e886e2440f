/* Preloaded into the reader by its tests to make the disk slow: every read()
 * of a regular file waits 150 ms first. The terminal, pipes and the like are
 * left alone, so keys and screen output keep their pace. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

ssize_t read(int fd, void* buffer, size_t count)
{
    static ssize_t (*next)(int, void*, size_t);
    if (next == NULL) next = (ssize_t(*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");

    struct stat info;
    const int saved = errno;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        struct timespec left = {0, 150 * 1000 * 1000};
        while (nanosleep(&left, &left) != 0 && errno == EINTR) {
        }
    }
    errno = saved;
    return next(fd, buffer, count);
}
