// The grid and list models over a Bank: shape, labels, names, and how they announce changes.
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "bank/bank.h"
#include "editor/bank_models.h"

using namespace kb::gui;
namespace bank = kb::bank;

// Every slot shares the single Bank built in initTestCase. Slots that rename records call
// ClearBank before they return, so later slots see empty records again. The "Watched" name set on
// sound 5 is never cleared, and no later check reads that row.
class BankModelsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void modelsPassTheModelTester();
    void gridShapeAndLabels_data();
    void gridShapeAndLabels();
    void namesAreReadFromTheBank();
    void listItemsCarryNumberAndName();
    void refreshIsOneRangedChangeNotAReset();
    void refreshRowTouchesOneRow();

private:
    // The Bank is held on the heap so that initTestCase can create it once and it lasts across all
    // slots. Every model below is constructed over *m_bank.
    std::unique_ptr<bank::Bank> m_bank;
};

// initTestCase runs once, before the first slot. ClearBank puts every record into the empty state
// that the label checks depend on, where the last name reads "- - -" once trimmed.
void BankModelsTest::initTestCase() {
    m_bank = std::make_unique<bank::Bank>();
    bank::ClearBank(*m_bank);
}

// Five models are built: three grids and two lists. Each one goes through
// QAbstractItemModelTester, which in QtTest mode turns any inconsistency it finds into a test
// failure.
void BankModelsTest::modelsPassTheModelTester() {
    PresetGridModel presets(*m_bank);
    SoundGridModel sounds(*m_bank, {"Number", "Sound Name (16 chars)"});
    MultisampleGridModel multisamples(*m_bank);
    SoundListModel soundList(*m_bank);
    MultisampleListModel multisampleList(*m_bank);
    const QList<QAbstractItemModel*> models{&presets, &sounds, &multisamples, &soundList,
                                            &multisampleList};
    for (QAbstractItemModel* model : models) {
        QAbstractItemModelTester tester(model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The loop's tester checks the model in its constructor and is destroyed at the end of
        // each pass. This line only marks it as used, so those passes cover construction-time
        // checks alone.
        static_cast<void>(tester);
    }
    // The tester also watches the change signals.
    QAbstractItemModelTester tester(&sounds,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Rename first, then refresh the whole name column and then the single row. The tester that
    // stays alive sees both shapes of dataChanged and checks each against the model.
    m_bank->soundAt(5).setName("Watched");
    sounds.refreshNames();
    sounds.refreshRow(5);
}

// There is one data row per grid. The sound and preset grids have 10000 rows numbered 0000 to
// 9999. The multisample grid has 9999 rows, because its row 0 is MS0001.
void BankModelsTest::gridShapeAndLabels_data() {
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("firstLabel");
    QTest::addColumn<QString>("lastLabel");
    QTest::addColumn<QString>("header0");
    QTest::addColumn<QString>("header1");
    // The header texts passed to the sound grid's constructor in gridShapeAndLabels are "Num" and
    // "Program Name", so the sounds row expects those rather than fixed captions.
    QTest::newRow("presets") << "presets" << 10000 << "0000"
                             << "9999"
                             << "Number"
                             << "Preset Name (32 chars)";
    QTest::newRow("sounds") << "sounds" << 10000 << "0000"
                            << "9999"
                            << "Num"
                            << "Program Name";
    QTest::newRow("multisamples") << "multisamples" << 9999 << "MS0001"
                                  << "MS9999"
                                  << "MS Num"
                                  << "MS Name (16 chars)";
}

void BankModelsTest::gridShapeAndLabels() {
    QFETCH(QString, grid);
    QFETCH(int, rows);
    QFETCH(QString, firstLabel);
    QFETCH(QString, lastLabel);
    QFETCH(QString, header0);
    QFETCH(QString, header1);
    // RecordGridModel is the shared base, which lets the same checks run on all three grids. The
    // grid column selects the concrete model.
    std::unique_ptr<RecordGridModel> model;
    if (grid == "presets")
        model = std::make_unique<PresetGridModel>(*m_bank);
    if (grid == "sounds")
        model = std::make_unique<SoundGridModel>(*m_bank, QStringList{"Num", "Program Name"});
    if (grid == "multisamples")
        model = std::make_unique<MultisampleGridModel>(*m_bank);
    QCOMPARE(model->rowCount(), rows);
    QCOMPARE(model->columnCount(), 2);
    // These lines check the number-column labels at both ends. For multisamples, row 0 is MS0001
    // and row rows-1, which is 9998, is MS9999.
    QCOMPARE(model->index(0, kNumberColumn).data().toString(), firstLabel);
    QCOMPARE(model->index(rows - 1, kNumberColumn).data().toString(), lastLabel);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), header0);
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), header1);
    // The vertical header of the last row repeats that row's number label.
    QCOMPARE(model->headerData(rows - 1, Qt::Vertical).toString(), lastLabel);
    // An index one past the last row must be invalid, so rowCount is an exact bound.
    QVERIFY(!model->index(rows, kNameColumn).isValid());
    // Empty records carry the marker padded with blanks.
    QCOMPARE(model->index(rows - 1, kNameColumn).data().toString().trimmed(), QString("- - -"));
}

