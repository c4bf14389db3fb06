// QtUi with its real windows: message boxes, the progress window and the report window.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <functional>

#include "app/qt_ui.h"
#include "assistants/progress_form.h"
#include "assistants/report_form.h"
#include "assistants/start_screen.h"
#include "editor/file_filter.h"

using kb::gui::QtUi;
using kb::gui::TFormReport;
using kb::gui::TProgressForm;

namespace {

// Returns the first top-level QMessageBox that is visible, or nullptr when none is showing. It is
// called from inside a modal loop started by whenModalRuns, while the box under test is open.
QMessageBox* openMessageBox() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// Runs `act` once the modal loop that the next call starts is running.
void whenModalRuns(std::function<void()> act) {
    // A zero timeout queues `act` until the event loop next handles timers. The call that follows
    // blocks in its own modal loop, so `act` runs inside that loop while the dialog is open. It
    // must be queued before the blocking call, because code after that call runs only once the
    // dialog has closed.
    QTimer::singleShot(0, std::move(act));
}

}  // namespace

// QTest runs each private slot as a test; a slot ending in _data supplies the rows for the slot of
// the same name without the suffix.
class QtUiTest : public QObject {
    Q_OBJECT
private slots:
    void progressGaugeColourByKind_data();
    void progressGaugeColourByKind();
    void progressWindowLayout();
    void nestedProgressOpenKeepsTheFirstWindow();
    void progressCloseTwiceIsHarmless();
    void cancelButtonSetsTheCallersFlag();
    void progressUpdatesReachTheWindow();
    void messageBoxHasTitleTextAndIcon_data();
    void messageBoxHasTitleTextAndIcon();
    void yesNoIsTrueOnlyForYes_data();
    void yesNoIsTrueOnlyForYes();
    void yesNoCancelAnswers();
    void reportOf32768LinesIsCompleteAndUnwrapped();
    void reportWhileOneIsShownShowsNothing();
    void reportLeftHiddenByACallerIsReplaced();
    void fileFilterTakesBothSpellings_data();
    void fileFilterTakesBothSpellings();
    void startScreenShowsUntilClosedOrClicked();
};

// 'r' gives cyan and 'w' gives red; 'c', 'l' and the unlisted 'x' all give green, so any kind
// other than 'r' and 'w' is expected to use green.
void QtUiTest::progressGaugeColourByKind_data() {
    QTest::addColumn<char>("kind");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("read") << 'r' << QColor(0, 255, 255);
    QTest::newRow("write") << 'w' << QColor(255, 0, 0);
    QTest::newRow("create") << 'c' << QColor(0, 255, 0);
    QTest::newRow("long") << 'l' << QColor(0, 255, 0);
    QTest::newRow("other") << 'x' << QColor(0, 255, 0);
}

// Each row opens and closes its own window, so no row sees a window left by an earlier row.
void QtUiTest::progressGaugeColourByKind() {
    QFETCH(char, kind);
    QFETCH(QColor, colour);
    QtUi ui;
    ui.ProgressOpen(kind);
    QVERIFY(ui.progressWindow());
    QCOMPARE(ui.progressWindow()->gaugeColor(), colour);
    ui.ProgressClose();
}

// Checks the fixed look of a newly opened window: a 360x97 size, always on top, no close, minimise
// or maximise buttons, default texts, and 0 percent.
void QtUiTest::progressWindowLayout() {
    QtUi ui;
    ui.ProgressOpen('r');
    TProgressForm* w = ui.progressWindow();
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), QString("Please wait..."));
    QCOMPARE(w->size(), QSize(360, 97));
    QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!(w->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(w->windowFlags() & Qt::WindowMinMaxButtonsHint));
    QCOMPARE(w->upperText(), QString("Progress..."));
    QCOMPARE(w->lowerText(), QString());
    QCOMPARE(w->percent(), 0);
    // ProgressOpen got no flag pointer here, so the Cancel button must stay hidden.
    QVERIFY(w->cancelButton()->isHidden());
    ui.ProgressClose();
    QVERIFY(!ui.progressWindow());
}

