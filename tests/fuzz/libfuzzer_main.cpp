// One libFuzzer program per target; CB_FUZZ_TARGET names it at build time.
#include <cstdio>
#include <cstdlib>

#include "fuzz/targets.hpp"

namespace {
cbfuzz::Entry entry = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    cbfuzz::setUp();
    entry = cbfuzz::find(CB_FUZZ_TARGET);
    if (!entry) {
        std::fprintf(stderr, "fuzz: no target %s\n", CB_FUZZ_TARGET);
        std::exit(2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) { return entry(data, size); }
