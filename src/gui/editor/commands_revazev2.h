// The previous-generation commands without their file dialogs, for the menu wiring and the tests.
#pragma once

#include <QString>
#include <functional>

namespace kb::gui {

class TForm1;

// Asks about unsaved changes of the working bank (Yes saves it as a script through
// `saveScript`, which gives the path or an empty string when cancelled), then imports the
// Revazev 2 bank at `path` into it and refreshes. Returns whether the file was read.
bool ImportRevazev2Bank(TForm1& form, const QString& path,
                        const std::function<QString()>& saveScript);

// The same import; after a successful read `chooseTarget` gives the bank file whose set list is
// rewritten (empty: none). Returns whether the set list was written.
bool CopySetListFromRevazev2(TForm1& form, const QString& path,
                             const std::function<QString()>& saveScript,
                             const std::function<QString()>& chooseTarget);

// Reads the previous-generation bank at `path` and converts its presets, sounds and set list into
// the working bank as one step of the edit history, then refreshes. Returns whether it was read.
bool ReadRevazev2Parameters(TForm1& form, const QString& path);

}  // namespace kb::gui
