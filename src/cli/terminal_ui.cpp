/*
 * Implements the core's Ui on a terminal. Message boxes and the progress bar go to stderr, and
 * reports go to stdout. The progress bar lives on one stderr line that is rewritten with carriage
 * returns. Every other output first clears that line, and a message box redraws the bar afterwards
 * while it is still open. Questions are answered in this order: from the --yes/--no option, then
 * by prompting when stdin is a terminal, and otherwise they are recorded as unanswered. The object
 * also keeps the first warning or error seen and whether any error occurred, so the caller can
 * inspect them after the command.
 */
#include "cli/terminal_ui.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace kb::cli {

namespace {

// Newlines and carriage returns become spaces, so stored summaries and progress text stay on one
// line.
std::string oneLine(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return out;
}

}  // namespace

// Both terminal checks are made once, at construction.
TerminalUi::TerminalUi(Options options)
    : m_options(options), m_stderrIsTerminal(isatty(STDERR_FILENO) != 0), m_stdinIsTerminal(isatty(STDIN_FILENO) != 0) {}

// Any progress bar still drawn is erased, so later output starts on a clean line.
TerminalUi::~TerminalUi() { clearProgressLine(); }

void TerminalUi::ShowMessage(ui::Severity severity, std::string_view title, std::string_view text) {
    if (severity == ui::Severity::Error) m_sawError = true;
    // Warnings and errors (anything not Info) are recorded before the quiet check, so firstProblem
    // is set even in quiet mode. Only the first one is kept.
    if (severity != ui::Severity::Info && !m_firstProblem) m_firstProblem = std::string(title) + ": " + oneLine(text);
    if (m_options.quiet && severity == ui::Severity::Info) return;
    clearProgressLine();
    std::cerr << title << ": " << text << std::endl;
    // A message shown while progress is open gets the bar redrawn below it.
    if (m_progressOpen) drawProgress();
}

std::optional<ui::Answer> TerminalUi::answerFor(std::string_view title, std::string_view text, bool withCancel) {
    // A fixed answer from the options never produces Cancel, even when Cancel is offered.
    if (m_options.answer) return *m_options.answer ? ui::Answer::Yes : ui::Answer::No;
    if (!m_stdinIsTerminal) {
        // Only the first unanswered question is kept. The caller turns the empty answer into No or
        // Cancel.
        if (!m_unanswered) m_unanswered = std::string(title) + ": " + oneLine(text);
        return std::nullopt;
    }
    clearProgressLine();
    std::cerr << title << ": " << text << (withCancel ? " [y/n/c] " : " [y/n] ") << std::flush;
    std::string reply;
    // The prompt repeats until a recognised reply arrives. End of input leaves the loop and
    // records the question as unanswered.
    while (std::getline(std::cin, reply)) {
        if (reply == "y" || reply == "Y" || reply == "yes") return ui::Answer::Yes;
        if (reply == "n" || reply == "N" || reply == "no") return ui::Answer::No;
        if (withCancel && (reply == "c" || reply == "C" || reply == "cancel")) return ui::Answer::Cancel;
        std::cerr << (withCancel ? "Please answer y, n or c: " : "Please answer y or n: ") << std::flush;
    }
    if (!m_unanswered) m_unanswered = std::string(title) + ": " + oneLine(text);
    return std::nullopt;
}

bool TerminalUi::AskYesNo(std::string_view title, std::string_view text) {
    const auto a = answerFor(title, text, false);
    // An unanswered question counts as No.
    return a && *a == ui::Answer::Yes;
}

ui::Answer TerminalUi::AskYesNoCancel(std::string_view title, std::string_view text) {
    const auto a = answerFor(title, text, true);
    // An unanswered question counts as Cancel.
    return a ? *a : ui::Answer::Cancel;
}

void TerminalUi::ProgressOpen(char, bool*) {
    // The kind and cancel flag are ignored, and a second open while the bar is open changes
    // nothing.
    if (m_progressOpen) return;
    m_progressOpen = true;
    m_percent = 0;
    m_progressText.clear();
    drawProgress();
}

void TerminalUi::ProgressText(std::string_view text) {
    m_progressText = oneLine(text);
    if (m_progressOpen) drawProgress();
}

void TerminalUi::ProgressPercent(int percent) {
    // An unchanged percentage skips the redraw.
    if (percent == m_percent) return;
    m_percent = percent;
    if (m_progressOpen) drawProgress();
}

void TerminalUi::ProgressClose() {
    clearProgressLine();
    m_progressOpen = false;
}

void TerminalUi::drawProgress() {
    if (m_options.quiet || !m_stderrIsTerminal) return;
    constexpr int kWidth = 30;
    const int clamped = m_percent < 0 ? 0 : (m_percent > 100 ? 100 : m_percent);
    // For example, 50% fills 15 of the 30 cells, and -5 or 130 are clamped to 0 and 100 first.
    const int filled = clamped * kWidth / 100;
    std::string text = m_progressText.substr(0, 40);
    // The text is cut to 40 characters and padded to 40, so a shorter text overwrites a longer
    // one. The whole line is 78 characters, which fits inside the 80 that clearProgressLine
    // blanks.
    std::fprintf(stderr, "\r[%s%s] %3d%% %-40s", std::string(filled, '#').c_str(),
                 std::string(kWidth - filled, ' ').c_str(), clamped, text.c_str());
    std::fflush(stderr);
    m_progressShown = true;
}

void TerminalUi::clearProgressLine() {
    if (!m_progressShown) return;
    // The line is overwritten with 80 spaces and the cursor returns to its start.
    std::fprintf(stderr, "\r%*s\r", 80, "");
    std::fflush(stderr);
    m_progressShown = false;
}

void TerminalUi::ShowReport(std::string_view title, const std::vector<std::string>& lines) {
    clearProgressLine();
    // Reports go to stdout and ignore quiet; only a visible progress line is cleared first.
    std::cout << title << '\n';
    for (const std::string& line : lines) std::cout << line << '\n';
    std::cout.flush();
}

}  // namespace kb::cli
