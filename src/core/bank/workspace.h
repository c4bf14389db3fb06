// Workspace: the two banks of a session (working and manager), the current bank path, and the
// file commands both front ends run on them.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "bank/bank.h"
#include "ui/ui.h"

namespace kb::bank {

inline constexpr std::string_view kNoLoadedBank = "No loaded bank!";
inline constexpr std::string_view kVersionText = "Korvalith Zavozid 3 Bank Manager - Version: 1.02 / ";

class Workspace {
public:
    // Allocates and clears both banks.
    Workspace();

    Bank& working() { return *m_working; }
    const Bank& working() const { return *m_working; }
    Bank& manager() { return *m_manager; }
    const Bank& manager() const { return *m_manager; }

    // The file the working bank was last opened from, or kNoLoadedBank.
    const std::string& currentBankPath() const { return m_currentBankPath; }
    void setCurrentBankPath(std::string path) { m_currentBankPath = std::move(path); }

private:
    std::unique_ptr<Bank> m_working;
    std::unique_ptr<Bank> m_manager;
    std::string m_currentBankPath;
};

// Last component of a path; both "/" and "\" separate (banks made on Windows carry "\").
std::string FileNamePart(std::string_view path);

// The main window title: the version text and the file-name part of the current bank path.
std::string WindowTitle(const Workspace& ws);

// "Clear ALL...": asks "Are You Sure ?" titled "Clear ALL"; on Yes clears both banks and resets
// the current bank path. Returns whether it cleared.
bool ClearAllCommand(Workspace& ws, ui::Ui& ui);

// "Open ... Script File...": clears the working bank, loads the script, sets the current path.
bool OpenScriptCommand(Workspace& ws, const std::string& path, ui::Ui& ui);

// "Save ... Script File...": overwrite question, recalculation question, path check, save.
// With `recalculate` given, that answer is used instead of asking.
enum class Recalculate { Ask, Yes, No };
bool SaveScriptCommand(Workspace& ws, const std::string& path, ui::Ui& ui, Recalculate recalculate = Recalculate::Ask);

// "Open ...  Bank File...": clears the working bank, reads the bank file, sets the current path.
bool OpenBankFileCommand(Workspace& ws, const std::string& path, ui::Ui& ui);

// "Open ... Bank File in BANK Manager...": clears the manager bank and reads into it; the current
// bank path is not changed.
bool OpenBankFileInManagerCommand(Workspace& ws, const std::string& path, ui::Ui& ui);

// "Save ... Bank File - Version 5 ...": builds the bank file from the working bank.
bool BuildBankFileCommand(Workspace& ws, const std::string& path, ui::Ui& ui);

}  // namespace kb::bank
