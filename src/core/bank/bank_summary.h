// What a bank holds, counted; and which of the two bank formats a file is.
#pragma once

#include <cstddef>
#include <string>

#include "bank/bank.h"

namespace kb::bank {

struct BankCounts {
    size_t usedPresets = 0;         // bytes differ from a freshly initialised preset
    size_t usedSounds = 0;          // bytes differ from a freshly initialised sound
    size_t usedMultisamples = 0;    // record differs from its defaults or a slot has a file
    size_t filledMultisampleSlots = 0;
    size_t usedDrumSamples = 0;     // drum samples with a file
};

BankCounts CountBankContents(const Bank& bank);

enum class BankFileKind { Unknown, Script, BankFile };

// Tells a script from a bank file by content: both open with the same magic sector, but only a
// script has the names sector right after its fixed part. Unknown when the file cannot be read
// or does not start with the magic sector (the format version byte is not checked here).
BankFileKind DetectBankFileKind(const std::string& path);

}  // namespace kb::bank
