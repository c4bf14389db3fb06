// The three drum pages and the drum sample picker, each built over a workspace and driven by real
// mouse and key events; changes are checked in the zone words and fields of the records.
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <cmath>
#include <memory>

#include "audio/wave_plot.h"
#include "bank/workspace.h"
#include "editing/drum_editing.h"
#include "editor/drum_instruments_page.h"
#include "editor/drum_multisamples_page.h"
#include "editor/drum_sample_picker.h"
#include "editor/drum_samples_page.h"
#include "ui/scripted_ui.h"

using kb::editing::DrumZone;
using kb::editing::Edit;
using kb::gui::DrumInstrumentsPage;
using kb::gui::DrumMultisamplesPage;
using kb::gui::DrumSamplesPage;
using kb::gui::DrumZoneModel;
using kb::gui::TFormSelectDrumSample;
namespace F = kb::gui;

namespace {

// Everything happens in one edit step. Drum samples 1 to 40 get files whose names cycle with d %
// 8; for example, d = 1 gives BD100r2Acoustic1. Sample 32767 also gets a file, which makes 41
// non-empty samples. Zones 0 to 5 of drum multisample 1 get samples 1 to 6, with velocities 20 to
// 120 and volume and tune both 16. For example, zone 1 gets sample 2 with velocity 40.
void fillDrums(kb::bank::Workspace& ws) {
    kb::ui::ScriptedUi quiet;
    ws.edit("fill", [&](Edit& e) {
        const char* names[] = {"BD064r1Acoustic", "BD100r2Acoustic", "SN080r1Tight",
                               "HH030r1Closed",   "HH120r3Open",     "CL090Claps",
                               "PE050r1Shaker",   "TM110Floor"};
        for (size_t d = 1; d <= 40; ++d) {
            kb::editing::AssignDrumSampleFile(
                e, d, "/library/drums/" + std::string(names[d % 8]) + std::to_string(d) + ".wav");
        }
        kb::editing::AssignDrumSampleFile(e, 32767, "/library/drums/RD127r1LastRide.wav");
        for (size_t z = 0; z < 6; ++z)
            e.drumMultisample(1).setZoneWord(
                z, DrumZone{uint32_t(z + 1), uint32_t(20 * z + 20), 16, 16}.word());
        e.drumMultisample(1).setName("Acoustic Kit R1");
        e.drumMultisample(2).setName("Tight Snare");
        kb::editing::SetDrumMultisampleGroup(e.drumMultisample(1), 1);
        e.drumInstrument(1).setName("Kit Kick");
        kb::editing::SetDrumInstrumentField(e.drumInstrument(1),
                                            kb::editing::DrumInstrumentField::Multisample1, 1);
    });
    // startNewHistory makes the fill impossible to undo, so undo() in a test only reaches that
    // test's own steps.
    ws.startNewHistory();
}

}  // namespace

class DrumPagesTest : public QObject {
    Q_OBJECT

    struct Fixture {
        // Each slot builds its own Fixture: a filled workspace plus a UI that fails the test on
        // any unscripted interaction.
        kb::bank::Workspace ws;
        kb::ui::ScriptedUi ui{[](const std::string& what) { QFAIL(what.c_str()); }};
        int refreshes = 0;
        Fixture() { fillDrums(ws); }
    };

    // This returns the centre of a cell in viewport coordinates. Mouse events must be sent to the
    // viewport, not to the view.
    static QPoint cell(QTableView* grid, int row, int column) {
        return grid->visualRect(grid->model()->index(row, column)).center();
    }
    // This reads zone z of drum multisample 1 from the working bank, decoded into its sample,
    // velocity, volume and tune fields.
    static DrumZone zone(Fixture& f, size_t z) {
        return kb::editing::GetDrumZone(f.ws.working(), 1, z);
    }
    // The move event is built by hand so that it carries the right button as held. That is what
    // the page treats as a drag.
    static void rightMove(QWidget* w, QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::RightButton,
                         Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    }

