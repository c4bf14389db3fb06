// Menu wiring of the side-file commands: the file dialogs, then the core operations.
#include "editor/commands_side_files.h"

#include <QFileDialog>

#include "app/core_text.h"
#include "editor/command_wiring.h"
#include "editor/file_filter.h"
#include "editor/main_form.h"
#include "maintenance/side_files.h"

namespace kb::gui {

namespace {

// The filters use the "description|pattern" form, which QtFileFilter converts for the Qt dialogs.
constexpr const char* kKppFilter = "Korvalith Samplers PG parameter file (*.kpp)|*.KPP";
constexpr const char* kKspFilter = "Korvalith Samplers System parameter file (*.ksp)|*.KSP";

constexpr const char* kReadKppCaption = "Read Current Program Parameters from file...";
constexpr const char* kSaveKppCaption = "Save Current Program Parameters to file...";
constexpr const char* kReadKspCaption = "Read System /Global/ Settings from file...";
constexpr const char* kSaveKspCaption = "Save System /Global/ Settings to file...";
constexpr const char* kLoadDrumsCaption = "Load DRUMS Info...";
constexpr const char* kSaveDrumsCaption = "Save DRUMS Info...";
constexpr const char* kNameListCaption =
    "Export All Presets/Sounds/Multisamples Names to Text File...";

// The union of the drum refresh bits, covering everything a drum info load can change on the drum
// pages.
constexpr int kDrumRefresh = refresh::kDrumSamples | refresh::kDrumMultisamples |
                             refresh::kDrumInstrumentLists | refresh::kDrumInstrumentProperties;

// The menu item already runs inside the window's command guard, so the dialogs are opened here
// rather than through TForm1::withOpenDialog (which stands back while a command runs).
void withOpenPath(TForm1& form, const char* title, const char* filter,
                  bool (*command)(TForm1&, const QString&)) {
    const QString path =
        QFileDialog::getOpenFileName(&form, title, QString(), QtFileFilter(filter));
    // An empty path, meaning a cancelled dialog, skips the command.
    if (!path.isEmpty())
        command(form, path);
}

void withSavePath(TForm1& form, const char* title, const char* filter,
                  bool (*command)(TForm1&, const QString&)) {
    // DontConfirmOverwrite means Qt does not ask before an existing file is chosen for writing.
    const QString path = QFileDialog::getSaveFileName(&form, title, QString(), QtFileFilter(filter),
                                                      nullptr, QFileDialog::DontConfirmOverwrite);
    if (!path.isEmpty())
        command(form, path);
}

size_t currentSound(TForm1& form) {
    return static_cast<size_t>(form.currentSound());
}

}  // namespace

bool ReadSoundParametersCommand(TForm1& form, const QString& path) {
    // The sound index is read before the edit starts, so the lambda loads into that record.
    const size_t s = currentSound(form);
    const bool loaded = form.workspace().edit(kReadKppCaption, [&](editing::Edit& e) {
        // The edit returns the loader's result, and the load is one history step.
        return maintenance::LoadSoundParameters(e, s, ToCorePath(path), form.userInterface());
    });
    // Only the sound views are refreshed, since the parameters belong to the one sound.
    form.Refresh(refresh::kSounds | refresh::kSoundManager);
    return loaded;
}

bool SaveSoundParametersCommand(TForm1& form, const QString& path) {
    // The save functions read the working bank and pass through no edit, so they leave the history
    // unchanged.
    return maintenance::SaveSoundParameters(form.workspace().working(), currentSound(form),
                                            ToCorePath(path), form.userInterface());
}

bool ReadSystemParametersCommand(TForm1& form, const QString& path) {
    const bool loaded = form.workspace().edit(kReadKspCaption, [&](editing::Edit& e) {
        return maintenance::LoadSystemParameters(e, ToCorePath(path), form.userInterface());
    });
    // System settings are refreshed across the whole window rather than a subset of views.
    form.Refresh(refresh::kAll);
    return loaded;
}

bool SaveSystemParametersCommand(TForm1& form, const QString& path) {
    return maintenance::SaveSystemParameters(form.workspace().working(), ToCorePath(path),
                                             form.userInterface());
}

bool LoadDrumInfoCommand(TForm1& form, const QString& path) {
    const bool loaded = form.workspace().edit(kLoadDrumsCaption, [&](editing::Edit& e) {
        return maintenance::LoadDrumInfo(e, ToCorePath(path), form.userInterface());
    });
    // Only the drum views named in kDrumRefresh are refreshed.
    form.Refresh(kDrumRefresh);
    return loaded;
}

bool SaveDrumInfoCommand(TForm1& form, const QString& path) {
    return maintenance::SaveDrumInfo(form.workspace().working(), ToCorePath(path),
                                     form.userInterface());
}

bool ExportNameListCommand(TForm1& form, const QString& path) {
    // Writes the names held by the working bank to the chosen text file.
    return maintenance::ExportNameList(form.workspace().working(), ToCorePath(path),
                                       form.userInterface());
}

// Each caption pairs a dialog title and filter with one of the commands above, passed as a
// function pointer, so the dialog and the operation stay separate.
void wireSideFileCommands(TForm1& form) {
    wireCommand(form, kReadKppCaption, [&form] {
        withOpenPath(form, "Read Korvalith Samplers Program Parameters from file!", kKppFilter,
                     ReadSoundParametersCommand);
    });
    wireCommand(form, kSaveKppCaption, [&form] {
        withSavePath(form, "Save Korvalith Samplers Program Parameters to file!", kKppFilter,
                     SaveSoundParametersCommand);
    });
    // The read dialog carries the save title, as it always has.
    wireCommand(form, kReadKspCaption, [&form] {
        withOpenPath(form, "Save Korvalith Samplers System Parameters to file!", kKspFilter,
                     ReadSystemParametersCommand);
    });
    wireCommand(form, kSaveKspCaption, [&form] {
        withSavePath(form, "Save Korvalith Samplers System Parameters to file!", kKspFilter,
                     SaveSystemParametersCommand);
    });
    wireCommand(form, kLoadDrumsCaption, [&form] {
        // The drum info load and save use their own filter strings rather than a shared constant.
        withOpenPath(form, "Drum Info File!", "Drum Info file (*.dif)|*.DIF", LoadDrumInfoCommand);
    });
    wireCommand(form, kSaveDrumsCaption, [&form] {
        withSavePath(form, "Drums Info to DIF File!", "Drums Info (*.dif)|*.DIF",
                     SaveDrumInfoCommand);
    });
    wireCommand(form, kNameListCaption, [&form] {
        withSavePath(form, "Save all Program Nmaes as TEXT file!",
                     "Korvalith Samplers Program Names Text File (*.txt)|*.TXT",
                     ExportNameListCommand);
    });
}

}  // namespace kb::gui
