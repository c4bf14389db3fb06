// TBankCombineForm: slots, buttons, adding from the grids and the destination's colours, plus a
// picture of the window in <build>/screenshots/combinator_form.png.
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <memory>

#include "assistants/combinator_form.h"
#include "bank/bank.h"
#include "ui/scripted_ui.h"

using kb::gui::TBankCombineForm;

namespace {

// A source with `count` named presets and sounds ("<tag> sound n", "<tag> preset n").
std::unique_ptr<kb::bank::Bank> source(const QString& tag, int count) {
    // The source starts from a cleared bank, and then its first count sounds and presets are
    // named; for example, tag "Warm" gives "Warm sound 0".
    auto bank = std::make_unique<kb::bank::Bank>();
    kb::bank::ClearBank(*bank);
    for (int n = 0; n < count; ++n) {
        bank->soundAt(n).setName(QString("%1 sound %2").arg(tag).arg(n).toStdString());
        bank->presetAt(n).setName(QString("%1 preset %2").arg(tag).arg(n).toStdString());
    }
    return bank;
}

// Whole rows from first to last are selected, replacing any earlier selection. The execute
// commands and button captions read this selection.
void selectRows(QTableView* view, int first, int last) {
    view->selectionModel()->select(
        QItemSelection(view->model()->index(first, 0), view->model()->index(last, 0)),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// This reads a cell's display text. Name cells of empty records include the marker's padding.
QString cell(QTableView* view, int row, int column) {
    return view->model()->index(row, column).data().toString();
}

}  // namespace

class CombinatorFormTest : public QObject {
    Q_OBJECT
private slots:
    void emptySlotsOfferNothing();
    void addingFromTheGridsFollowsTheSelection();
};

// A fresh form has four empty slots with disabled execute buttons, and 10000-row destination grids
// for both sounds and presets.
void CombinatorFormTest::emptySlotsOfferNothing() {
    kb::ui::ScriptedUi ui;
    TBankCombineForm form(ui);
    QCOMPARE(form.windowTitle(), QString("Korvalith Avrel VOXA 2 - Bank Combinator Assistant"));
    QCOMPARE(form.globalsLabel()->text(), QString("Default Initialized Standard Parameters"));
    for (size_t n = 0; n < 4; ++n) {
        QCOMPARE(form.pathLabel(n)->text(), QString("No loaded bank"));
        // executeButton(n, true) is the sound button of slot n, and false gives the preset button.
        // Column 0 of a destination grid holds the number.
        QVERIFY(!form.executeButton(n, true)->isEnabled());
        QCOMPARE(form.executeButton(n, false)->text(), QString("<< Execute <<"));
        QCOMPARE(form.sourceTabs()->tabText(int(n)), QString("Source Bank %1").arg(n + 1));
    }
    QCOMPARE(form.destinationGrid(true)->model()->rowCount(), 10000);
    QCOMPARE(form.destinationGrid(true)->model()->headerData(2, Qt::Horizontal).toString(),
             QString("Sound Names"));
    QCOMPARE(form.destinationGrid(false)->model()->headerData(2, Qt::Horizontal).toString(),
             QString("Preset Namess"));
    QCOMPARE(cell(form.destinationGrid(true), 9999, 0), QString("9999"));
}

void CombinatorFormTest::addingFromTheGridsFollowsTheSelection() {
    kb::ui::ScriptedUi ui;
    TBankCombineForm form(ui);
    // Each load copies a bank into a slot and shows its path. The last load makes its tab current,
    // which is why the current index is 3.
    form.loadSlotFrom(0, *source("Warm", 30), "/banks/warm.kbb");
    form.loadSlotFrom(1, *source("Bright", 30), "/banks/bright.kbb");
    form.loadSlotFrom(3, *source("Dark", 12), "/banks/dark.kbb");
    QCOMPARE(form.pathLabel(1)->text(), QString("/banks/bright.kbb"));
    QCOMPARE(form.sourceTabs()->currentIndex(), 3);

    // Three sounds from slot 1 to 0005 while 0006 is taken: No jumps to 0007.
    selectRows(form.sourceGrid(3, true), 2, 2);
    // Sound 2 of the Dark slot is placed at 0006 first, so that row is already taken when the
    // three Warm sounds go in at 0005.
    form.destinationGrid(true)->setCurrentIndex(form.destinationGrid(true)->model()->index(6, 0));
    form.executeSounds(3);
    selectRows(form.sourceGrid(0, true), 0, 2);
    // The sound button's caption tracks the selection's count and range.
    QCOMPARE(form.executeButton(0, true)->text(), QString("<< Add 3 sounds:  [ 0000 - 0002 ]"));
    form.destinationGrid(true)->setCurrentIndex(form.destinationGrid(true)->model()->index(5, 0));
    // The trace for the three Warm sounds is: 0005 gets sound 0, 0006 is skipped, 0007 gets sound
    // 1 and 0008 gets sound 2. The destination's current row then moves to 0009 and the source's
    // to 0003, so the next execute continues from there.
    ui.no();
    form.executeSounds(0);
    QTableView* sounds = form.destinationGrid(true);
    QCOMPARE(cell(sounds, 5, 2), QString("Warm sound 0"));
    QCOMPARE(cell(sounds, 6, 2), QString("Dark sound 2"));
    QCOMPARE(cell(sounds, 7, 2), QString("Warm sound 1"));
    QCOMPARE(cell(sounds, 8, 2), QString("Warm sound 2"));
    QCOMPARE(sounds->currentIndex().row(), 9);
    QCOMPARE(form.sourceGrid(0, true)->currentIndex().row(), 3);
    QCOMPARE(form.executeButton(0, true)->text(), QString("<< Add one sound:  [ 0003 ]"));
    // Taken rows are on the name colour with the slot's marker; free rows on grey.
    QCOMPARE(sounds->model()->index(5, 2).data(Qt::BackgroundRole).value<QColor>(),
             QColor(255, 255, 240));
    // Row 9 is still free, so it has the grey background and no slot marker in column 1.
    QCOMPARE(sounds->model()->index(9, 2).data(Qt::BackgroundRole).value<QColor>(),
             QColor(247, 247, 247));
    QVERIFY(!sounds->model()->index(5, 1).data(Qt::DecorationRole).isNull());
    QVERIFY(sounds->model()->index(9, 1).data(Qt::DecorationRole).isNull());

    // Six presets, 4 to 9, are sent with no current destination row set. Preset 9 ends in row 5,
    // which means they were placed from row 0.
    selectRows(form.sourceGrid(1, false), 4, 9);
    form.executePresets(1);
    QCOMPARE(cell(form.destinationGrid(false), 5, 2), QString("Bright preset 9"));

    // Clearing slot 1 frees its destination entries and nothing else.
    ui.yes();
    // clearSlot asks for confirmation, which is answered by the queued yes, and returns true. Row
    // 5 reverts to the padded marker, while the Dark sound in row 6 stays.
    QVERIFY(form.clearSlot(0));
    QCOMPARE(cell(sounds, 5, 2), QString("- - -           "));
    QCOMPARE(cell(sounds, 6, 2), QString("Dark sound 2"));
    QVERIFY(!form.executeButton(0, true)->isEnabled());

    // Copying the globals changes only the combinator. refreshDestination is what brings the
    // window up to date before the picture is taken.
    form.combinator().copyGlobalsFrom(1);
    form.refreshDestination();
    selectRows(form.sourceGrid(1, true), 0, 6);
    form.sourceTabs()->setCurrentIndex(1);
    form.resize(1180, 720);
    const QString shots = QStringLiteral(KBANK_SCREENSHOT_DIR);
    QDir().mkpath(shots);
    QVERIFY(form.grab().save(shots + "/combinator_form.png"));
}

QTEST_MAIN(CombinatorFormTest)
#include "combinator_form_test.moc"
