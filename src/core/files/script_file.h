// Bank script (.kbs): the whole bank with every WAV path and no audio.
#pragma once

#include <string>

#include "bank/bank.h"
#include "ui/ui.h"

namespace kb::bank {

// Writes the script (atomically: a temporary file beside `path`, renamed into place when
// complete). Tells the user and returns false when it cannot be written.
bool SaveBankScript(Bank& bank, const std::string& path, ui::Ui& ui);

// Reads a script into `bank` (the caller has cleared it). Reports its own outcome
// ("Script loading OK!" or the error) and returns true only when the load completed.
bool LoadBankScript(Bank& bank, const std::string& path, ui::Ui& ui);

}  // namespace kb::bank
