/* Preloaded into the reader by its tests: the kernel's question whether the
 * terminal is one of its virtual consoles (KDGKBTYPE) is answered yes for
 * any terminal, as a real console would answer it. Every other request goes
 * to the kernel. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <linux/kd.h>
#include <stdarg.h>
#include <sys/ioctl.h>
#include <unistd.h>

int ioctl(int fd, unsigned long request, ...)
{
    static int (*next)(int, unsigned long, ...);
    if (next == NULL) next = (int (*)(int, unsigned long, ...))dlsym(RTLD_NEXT, "ioctl");
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    if (request == KDGKBTYPE && isatty(fd)) {
        *(char*)argument = KB_101;
        return 0;
    }
    return next(fd, request, argument);
}
