/*
 * Two dialogs that edit the bank's WAV paths. TMyReplaceStringForm collects an old and a new text
 * for a string replacement, its "..." button filling the new text from a folder chooser the caller
 * supplies. RelinkForm collects the stored path start and the library's current folder and,
 * whenever they change, recounts through editing::CountRelink how many paths exist now and would
 * after the relink. Both close through done with kDialogConfirmed or kDialogCancelled, and the
 * caller reads the fields afterwards.
 */
#include "lists/path_dialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/core_text.h"
#include "lists/range_removal_forms.h"
#include "text/format.h"

namespace kb::gui {

namespace {

constexpr int kPathFieldMinimumWidth = 480;

// Formats a count with text::FormatGrouped and converts it to a QString for the counts label.
QString grouped(size_t n) {
    return FromCore(text::FormatGrouped(n));
}

}  // namespace

TMyReplaceStringForm::TMyReplaceStringForm(const QString& initialText, FolderChooser chooseFolder,
                                           QWidget* parent)
    : QDialog(parent), m_chooseFolder(std::move(chooseFolder)) {
    setObjectName("TMyReplaceStringForm");
    setWindowTitle("Replace strings in library path...");
    auto* layout = new QVBoxLayout(this);
    // Both fields start with the same text, so only the part that differs needs editing.
    m_old = new QLineEdit(initialText);
    m_old->setObjectName("Edit1");
    m_old->setMinimumWidth(kPathFieldMinimumWidth);
    m_new = new QLineEdit(initialText);
    m_new->setObjectName("Edit2");
    m_folder = new QToolButton;
    m_folder->setObjectName("SpeedButton1");
    m_folder->setText("...");
    layout->addWidget(new QLabel("Old string - this string will be replaced with new string"));
    layout->addWidget(m_old);
    layout->addWidget(new QLabel("New string"));
    auto* newRow = new QHBoxLayout;
    newRow->addWidget(m_new, 1);
    newRow->addWidget(m_folder);
    layout->addLayout(newRow);
    auto* buttons = new QHBoxLayout;
    m_replace = new QPushButton("Replace Old string with NEW string...");
    m_replace->setObjectName("Button1");
    m_cancel = new QPushButton("Cancel");
    m_cancel->setObjectName("Button2");
    buttons->addWidget(m_replace);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    // An empty chooser result means cancel and leaves the new text as it is; otherwise
    // FolderReplacementText turns the chosen path into the replacement text.
    connect(m_folder, &QToolButton::clicked, this, [this] {
        const QString folder = m_chooseFolder("Choice new library path...", "OK");
        if (!folder.isEmpty())
            m_new->setText(FromCore(editing::FolderReplacementText(ToCorePath(folder))));
    });
    // done rather than accept or reject, so exec returns 6 or 2, the values the callers compare
    // against.
    connect(m_replace, &QPushButton::clicked, this, [this] { done(kDialogConfirmed); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(kDialogCancelled); });
}

QString TMyReplaceStringForm::oldText() const {
    return m_old->text();
}

QString TMyReplaceStringForm::newText() const {
    return m_new->text();
}

// The bank is kept by reference and read on every recount, so it must outlive the dialog.
RelinkForm::RelinkForm(const bank::Bank& bank, const QString& oldPrefix, const QString& folder,
                       FolderChooser chooseFolder, QWidget* parent)
    : QDialog(parent), m_bank(bank), m_chooseFolder(std::move(chooseFolder)) {
    setObjectName("RelinkForm");
    setWindowTitle("Relink Library Folder...");
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    m_prefix = new QLineEdit(oldPrefix);
    m_prefix->setMinimumWidth(kPathFieldMinimumWidth);
    m_folder = new QLineEdit(folder);
    auto* choose = new QToolButton;
    choose->setText("...");
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(choose);
    fields->addRow("Library path stored in the bank:", m_prefix);
    fields->addRow("Folder where the library is now:", folderRow);
    layout->addLayout(fields);
    m_countsLabel = new QLabel;
    m_countsLabel->setObjectName("relinkCounts");
    layout->addWidget(m_countsLabel);
    auto* buttons = new QHBoxLayout;
    auto* count = new QPushButton("Count Again");
    m_relink = new QPushButton("Relink");
    m_cancel = new QPushButton("Cancel");
    buttons->addWidget(count);
    buttons->addStretch(1);
    buttons->addWidget(m_relink);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    // setText does not emit editingFinished, so a chosen folder is recounted here directly.
    connect(choose, &QToolButton::clicked, this, [this] {
        const QString chosen = m_chooseFolder("Relink Library Folder...", "OK");
        if (chosen.isEmpty())
            return;
        m_folder->setText(chosen);
        recount();
    });
    // editingFinished rather than textChanged: counting runs when editing of a field ends, not at
    // every keystroke.
    connect(m_prefix, &QLineEdit::editingFinished, this, [this] { recount(); });
    connect(m_folder, &QLineEdit::editingFinished, this, [this] { recount(); });
    connect(count, &QPushButton::clicked, this, [this] { recount(); });
    connect(m_relink, &QPushButton::clicked, this, [this] { done(kDialogConfirmed); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(kDialogCancelled); });
    // The first count runs before the dialog is shown, so the label and the Relink button start
    // out right.
    recount();
}

QString RelinkForm::oldPrefix() const {
    return m_prefix->text();
}

QString RelinkForm::folder() const {
    return m_folder->text();
}

// m_counts keeps the last result for counts(); it can lag behind text still being edited in a
// field.
void RelinkForm::recount() {
    m_counts = editing::CountRelink(m_bank, ToCorePath(oldPrefix()), ToCorePath(folder()));
    m_countsLabel->setText(
        QString("Paths in the bank: %1\nExisting now: %2\nExisting after relink: %3\n"
                "Paths that change: %4")
            .arg(grouped(m_counts.paths), grouped(m_counts.existNow), grouped(m_counts.existAfter),
                 grouped(m_counts.changed)));
    // Relink is enabled only when some path would change and a folder is given; changed == 0 or an
    // empty folder disables it.
    m_relink->setEnabled(m_counts.changed > 0 && !folder().isEmpty());
}

}  // namespace kb::gui
