#pragma once

#include <cstdio>
#include <cstdlib>

// A failed check ends the run at once, so that libFuzzer keeps the input that caused it.
inline void require(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
}