    // The refresh callback goes through m_current because it is handed to the page's constructor
    // before the page exists. Waiting for exposure gives the grid real geometry, so cell() returns
    // usable points.
    std::unique_ptr<DrumMultisamplesPage> multisamplesPage(Fixture& f) {
        auto page = std::make_unique<DrumMultisamplesPage>(f.ws, f.ui, [&f, this](int mask) {
            ++f.refreshes;
            m_current->refresh(mask);
        });
        m_current = page.get();
        page->resize(1200, 760);
        page->show();
        if (!QTest::qWaitForWindowExposed(page.get()))
            qWarning("page not exposed");
        return page;
    }
    // This points at the multisample page most recently created by multisamplesPage, which is
    // owned by the calling slot.
    DrumMultisamplesPage* m_current = nullptr;

private slots:
    void doubleClicksAssignAndReset() {
        Fixture f;
        auto page = multisamplesPage(f);
        QTableView* grid = page->zoneGrid();
        QWidget* vp = grid->viewport();

        // Ctrl+double-click on zone 7's sample: the sample after zone 6's (6) is 7.
        QTest::mouseDClick(vp, Qt::LeftButton, Qt::ControlModifier,
                           cell(grid, 6, DrumZoneModel::kSample));
        // Zone 6 was default and now holds sample 7, with velocity 127 and volume and tune at 16.
        QCOMPARE(zone(f, 6).word(), (DrumZone{7, 127, 16, 16}.word()));
        QVERIFY(f.ws.isModified());

        // After drum sample 32767 there is none; on zone 1 there is no automatic assignment.
        f.ws.edit("t", [&](Edit& e) {
            // Zone 0 now holds the last drum sample, so zone 1 finds no sample after it. Zone 0
            // itself has no previous zone to follow. Both messages appear, and zone 1 keeps sample
            // 2.
            e.drumMultisample(1).setZoneWord(0, DrumZone{32767, 127, 16, 16}.word());
        });
        QTest::mouseDClick(vp, Qt::LeftButton, Qt::ControlModifier,
                           cell(grid, 1, DrumZoneModel::kSample));
        QTest::mouseDClick(vp, Qt::LeftButton, Qt::ControlModifier,
                           cell(grid, 0, DrumZoneModel::kSample));
        QCOMPARE(f.ui.messages(), (std::vector<std::string>{
                                      "WARNING!|On next position, no drum sample!",
                                      "WARNING!|No Auto-Assign drum sample function for Zone 1!"}));
        QCOMPARE(zone(f, 1).sample, 2u);

        // Ctrl+double-click on Velo, Volume, Tune: 127, 0 dB, 0.
        f.ws.edit("t", [&](Edit& e) {
            // Zone 2 gets non-default velocity, volume and tune first, so each Ctrl+double-click
            // has a visible reset to check.
            e.drumMultisample(1).setZoneWord(2, DrumZone{3, 5, 2, 30}.word());
        });
        for (int column : {DrumZoneModel::kVelo, DrumZoneModel::kVolume, DrumZoneModel::kTune})
            QTest::mouseDClick(vp, Qt::LeftButton, Qt::ControlModifier, cell(grid, 2, column));
        QCOMPARE(zone(f, 2).word(), (DrumZone{3, 127, 16, 16}.word()));

        // A plain double-click opens the picker over the non-empty drum samples.
        size_t offered = 0;
        // The picker runner is replaced, so no dialog opens. It receives the entries and returns
        // drum sample 12.
        page->setPickerRunner([&](std::vector<std::string> entries) {
            offered = entries.size();
            return size_t(12);
        });
        QTest::mouseDClick(vp, Qt::LeftButton, Qt::NoModifier,
                           cell(grid, 9, DrumZoneModel::kSample));
        // The picker is offered 41 entries: the 40 filled samples plus 32767.
        QCOMPARE(offered, size_t(41));
        QCOMPARE(zone(f, 9).word(), (DrumZone{12, 127, 16, 16}.word()));
        // Sample numbers are shown with five digits. Sample 12's file name comes from names[12 %
        // 8].
        QCOMPARE(
            page->zoneModel()->data(page->zoneModel()->index(9, DrumZoneModel::kSample)).toString(),
            QString("00012: HH120r3Open12"));
    }

