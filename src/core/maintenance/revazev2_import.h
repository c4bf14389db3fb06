// Import of a Revazev 2 bank into the current bank, its migration report, and the in-place
// update of the set list of an existing bank file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "bank/revazev2_bank.h"
#include "bank/workspace.h"
#include "editing/edit_history.h"
#include "files/split_file.h"
#include "ui/ui.h"

namespace kb::bank {

// Current key slot k plays the Revazev 2 key k + kS2FirstConvertedKey; keys 0..11 and
// 126..127 have no place in a current multisample.
inline constexpr size_t kS2FirstConvertedKey = 12;

// Replaces the set list, all presets, sounds and multisamples, the multisample path length
// table and the multisample path lists of `bank` by the conversion of set A of `old`.
// Everything else of `bank` (the rest of global_parameter, drums, reserved blocks,
// bank_file_info) is left alone. Works on whatever `old` holds, defaults included.
void ConvertRevazev2Bank(Bank& bank, const Revazev2Bank& old);
// The same, moving the converted path entries out of `old` instead of copying them (they are
// left empty): for the import, which releases `old` afterwards.
void ConvertRevazev2Bank(Bank& bank, Revazev2Bank&& old);

// The byte written to sound byte 333 (first table) and 334 (second table) for a Revazev 2
// level value.
uint8_t Revazev2FirstLevel(uint8_t value);
uint8_t Revazev2SecondLevel(uint8_t value);

inline constexpr const char* kRevazev2ReportTitle = "Report: Revazev 2 import";

// What the conversion of `old` cannot carry over: the counts of converted presets, sounds and
// multisamples (those not at their defaults), the set-list entries that stay empty, and the
// paths of the dropped key slots per multisample.
std::vector<std::string> Revazev2MigrationReport(const Revazev2Bank& old);

// "Import Revazev 2 Bank...": reads the file at `path` into a fresh Revazev 2 bank and converts
// it into the working bank, which then starts a new edit history. A failed read converts the
// defaults, as the reader leaves them. With `showReport` the migration report follows a
// successful read. Returns whether the read succeeded.
bool ImportRevazev2Command(Workspace& ws, const std::string& path, ui::Ui& ui,
                           bool showReport = true, uint64_t volumeLimit = VOLUME_LIMIT);

// "Read Parameters ONLY - From Sampler Bank File Version 1,2,3...": reads the Revazev 2 bank at
// `path` and converts only its set list (the one part of its global settings with a place in
// ours), its presets and its sounds into the bank of `edit`, as ConvertRevazev2Bank converts them.
// Multisamples, their paths and everything else stay. A failed read changes nothing (the reader
// has told why). Returns whether the file was read.
bool ReadRevazev2Parameters(editing::Edit& edit, const std::string& path, ui::Ui& ui,
                            uint64_t volumeLimit = VOLUME_LIMIT);

// Writes the set-list block of `bank`'s global_parameter (bytes 512..1535) over the six
// copies of the global record in the bank file at `path` (first volume), in place; nothing
// else of the file changes. A missing file ends silently. The file must be a bank file of
// the current generation whose header checks pass and whose volumes hold every copy; otherwise
// it is refused and left unchanged. Every copy is flushed to disk before it returns true.
bool UpdateSetListInBankFile(const Bank& bank, const std::string& path, ui::Ui& ui,
                             uint64_t volumeLimit = VOLUME_LIMIT);

// Byte offsets of the six set-list copies in a bank file.
inline constexpr uint64_t kSetListCopyStride = 15362048;
inline constexpr uint64_t kFirstSetListCopy = 2048 + 512;
inline constexpr unsigned kSetListCopies = 6;

}  // namespace kb::bank
