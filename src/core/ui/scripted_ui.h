// ScriptedUi: a Ui for tests that records every box and answers questions from a queue.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ui/ui.h"

namespace kb::ui {

class ScriptedUi : public Ui {
public:
    struct Box {
        Severity severity;
        std::string title;
        std::string text;
        bool isQuestion;
    };
    struct Report {
        std::string title;
        std::vector<std::string> lines;
    };

    // `onUnexpected` is called with a description when a question arrives with no answer
    // queued (it is then answered No, or Cancel); tests pass a hook that fails the test.
    explicit ScriptedUi(std::function<void(const std::string&)> onUnexpected = {});

    // Queues the answer to the next question.
    ScriptedUi& answer(Answer a) {
        m_answers.push_back(a);
        return *this;
    }
    ScriptedUi& yes() { return answer(Answer::Yes); }
    ScriptedUi& no() { return answer(Answer::No); }

    void ShowMessage(Severity severity, std::string_view title, std::string_view text) override;
    bool AskYesNo(std::string_view title, std::string_view text) override;
    Answer AskYesNoCancel(std::string_view title, std::string_view text) override;
    void ProgressOpen(char kind, bool* cancelFlag = nullptr) override;
    void ProgressText(std::string_view text) override;
    void ProgressDetail(std::string_view text) override;
    void ProgressPercent(int percent) override;
    void ProgressClose() override;
    void ShowReport(std::string_view title, const std::vector<std::string>& lines) override;
    void CloseReport() override {}
    void ProcessEvents() override {
        ++m_eventPumps;
        pollCancel();
    }

    // Every message box and question, in order.
    const std::vector<Box>& boxes() const { return m_boxes; }
    // Message boxes only (questions left out), as "title|text", in order: handy to compare.
    std::vector<std::string> messages() const;
    const std::vector<Report>& reports() const { return m_reports; }
    size_t pendingAnswers() const { return m_answers.size(); }
    bool progressOpen() const { return m_progressOpen; }
    char progressKind() const { return m_progressKind; }
    int lastPercent() const { return m_lastPercent; }
    const std::vector<std::string>& progressTexts() const { return m_progressTexts; }
    size_t eventPumps() const { return m_eventPumps; }
    // Set when a test wants the Cancel button "pressed" at the next ProcessEvents or percent.
    void cancelAtNextPoll() { m_cancelRequested = true; }
    void clear();

private:
    Answer nextAnswer(std::string_view title, std::string_view text, Answer fallback);
    void pollCancel();

    std::function<void(const std::string&)> m_onUnexpected;
    std::deque<Answer> m_answers;
    std::vector<Box> m_boxes;
    std::vector<Report> m_reports;
    std::vector<std::string> m_progressTexts;
    bool m_progressOpen = false;
    char m_progressKind = 0;
    bool* m_cancelFlag = nullptr;
    bool m_cancelRequested = false;
    int m_lastPercent = 0;
    size_t m_eventPumps = 0;
};

}  // namespace kb::ui
