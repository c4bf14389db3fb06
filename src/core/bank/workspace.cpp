/*
 * Builds the session's two banks, both cleared at construction, and runs the workspace commands
 * that need no file reader: the window title, "Clear ALL", and the unsaved-changes prompt.
 */
#include "bank/workspace.h"

namespace kb::bank {

Workspace::Workspace()
    : m_working(std::make_unique<Bank>()),
      m_manager(std::make_unique<Bank>()),
      m_currentBankPath(kNoLoadedBank) {
    ClearBank(*m_working);
    ClearBank(*m_manager);
}

std::string FileNamePart(std::string_view path) {
    // Cuts at the last separator of either kind: "C:\banks\a.bnk" gives "a.bnk"; a path without
    // one is returned whole.
    const size_t cut = path.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string WindowTitle(const Workspace& ws) {
    return std::string(kVersionText) + FileNamePart(ws.currentBankPath());
}

bool ClearAllCommand(Workspace& ws, ui::Ui& ui) {
    if (!ui.AskYesNo("Clear ALL", "Are You Sure ?")) return false;
    ClearBank(ws.working());
    ClearBank(ws.manager());
    ws.setCurrentBankPath(std::string(kNoLoadedBank));
    // Started after the clear, so the cleared bank counts as unchanged.
    ws.startNewHistory();
    return true;
}

bool ConfirmUnsavedChanges(Workspace& ws, ui::Ui& ui, const std::function<bool()>& save) {
    if (!ws.isModified()) return true;
    switch (ui.AskYesNoCancel("Question", kSaveChangesQuestion)) {
        case ui::Answer::Yes:
            return save();
        case ui::Answer::No:
            return true;
        case ui::Answer::Cancel:
            break;
    }
    return false;
}

}  // namespace kb::bank
