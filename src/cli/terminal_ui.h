// TerminalUi: the core's Ui on a terminal. Boxes go to stderr as "Title: text", reports to
// stdout; questions are answered by --yes/--no, asked on a terminal, or cannot be answered.
#pragma once

#include <optional>
#include <string>

#include "ui/ui.h"

namespace kb::cli {

class TerminalUi : public ui::Ui {
public:
    struct Options {
        std::optional<bool> answer;  // --yes (true) or --no (false) for every question
        bool quiet = false;          // hides progress and Info boxes, never errors
    };
    explicit TerminalUi(Options options);
    ~TerminalUi() override;

    void ShowMessage(ui::Severity severity, std::string_view title, std::string_view text) override;
    bool AskYesNo(std::string_view title, std::string_view text) override;
    ui::Answer AskYesNoCancel(std::string_view title, std::string_view text) override;
    void ProgressOpen(char kind, bool* cancelFlag = nullptr) override;
    void ProgressText(std::string_view text) override;
    void ProgressDetail(std::string_view) override {}
    void ProgressPercent(int percent) override;
    void ProgressClose() override;
    void ShowReport(std::string_view title, const std::vector<std::string>& lines) override;
    void CloseReport() override {}
    void ProcessEvents() override {}

    // The first question that could be answered neither by an option nor on a terminal
    // ("Title: text"); such a question was answered No (or Cancel) and the run must end with 2.
    const std::optional<std::string>& unansweredQuestion() const { return m_unanswered; }
    bool sawError() const { return m_sawError; }
    // The first error or warning box shown, as "Title: text" on one line.
    const std::optional<std::string>& firstProblem() const { return m_firstProblem; }

private:
    std::optional<ui::Answer> answerFor(std::string_view title, std::string_view text, bool withCancel);
    void drawProgress();
    void clearProgressLine();

    Options m_options;
    bool m_progressOpen = false;
    bool m_progressShown = false;
    bool m_stderrIsTerminal;
    bool m_stdinIsTerminal;
    std::string m_progressText;
    int m_percent = 0;
    std::optional<std::string> m_unanswered;
    bool m_sawError = false;
    std::optional<std::string> m_firstProblem;
};

}  // namespace kb::cli
