// QtUi: the core's Ui shown with Qt windows (message boxes, TProgressForm, TFormReport).
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "ui/ui.h"

namespace kb::gui {

class TProgressForm;
class TFormReport;

class QtUi : public ui::Ui {
public:
    QtUi();
    ~QtUi() override;

    // Message boxes are centred on this window (none: the screen). The progress and report
    // windows have no parent and are centred on the screen.
    void setParentWindow(QWidget* window) { m_parentWindow = window; }

    void ShowMessage(ui::Severity severity, std::string_view title, std::string_view text) override;
    bool AskYesNo(std::string_view title, std::string_view text) override;
    ui::Answer AskYesNoCancel(std::string_view title, std::string_view text) override;

    void ProgressOpen(char kind, bool* cancelFlag = nullptr) override;
    void ProgressText(std::string_view text) override;
    void ProgressDetail(std::string_view text) override;
    void ProgressPercent(int percent) override;
    void ProgressClose() override;

    // Modal: returns when the user has closed the window. Does nothing while a report window
    // is shown.
    void ShowReport(std::string_view title, const std::vector<std::string>& lines) override;
    void CloseReport() override;

    // Runs pending window events, at most once per few milliseconds: the core calls this after
    // every item, and a bank holds more than a million of them.
    void ProcessEvents() override;

    // The open windows, or null (for tests and for callers that place them).
    TProgressForm* progressWindow() const { return m_progress.get(); }
    TFormReport* reportWindow() const { return m_report.get(); }
    // The last percentage given to ProgressPercent.
    int lastPercent() const { return m_lastPercent; }

private:
    QPointer<QWidget> m_parentWindow;
    std::unique_ptr<TProgressForm> m_progress;
    std::unique_ptr<TFormReport> m_report;
    int m_lastPercent = 0;
    QElapsedTimer m_lastEventPump;
};

}  // namespace kb::gui