    void rightDragStepsWithinBoundsAsOneStep() {
        Fixture f;
        auto page = multisamplesPage(f);
        QTableView* grid = page->zoneGrid();
        QWidget* vp = grid->viewport();
        f.ws.edit("t", [&](Edit& e) {
            // Volume 31 is the top of the range, so an upward drag cannot raise it any further.
            e.drumMultisample(1).setZoneWord(0, DrumZone{1, 100, 31, 16}.word());
        });
        const QPoint volume = cell(grid, 0, DrumZoneModel::kVolume);

        // +15 dB dragged upward stays +15 dB and changes nothing.
        QTest::mousePress(vp, Qt::RightButton, Qt::NoModifier, volume);
        for (int i = 1; i <= 4; ++i) rightMove(vp, volume - QPoint(0, i));
        QTest::mouseRelease(vp, Qt::RightButton, Qt::NoModifier, volume - QPoint(0, 4));
        QCOMPARE(zone(f, 0).volume, 31u);

        // Velo dragged down: one per move event, all of it one undo step.
        const QPoint velo = cell(grid, 0, DrumZoneModel::kVelo);
        QTest::mousePress(vp, Qt::RightButton, Qt::NoModifier, velo);
        // There are three moves of 2 pixels each, and each move event lowers the velocity by one,
        // so 100 becomes 97.
        for (int i = 1; i <= 3; ++i) rightMove(vp, velo + QPoint(0, 2 * i));
        QTest::mouseRelease(vp, Qt::RightButton, Qt::NoModifier, velo + QPoint(0, 6));
        QCOMPARE(zone(f, 0).velocity, 97u);
        QCOMPARE(
            page->zoneModel()->data(page->zoneModel()->index(0, DrumZoneModel::kVelo)).toString(),
            QString("097"));
        // A single undo restores 100, which shows the whole drag was recorded as one step.
        QVERIFY(f.ws.undo());
        QCOMPARE(zone(f, 0).velocity, 100u);

        // A zone without a sample is not dragged.
        const QPoint empty = cell(grid, 20, DrumZoneModel::kTune);
        // Row 20 is a default zone with no sample, so the drag must leave its word untouched.
        QTest::mousePress(vp, Qt::RightButton, Qt::NoModifier, empty);
        rightMove(vp, empty - QPoint(0, 3));
        QTest::mouseRelease(vp, Qt::RightButton, Qt::NoModifier, empty);
        QCOMPARE(zone(f, 20).word(), kb::bank::DrumMultisampleRecord::kDefaultZone);
        // This closes the zone popup menu in case the right click opened it.
        page->zonePopupMenu()->close();
    }

    void keypadKeysStepDeleteAndTypeVelocity() {
        Fixture f;
        auto page = multisamplesPage(f);
        QTableView* grid = page->zoneGrid();
        const auto at = [&](int row, int column) {
            grid->setCurrentIndex(grid->model()->index(row, column));
        };

        at(1, DrumZoneModel::kTune);
        // Tune starts at 16 from the fill. Plus, plus, minus on the keypad gives 17.
        QTest::keyClick(grid, Qt::Key_Plus, Qt::KeypadModifier);
        QTest::keyClick(grid, Qt::Key_Plus, Qt::KeypadModifier);
        QTest::keyClick(grid, Qt::Key_Minus, Qt::KeypadModifier);
        QCOMPARE(zone(f, 1).tune, 17u);
        // The main keyboard's plus is not the keypad's.
        QTest::keyClick(grid, Qt::Key_Plus, Qt::NoModifier);
        QCOMPARE(zone(f, 1).tune, 17u);

        at(1, DrumZoneModel::kVelo);
        for (Qt::Key k : {Qt::Key_1, Qt::Key_2, Qt::Key_8})
            QTest::keyPress(grid, k, Qt::ControlModifier | Qt::KeypadModifier);
        QTest::keyRelease(grid, Qt::Key_Control, Qt::NoModifier);
        QCOMPARE(zone(f, 1).velocity, 40u);  // 128 is out of range
        // The leading zero is accepted, so 0, 6, 4 gives 64.
        for (Qt::Key k : {Qt::Key_0, Qt::Key_6, Qt::Key_4})
            QTest::keyPress(grid, k, Qt::ControlModifier | Qt::KeypadModifier);
        QTest::keyRelease(grid, Qt::Key_Control, Qt::NoModifier);
        QCOMPARE(zone(f, 1).velocity, 64u);
        // More than ten digits are not collected (no overflow).
        for (int i = 0; i < 25; ++i)
            QTest::keyPress(grid, Qt::Key_9, Qt::ControlModifier | Qt::KeypadModifier);
        QTest::keyRelease(grid, Qt::Key_Control, Qt::NoModifier);
        QCOMPARE(zone(f, 1).velocity, 64u);

        // Ctrl+Delete resets the zone to its default word, and one undo brings back sample 2.
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(zone(f, 1).word(), kb::bank::DrumMultisampleRecord::kDefaultZone);
        QVERIFY(f.ws.undo());
        QCOMPARE(zone(f, 1).sample, 2u);
    }

