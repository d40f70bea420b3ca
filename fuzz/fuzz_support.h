#pragma once

// What the fuzzers share: a check that turns a broken promise of our code into a crash that
// libFuzzer keeps (an input file and a stack), with the promise in its message.

#include <cstdio>
#include <cstdlib>

#define VEK_FUZZ_CHECK(condition)                                                                            \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: broken promise: %s\n", __FILE__, __LINE__, #condition);             \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)
