// Dialogs that change the bank's WAV paths: the text replacement and the library relink.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

#include "bank/bank.h"
#include "editing/path_edits.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kb::gui {

// Chooses a folder: (window caption, confirm button caption) -> full path, empty on cancel.
using FolderChooser = std::function<QString(const QString& caption, const QString& confirm)>;

// "Replace strings in library path...": both texts start as `initialText`; "..." puts a chosen
// folder (with a separator after it) in the new text. Closes with 6 (the two texts are then
// read from it) or 2.
class TMyReplaceStringForm : public QDialog {
    Q_OBJECT
public:
    TMyReplaceStringForm(const QString& initialText, FolderChooser chooseFolder,
                         QWidget* parent = nullptr);

    QString oldText() const;
    QString newText() const;

    QLineEdit* oldEdit() const { return m_old; }
    QLineEdit* newEdit() const { return m_new; }
    QToolButton* folderButton() const { return m_folder; }
    QPushButton* replaceButton() const { return m_replace; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    FolderChooser m_chooseFolder;
    QLineEdit* m_old = nullptr;
    QLineEdit* m_new = nullptr;
    QToolButton* m_folder = nullptr;
    QPushButton* m_replace = nullptr;
    QPushButton* m_cancel = nullptr;
};

// "Relink Library Folder...": the stored start of the paths (proposed: the library common path)
// and the folder where the library lives now, with how many of the bank's paths name an existing
// file now and how many would after the change. "Relink" closes with 6, "Cancel" with 2.
class RelinkForm : public QDialog {
    Q_OBJECT
public:
    RelinkForm(const bank::Bank& bank, const QString& oldPrefix, const QString& folder,
               FolderChooser chooseFolder, QWidget* parent = nullptr);

    QString oldPrefix() const;
    QString folder() const;
    const editing::RelinkCounts& counts() const { return m_counts; }

    QLineEdit* prefixEdit() const { return m_prefix; }
    QLineEdit* folderEdit() const { return m_folder; }
    QLabel* countsLabel() const { return m_countsLabel; }
    QPushButton* relinkButton() const { return m_relink; }
    QPushButton* cancelButton() const { return m_cancel; }

    // Counts again for the texts now in the fields.
    void recount();

private:
    const bank::Bank& m_bank;
    FolderChooser m_chooseFolder;
    editing::RelinkCounts m_counts;
    QLineEdit* m_prefix = nullptr;
    QLineEdit* m_folder = nullptr;
    QLabel* m_countsLabel = nullptr;
    QPushButton* m_relink = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace kb::gui
