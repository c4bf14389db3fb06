// Sample preparation in the desktop.
#include "editor/commands_prepare.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>

#include "app/core_text.h"
#include "audio/prepare.h"
#include "editor/command_wiring.h"
#include "editor/main_form.h"

namespace kb::gui {

namespace {

// A function-local static, initialised on first call with a plain directory dialog;
// setPrepareFolderChooser overwrites it for every later call.
PrepareFolderChooser& folderChooser() {
    static PrepareFolderChooser chooser = [](QWidget* parent) {
        return QFileDialog::getExistingDirectory(parent,
                                                 "Select Folder For The Prepared Samples...");
    };
    return chooser;
}

// Returns the submenu of the first menu bar item captioned exactly "Tools", or null.
QMenu* toolsMenu(TForm1& form) {
    for (QAction* item : form.menuBar()->actions())
        if (item->text() == "Tools" && item->menu())
            return item->menu();
    return nullptr;
}

}  // namespace

void setPrepareFolderChooser(PrepareFolderChooser chooser) {
    folderChooser() = std::move(chooser);
}

void prepareSamples(TForm1& form) {
    const QString folder = folderChooser()(&form);
    if (folder.isEmpty())
        return;
    const std::string dest = ToCorePath(folder);
    // The lambda returns the preparation's result to the edit, so conversion and path repointing
    // form one step.
    form.workspace().edit(kPrepareSamplesCaption, [&](editing::Edit& e) {
        return audio::PrepareBankSamples(e, dest, form.userInterface());
    });
    // Only the file, library path and drum sample views are refreshed.
    form.Refresh(refresh::kFiles | refresh::kLibraryPath | refresh::kDrumSamples);
}

void offerSamplePreparation(TForm1& form) {
    const size_t count = audio::CountConvertibleSampleFiles(form.workspace().working());
    // With nothing convertible, no question is asked.
    if (count == 0)
        return;
    if (!form.userInterface().AskYesNo(
            "Prepare Samples", "Convert the " + std::to_string(count) + " invalid files now?"))
        return;
    prepareSamples(form);
}

void wirePrepareCommands(TForm1& form) {
    QMenu* tools = toolsMenu(form);
    Q_ASSERT(tools);
    // The item must exist before wireCommand, which finds it by caption.
    tools->addSeparator();
    tools->addAction(kPrepareSamplesCaption);
    wireCommand(form, kPrepareSamplesCaption, [&form] { prepareSamples(form); });
}

}  // namespace kb::gui
