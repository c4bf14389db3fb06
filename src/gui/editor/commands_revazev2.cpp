/*
 * Wires the previous-generation bank commands: importing a bank, copying its set list into a bank
 * file, reading its parameters, and three commands that only report an unknown file format. Each
 * menu lambda opens its own file dialog and hands the path to an exported function, which tests
 * can call directly with a path and callbacks in place of the dialogs. The import and the set list
 * copy first pass confirmReplace, which offers to save unsaved changes as a script, then read into
 * the working bank and refresh the window. The parameter read instead runs as one edit step.
 */
#include "editor/commands_revazev2.h"

#include <QFileDialog>

#include "app/core_text.h"
#include "editor/command_wiring.h"
#include "editor/file_filter.h"
#include "editor/main_form.h"
#include "maintenance/revazev2_import.h"

namespace kb::gui {

namespace {

constexpr const char* kOpenTitle = "Open Korvalith Samplers 2 BANK file!";
constexpr const char* kOpenFilter = "Korvalith Samplers 2 BANK file (*.kbb)|*.KBB";
constexpr const char* kTargetTitle = "Update SETLIST Korvalith Zavozid 3 BANK file!";
constexpr const char* kTargetFilter = "Korvalith Zavozid 3 BANK file (*.kbb)|*.KBB";
constexpr const char* kScriptTitle = "Save all data as Korvalith Zavozid 3 SCRIPT file!";
constexpr const char* kScriptFilter = "Korvalith Zavozid 3 SCRIPT file (*.kbs)|*.KBS";
constexpr const char* kParametersTitle = "Read parameters ONLY from Korvalith Samplers BANK file!";
constexpr const char* kParametersFilter = "Korvalith Samplers BANK file (*.kbb)|*.KBB";
constexpr const char* kParametersCaption =
    "Read Parameters ONLY - From Sampler Bank File Version 1,2,3...";

// No description of these files exists: the commands say so and leave every bank as it is.
constexpr const char* kUnknownFormatTitle = "Info";
constexpr const char* kSampler1Text =
    "The bank file format of the OLD Version (Sampler 1) is not known.\n\nNothing was imported.";
constexpr const char* kFactoryResetText =
    "The Factory Reset part of a KBB bank file is not known.\n\nNo bank file was changed.";

// The import replaces the working bank's records: unsaved changes are offered a save first.
bool confirmReplace(TForm1& form, const std::function<QString()>& saveScript) {
    // The callback given to ConfirmUnsavedChanges reports false when the save dialog is cancelled
    // or when the script save fails.
    bank::Workspace& ws = form.workspace();
    return bank::ConfirmUnsavedChanges(ws, form.userInterface(), [&] {
        const QString path = saveScript();
        return !path.isEmpty() &&
               bank::SaveScriptCommand(ws, ToCorePath(path), form.userInterface());
    });
}

bool importInto(TForm1& form, const QString& path) {
    // The window is refreshed whether or not the read succeeded; the caller gets the result.
    const bool read =
        bank::ImportRevazev2Command(form.workspace(), ToCorePath(path), form.userInterface());
    form.Refresh(refresh::kAll);
    return read;
}

// The menu commands already run inside the window's command guard, so they open their
// dialogs themselves.
QString askOpen(TForm1& form, const char* title, const char* filter) {
    return QFileDialog::getOpenFileName(&form, title, QString(), QtFileFilter(filter));
}

QString askSave(TForm1& form, const char* title, const char* filter) {
    // DontConfirmOverwrite keeps Qt from asking about an existing file.
    return QFileDialog::getSaveFileName(&form, title, QString(), QtFileFilter(filter), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

}  // namespace

bool ImportRevazev2Bank(TForm1& form, const QString& path,
                        const std::function<QString()>& saveScript) {
    // A refused confirmation returns false before the file is read.
    if (!confirmReplace(form, saveScript))
        return false;
    return importInto(form, path);
}

bool CopySetListFromRevazev2(TForm1& form, const QString& path,
                             const std::function<QString()>& saveScript,
                             const std::function<QString()>& chooseTarget) {
    if (!confirmReplace(form, saveScript))
        return false;
    // A failed read leaves the default set list, which must not overwrite a bank file's own.
    if (!importInto(form, path))
        return false;
    // The target is asked for only after a successful read; an empty answer writes nothing.
    const QString target = chooseTarget();
    if (target.isEmpty())
        return false;
    // The working bank, now holding the imported set list, is written into the chosen file's set
    // list.
    return bank::UpdateSetListInBankFile(form.workspace().working(), ToCorePath(target),
                                         form.userInterface());
}

bool ReadRevazev2Parameters(TForm1& form, const QString& path) {
    // The edit returns the reader's result, and the whole conversion is one history step.
    const bool read = form.workspace().edit(kParametersCaption, [&](editing::Edit& e) {
        return bank::ReadRevazev2Parameters(e, ToCorePath(path), form.userInterface());
    });
    form.Refresh(refresh::kAll);
    return read;
}

void wireRevazev2Commands(TForm1& form) {
    // One save-path callback is copied into both import commands.
    const auto saveScript = [&form] { return askSave(form, kScriptTitle, kScriptFilter); };
    wireCommand(form, "Import Revazev 2 Bank...", [&form, saveScript] {
        const QString path = askOpen(form, kOpenTitle, kOpenFilter);
        if (!path.isEmpty())
            ImportRevazev2Bank(form, path, saveScript);
    });
    wireCommand(form, "Copy All SetList numbers from Revazev 2 to Zavozid 3 Bank - Update KBB",
                [&form, saveScript] {
                    const QString path = askOpen(form, kOpenTitle, kOpenFilter);
                    if (path.isEmpty())
                        return;
                    CopySetListFromRevazev2(form, path, saveScript, [&form] {
                        return askSave(form, kTargetTitle, kTargetFilter);
                    });
                });
    wireCommand(form, kParametersCaption, [&form] {
        const QString path =
            form.fileDialogs().open(kParametersTitle, QtFileFilter(kParametersFilter));
        if (!path.isEmpty())
            ReadRevazev2Parameters(form, path);
    });
    // Both captions show the same message.
    for (const char* caption : {"Load Multisamples and programs from OLD Version Bank (Sampler 1)",
                                "Import Multisamples and Programs from OLD Version Bank (Sampler 1)"}) {
        wireCommand(form, caption,
                    [&form] { form.userInterface().Info(kUnknownFormatTitle, kSampler1Text); });
    }
    wireCommand(form, "Update Factory Reset Part of KBB Bank File...",
                [&form] { form.userInterface().Info(kUnknownFormatTitle, kFactoryResetText); });
}

}  // namespace kb::gui
