// The script commands of the workspace: open a script into the working bank, save it.
#include <algorithm>
#include <filesystem>
#include <string>

#include "files/script_file.h"
#include "files/validation.h"
#include "bank/workspace.h"

namespace kb::bank {

namespace {

// Recomputes the sizes and records them in bank_file_info with `path` as the destination.
// False (nothing to save) when the path does not fit.
bool recordSizes(Bank& bank, const std::string& path, ui::Ui& ui) {
    BankSizeInfo sizes;
    const uint32_t errors = ValidateBank(bank, sizes, ui);
    if (errors != 0) {
        ui.Error("Calculating Error Found",
                 "Some error found (" + std::to_string(errors) + "), while calculating!");
    }
    bank_file_info& info = bank.fileInfo();
    info.storeSizes(sizes.totalSize, sizes.sampleDataSize, sizes.namesDataSize);
    if (path.size() > bank_file_info::kMaxPathLength) {
        ui.Error("Save script...",
                 "Bank destination path > 255 chars!\nPlease reduce bank patch size!");
        return false;
    }
    info.setPath(path);
    return true;
}

}  // namespace

bool OpenScriptCommand(Workspace& ws, const std::string& path, ui::Ui& ui) {
    ClearBank(ws.working());
    const bool ok = LoadBankScript(ws.working(), path, ui);
    ws.setCurrentBankPath(path);
    ws.startNewHistory();
    return ok;
}

bool SaveScriptCommand(Workspace& ws, const std::string& path, ui::Ui& ui,
                       Recalculate recalculate) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec) &&
        !ui.AskYesNo("Overwrite SCRIPT File", "OVERWRITE SCRIPT FILE ?\nAre You Sure ?")) {
        return false;
    }
    const bool recalc = recalculate == Recalculate::Yes ||
                        (recalculate == Recalculate::Ask &&
                         ui.AskYesNo("Question",
                                     "Recalculate Bank Size before save script "
                                     "?\n\nNOTE:\nRecalculating my be need long time period!"));
    if (recalc && !recordSizes(ws.working(), path, ui))
        return false;
    if (!SaveBankScript(ws.working(), path, ui)) return false;
    ws.markSaved();
    return true;
}

}  // namespace kb::bank