// A second ProgressOpen while a window is shown must not change that window. The gauge stays red
// from 'w' rather than turning cyan from 'r', Cancel stays visible though the inner call passed no
// flag, and the outer text remains.
void QtUiTest::nestedProgressOpenKeepsTheFirstWindow() {
    QtUi ui;
    bool cancelled = false;
    ui.ProgressOpen('w', &cancelled);
    TProgressForm* first = ui.progressWindow();
    ui.ProgressText("outer");
    ui.ProgressOpen('r');
    QCOMPARE(ui.progressWindow(), first);
    QCOMPARE(first->gaugeColor(), QColor(255, 0, 0));
    QVERIFY(!first->cancelButton()->isHidden());
    QCOMPARE(first->upperText(), QString("outer"));
    // The inner close closes the shared window.
    ui.ProgressClose();
    QVERIFY(!ui.progressWindow());
}

// Closing with no window open, and closing twice, must both be tolerated.
void QtUiTest::progressCloseTwiceIsHarmless() {
    QtUi ui;
    ui.ProgressClose();
    ui.ProgressOpen('r');
    ui.ProgressClose();
    ui.ProgressClose();
    QVERIFY(!ui.progressWindow());
    // Updates without a window are ignored, and a new window opens afresh.
    ui.ProgressText("ignored");
    // The text and percent sent while no window exists must not carry over. The reopened window
    // shows the defaults "Progress..." and 0 instead of "ignored" and 50.
    ui.ProgressPercent(50);
    ui.ProgressOpen('c');
    QCOMPARE(ui.progressWindow()->upperText(), QString("Progress..."));
    QCOMPARE(ui.progressWindow()->percent(), 0);
    ui.ProgressClose();
}

// Passing &cancelled makes the window show Cancel, and clicking it writes true through that
// pointer.
void QtUiTest::cancelButtonSetsTheCallersFlag() {
    QtUi ui;
    bool cancelled = false;
    ui.ProgressOpen('r', &cancelled);
    QPushButton* cancel = ui.progressWindow()->cancelButton();
    QVERIFY(cancel->isVisible());
    QCOMPARE(cancel->text(), QString("Cancel"));
    // mouseClick delivers the click synchronously, so the flag is already set on the next line
    // without running the event loop.
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(cancelled);
    // The window stays until the operation closes it.
    QVERIFY(ui.progressWindow());
    ui.ProgressClose();
}

// Text, detail and percent are each routed to their own part of the window. lastPercent reports
// the value that was last sent.
void QtUiTest::progressUpdatesReachTheWindow() {
    QtUi ui;
    ui.ProgressOpen('l');
    ui.ProgressText("Calculating...");
    ui.ProgressDetail("C:/Samples/Piano/A0.wav");
    ui.ProgressPercent(42);
    TProgressForm* w = ui.progressWindow();
    QCOMPARE(w->upperText(), QString("Calculating..."));
    QCOMPARE(w->lowerText(), QString("C:/Samples/Piano/A0.wav"));
    QCOMPARE(w->percent(), 42);
    QCOMPARE(ui.lastPercent(), 42);
    // 250 is out of range, and the window shows it clamped to 100.
    ui.ProgressPercent(250);
    QCOMPARE(w->percent(), 100);
    ui.ProcessEvents();
    ui.ProgressClose();
}

// Severity and icon are stored as plain ints so that QFETCH can fetch them. Info maps to
// Information, Warning to Warning, and Error to Critical.
void QtUiTest::messageBoxHasTitleTextAndIcon_data() {
    QTest::addColumn<int>("severity");
    QTest::addColumn<int>("icon");
    QTest::newRow("info") << int(kb::ui::Severity::Info) << int(QMessageBox::Information);
    QTest::newRow("warning") << int(kb::ui::Severity::Warning) << int(QMessageBox::Warning);
    QTest::newRow("error") << int(kb::ui::Severity::Error) << int(QMessageBox::Critical);
}

void QtUiTest::messageBoxHasTitleTextAndIcon() {
    QFETCH(int, severity);
    QFETCH(int, icon);
    QtUi ui;
    QString title, text;
    // -1 is not a QMessageBox icon value, so the comparison fails if the queued lambda never ran.
    int shownIcon = -1;
    whenModalRuns([&] {
        QMessageBox* box = openMessageBox();
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        shownIcon = box->icon();
        // Clicking Ok ends the modal loop, and ShowMessage then returns. That is why the captured
        // values are compared only after the call.
        box->button(QMessageBox::Ok)->click();
    });
    ui.ShowMessage(kb::ui::Severity(severity), "ERRORR", "Invalid Script");
    QCOMPARE(title, QString("ERRORR"));
    QCOMPARE(text, QString("Invalid Script"));
    QCOMPARE(shownIcon, icon);
}

