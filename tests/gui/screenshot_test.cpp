// Draws the main window over a filled bank into PNG files, for people to look at:
// <build>/screenshots/main_window.png (the start page) and one file per filled page.
#include <QDir>
#include <QPixmap>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>

#include "assistants/start_screen.h"
#include "files/script_file.h"
#include "editor/main_form.h"
#include "editor/multisamples_page.h"
#include "editor/placement_preview.h"
#include "support/wav_builder.h"
#include "ui/scripted_ui.h"

namespace bank = kb::bank;
using kb::gui::Page;

namespace {

// A bank with names on the first records of every kind, some uppers and zones in use.
void fill(bank::Bank& b) {
    // Clears the bank, then fills 400 records of each kind. Names are built from a cycling
    // instrument list and cut to 16 characters. At i = 12 the base is "Brass Section", so the
    // sound name is "Brass Section 12" (exactly 16) and multisample 13 is cut from "Brass Section
    // MS13" to "Brass Section MS".
    bank::ClearBank(b);
    const char* instruments[] = {"Grand Piano",  "Strings",  "Brass Section", "Choir Aahs",
                                 "Nylon Guitar", "Warm Pad", "Organ 1",       "Flute",
                                 "Bass Finger",  "Bells"};
    for (size_t i = 0; i < 400; ++i) {
        const std::string base = instruments[i % std::size(instruments)];
        b.presetAt(i).setName("Preset " + std::to_string(i) + " " + base + " Layer");
        b.soundAt(i).setName((base + " " + std::to_string(i)).substr(0, 16));
        // Multisamples are indexed from i + 1, so multisample 0 keeps its cleared state and
        // numbers 1 to 400 get names.
        b.multisampleAt(i + 1).setName((base + " MS" + std::to_string(i + 1)).substr(0, 16));
        b.multisampleAt(i + 1).setComment("Recorded at 48 kHz, " + std::to_string(i % 7 + 1) +
                                          " velocity layers");
        b.soundAt(i).setInGroup(bank::SoundGroup(i % 20), true);
        b.soundAt(i).setOscillatorMode(uint8_t(i % 29));
        // The four zones use multisamples i+1 to i+4 and velocity limits 127, 97, 67 and 37.
        // Volumes run from 100 to 115. Stored transposes are 64, 76, 59 and 71, from 64 + 12*(z%2)
        // - 5*(z/2).
        for (size_t z = 0; z < 4; ++z) {
            b.soundAt(i).zone(z).setMultisample(uint16_t(i + 1 + z));
            b.soundAt(i).zone(z).setVelocityLimit(uint8_t(127 - 30 * z));
            b.soundAt(i).zone(z).setVolume(uint8_t(100 + 5 * z));
            b.soundAt(i).zone(z).setStoredTranspose(uint8_t(64 + 12 * (z % 2) - 5 * (z / 2)));
        }
        // Only multisamples 1 to 20 get file paths, in every third slot from 12 to 99 (30 slots).
        // Each file name uses slot + 12, so slot 12 is named "... 24.wav".
        if (i < 20) {
            for (size_t slot = 12; slot < 100; slot += 3) {
                b.multisamplePath(i + 1, slot) = "/samples/" + base + "/" + base + " " +
                                                 std::to_string(slot + 12) + ".wav";
            }
        }
        for (size_t n = 0; n < 3; ++n) {
            b.presetAt(i).upper(n).setOn(true);
            // The sound numbers wrap at 400, so preset 399 points its uppers at sounds 399, 0 and
            // 1.
            b.presetAt(i).upper(n).setSoundNumber(uint16_t((i + n) % 400));
        }
    }
}

}  // namespace

class ScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void grabMainWindow();
};

