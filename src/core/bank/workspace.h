// Workspace: the two banks of a session (working and manager), the current bank path, and the
// file commands both front ends run on them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "bank/bank.h"
#include "editing/edit_history.h"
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

    // Every editor change to the working bank goes through this history.
    editing::EditHistory& history() { return m_history; }
    const editing::EditHistory& history() const { return m_history; }
    // Runs fn(editing::Edit&) on the working bank as one step of the history.
    template <typename Fn>
    auto edit(std::string caption, Fn&& fn) {
        return m_history.apply(*m_working, std::move(caption), std::forward<Fn>(fn));
    }
    bool undo() { return m_history.undo(*m_working); }
    bool redo() { return m_history.redo(*m_working); }

    // Whether the working bank changed since it was opened, cleared or saved (an undo back to
    // that point makes it unchanged again).
    bool isModified() const { return m_history.stateId() != m_savedState; }
    void markSaved() { m_savedState = m_history.stateId(); }
    // A bank was opened, imported or cleared: a new history, nothing unsaved.
    void startNewHistory() {
        m_history.clear();
        markSaved();
    }

private:
    std::unique_ptr<Bank> m_working;
    std::unique_ptr<Bank> m_manager;
    std::string m_currentBankPath;
    editing::EditHistory m_history;
    uint64_t m_savedState = 0;
};

inline constexpr std::string_view kSaveChangesQuestion = "Save changes to the working bank?";

// Before the working bank is replaced or the window closes: with unsaved changes asks
// kSaveChangesQuestion; Yes runs `save` (true when it saved), No goes on, Cancel stops. Returns
// whether the caller may go on. Without unsaved changes it asks nothing and returns true.
bool ConfirmUnsavedChanges(Workspace& ws, ui::Ui& ui, const std::function<bool()>& save);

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
