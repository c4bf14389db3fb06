// The search assistant window: opened from the main window's menu and by Ctrl+F, searched with
// the button or Enter, and double-clicked results moving the main window to their item.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <memory>

#include "assistants/search_form.h"
#include "editor/main_form.h"
#include "editor/multisamples_page.h"
#include "ui/scripted_ui.h"

using kb::gui::Page;
using kb::gui::TForm1;
using kb::gui::TFormSearch;

// Each slot gets a fresh main window from init, with a seeded bank, and cleanup destroys it. The
// search assistant is reached as a child of that window, so every helper below works on the one
// assistant the main window owns.
class SearchFormTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void openedHiddenThenByMenuAndCtrlF();
    void enterSearchesAndIsUsedUp();
    void pathOnlySearch();
    void emptyTextEmptiesTheLists();
    void doubleClickJumpsToEachKindOfResult();
    void selectingInOneListClearsTheOthers();
    void screenshot();

private:
    // Looks the assistant up among the main window's children on each call, so two calls return
    // the same object; openedHiddenThenByMenuAndCtrlF relies on this when it compares addresses
    // after reopening.
    TFormSearch& search() { return *m_form->findChild<TFormSearch*>(); }
    // Reads column 0 of a result list's model row by row, so results are compared as they are
    // displayed, e.g. "0012 Warm PAD 2": the number padded to four digits, then the name.
    QStringList lines(TFormSearch::List list) {
        QStringList out;
        const QAbstractItemModel* model = search().resultList(list)->model();
        for (int r = 0; r < model->rowCount(); ++r) out << model->index(r, 0).data().toString();
        return out;
    }
    // Clears first so keys from an earlier search do not add to the new text, types the text one
    // key at a time, then runs the search with the button.
    void typeAndClick(const QString& text) {
        search().searchText()->clear();
        QTest::keyClicks(search().searchText(), text);
        QTest::mouseClick(search().searchButton(), Qt::LeftButton);
    }
    // A single click first makes the row current, then a double click at the same row centre
    // triggers the jump; both go to the viewport, since that is the widget in a QListView that
    // receives mouse events.
    void doubleClick(TFormSearch::List list, int row) {
        QListView* view = search().resultList(list);
        const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    }

    // Every report the ui sends through the callback given in init fails the running test.
    std::unique_ptr<kb::ui::ScriptedUi> m_ui;
    // Declared after m_ui; cleanup still resets it first, because the form was built from *m_ui
    // and may use it while it is destroyed.
    std::unique_ptr<TForm1> m_form;
};

// Seeds presets 12 and 30, sounds 6 and 7, multisamples 2 and 3, plus three wav paths: slots 5 and
// 40 of multisample 12 and slot 0 of multisample 3. Multisample 12 has paths but no name, so it
// can only be found by path.
void SearchFormTest::init() {
    m_ui =
        std::make_unique<kb::ui::ScriptedUi>([](const std::string& what) { QFAIL(what.c_str()); });
    m_form = std::make_unique<TForm1>(*m_ui);
    kb::bank::Bank& b = m_form->workspace().working();
    b.presetAt(12).setName("Warm PAD 2");
    b.presetAt(30).setName("Piano");
    b.soundAt(6).setName("Warm Pad");
    b.soundAt(7).setName("Bass");
    b.multisampleAt(2).setName("Pads");
    b.multisampleAt(3).setName("Grand");
    b.multisamplePath(12, 5) = "/lib/Pad/Warm C4.wav";
    b.multisamplePath(12, 40) = "/lib/Pad/Warm E7.wav";
    b.multisamplePath(3, 0) = "/lib/Grand/C1.wav";
    // Runs after every bank edit and before show, so the first display already holds the seeded
    // names.
    m_form->Refresh(kb::gui::refresh::kAll);
    m_form->show();
    // Key and mouse events in the slots need a window that is actually on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void SearchFormTest::cleanup() {
    m_form.reset();
    m_ui.reset();
}