void ScreenshotTest::grabMainWindow() {
    QTemporaryDir dir;
    const QString script = dir.filePath("Showcase.KBS");
    {
        auto source = std::make_unique<bank::Bank>();
        fill(*source);
        kb::ui::ScriptedUi quiet;
        QVERIFY(bank::SaveBankScript(*source, script.toStdString(), quiet));
    }
    kb::ui::ScriptedUi ui;
    kb::gui::TForm1 form(ui);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.openScriptFile(script));
    // The manager bank shows the same names, shifted, so that both sides of a manager page differ.
    fill(form.workspace().manager());
    form.workspace().manager().presetAt(0).setName("Manager bank preset");
    form.workspace().manager().soundAt(0).setName("Manager sound");
    form.Refresh(kb::gui::refresh::kAll);

    QVERIFY(QDir().mkpath(KBANK_SCREENSHOT_DIR));
    // Processing events first lets the selection and refresh changes made just before repaint
    // before the window is grabbed.
    const auto grab = [&](const QString& name) {
        QCoreApplication::processEvents();
        const QString file = QDir(KBANK_SCREENSHOT_DIR).filePath(name);
        QVERIFY2(form.grab().save(file), qPrintable(file));
    };
    form.soundGrid()->setCurrentIndex(form.soundGrid()->model()->index(3, 1));
    grab("main_window.png");
    form.showPage(Page::Sounds);
    grab("main_window_sounds.png");
    form.showPage(Page::Presets);
    form.presetGrid()->setCurrentIndex(form.presetGrid()->model()->index(2, 1));
    grab("main_window_presets.png");
    form.showPage(Page::Multisamples);
    form.multisampleGrid()->setCurrentIndex(form.multisampleGrid()->model()->index(4, 1));
    form.Refresh(kb::gui::refresh::kMultisamples);
    auto* files = form.multisamplesPage()->filesGrid();
    files->setCurrentIndex(files->model()->index(15, 2));
    files->selectionModel()->select(
        QItemSelection(files->model()->index(15, 0), files->model()->index(18, 2)),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grab("main_window_multisamples.png");
    // The action is triggered twice: once to turn note names on for one picture, then again to
    // restore the previous display for the pictures after it.
    form.findAction("Show Note Number")->trigger();
    grab("main_window_multisamples_note_names.png");
    form.findAction("Show Note Number")->trigger();

    // One slot with a real file, so that the player tab draws a waveform: a plucked tone that
    // decays, in stereo with the right channel a little softer.
    {
        // Builds one second of 16-bit stereo at 48 kHz, low byte first. The envelope decays as
        // exp(-4t) to about 0.018 at the end and ramps up over the first 200 frames. The tone
        // reaches at most 1.4, so even the 0.65 gain peaks near 0.91 of full scale and never
        // overflows int16.
        std::vector<uint8_t> pcm;
        const int frames = 48000;
        for (int i = 0; i < frames; ++i) {
            const double envelope = std::exp(-4.0 * i / frames) * std::min(1.0, i / 200.0);
            const double tone = std::sin(2 * M_PI * 196.0 * i / 48000) +
                                0.4 * std::sin(2 * M_PI * 392.0 * i / 48000 + 0.3);
            for (double gain : {0.65, 0.5}) {
                const auto v = int16_t(std::lround(32767 * gain * envelope * tone));
                pcm.push_back(uint8_t(v & 0xff));
                pcm.push_back(uint8_t((v >> 8) & 0xff));
            }
        }
        const QString wav = dir.filePath("Nylon Guitar 43.wav");
        kb::test::WavBuilder().channels(2).data(pcm).writeTo(wav.toStdString());
        // The file is set as slot 31 of multisample 5, so the files grid is refreshed and row 31
        // is selected to make the player show it.
        form.workspace().working().multisamplePath(5, 31) = wav.toStdString();
        form.findAction("Play/View audio from WAV files")->trigger();
        form.Refresh(kb::gui::refresh::kMultisamples);
        files->clearSelection();
        files->setCurrentIndex(files->model()->index(31, 2));
        files->selectionModel()->select(files->model()->index(31, 0),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // The short wait gives the player tab time to draw the waveform before the grab.
        QTest::qWait(100);
        grab("main_window_multisamples_plot.png");
    }

    QStringList across;
    for (const char* name : {"Pad C 2.wav", "Pad D 2.wav", "Pad C 3.wav", "Pad C 4.wav", "Pad C 4 soft.wav",
                             "Pad.wav", "Pad G10.wav"})
        across << "/samples/Pad/" + QString(name);
    // The preview gets names that differ only in note, octave and suffix, with one name having no
    // note at all. Row 10 is scrolled to the top so that the picture shows the placed slots.
    kb::gui::TPlacementPreviewForm preview(across, kb::editing::PlacementCriterion::NoteNameBlank, 48);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    preview.slotTable()->scrollToItem(preview.slotTable()->item(10, 0), QAbstractItemView::PositionAtTop);
    QCoreApplication::processEvents();
    QVERIFY(preview.grab().save(QDir(KBANK_SCREENSHOT_DIR).filePath("placement_preview.png")));
    preview.close();
    form.showPage(Page::SoundManager);
    grab("main_window_sound_manager.png");

    // A standalone start screen is drawn at 40 percent without being shown.
    kb::gui::TStartScreen start;
    start.setPercent(40);
    QVERIFY(start.grab().save(QDir(KBANK_SCREENSHOT_DIR).filePath("start_screen.png")));
}

QTEST_MAIN(ScreenshotTest)
#include "screenshot_test.moc"
