// Sample preparation: every sample file of a bank (or a list of files) that is not in the
// instrument's WAV form is converted into a folder the user chooses, mirroring the library's
// folder tree; the bank's paths are then pointed at the new files.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "editing/edit_history.h"
#include "ui/ui.h"

namespace kb::audio {

inline constexpr const char* kPrepareReportTitle = "Report: Prepared Samples";

struct PrepareSummary {
    bool ran = false;        // false: nothing was done (destination unusable) or cancelled
    bool cancelled = false;  // the user cancelled: no path changed, no half-written file left
    size_t converted = 0;
    size_t alreadyFine = 0;  // left where they are
    size_t refused = 0;
    size_t clipped = 0;  // converted files with at least one clipped sample
};

// The folder part (up to and including the last "/" or "\") of the longest character prefix
// the paths share; empty when they share no folder.
std::string CommonFolder(std::span<const std::string> paths);

// Converts the bank's sample files (multisample slots and drum samples) that exist but are not
// in the instrument's form into `destDir` and points every path of a converted file at the new
// file, through `e`. On cancel nothing in `e` changes. Shows progress (with cancel) and the
// report; reports its own failures.
PrepareSummary PrepareBankSamples(editing::Edit& e, const std::string& destDir, ui::Ui& ui);

// The same for files without a bank: converts each of `files` that is not in the instrument's
// form into `destDir`, mirroring their folders below their common folder.
PrepareSummary PrepareFiles(const std::vector<std::string>& files, const std::string& destDir,
                            ui::Ui& ui);

// How many distinct sample files of the bank exist but are not in the instrument's WAV form:
// what the build and the size check call invalid and a preparation can convert.
size_t CountConvertibleSampleFiles(const bank::Bank& bank);

}  // namespace kb::audio