// Checks the defaults first: the window is hidden, three scopes are on and the path scope is off.
void SearchFormTest::openedHiddenThenByMenuAndCtrlF() {
    TFormSearch& window = search();
    QVERIFY(!window.isVisible());
    QCOMPARE(window.windowTitle(), QString("Korvalith Bank Manager - Search Assistant"));
    QCOMPARE(window.searchButton()->text(), QString("Execute Search..."));
    QVERIFY(window.scopeBox(TFormSearch::kPresets)->isChecked());
    QVERIFY(window.scopeBox(TFormSearch::kSounds)->isChecked());
    QVERIFY(window.scopeBox(TFormSearch::kMultisamples)->isChecked());
    QVERIFY(!window.scopeBox(TFormSearch::kPaths)->isChecked());
    QCOMPARE(window.scopeBox(TFormSearch::kPaths)->text(), QString("Search In Wav Files Path"));

    // The Ctrl+F shortcut belongs to the main window, so that window must be active before the key
    // is sent.
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QTest::keyClick(m_form.get(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(window.isVisible());

    // Closed and opened again from the menu: the same window with its last results.
    typeAndClick("pad");
    // After closing and reopening from the menu, the address check and the "pad" result that is
    // still listed show that the same window was kept, not rebuilt.
    window.close();
    QAction* open = m_form->findAction("Open Search Assistant...");
    QVERIFY(open && open->isEnabled());
    QCOMPARE(open->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    open->trigger();
    QVERIFY(window.isVisible());
    QCOMPARE(&search(), &window);
    QCOMPARE(lines(TFormSearch::kPresets), QStringList{"0012 Warm PAD 2"});
}

// The spy on returnPressed shows that the assistant takes Return before the line edit can emit it,
// while Return still runs the search.
void SearchFormTest::enterSearchesAndIsUsedUp() {
    search().showAssistant();
    QLineEdit* edit = search().searchText();
    QSignalSpy returned(edit, &QLineEdit::returnPressed);
    QTest::keyClicks(edit, "pad");
    QTest::keyClick(edit, Qt::Key_Return);

    // Letter case is ignored: "pad" finds Warm PAD 2 and Pads.
    QCOMPARE(lines(TFormSearch::kPresets), QStringList{"0012 Warm PAD 2"});
    // Only three scopes are on by default, so no paths are searched and the path list stays empty.
    QCOMPARE(lines(TFormSearch::kSounds), QStringList{"0006 Warm Pad"});
    QCOMPARE(lines(TFormSearch::kMultisamples), QStringList{"0002 Pads"});
    QVERIFY(lines(TFormSearch::kPaths).isEmpty());
    // The text box never saw the key.
    QCOMPARE(returned.count(), 0);
    QCOMPARE(edit->text(), QString("pad"));
    // After a first search, the button caption changes from "Execute Search..." to this one.
    QCOMPARE(search().searchButton()->text(), QString("Execute New Search"));
    QVERIFY(edit->isEnabled() && search().searchButton()->isEnabled());

    QTest::keyClick(edit, Qt::Key_Enter);  // the keypad's Enter too
    QCOMPARE(returned.count(), 0);
}

// Clicking all four boxes flips them: the three default scopes go off and the path scope goes on.
void SearchFormTest::pathOnlySearch() {
    search().showAssistant();
    for (const auto list : {TFormSearch::kPresets, TFormSearch::kSounds, TFormSearch::kMultisamples,
                            TFormSearch::kPaths}) {
        QCheckBox* box = search().scopeBox(list);
        // The click lands 6 pixels from the left edge at half height, on the check indicator, so
        // it toggles the box whatever the box's width.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    QVERIFY(search().scopeBox(TFormSearch::kPaths)->isChecked());
    typeAndClick("PAD");
    QVERIFY(lines(TFormSearch::kPresets).isEmpty());
    QVERIFY(lines(TFormSearch::kSounds).isEmpty());
    QVERIFY(lines(TFormSearch::kMultisamples).isEmpty());
    // "PAD" matches the "Pad" folder of both paths of multisample 12 but not "/lib/Grand/C1.wav".
    // Path lines read MS plus the multisample number in four digits, then F plus the slot number
    // in three digits, then the path.
    QCOMPARE(lines(TFormSearch::kPaths), (QStringList{"MS0012 - F005 /lib/Pad/Warm C4.wav",
                                                      "MS0012 - F040 /lib/Pad/Warm E7.wav"}));
}

// The first search must fill the lists; otherwise the empty check after the second search would
// not show that an empty text clears them.
void SearchFormTest::emptyTextEmptiesTheLists() {
    search().showAssistant();
    search().scopeBox(TFormSearch::kPaths)->setChecked(true);
    typeAndClick("a");
    QVERIFY(!lines(TFormSearch::kPresets).isEmpty() && !lines(TFormSearch::kPaths).isEmpty());
    typeAndClick("");
    for (const auto list : {TFormSearch::kPresets, TFormSearch::kSounds, TFormSearch::kMultisamples,
                            TFormSearch::kPaths})
        QVERIFY(lines(list).isEmpty());
}

// With the path scope on, "a" fills all four lists. Each double-click is checked against the page
// it opens and the item it selects.
void SearchFormTest::doubleClickJumpsToEachKindOfResult() {
    search().showAssistant();
    search().scopeBox(TFormSearch::kPaths)->setChecked(true);
    typeAndClick("a");  // Warm PAD 2, Piano; Warm Pad, Bass; Pads, Grand; the three paths
    QCOMPARE(lines(TFormSearch::kPresets), (QStringList{"0012 Warm PAD 2", "0030 Piano"}));

    doubleClick(TFormSearch::kPresets, 1);
    QCOMPARE(m_form->currentPage(), Page::Presets);
    // Row 1 of the preset results is "0030 Piano", so the jump selects preset 30, which is also
    // row 30 of the preset grid.
    QCOMPARE(m_form->currentPreset(), 30);
    QCOMPARE(m_form->presetGrid()->currentIndex().row(), 30);

    doubleClick(TFormSearch::kSounds, 1);
    QCOMPARE(m_form->currentPage(), Page::Sounds);
    // Row 1 of the sound results is Bass, sound 7; the next jump goes to Grand, multisample 3.
    QCOMPARE(m_form->currentSound(), 7);

    doubleClick(TFormSearch::kMultisamples, 1);
    QCOMPARE(m_form->currentPage(), Page::Multisamples);
    QCOMPARE(m_form->currentMultisample(), 3);

    // With "a", all three paths match. This line confirms that row 2 is the E7 path before it is
    // double-clicked.
    QCOMPARE(lines(TFormSearch::kPaths)[2], QString("MS0012 - F040 /lib/Pad/Warm E7.wav"));
    doubleClick(TFormSearch::kPaths, 2);
    QCOMPARE(m_form->currentPage(), Page::Multisamples);
    QCOMPARE(m_form->currentMultisample(), 12);
    QCOMPARE(m_form->multisamplesPage()->filesGrid()->currentIndex().row(), 40);
    // The jump selects exactly one slot, 40, the slot in the result line "F040".
    QCOMPARE(m_form->multisamplesPage()->selectedSlots(), (std::pair<size_t, size_t>{40, 40}));

    // Under a running command the main window's selection stays.
    m_form->runCommand([&] {
        search().jumpTo(TFormSearch::kPresets, 0);
        return true;
    });
    QCOMPARE(m_form->currentPage(), Page::Multisamples);
}

// Clicks row 0 of each list in turn; each new selection must clear the list clicked just before
// it.
void SearchFormTest::selectingInOneListClearsTheOthers() {
    search().showAssistant();
    search().scopeBox(TFormSearch::kPaths)->setChecked(true);
    typeAndClick("pad");
    const auto click = [&](TFormSearch::List list) {
        QListView* view = search().resultList(list);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(0, 0)).center());
    };
    const auto selected = [&](TFormSearch::List list) {
        return search().resultList(list)->selectionModel()->hasSelection();
    };
    click(TFormSearch::kPresets);
    QVERIFY(selected(TFormSearch::kPresets));
    click(TFormSearch::kSounds);
    QVERIFY(selected(TFormSearch::kSounds) && !selected(TFormSearch::kPresets));
    click(TFormSearch::kMultisamples);
    QVERIFY(selected(TFormSearch::kMultisamples) && !selected(TFormSearch::kSounds));
    click(TFormSearch::kPaths);
    QVERIFY(selected(TFormSearch::kPaths) && !selected(TFormSearch::kMultisamples));
}

// Not a check: the window over a filled bank, for people to look at.
void SearchFormTest::screenshot() {
    kb::bank::Bank& b = m_form->workspace().working();
    const char* kinds[] = {"Warm Pad", "Grand Piano", "Strings", "Choir Pad"};
    for (size_t i = 0; i < 400; ++i) {
        const QByteArray name = QString("%1 %2").arg(kinds[i % 4]).arg(i).toLatin1();
        b.presetAt(i).setName(name.toStdString());
        b.soundAt(i).setName(name.left(16).toStdString());
        b.multisampleAt(i + 1).setName(name.left(16).toStdString());
        for (size_t k = 0; k < 114; k += 3) {
            b.multisamplePath(i + 1, k) =
                QString("/home/sounds/Library/%1/Velocity %2/Sample_%3.wav")
                    .arg(kinds[i % 4])
                    .arg(k % 3)
                    .arg(k, 3, 10, QChar('0'))
                    .toStdString();
        }
    }
    search().showAssistant();
    search().scopeBox(TFormSearch::kPaths)->setChecked(true);
    typeAndClick("pad");
    search()
        .resultList(TFormSearch::kSounds)
        ->setCurrentIndex(search().resultModel(TFormSearch::kSounds)->index(3, 0));
    QDir().mkpath(KBANK_SCREENSHOT_DIR);
    QVERIFY(search().grab().save(QDir(KBANK_SCREENSHOT_DIR).filePath("search_assistant.png")));
}

QTEST_MAIN(SearchFormTest)
#include "search_form_test.moc"
