// The libFuzzer entry of one target, chosen at compile time by KBANK_FUZZ_TARGET (its index in
// kb::fuzz::Targets()).
#include <cstddef>
#include <cstdint>

#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kb::fuzz::Targets()[KBANK_FUZZ_TARGET].run(data, size);
    return 0;
}
