// TFormReport: the resizable window that shows the lines an operation has collected.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QPlainTextEdit;

namespace kb::gui {

class TFormReport : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 546;
    static constexpr int kHeight = 529;

    explicit TFormReport(QWidget* parent = nullptr);

    // Replaces the text with the lines, one per line, in one assignment (a report may hold
    // tens of thousands of lines).
    void setLines(const std::vector<std::string>& lines);
    QPlainTextEdit* textBox() const { return m_text; }

private:
    QPlainTextEdit* m_text;
};

}  // namespace kb::gui