// The row with -1 stands for closing the box with Escape instead of clicking a button.
void QtUiTest::yesNoIsTrueOnlyForYes_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("expected");
    QTest::newRow("yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("no") << int(QMessageBox::No) << false;
    QTest::newRow("escape") << -1 << false;
}

// The box must offer Yes and No but no Cancel. Only Yes may give true, and Escape must give false
// like No.
void QtUiTest::yesNoIsTrueOnlyForYes() {
    QFETCH(int, button);
    QFETCH(bool, expected);
    QtUi ui;
    QString title;
    whenModalRuns([&] {
        QMessageBox* box = openMessageBox();
        QVERIFY(box);
        title = box->windowTitle();
        QVERIFY(box->button(QMessageBox::Yes));
        QVERIFY(box->button(QMessageBox::No));
        QVERIFY(!box->button(QMessageBox::Cancel));
        if (button < 0) {
            QTest::keyClick(box, Qt::Key_Escape);
        } else {
            box->button(QMessageBox::StandardButton(button))->click();
        }
    });
    QCOMPARE(ui.AskYesNo("Clear ALL", "Are You Sure ?"), expected);
    QCOMPARE(title, QString("Clear ALL"));
}

// Each case uses a fresh QtUi. In C++17 a lambda cannot capture a structured binding, so `button`
// is copied with an init-capture.
void QtUiTest::yesNoCancelAnswers() {
    const std::pair<QMessageBox::StandardButton, kb::ui::Answer> cases[] = {
        {QMessageBox::Yes, kb::ui::Answer::Yes},
        {QMessageBox::No, kb::ui::Answer::No},
        {QMessageBox::Cancel, kb::ui::Answer::Cancel},
    };
    for (const auto& [button, answer] : cases) {
        QtUi ui;
        whenModalRuns([button = button] { openMessageBox()->button(button)->click(); });
        QCOMPARE(ui.AskYesNoCancel("Question", "Save?"), answer);
    }
}

// Shows 32768 long lines and checks, while the report is open, that every line arrived as its own
// block and that the last one is intact. It also checks the title, the 546x529 size, no wrapping,
// read-only text, both scroll bars active, and that no progress window is open.
void QtUiTest::reportOf32768LinesIsCompleteAndUnwrapped() {
    std::vector<std::string> lines;
    for (int i = 0; i < 32768; ++i) {
        // Each line has 300 'x' characters after its number, so it is far wider than the window.
        // Without wrapping, this forces a horizontal scroll range.
        lines.push_back(std::to_string(i + 1) + ". Missing file: " + std::string(300, 'x'));
    }
    QtUi ui;
    int blocks = 0;
    QString last, title;
    QSize size;
    // Each flag starts at the opposite of its expected value, so a lambda that never ran fails
    // every check.
    bool wraps = true, horizontalBar = false, verticalBar = false, readOnly = false,
         progressOpen = true;
    whenModalRuns([&] {
        TFormReport* report = ui.reportWindow();
        QVERIFY(report && report->isVisible());
        QPlainTextEdit* text = report->textBox();
        blocks = text->document()->blockCount();
        last = text->document()->lastBlock().text();
        title = report->windowTitle();
        size = report->size();
        wraps = text->lineWrapMode() != QPlainTextEdit::NoWrap;
        readOnly = text->isReadOnly();
        horizontalBar = text->horizontalScrollBar()->maximum() > 0;
        verticalBar = text->verticalScrollBar()->maximum() > 0;
        progressOpen = ui.progressWindow() != nullptr;
        // Closing the window ends the modal loop, so ShowReport returns and the checks below can
        // run.
        report->close();
    });
    ui.ShowReport("Report: Missing Files", lines);
    ui.CloseReport();
    QCOMPARE(blocks, 32768);
    QCOMPARE(last, QString::fromStdString(lines.back()));
    QCOMPARE(title, QString("Report: Missing Files"));
    QCOMPARE(size, QSize(546, 529));
    QVERIFY(!wraps);
    QVERIFY(readOnly);
    QVERIFY(horizontalBar);
    QVERIFY(verticalBar);
    QVERIFY(!progressOpen);
    QVERIFY(!ui.reportWindow());
}

