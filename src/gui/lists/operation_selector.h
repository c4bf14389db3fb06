// TSellectForm: the small window that asks, after a row drag, whether to move, swap or copy.
#pragma once

#include <QDialog>
#include <QString>

#include "editing/list_operations.h"

class QLabel;
class QPushButton;

namespace kb::gui {

class TSellectForm : public QDialog {
    Q_OBJECT
public:
    // `fromText` and `toText` are the records' "[%04u] - name" texts.
    TSellectForm(const QString& fromText, const QString& toText, QWidget* parent = nullptr);

    QLabel* fromLabel() const { return m_from; }
    QLabel* toLabel() const { return m_to; }
    QPushButton* moveButton() const { return m_move; }
    QPushButton* swapButton() const { return m_swap; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QLabel* m_from = nullptr;
    QLabel* m_to = nullptr;
    QPushButton* m_move = nullptr;
    QPushButton* m_swap = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_cancel = nullptr;
};

// Shows the selector modally and returns the choice; Cancel when the window is closed, or when
// a selector is already open.
editing::ListOperation SelectOperation(const QString& fromText, const QString& toText,
                                       QWidget* parent = nullptr);

}  // namespace kb::gui