    void zoneMenusAndNames() {
        Fixture f;
        auto page = multisamplesPage(f);
        page->zoneGrid()->setCurrentIndex(page->zoneModel()->index(0, DrumZoneModel::kSample));
        // Zone 0 holds drum sample 1, so its velocity is taken from that sample's name.
        page->velocitiesFromZoneNames();
        QCOMPARE(zone(f, 0).velocity, 100u);  // drum sample 1 is BD100r2Acoustic1
        QTest::mouseClick(page->nameFromSampleButton(), Qt::LeftButton);
        QCOMPARE(f.ws.working().drumMultisampleAt(1).name(), std::string("coustic1 R2"));
        // Inserting at 0 pushes every zone down one. Deleting with move-up pulls them back, and
        // the last zone, 31, becomes default.
        page->insertZone(0);
        QCOMPARE(zone(f, 0).word(), kb::bank::DrumMultisampleRecord::kDefaultZone);
        QCOMPARE(zone(f, 1).sample, 1u);
        page->deleteZoneMoveUp(0);
        QCOMPARE(zone(f, 0).sample, 1u);
        QCOMPARE(zone(f, 31).word(), kb::bank::DrumMultisampleRecord::kDefaultZone);

        // Names: cut to 24 characters, empty is the marker.
        QAbstractItemModel* m = page->grid()->model();
        // Grid row 4 is drum multisample 5. Column 2 is its name.
        QVERIFY(m->setData(m->index(4, 2), QString("A name longer than twenty-four")));
        QCOMPARE(f.ws.working().drumMultisampleAt(5).name(),
                 std::string("A name longer than twent"));
        QVERIFY(m->setData(m->index(4, 2), QString()));
        QCOMPARE(f.ws.working().drumMultisampleAt(5).name(), std::string("- - -"));
        // Group 1, set in the fill, is shown in column 1 as "Kick".
        QCOMPARE(m->data(m->index(0, 1)).toString(), QString("Kick"));
    }

