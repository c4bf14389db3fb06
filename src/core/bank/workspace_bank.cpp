/*
 * Runs the bank-file commands; opening into the working bank sets the path and starts a new
 * history even when reading fails, while opening into the manager bank leaves both alone.
 */
#include "files/bank_file.h"
#include "bank/workspace.h"

namespace kb::bank {

bool OpenBankFileCommand(Workspace& ws, const std::string& path, ui::Ui& ui) {
    ClearBank(ws.working());
    const bool ok = ReadBankFile(ws.working(), path, ui);
    ws.setCurrentBankPath(path);
    ws.startNewHistory();
    return ok;
}

bool OpenBankFileInManagerCommand(Workspace& ws, const std::string& path, ui::Ui& ui) {
    ClearBank(ws.manager());
    return ReadBankFile(ws.manager(), path, ui);
}

bool BuildBankFileCommand(Workspace& ws, const std::string& path, ui::Ui& ui) {
    return BuildBankFile(ws.working(), path, ui);
}

}  // namespace kb::bank
