/* Preloaded into qvl by its tests: the close() of a file named as
 * QVL_FAILING_CLOSE says closes it and then fails with EIO, as on a network
 * disk whose delayed write-back failed. Every other close is left alone. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int NamedAsFailing(int fd)
{
    const char* name = getenv("QVL_FAILING_CLOSE");
    if (name == NULL || *name == '\0') return 0;
    char link[64];
    char path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0) return 0;
    path[length] = '\0';
    const char* base = strrchr(path, '/');
    return strcmp(base != NULL ? base + 1 : path, name) == 0;
}

int close(int fd)
{
    static int (*next)(int);
    if (next == NULL) next = (int (*)(int))dlsym(RTLD_NEXT, "close");
    const int saved = errno;
    const int failing = NamedAsFailing(fd);
    errno = saved;
    const int result = next(fd);
    if (result != 0 || !failing) return result;
    errno = EIO;
    return -1;
}