    void droppedWavFilesAreAddedFromTheRow() {
        Fixture f;
        // The refresh lambda captures page, which it is being passed to. It is only called after
        // construction has finished.
        DrumSamplesPage page(f.ws, f.ui, [&](int mask) { page.refresh(mask); });
        page.resize(900, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto* grid = page.grid();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile("/drop/HH001r1One.wav"),
                      QUrl::fromLocalFile("/drop/notes.txt"),
                      QUrl::fromLocalFile("/drop/SN002Two.WAV")});
        // Row 3 is drum sample 4 (used): the files go to the first free ones from there, 41 and 42.
        const QPoint at = cell(grid, 3, 1);
        // The drag-enter event is sent before the drop, on the viewport that has the drop
        // handling. The .txt file is skipped. The extension check accepts .WAV in capitals. The
        // new sample also gets a group, 5 here.
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &drop);
        QCOMPARE(f.ws.working().drumPath(41), std::string("/drop/HH001r1One.wav"));
        QCOMPARE(f.ws.working().drumPath(42), std::string("/drop/SN002Two.WAV"));
        QCOMPARE(kb::editing::DrumSampleGroup(f.ws.working().drumSampleAt(41)), 5);
        QCOMPARE(f.ui.messages(),
                 std::vector<std::string>{"Info|OK!\n\nAll files are added succesfully!"});
        // One undo removes both added files, so the drop is recorded as a single step.
        QVERIFY(f.ws.undo());
        QCOMPARE(f.ws.working().drumPath(41), std::string("- - -"));
    }

    void sampleMenuCommandsOnTheSelection() {
        Fixture f;
        DrumSamplesPage page(f.ws, f.ui, [&](int mask) { page.refresh(mask); });
        auto* grid = page.grid();
        // Selected rows 1 to 3 are drum samples 2 to 4. Each menu command acts on all three.
        grid->selectionModel()->select(
            QItemSelection(grid->model()->index(1, 0), grid->model()->index(3, 4)),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        page.setGroupOfSelected(7);
        page.setStartOffsetOfSelected(15);
        for (size_t d = 2; d <= 4; ++d) {
            QCOMPARE(kb::editing::DrumSampleGroup(f.ws.working().drumSampleAt(d)), 7);
            QCOMPARE(kb::editing::DrumSampleStartOffset(f.ws.working().drumSampleAt(d)), 15);
        }
        // Group 7 is shown as "Crash", and offset 15 as "15". Sample 1 has no offset and shows
        // "Off".
        QCOMPARE(grid->model()->data(grid->model()->index(1, 2)).toString(), QString("Crash"));
        QCOMPARE(grid->model()->data(grid->model()->index(1, 3)).toString(), QString("15"));
        QCOMPARE(grid->model()->data(grid->model()->index(0, 3)).toString(), QString("Off"));
        QCOMPARE(grid->model()->data(grid->model()->index(0, 0)).toString(), QString("DS 00001"));
        // removeSelected clears each path to the marker and each name to the marker padded to 24
        // characters. Sample 5 keeps its file.
        page.removeSelected();
        QCOMPARE(f.ws.working().drumPath(3), std::string("- - -"));
        QCOMPARE(f.ws.working().drumSampleAt(3).name(), std::string("- - -                   "));
        QCOMPARE(f.ws.working().drumPath(5).substr(0, 15), std::string("/library/drums/"));
        // Undo reverts only the removal. The group set in an earlier step stays 7.
        QVERIFY(f.ws.undo());
        QCOMPARE(kb::editing::DrumSampleGroup(f.ws.working().drumSampleAt(3)), 7);
        // A click shows the sample in the wave view (here: its file is missing).
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell(grid, 0, 1));
        // Sample 1's library file does not exist, so the wave view loads nothing.
        QVERIFY(!page.wavePlot()->hasData());
    }

    void pickerSearchesAndRemembers() {
        Fixture f;
        TFormSelectDrumSample::Memory memory;
        {
            // memory is declared outside this block so that it outlives the first picker and can
            // be handed to the second.
            TFormSelectDrumSample picker(kb::editing::DrumSamplePickerEntries(f.ws.working()),
                                         memory);
            picker.show();
            QVERIFY(QTest::qWaitForWindowExposed(&picker));
            QCOMPARE(picker.countLabel()->text(), QString("Found 41 from 41 items"));
            picker.searchField()->setText("hh");
            QTest::mouseClick(picker.searchButton(), Qt::LeftButton);
            // The search ignores case. HH names come from d % 8 equal to 3 or 4, which gives 10 of
            // the 40 samples.
            QCOMPARE(picker.countLabel()->text(), QString("Found 10 from 41 items"));
            QCOMPARE(picker.list()->currentRow(), 0);
            QTest::mouseClick(picker.showAllButton(), Qt::LeftButton);
            QCOMPARE(picker.list()->count(), 41);
            // Running the search again after "show all" leaves 10 entries. That filtered state is
            // what the memory keeps.
            picker.executeSearch();
            QListWidget* list = picker.list();
            const QPoint third = list->visualItemRect(list->item(2)).center();
            // The view reacts to a double-click on the item the press went to.
            QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, third);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, third);
            QCOMPARE(picker.result(), int(QDialog::Accepted));
            // The chosen number is read from the first five characters of the item's text.
            QCOMPARE(picker.chosen(), size_t(list->item(2)->text().left(5).toUInt()));
        }
        // The second picker gets back the search text, the filtered list and the row chosen
        // before.
        TFormSelectDrumSample again(kb::editing::DrumSamplePickerEntries(f.ws.working()), memory);
        QCOMPARE(again.searchField()->text(), QString("hh"));
        QCOMPARE(again.list()->count(), 10);
        QCOMPARE(again.list()->currentRow(), 2);
    }

    void instrumentControlsWriteTheirFields() {
        Fixture f;
        DrumInstrumentsPage page(f.ws, f.ui, [&](int mask) { page.refresh(mask); });
        using Field = kb::editing::DrumInstrumentField;
        const auto field = [&](Field fld) {
            return kb::editing::GetDrumInstrumentField(f.ws.working().drumInstrumentAt(1), fld);
        };
        // Multisample 1 is in the first list at index 1, because index 0 is the "No Multisample"
        // entry.
        QCOMPARE(page.multisampleList(0)->currentIndex(), 1);
        QCOMPARE(page.multisampleList(0)->currentText(), QString("DMS 0001 Acoustic Kit R1"));
        // The next button on list 1 picks 2, and the next button on list 2 picks 3. Delete sets
        // the field to 0, which is shown as "No Multisample".
        QTest::mouseClick(page.nextButton(1), Qt::LeftButton);
        QCOMPARE(field(Field::Multisample2), 2);
        QTest::mouseClick(page.nextButton(2), Qt::LeftButton);
        QCOMPARE(field(Field::Multisample3), 3);
        QTest::mouseClick(page.deleteButton(2), Qt::LeftButton);
        QCOMPARE(field(Field::Multisample3), 0);
        QCOMPARE(page.multisampleList(2)->currentText(), QString("No Multisample"));
        // Changing a control writes its field straight away.
        static_cast<QSlider*>(page.control(Field::VeloOffset))->setValue(-15);
        QCOMPARE(field(Field::VeloOffset), -15);
        static_cast<QComboBox*>(page.control(Field::RoundRobins))->setCurrentIndex(2);
        QCOMPARE(field(Field::RoundRobins), 2);
        // The name button copies multisample 1's name into the instrument.
        QTest::mouseClick(page.nameButton(), Qt::LeftButton);
        QCOMPARE(f.ws.working().drumInstrumentAt(1).name(), std::string("Acoustic Kit R1"));
        // Each control change was one step.
        QVERIFY(f.ws.undo());
        // A single undo reverts only the name change, back to the "Kit Kick" set in the fill.
        QCOMPARE(f.ws.working().drumInstrumentAt(1).name(), std::string("Kit Kick"));
    }

    void screenshots() {
        const QString dir = KBANK_SCREENSHOT_DIR;
        QDir().mkpath(dir);
        Fixture f;
        // Drum sample 1 gets a real file: a decaying 16-bit 48 kHz mono tone.
        QTemporaryDir tmp;
        // The file takes sample 1's name, so it matches the fill's naming scheme.
        const QString wav = tmp.filePath("BD100r2Acoustic1.wav");
        {
            QByteArray pcm;
            // The tone has 24000 samples at 48 kHz, which is half a second. It is a 60 Hz sine
            // wave whose envelope falls by a factor of e every 5000 samples.
            for (int i = 0; i < 24000; ++i) {
                const double env = std::exp(-i / 5000.0);
                const qint16 v = qint16(30000 * env * std::sin(i * 2 * M_PI * 60 / 48000.0));
                pcm.append(reinterpret_cast<const char*>(&v), 2);
            }
            QByteArray head("RIFF");
            const auto u32 = [&](quint32 x) { head.append(reinterpret_cast<const char*>(&x), 4); };
            const auto u16 = [&](quint16 x) { head.append(reinterpret_cast<const char*>(&x), 2); };
            // The RIFF size is 36 plus the data size. The header then gives a 16-byte fmt chunk,
            // PCM format 1, one channel, 48000 Hz, 96000 bytes per second (48000 × 2), a block
            // size of 2 and 16 bits per sample.
            u32(quint32(36 + pcm.size()));
            head.append("WAVEfmt ");
            u32(16);
            u16(1);
            u16(1);
            u32(48000);
            u32(96000);
            u16(2);
            u16(16);
            head.append("data");
            u32(quint32(pcm.size()));
            QFile out(wav);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(head + pcm);
        }
        // Drum sample 1's path is pointed at the file written above, so clicking row 0 loads real
        // data into the wave view.
        f.ws.edit("t", [&](Edit& e) { e.drumPath(1) = wav.toStdString(); });
        DrumSamplesPage samples(f.ws, f.ui, [](int) {});
        samples.resize(1100, 640);
        samples.show();
        QVERIFY(QTest::qWaitForWindowExposed(&samples));
        QTest::mouseClick(samples.grid()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          cell(samples.grid(), 0, 1));
        QVERIFY(samples.wavePlot()->hasData());
        QVERIFY(samples.grab().save(dir + "/drum_samples_page.png"));
        // multisamplesPage also sets m_current for this page.
        auto ms = multisamplesPage(f);
        ms->zoneGrid()->setCurrentIndex(ms->zoneModel()->index(2, DrumZoneModel::kVelo));
        QVERIFY(ms->grab().save(dir + "/drum_multisamples_page.png"));
        // The instruments page is never shown, but grab still renders it at the size just set.
        DrumInstrumentsPage instruments(f.ws, f.ui, [](int) {});
        instruments.resize(1100, 700);
        QVERIFY(instruments.grab().save(dir + "/drum_instruments_page.png"));
        TFormSelectDrumSample::Memory memory;
        TFormSelectDrumSample picker(kb::editing::DrumSamplePickerEntries(f.ws.working()), memory);
        picker.searchField()->setText("acoustic");
        picker.executeSearch();
        QVERIFY(picker.grab().save(dir + "/drum_sample_picker.png"));
    }
};

QTEST_MAIN(DrumPagesTest)
#include "drum_pages_test.moc"
