/*
 * A test double for Ui. Message boxes and questions are logged as Box records in order, and
 * questions are answered from a queue that answer, yes and no fill beforehand. A cancel asked for
 * with cancelAtNextPoll reaches the operation through its registered flag at the next percent
 * update or event pump. Progress calls only keep last values for tests to inspect.
 */
#include "ui/scripted_ui.h"

namespace kb::ui {

ScriptedUi::ScriptedUi(std::function<void(const std::string&)> onUnexpected)
    : m_onUnexpected(std::move(onUnexpected)) {}

void ScriptedUi::ShowMessage(Severity severity, std::string_view title, std::string_view text) {
    m_boxes.push_back({severity, std::string(title), std::string(text), false});
}

// Every question is logged, answered or not. With the queue empty, the hook, if set, gets a
// description, and the fallback is returned, so a missing answer never reads as Yes.
Answer ScriptedUi::nextAnswer(std::string_view title, std::string_view text, Answer fallback) {
    m_boxes.push_back({Severity::Info, std::string(title), std::string(text), true});
    if (m_answers.empty()) {
        if (m_onUnexpected) m_onUnexpected("unexpected question \"" + std::string(title) + "\": " + std::string(text));
        return fallback;
    }
    const Answer a = m_answers.front();
    m_answers.pop_front();
    return a;
}

bool ScriptedUi::AskYesNo(std::string_view title, std::string_view text) {
    return nextAnswer(title, text, Answer::No) == Answer::Yes;
}

Answer ScriptedUi::AskYesNoCancel(std::string_view title, std::string_view text) {
    return nextAnswer(title, text, Answer::Cancel);
}

void ScriptedUi::ProgressOpen(char kind, bool* cancelFlag) {
    // A nested open is ignored and keeps the outer kind and flag, as the Ui contract requires.
    if (m_progressOpen) return;
    m_progressOpen = true;
    m_progressKind = kind;
    m_cancelFlag = cancelFlag;
    m_lastPercent = 0;
}

void ScriptedUi::ProgressText(std::string_view text) { m_progressTexts.emplace_back(text); }

void ScriptedUi::ProgressDetail(std::string_view) {}

void ScriptedUi::ProgressPercent(int percent) {
    m_lastPercent = percent;
    pollCancel();
}

void ScriptedUi::ProgressClose() {
    m_progressOpen = false;
    m_cancelFlag = nullptr;
}

void ScriptedUi::ShowReport(std::string_view title, const std::vector<std::string>& lines) {
    m_reports.push_back({std::string(title), lines});
}

// The request stays pending while no flag is registered, so a cancel asked for before ProgressOpen
// fires at the first poll after it.
void ScriptedUi::pollCancel() {
    if (m_cancelRequested && m_cancelFlag) {
        *m_cancelFlag = true;
        m_cancelRequested = false;
    }
}

std::vector<std::string> ScriptedUi::messages() const {
    std::vector<std::string> out;
    for (const Box& b : m_boxes) {
        if (!b.isQuestion) out.push_back(b.title + "|" + b.text);
    }
    return out;
}

// Only the logs are emptied; queued answers, progress state, the cancel request and the pump count
// are kept.
void ScriptedUi::clear() {
    m_boxes.clear();
    m_reports.clear();
    m_progressTexts.clear();
}

}  // namespace kb::ui