// A ShowReport call made inside the first report's modal loop must return at once. It leaves the
// same window in place with the first title.
void QtUiTest::reportWhileOneIsShownShowsNothing() {
    QtUi ui;
    TFormReport* outer = nullptr;
    TFormReport* afterInner = nullptr;
    QString titleAfterInner;
    whenModalRuns([&] {
        outer = ui.reportWindow();
        // Returns at once: a second report cannot open while this one is shown.
        ui.ShowReport("Report: Second", {"inner"});
        afterInner = ui.reportWindow();
        titleAfterInner = afterInner->windowTitle();
        outer->close();
    });
    ui.ShowReport("Report: First", {"outer"});
    ui.CloseReport();
    // CloseReport is called a second time with no report open, and this must be tolerated.
    ui.CloseReport();
    QVERIFY(outer);
    QCOMPARE(afterInner, outer);
    QCOMPARE(titleAfterInner, QString("Report: First"));
}

// A caller closes the window but never calls CloseReport. The next ShowReport must still open a
// new report with its own title, not treat the old one as still shown.
void QtUiTest::reportLeftHiddenByACallerIsReplaced() {
    QtUi ui;
    whenModalRuns([&] { ui.reportWindow()->close(); });
    ui.ShowReport("Report: First", {"a"});
    // No CloseReport: the next report must still be shown.
    QString title;
    whenModalRuns([&] {
        title = ui.reportWindow()->windowTitle();
        ui.reportWindow()->close();
    });
    ui.ShowReport("Report: Second", {"b"});
    ui.CloseReport();
    QCOMPARE(title, QString("Report: Second"));
}

// Pipe-separated "description|patterns" pairs become Qt filters joined by ";;". Patterns are added
// inside the parentheses, and one already there is not repeated. A list separated by ';' is split,
// and parentheses are added when the description has none. For example, "Bank (*.kbb)|*.KBB"
// becomes "Bank (*.kbb *.KBB)".
void QtUiTest::fileFilterTakesBothSpellings_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected");
    QTest::newRow("script") << "Korvalith Zavozid 3 SCRIPT file (*.kbs)|*.KBS"
                            << "Korvalith Zavozid 3 SCRIPT file (*.kbs *.KBS)";
    QTest::newRow("same spelling once") << "Bank (*.kbb)|*.kbb"
                                        << "Bank (*.kbb)";
    QTest::newRow("two pairs") << "Bank (*.kbb)|*.KBB|All files (*.*)|*.*"
                               << "Bank (*.kbb *.KBB);;All files (*.*)";
    QTest::newRow("pattern list") << "Wave (*.wav)|*.WAV;*.Wav"
                                  << "Wave (*.wav *.WAV *.Wav)";
    QTest::newRow("no parentheses") << "Bank|*.KBB"
                                    << "Bank (*.KBB)";
}

void QtUiTest::fileFilterTakesBothSpellings() {
    QFETCH(QString, given);
    QFETCH(QString, expected);
    QCOMPARE(kb::gui::QtFileFilter(given.toStdString()), expected);
}

void QtUiTest::startScreenShowsUntilClosedOrClicked() {
    using namespace kb::gui;
    // No start screen exists yet, so this call must do nothing and must not create one.
    StartScreenPercent(50);  // none open: ignored
    StartScreenShow();
    TStartScreen* screen = StartScreen();
    QVERIFY(screen && screen->isVisible());
    // A second Show while one is open keeps the same window rather than opening another.
    StartScreenShow();  // one at a time
    QCOMPARE(StartScreen(), screen);
    QCOMPARE(screen->size(), QSize(311, 285));
    QVERIFY(screen->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(screen->windowFlags() & Qt::WindowStaysOnTopHint);
    StartScreenPercent(40);
    QCOMPARE(screen->percent(), 40);
    // 140 is above the range, so the screen shows 100.
    StartScreenPercent(140);
    QCOMPARE(screen->percent(), 100);
    StartScreenClose();
    QVERIFY(!StartScreen());
    StartScreenClose();

    StartScreenShow();
    // A left click closes the screen at once, so StartScreen() is already null on the next line
    // without running the event loop.
    QTest::mouseClick(StartScreen(), Qt::LeftButton);
    QVERIFY(!StartScreen());
}

QTEST_MAIN(QtUiTest)
#include "qt_ui_test.moc"
