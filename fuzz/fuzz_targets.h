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
    // How much of the seeds the core tests replay: all of them with their prefixes, or (for
    // targets whose runs clear or read whole banks, tens of megabytes) the seeds alone or only
    // the first seed.
    enum class Replay { SeedsAndPrefixes, Seeds, FirstSeed };
    Replay replay = Replay::SeedsAndPrefixes;
};

// WAV check, "data" chunk walk and chunk size, as validation and the build use them; then the
// same bytes as a file, through the sample probe and the audio tools' reader.
void FuzzWav(const uint8_t* data, size_t size);
// Header checks (digest, enciphered block), names sector text and digest, end sector.
void FuzzSectors(const uint8_t* data, size_t size);
// Path text split with its line bound.
void FuzzPathText(const uint8_t* data, size_t size);
// Volume chain: which volumes exist, their sizes, positions and reads across them.
void FuzzSplitVolumes(const uint8_t* data, size_t size);
// Program and system parameter files, and the drum info file after its fixed-size tables.
void FuzzSideFiles(const uint8_t* data, size_t size);

// The input as a whole file, given to the script loader, the bank file reader and the
// previous-generation reader: the magic and version checks, the header, the volume checks and
// every early end of the data.
void FuzzBankHeads(const uint8_t* data, size_t size);
// A file of the full format built around the input (whole-file targets): a header signed over
// the input's bank_file_info, the fixed part of a real file, then names sector, path text and
// end sector as the input makes them. What the input holds, in order:
//   flags (bit 0 sizes that match the file, 1 damaged names sector, 2 damaged end sector,
//          3 a cut tail, 4-5 the previous generation's layout, 6-7 answers to its questions),
//   the line-count offset (signed), the patch count, then that many patches of the head
//   (offset 2 bytes, value), the damage positions and the cut, and the path text.
// The path text is padded with empty lines to the format's line count plus the offset.
void FuzzScriptFile(const uint8_t* data, size_t size);
void FuzzBankFile(const uint8_t* data, size_t size);
void FuzzRevazev2File(const uint8_t* data, size_t size);

const std::vector<Target>& Targets();

}  // namespace kb::fuzz
