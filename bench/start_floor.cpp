// The floor of a whole start: a bare program that loads a class (open, scan, copy, sort) and
// ends. Its own process, as the program's start is.

#include <cstdio>

#include "bench/load_floor.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    return bench::openScanSortClose(argv[1]) > 0 ? 0 : 1;
}