// The names are written after the models are built and no refresh is called. The expected values
// therefore show that data() reads the bank when it is asked.
void BankModelsTest::namesAreReadFromTheBank() {
    PresetGridModel presets(*m_bank);
    SoundGridModel sounds(*m_bank, {"Number", "Sound Name (16 chars)"});
    MultisampleGridModel multisamples(*m_bank);
    // The preset name fills the full 32 characters that its header advertises, and it must come
    // back untrimmed.
    m_bank->presetAt(9999).setName("A preset name of 32 characters!!");
    m_bank->soundAt(0).setName("Grand Piano");
    m_bank->multisampleAt(1).setName("Steinway D");
    m_bank->multisampleAt(9999).setName("Last One");
    QCOMPARE(presets.index(9999, kNameColumn).data().toString(),
             QString("A preset name of 32 characters!!"));
    QCOMPARE(sounds.index(0, kNameColumn).data().toString(), QString("Grand Piano"));
    // Row r of the multisample grid is multisample r + 1.
    QCOMPARE(multisamples.index(0, kNameColumn).data().toString(), QString("Steinway D"));
    // Multisample 9999 sits on row 9998. recordForRow and rowForRecord convert in both directions
    // with the same offset of one.
    QCOMPARE(multisamples.index(9998, kNameColumn).data().toString(), QString("Last One"));
    QCOMPARE(multisamples.recordForRow(9998), 9999);
    QCOMPARE(multisamples.rowForRecord(1), 0);
    // Names are single-byte fields: a byte above 127 is the Latin-1 character.
    m_bank->soundAt(1).setName("Caf\xE9");
    QCOMPARE(sounds.index(1, kNameColumn).data().toString(), QString::fromUtf8("Caf\u00e9"));
    // Clearing here means listItemsCarryNumberAndName starts without these names.
    bank::ClearBank(*m_bank);
}

// The list models show one entry per record, as "number name". Both lists have 10000 entries. In
// the multisample list, entry 0 is the "No Multisample" choice, so entry n is MS n, unlike the
// grid's offset of one.
void BankModelsTest::listItemsCarryNumberAndName() {
    SoundListModel soundList(*m_bank);
    MultisampleListModel multisampleList(*m_bank);
    m_bank->soundAt(42).setName("Strings");
    m_bank->multisampleAt(7).setName("Violin");
    QCOMPARE(soundList.rowCount(), 10000);
    QCOMPARE(soundList.index(42).data().toString(), QString("0042 Strings"));
    // An empty record shows the padded marker after its number, which is why the text is trimmed
    // before comparing.
    QCOMPARE(soundList.index(0).data().toString().trimmed(), QString("0000 - - -"));
    QCOMPARE(multisampleList.rowCount(), 10000);
    QCOMPARE(multisampleList.index(0).data().toString(), QString("No Multisample"));
    QCOMPARE(multisampleList.index(7).data().toString(), QString("MS0007 Violin"));
    QCOMPARE(multisampleList.index(9999).data().toString().trimmed(), QString("MS9999 - - -"));
    bank::ClearBank(*m_bank);
}

// refreshNames must announce a single dataChanged that spans the name column, not a modelReset. In
// Qt, a reset drops the views' current index and selection.
void BankModelsTest::refreshIsOneRangedChangeNotAReset() {
    SoundGridModel sounds(*m_bank, {"Number", "Sound Name (16 chars)"});
    SoundListModel soundList(*m_bank);
    QSignalSpy changed(&sounds, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&sounds, &QAbstractItemModel::modelReset);
    QSignalSpy listChanged(&soundList, &QAbstractItemModel::dataChanged);
    sounds.refreshNames();
    soundList.refreshNames();
    QCOMPARE(reset.count(), 0);
    QCOMPARE(changed.count(), 1);
    // The first two dataChanged arguments are the top-left and bottom-right indexes of the changed
    // range.
    const auto top = changed[0][0].value<QModelIndex>();
    const auto bottom = changed[0][1].value<QModelIndex>();
    QCOMPARE(top.row(), 0);
    QCOMPARE(bottom.row(), 9999);
    QCOMPARE(top.column(), int(kNameColumn));
    QCOMPARE(bottom.column(), int(kNameColumn));
    // One refreshNames call counts once. refreshRowTouchesOneRow shows that refreshRow does not
    // add to this count.
    QCOMPARE(sounds.refreshCount(), 1);
    QCOMPARE(listChanged.count(), 1);
    // The list announces its full range too. It has 10000 entries, so the last row is 9999.
    QCOMPARE(listChanged[0][1].value<QModelIndex>().row(), 9999);
}

// refreshRow announces one row. Rows outside 0 to 9998 are ignored: 9999 is past the grid's end,
// and -1 is below its start.
void BankModelsTest::refreshRowTouchesOneRow() {
    MultisampleGridModel multisamples(*m_bank);
    QSignalSpy changed(&multisamples, &QAbstractItemModel::dataChanged);
    multisamples.refreshRow(9998);
    multisamples.refreshRow(9999);  // outside the grid: ignored
    multisamples.refreshRow(-1);
    QCOMPARE(changed.count(), 1);
    // When top-left and bottom-right are the same index, the change covers one cell.
    QCOMPARE(changed[0][0].value<QModelIndex>(), changed[0][1].value<QModelIndex>());
    QCOMPARE(changed[0][0].value<QModelIndex>().row(), 9998);
    QCOMPARE(multisamples.refreshCount(), 0);
}

QTEST_MAIN(BankModelsTest)
#include "bank_models_test.moc"
