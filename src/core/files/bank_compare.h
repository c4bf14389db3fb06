// Proof that a built bank file matches its project: every record and path equal to what a
// build of the script gives, and every sample's sectors equal to its WAV file's audio data
// followed by zero padding.
#pragma once

#include <optional>
#include <string>

#include "bank/bank.h"
#include "ui/ui.h"

namespace kb::bank {

// Names a place of the bank image in words: "preset 0012 upper 3 sound number",
// "multisample MS0001 slot 048 location", "drum sample DS 00007 name", ...
std::string DescribeImageOffset(size_t offset);

// The first difference between the images and path lists of two banks, in file order, or
// nothing when they are equal.
std::optional<std::string> FirstBankDifference(const Bank& built, const Bank& project);

enum class CompareResult { Match, Differs, Failed };

// Compares `built` (read from the bank file at `bankPath`) with `project` (a script's bank).
// The project is validated as a build would validate it, so that its sample sectors and sizes
// are those a build of it gives; its stored destination path is taken from the built bank.
// On Differs `difference` names the first difference; Failed means the comparison could not be
// made (a volume or WAV file could not be read), and the Ui has said why.
CompareResult CompareBuiltBank(const Bank& built, Bank& project, const std::string& bankPath, ui::Ui& ui,
                               std::string& difference);

}  // namespace kb::bank
