// make_magazine DIR: writes the sample magazine's fourteen issue files into
// DIR, creating it.
#include <cstdio>

#include "tools/magazine_writer.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_magazine DIR\n");
        return 2;
    }
    if (!WriteSampleMagazine(argv[1])) {
        std::fprintf(stderr, "make_magazine: cannot write the issue files into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
