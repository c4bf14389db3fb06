// TSDCardCopyForm: the step summaries, the drive labels and a write to a mounted FAT32 image,
// plus a picture of the window in <build>/screenshots/sd_card_copy_form.png.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "card/sd_card_copy_form.h"
#include "support/fat_image.h"
#include "ui/scripted_ui.h"

using kb::gui::TSDCardCopyForm;

namespace {

// Writes `size` bytes of 'k' and returns the path. Only the file's name and size matter to the
// form.
QString makeFile(const QTemporaryDir& dir, const QString& name, int size) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray(size, 'k'));
    return path;
}

}  // namespace

class SdCardCopyFormTest : public QObject {
    Q_OBJECT
private slots:
    void bankSelectionListsTheBankItsVolumesAndCompanions();
    void untickingDropsTheFilesFromTheCopy();
    void noDriveRefusesAsNotFat32();
    void writesToAMountedFat32CardAndShowsItsData();
};

// A bank chosen by path brings in its numbered volumes and same-named .TXT and .KBS companions.
// The memo lists the bank with its size first, then the volumes, then the companions. The total is
// 4000 + 1000 + 1000 + 500 + 10 + 20 = 6530.
void SdCardCopyFormTest::bankSelectionListsTheBankItsVolumesAndCompanions() {
    QTemporaryDir dir;
    const QString bank = makeFile(dir, "Live.kbb", 4000);
    makeFile(dir, "Live.K01", 1000);
    makeFile(dir, "Live.K02", 1000);
    makeFile(dir, "Live.K03", 500);
    makeFile(dir, "Live.TXT", 10);
    makeFile(dir, "Live.KBS", 20);
    kb::ui::ScriptedUi ui;
    TSDCardCopyForm form(ui);
    form.setVolumeLister([] { return std::vector<kb::card::CardVolume>{}; });
    QVERIFY(!form.stepReady(1));
    QCOMPARE(form.bankTotalLabel()->text(), QString("0 bytes"));

    form.chooseBank(bank);
    const QStringList lines = form.bankMemo()->toPlainText().split('\n');
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines[0], bank + "   Size: 4000 bytes");
    QVERIFY(lines[3].startsWith(dir.filePath("Live.K03")));
    QVERIFY(lines[4].startsWith(dir.filePath("Live.TXT")));
    QVERIFY(lines[5].startsWith(dir.filePath("Live.KBS")));
    QCOMPARE(form.bankTotalLabel()->text(), QString("6530 bytes"));
    QVERIFY(form.stepReady(1));

    // An empty choice clears the earlier one completely: the memo, the label, the plan total and
    // step 1's ready state.
    form.chooseBank(QString());  // the dialog cancelled after an earlier choice
    QVERIFY(form.bankMemo()->toPlainText().isEmpty());
    QCOMPARE(form.bankTotalLabel()->text(), QString("0 bytes"));
    QCOMPARE(form.plan().totalBytes(), uint64_t{0});
    QVERIFY(!form.stepReady(1));
}

void SdCardCopyFormTest::untickingDropsTheFilesFromTheCopy() {
    QTemporaryDir dir;
    kb::ui::ScriptedUi ui;
    TSDCardCopyForm form(ui);
    // The OS file button is enabled only while its check box is ticked.
    QVERIFY(!form.osButton()->isEnabled());
    form.osCheckBox()->setChecked(true);
    QVERIFY(form.osButton()->isEnabled());
    QVERIFY(!form.stepReady(2));
    form.chooseOsFiles(
        {makeFile(dir, "A.AS2", 100), makeFile(dir, "B.AS2", 200), dir.filePath("missing.AS2")});
    QCOMPARE(form.osMemo()->toPlainText(), dir.filePath("A.AS2") + "\n" + dir.filePath("B.AS2"));
    QCOMPARE(form.osTotalLabel()->text(), QString("300 bytes"));
    QVERIFY(form.stepReady(2));
    QCOMPARE(form.plan().totalBytes(), uint64_t{300});

    // Unticking removes the chosen OS files from the memo, the label and the plan, not just from
    // view.
    form.osCheckBox()->setChecked(false);
    QVERIFY(!form.osButton()->isEnabled());
    QVERIFY(form.osMemo()->toPlainText().isEmpty());
    QCOMPARE(form.osTotalLabel()->text(), QString("0 bytes"));
    QVERIFY(!form.stepReady(2));
    QCOMPARE(form.plan().totalBytes(), uint64_t{0});
}

