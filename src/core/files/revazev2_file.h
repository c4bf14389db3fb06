// Revazev 2 bank files (.kbb and volumes .K01, .K02, ...) of the previous instrument
// generation: the marker sectors, the layout per format version, and the reader.
#pragma once

#include <cstdint>
#include <string>

#include "bank/revazev2_bank.h"
#include "files/file_sectors.h"
#include "files/split_file.h"
#include "ui/ui.h"

namespace kb::bank {

// Format versions 1..4 (byte 511 of the head marker). Version 4 is read as version 3.
inline constexpr uint8_t kS2FirstVersion = 1;
inline constexpr uint8_t kS2LastVersion = 4;

// Byte offset of the first audio byte (the end of the records) for each layout.
inline constexpr uint64_t kS2DataOffsetV1 = 26883072;
inline constexpr uint64_t kS2DataOffsetV2 = 42245120;
inline constexpr uint64_t kS2DataOffsetV3 = 47365120;
uint64_t Revazev2DataOffset(unsigned version);

// Lines of the path-name block: 128 per multisample.
inline constexpr size_t kS2PathLineCount = kS2SlotCount;

// Head marker with byte 511 = `version`; bytes 0..510 are what the reader compares.
Sector Revazev2HeadMarker(uint8_t version);
// End marker; its byte 511 is not compared.
Sector Revazev2EndMarker();
// The sector before the path names: "MultisampleNames" 32 times.
Sector Revazev2NamesMarker();

// Reads the Revazev 2 bank at `path` (first volume) into `bank`, which the caller has reset.
// Shows every finding itself and ends with "Bank loading OK!" on success. On any failure
// after the version check the bank is reset again, so it holds either the whole file or its
// defaults. The version-1 questions and the audio size question are asked through `ui`.
// `volumeLimit` is VOLUME_LIMIT except in tests. True only for "Bank loading OK!".
bool ReadRevazev2Bank(Revazev2Bank& bank, const std::string& path, ui::Ui& ui,
                      uint64_t volumeLimit = VOLUME_LIMIT);

}  // namespace kb::bank
