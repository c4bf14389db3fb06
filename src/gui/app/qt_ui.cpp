/*
 * Implements the core's Ui with Qt. Messages and questions are modal QMessageBoxes over the
 * optional parent window. The progress window and the report window are each owned through a
 * unique pointer, so an open call while one exists does nothing and a close call hides and
 * destroys it. ProcessEvents throttles event processing with an elapsed timer.
 */
#include "app/qt_ui.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include "app/core_text.h"
#include "assistants/progress_form.h"
#include "assistants/report_form.h"

namespace kb::gui {

namespace {

// This is the minimum number of milliseconds between two event pumps; calls that come sooner
// return at once.
constexpr int kEventPumpIntervalMs = 10;

QMessageBox::Icon iconFor(ui::Severity severity) {
    switch (severity) {
        case ui::Severity::Warning:
            return QMessageBox::Warning;
        case ui::Severity::Error:
            return QMessageBox::Critical;
        case ui::Severity::Info:
            break;
    }
    // Info falls through to the information icon.
    return QMessageBox::Information;
}

QMessageBox::StandardButton ask(QWidget* parent, std::string_view title, std::string_view text,
                                QMessageBox::StandardButtons buttons) {
    QMessageBox box(QMessageBox::Question, FromCore(title), FromCore(text), buttons, parent);
    // exec returns the value of the clicked standard button, which the callers compare with Yes
    // and No.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

QtUi::QtUi() = default;
QtUi::~QtUi() = default;

void QtUi::ShowMessage(ui::Severity severity, std::string_view title, std::string_view text) {
    QMessageBox box(iconFor(severity), FromCore(title), FromCore(text), QMessageBox::Ok,
                    m_parentWindow);
    box.exec();
}

bool QtUi::AskYesNo(std::string_view title, std::string_view text) {
    return ask(m_parentWindow, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

ui::Answer QtUi::AskYesNoCancel(std::string_view title, std::string_view text) {
    switch (ask(m_parentWindow, title, text,
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
        case QMessageBox::Yes:
            return ui::Answer::Yes;
        case QMessageBox::No:
            return ui::Answer::No;
        default:
            // Any result other than Yes or No counts as Cancel.
            return ui::Answer::Cancel;
    }
}

void QtUi::ProgressOpen(char kind, bool* cancelFlag) {
    // An open window is kept, so nested operations reuse it with its first kind and cancel flag.
    if (m_progress)
        return;
    m_progress = std::make_unique<TProgressForm>(kind, cancelFlag);
    m_progress->show();
    m_progress->repaint();
}

void QtUi::ProgressText(std::string_view text) {
    if (m_progress)
        m_progress->setUpperText(FromCore(text));
}

void QtUi::ProgressDetail(std::string_view text) {
    if (m_progress)
        m_progress->setLowerText(FromCore(text));
}

void QtUi::ProgressPercent(int percent) {
    // The value is stored even when no window is open, so lastPercent still reports it.
    m_lastPercent = percent;
    if (m_progress)
        m_progress->setPercent(percent);
}

void QtUi::ProgressClose() {
    if (!m_progress)
        return;
    m_progress->hide();
    m_progress.reset();
}

void QtUi::ShowReport(std::string_view title, const std::vector<std::string>& lines) {
    if (m_report && m_report->isVisible())
        return;
    // A window left hidden by a caller that did not close it is replaced, so that one missing
    // CloseReport cannot silence every later report.
    m_report.reset();

    // If a progress window is already open, this open does nothing, and the ProgressClose below
    // closes that caller's window.
    ProgressOpen('c');
    ProgressText("Creating Report Form...");
    m_report = std::make_unique<TFormReport>();
    m_report->setLines(lines);
    m_report->setWindowTitle(FromCore(title));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centres the report by moving its own centre onto the centre of the primary screen's
        // available area; with no screen, it stays where Qt placed it.
        m_report->move(screen->availableGeometry().center() - m_report->rect().center());
    }
    ProgressClose();
    // Blocks until the user closes the report. The object stays in m_report until CloseReport or a
    // later ShowReport replaces it.
    m_report->exec();
}

void QtUi::CloseReport() {
    if (!m_report)
        return;
    m_report->hide();
    m_report.reset();
}

void QtUi::ProcessEvents() {
    // The timer is invalid before the first pump, so the first call always runs events.
    if (m_lastEventPump.isValid() && m_lastEventPump.elapsed() < kEventPumpIntervalMs)
        return;
    QCoreApplication::processEvents();
    m_lastEventPump.start();
}

}  // namespace kb::gui
