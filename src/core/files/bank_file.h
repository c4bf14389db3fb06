// Bank file (.kbb and its volumes .K01, .K02, ...): what the instrument loads.
#pragma once

#include <cstdint>
#include <string>

#include "bank/bank.h"
#include "files/split_file.h"
#include "ui/ui.h"

namespace kb::bank {

// Offsets of the replicated regions in a bank file.
inline constexpr uint64_t kBankFixedPartSize = 296089600;

// Validates, fills bank_file_info and builds the bank file and its volumes at `path`.
// Nothing at `path` changes unless the whole build succeeds. Reports everything itself.
// `volumeLimit` is VOLUME_LIMIT except in tests.
bool BuildBankFile(Bank& bank, const std::string& path, ui::Ui& ui, uint64_t volumeLimit = VOLUME_LIMIT);

// Reads a bank file and its volumes into `bank` (the caller has cleared it). Reports its own
// outcome; true only for "Bank loading OK!".
bool ReadBankFile(Bank& bank, const std::string& path, ui::Ui& ui, uint64_t volumeLimit = VOLUME_LIMIT);

}  // namespace kb::bank
