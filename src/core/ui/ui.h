// Ui: the only way core operations talk to the user. The desktop implements it with Qt
// windows, the command line with the terminal, tests with ScriptedUi.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kb::ui {

// Decides the icon in the desktop and whether --quiet hides the box on the command line.
enum class Severity { Info, Warning, Error };

enum class Answer { Yes, No, Cancel };

class Ui {
public:
    virtual ~Ui() = default;

    // A message box with a title and an OK button.
    virtual void ShowMessage(Severity severity, std::string_view title, std::string_view text) = 0;
    // A Yes/No question; true only for Yes.
    virtual bool AskYesNo(std::string_view title, std::string_view text) = 0;
    virtual Answer AskYesNoCancel(std::string_view title, std::string_view text) = 0;

    // Progress window. Opening while one is open does nothing, so nested operations share the
    // outer window and the inner close closes it. `kind` ('r', 'w', 'c', 'l', ...) picks the
    // gauge colour only. With a cancel flag a Cancel button sets *cancelFlag to true; the
    // operation polls it between items.
    virtual void ProgressOpen(char kind, bool* cancelFlag = nullptr) = 0;
    virtual void ProgressText(std::string_view text) = 0;
    virtual void ProgressDetail(std::string_view text) = 0;
    virtual void ProgressPercent(int percent) = 0;
    virtual void ProgressClose() = 0;

    // Shows the lines in the report window and returns when the user has closed it.
    virtual void ShowReport(std::string_view title, const std::vector<std::string>& lines) = 0;
    virtual void CloseReport() = 0;

    // Lets pending window events run, so that long operations keep the window repainting.
    virtual void ProcessEvents() = 0;

    // Shorthands for the two most common boxes.
    void Info(std::string_view title, std::string_view text) { ShowMessage(Severity::Info, title, text); }
    void Error(std::string_view title, std::string_view text) { ShowMessage(Severity::Error, title, text); }
};

}  // namespace kb::ui
