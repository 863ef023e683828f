// A property of the code under test that every input must keep. A broken one
// stops the fuzzer like a crash, so the input is saved as an artifact.
#pragma once

#include <cstdio>
#include <cstdlib>

#define KIVO_FUZZ_CHECK(condition)                                                                 \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

// The same for two integer values that must be equal; both are shown.
#define KIVO_FUZZ_CHECK_EQUAL(actual, expected)                                                        \
    do {                                                                                               \
        const long long actualValue = (actual), expectedValue = (expected);                            \
        if (actualValue != expectedValue) {                                                            \
            std::fprintf(stderr, "%s:%d: property broken: %s is %lld, not %s (%lld)\n", __FILE__, __LINE__, \
                         #actual, actualValue, #expected, expectedValue);                              \
            std::abort();                                                                              \
        }                                                                                              \
    } while (0)
