// Sample export out of a built bank file (WAV files and multisample name files) and the
// library common path that the full export uses to rebuild the source folder tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "bank/bank.h"
#include "ui/ui.h"

namespace kb::maintenance {

// Text before the common path in the main window's label.
inline constexpr std::string_view kLibraryCommonPathLabel = "Library Common Path: ";

// The character prefix shared by every multisample slot path that is not the empty-path
// marker (not cut back to a folder delimiter: D:\Lib\Piano\.. and D:\Lib\Pad\.. give
// "D:\Lib\P"); empty when no slot has a path. Drum sample paths do not take part.
std::string ComputeLibraryCommonPath(const bank::Bank& bank);

// True when at least one of the 114 slot paths of multisample m is not the marker.
bool MultisampleHasSamples(const bank::Bank& bank, size_t m);

// What an export did. `bankOpened` is false when the bank file could not be opened (nothing
// was written then).
struct ExportResult {
    bool bankOpened = false;
    unsigned total = 0;    // samples with a path in the exported range
    unsigned written = 0;  // WAV files renamed into place
    unsigned errors = 0;   // error lines of the report
};

// The five exports once their preconditions hold and the export folder is chosen. Each reads
// `bankPath` (first volume of the bank file `bank` was loaded from) and shows its progress,
// messages and report through `ui`. Every file is written beside its target under a temporary
// name and renamed into place when complete; a target that would lie outside the export
// folder is not written and counts as an error. The bank is not changed.
ExportResult ExportSelectedMultisample(const bank::Bank& bank, const std::string& bankPath,
                                       size_t multisample, const std::string& exportFolder,
                                       ui::Ui& ui);
ExportResult ExportAllLibrarySamples(const bank::Bank& bank, const std::string& bankPath,
                                     const std::string& exportFolder, ui::Ui& ui);
// Drum samples first..last, both inclusive.
ExportResult ExportDrumSamples(const bank::Bank& bank, const std::string& bankPath, size_t first,
                               size_t last, const std::string& exportFolder, ui::Ui& ui);
ExportResult ExportAllLibraryDrumSamples(const bank::Bank& bank, const std::string& bankPath,
                                         const std::string& exportFolder, ui::Ui& ui);

// One empty "<name>.msn" beside the first WAV file of every used multisample; no bank file is
// needed. Shows the report and returns what it wrote (errors counted in the result too).
ExportResult SaveMultisampleNameFiles(const bank::Bank& bank, ui::Ui& ui);

// ---------------------------------------------------------------------------------------------
// The menu commands: the preconditions in their order, the question, the folder choice and the
// free-space check, then the export.

enum class ExportKind { SelectedMultisample, AllMultisamples, DrumRange, AllDrumSamples };

// Asks the user for the export folder with the dialog's caption and confirm-button text;
// nothing when cancelled.
using ChooseFolder = std::function<std::optional<std::string>(std::string_view caption,
                                                              std::string_view confirmText)>;

struct ExportRequest {
    ExportKind kind = ExportKind::AllMultisamples;
    size_t multisample = 0;  // SelectedMultisample
    size_t firstDrum = 0;    // DrumRange, both inclusive
    size_t lastDrum = 0;
};

enum class CommandStatus {
    Refused,   // a precondition failed; its message was shown
    Declined,  // the user said No or cancelled the folder choice
    Failed,    // the bank file could not be opened or measured, or the disk has no room
    Ran,       // the export ran (see the result's errors)
};

struct ExportCommandResult {
    CommandStatus status = CommandStatus::Refused;
    ExportResult result;
};

// `bankPath` is the current bank path of the workspace.
ExportCommandResult RunExportCommand(const bank::Bank& bank, const std::string& bankPath,
                                     const ExportRequest& request, const ChooseFolder& chooseFolder,
                                     ui::Ui& ui);

}  // namespace kb::maintenance
