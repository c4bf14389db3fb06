// Fuzz targets for the readers of outside input. Each takes one input as bytes and must neither
// crash, hang nor read outside what it was given, whatever the bytes. libFuzzer programs call
// them through fuzz/libfuzzer_entry.cpp; the core tests replay their seeds and regressions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kb::fuzz {

using Input = std::vector<uint8_t>;

struct Target {
    std::string_view name;  // also the folder of its regressions: fuzz/regressions/<name>/
    void (*run)(const uint8_t* data, size_t size);
    std::vector<Input> (*seeds)();
};

// WAV check, "data" chunk walk and chunk size, as validation and the build use them.
void FuzzWav(const uint8_t* data, size_t size);
// Header checks (digest, enciphered block), names sector text and digest, end sector.
void FuzzSectors(const uint8_t* data, size_t size);
// Path text split with its line bound.
void FuzzPathText(const uint8_t* data, size_t size);
// Volume chain: which volumes exist, their sizes, positions and reads across them.
void FuzzSplitVolumes(const uint8_t* data, size_t size);
// Program parameter file, and the drum info file after its fixed-size tables.
void FuzzSideFiles(const uint8_t* data, size_t size);

const std::vector<Target>& Targets();

}  // namespace kb::fuzz
