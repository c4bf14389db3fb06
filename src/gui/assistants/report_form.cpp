/*
 * Shows collected lines in a read-only editor that fills the dialog, with no wrapping and both
 * scroll bars always shown; setLines replaces the whole text at once.
 */
#include "assistants/report_form.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace kb::gui {

TFormReport::TFormReport(QWidget* parent) : QDialog(parent) {
    setObjectName("TFormReport");
    resize(kWidth, kHeight);
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
}

void TFormReport::setLines(const std::vector<std::string>& lines) {
    size_t bytes = 0;
    // Room for each line plus a separator; this is one byte more than the joined text needs. An
    // empty vector gives empty text.
    for (const std::string& line : lines) bytes += line.size() + 1;
    std::string joined;
    joined.reserve(bytes);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i != 0)
            joined += '\n';
        joined += lines[i];
    }
    // The joined bytes are read as UTF-8.
    m_text->setPlainText(QString::fromUtf8(joined));
}

}  // namespace kb::gui