// With no volumes listed there is no FAT32 drive, so startWrite refuses and shows exactly one
// message.
void SdCardCopyFormTest::noDriveRefusesAsNotFat32() {
    QTemporaryDir dir;
    kb::ui::ScriptedUi ui;
    TSDCardCopyForm form(ui);
    form.setVolumeLister([] { return std::vector<kb::card::CardVolume>{}; });
    form.chooseBank(makeFile(dir, "B.kbb", 100));
    form.refreshDrives();
    QVERIFY(!form.startWrite());
    QCOMPARE(ui.messages().size(), size_t{1});
    QVERIFY(QString::fromStdString(ui.messages()[0])
                .startsWith("SD Write Assistant|Destination drive file system is not FAT32!"));
}

void SdCardCopyFormTest::writesToAMountedFat32CardAndShowsItsData() {
    QTemporaryDir cardDir;
    kb::test::MountedFatImage card(cardDir.path().toStdString(), "-F 32");
    // The test is skipped when no FAT32 image can be mounted here. The reason is included in the
    // skip text.
    if (!card.mounted())
        QSKIP(("no FAT32 card to write to: " + card.reason()).c_str());
    QTemporaryDir dir;
    kb::ui::ScriptedUi ui;
    TSDCardCopyForm form(ui);
    form.setVolumeLister([&] {
        return std::vector<kb::card::CardVolume>{kb::card::ReadCardVolume(card.mountPoint())};
    });
    form.chooseBank(makeFile(dir, "Show.kbb", 70000));
    makeFile(dir, "Show.K01", 9000);
    // Show.K01 is created after the first choice, so the bank is chosen again to pick up the new
    // volume.
    form.chooseBank(dir.filePath("Show.kbb"));
    form.osCheckBox()->setChecked(true);
    form.chooseOsFiles({makeFile(dir, "K3_OS.AS2", 3000)});
    form.mp3CheckBox()->setChecked(true);
    form.chooseMp3Files({makeFile(dir, "Intro.mp3", 12000), makeFile(dir, "MP3_LIST.TXT", 30)});
    form.refreshDrives();
    QCOMPARE(form.driveList()->count(), 1);
    // The single drive is listed, but step 4 is not ready until a row is selected.
    QVERIFY(!form.stepReady(4));
    form.driveList()->setCurrentRow(0);
    QCOMPARE(form.nameLabel()->text(), QString("KBCARD"));
    QCOMPARE(form.fileSystemLabel()->text(), QString("FAT32"));
    QVERIFY(form.freeSpaceLabel()->text().endsWith(" bytes"));
    QVERIFY(form.freeSpaceLabel()->text().contains("MB  /  "));
    QVERIFY(form.stepReady(4));

    form.adjustSize();
    const QString shots = QStringLiteral(KBANK_SCREENSHOT_DIR);
    QDir().mkpath(shots);
    // The picture is taken before the write, while the drive details are shown.
    QVERIFY(form.grab().save(shots + "/sd_card_copy_form.png"));

    QVERIFY(form.startWrite());
    QCOMPARE(ui.messages().back(), std::string("SD Write Assistant|Write COMPLETE!"));
    const QDir root(QString::fromStdString(card.mountPoint()));
    QVERIFY(root.exists("Show.K01"));
    QVERIFY(root.exists("K3_OS.AS2"));
    // MP3 files, including the list file, are expected under Mp3 on the card, while the bank
    // volume and OS file are expected at the root.
    QVERIFY(root.exists("Mp3/Intro.mp3"));
    QVERIFY(root.exists("Mp3/MP3_LIST.TXT"));
}

QTEST_MAIN(SdCardCopyFormTest)
#include "sd_card_copy_form_test.moc"
