// The export menu commands of TForm1 and the library common path label.
#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>

#include "editor/main_form.h"
#include "ui/scripted_ui.h"

using kb::gui::TForm1;
namespace refresh = kb::gui::refresh;

namespace {

// Hands ScriptedUi a callback that turns each failure it reports into a QTest failure at this file
// and line.
class FormUi : public kb::ui::ScriptedUi {
public:
    FormUi()
        : ScriptedUi(
              [](const std::string& what) { QTest::qFail(what.c_str(), __FILE__, __LINE__); }) {}
};

// Looks the label up by object name. A missing label gives the text "no label", so the QCOMPARE
// fails with a readable value.
QString commonPathLabel(const TForm1& form) {
    const auto* label = form.findChild<QLabel*>("libraryCommonPathLabel");
    return label ? label->text() : QString("no label");
}

}  // namespace

class ExportCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void labelShowsTheCommonPathAfterEveryRefresh() {
        FormUi ui;
        TForm1 form(ui);
        // With no sample paths set, the label holds only its prefix.
        QCOMPARE(commonPathLabel(form), QString("Library Common Path: "));
        kb::bank::Bank& bank = form.workspace().working();
        bank.multisamplePath(3, 0) = R"(D:\Lib\Piano\C4.wav)";
        bank.multisamplePath(9, 5) = R"(D:\Lib\Pad\C4.wav)";
        // Worked example: "D:\Lib\Piano\C4.wav" and "D:\Lib\Pad\C4.wav" share "D:\Lib\P", so the
        // expected common path ends in the middle of a folder name, not at a separator.
        form.Refresh(refresh::kLibraryPath);
        QCOMPARE(commonPathLabel(form), QString(R"(Library Common Path: D:\Lib\P)"));

        // The test expects the "- - -" marker to count as no path. Extracting again then sees one
        // path, so that whole path is expected as the common path.
        bank.multisamplePath(9, 5) = "- - -";
        form.findAction("Extract library common path")->trigger();
        QCOMPARE(commonPathLabel(form), QString(R"(Library Common Path: D:\Lib\Piano\C4.wav)"));
    }

    void exportsNeedALoadedBankFile() {
        FormUi ui;
        TForm1 form(ui);
        // Both exports are expected to stay enabled with no bank file loaded, and to refuse with a
        // message when triggered.
        for (const char* caption : {"Export Selected Multisample WAV Files...",
                                    "Export ALL Samples From Loaded Bank File..."}) {
            QAction* action = form.findAction(caption);
            QVERIFY(action && action->isEnabled());
            action->trigger();
        }
        // One identical error message per triggered action, two in all.
        QCOMPARE(ui.messages(),
                 (std::vector<std::string>(2, "Error!|Not loaded VALID BANK FILE!")));
    }

    void nameFilesAreSavedBesideTheSamples() {
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString() + "/Piano";
        std::filesystem::create_directories(folder);
        FormUi ui;
        TForm1 form(ui);
        // Multisample 4 gets a name and one sample path inside the temporary Piano folder. The
        // name file is expected as "Grand.msn" beside that sample.
        form.workspace().working().multisampleAt(4).setName("Grand");
        form.workspace().working().multisamplePath(4, 7) = folder + "/C4.wav";
        form.findAction("Save ALL Used Multisamples Names To Multisamples Folders")->trigger();
        // A single report: the created count, a blank line, then the full path of each created
        // file.
        QCOMPARE(ui.reports().size(), size_t(1));
        QCOMPARE(ui.reports()[0].lines,
                 (std::vector<std::string>{"Created files: 1", "", folder + "/Grand.msn"}));
        QVERIFY(std::filesystem::exists(folder + "/Grand.msn"));
    }
};

QTEST_MAIN(ExportCommandsTest)
#include "export_commands_test.moc"
