// Menu commands of the sample export, the multisample name files and the library common path,
// and the main window's label that shows that path.
#include <QFileDialog>
#include <QLabel>
#include <QStatusBar>
#include <optional>
#include <string>

#include "app/core_text.h"
#include "editor/command_wiring.h"
#include "editor/main_form.h"
#include "maintenance/sample_export.h"

namespace kb::gui {

namespace {

constexpr const char* kCommonPathLabelName = "libraryCommonPathLabel";

// The folder of the last export: the next folder dialog starts there, for as long as the
// program runs.
QString& lastExportFolder() {
    static QString folder;
    return folder;
}

std::optional<std::string> chooseExportFolder(TForm1& form, std::string_view caption,
                                              std::string_view confirmText) {
    QFileDialog dialog(&form, FromCore(caption), lastExportFolder());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // The confirm button carries the caller's caption, which only Qt's own dialog can show.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setLabelText(QFileDialog::Accept, FromCore(confirmText));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    lastExportFolder() = dialog.selectedFiles().front();
    return ToCorePath(lastExportFolder());
}

void runExport(TForm1& form, const maintenance::ExportRequest& request) {
    bank::Workspace& ws = form.workspace();
    maintenance::RunExportCommand(
        ws.working(), ws.currentBankPath(), request,
        [&form](std::string_view caption, std::string_view confirm) {
            return chooseExportFolder(form, caption, confirm);
        },
        form.userInterface());
}

}  // namespace

void showLibraryCommonPath(TForm1& form) {
    auto* label = form.findChild<QLabel*>(kCommonPathLabelName);
    if (!label)
        return;
    const std::string path = maintenance::ComputeLibraryCommonPath(form.workspace().working());
    label->setText(FromCore(std::string(maintenance::kLibraryCommonPathLabel) + path));
}

void exportDrumSampleRange(TForm1& form, size_t first, size_t last) {
    runExport(form, {maintenance::ExportKind::DrumRange, 0, first, last});
}

void wireExportCommands(TForm1& form) {
    auto* label = new QLabel(&form);
    label->setObjectName(kCommonPathLabelName);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form.statusBar()->addWidget(label, 1);

    wireCommand(form, "Export ALL Samples From Loaded Bank File...",
                [&form] { runExport(form, {maintenance::ExportKind::AllMultisamples}); });
    wireCommand(form, "Export Selected Multisample WAV Files...", [&form] {
        runExport(form, {maintenance::ExportKind::SelectedMultisample,
                         size_t(form.currentMultisample())});
    });
    wireCommand(form, "Extract library common path", [&form] { showLibraryCommonPath(form); });
    wireCommand(form, "Save ALL Used Multisamples Names To Multisamples Folders", [&form] {
        maintenance::SaveMultisampleNameFiles(form.workspace().working(), form.userInterface());
    });
    // The drum sample page's pop-up menu holds this one once that page exists. Its neighbour
    // "Export Only Selected Drum Samples..." needs the page's selected rows: the page wires it
    // to exportDrumSampleRange.
    if (form.findAction("Export All DRUM Samples..."))
        wireCommand(form, "Export All DRUM Samples...",
                    [&form] { runExport(form, {maintenance::ExportKind::AllDrumSamples}); });
}

}  // namespace kb::gui
