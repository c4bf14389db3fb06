/*
 * Table model for the multisample page's files grid. It shows the key slots of the current
 * multisample of a bank it reads by reference. Each row is a slot: its note as a number or name, a
 * small key picture and the slot's WAV path. Three key pixmaps are drawn once in the constructor
 * and picked per note. setMultisample and setShowNoteNames change what is shown and announce a
 * full-table change.
 */
#include "editor/files_grid_model.h"

#include <QPainter>

#include "app/core_text.h"
#include "editing/multisample_editing.h"

namespace kb::gui {

namespace {

constexpr int kKeyWidth = 36;
constexpr int kKeyHeight = 14;

// A key of the small keyboard: a white key, a white key with the gap of E and H below it, or
// a black key.
QPixmap drawKey(editing::KeyPicture kind) {
    // Every key is a white 36x14 pixmap with a dark grey border; the kind only adds to it.
    QPixmap key(kKeyWidth, kKeyHeight);
    key.fill(Qt::white);
    QPainter p(&key);
    p.setPen(Qt::darkGray);
    p.drawRect(0, 0, kKeyWidth - 1, kKeyHeight - 1);
    switch (kind) {
        case editing::KeyPicture::Black:
            // The black key covers the left two thirds of the full height.
            p.fillRect(0, 0, kKeyWidth * 2 / 3, kKeyHeight, Qt::black);
            break;
        case editing::KeyPicture::WhiteEdge:
            // Two lines along the bottom make the bottom edge thicker.
            p.drawLine(0, kKeyHeight - 1, kKeyWidth - 1, kKeyHeight - 1);
            p.drawLine(0, kKeyHeight - 2, kKeyWidth - 1, kKeyHeight - 2);
            break;
        case editing::KeyPicture::White:
            break;
    }
    return key;
}

}  // namespace

FilesGridModel::FilesGridModel(const bank::Bank& bank, QObject* parent)
    : QAbstractTableModel(parent), m_bank(bank) {
    // Pixmaps are stored by the enum's value, which is how data() looks them up.
    for (auto kind :
         {editing::KeyPicture::White, editing::KeyPicture::WhiteEdge, editing::KeyPicture::Black})
        m_keys[size_t(kind)] = drawKey(kind);
}

int FilesGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(bank::kSlotsPerMultisample);
}

int FilesGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant FilesGridModel::data(const QModelIndex& index, int role) const {
    // The row bound is checked explicitly as well as the index's validity before the row is used
    // as a slot number.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const size_t slot = size_t(index.row());
    const unsigned note = editing::SlotNote(slot);
    switch (index.column()) {
        case kNoteColumn:
            if (role == Qt::DisplayRole) {
                // Note names use the Blank style; with names off, the plain note number is shown.
                return m_showNoteNames ? QString::fromStdString(
                                             editing::NoteName(editing::NoteNameStyle::Blank, note))
                                       : QString::number(note);
            }
            break;
        case kKeyColumn:
            if (role == Qt::DecorationRole)
                return m_keys[size_t(editing::KeyPictureForNote(note))];
            break;
        case kPathColumn:
            if (role == Qt::DisplayRole)
                return FromCore(m_bank.multisamplePath(size_t(m_multisample), slot));
            break;
        default:
            break;
    }
    return {};
}

void FilesGridModel::setMultisample(int m) {
    m_multisample = m;
    refreshAll();
}

void FilesGridModel::setShowNoteNames(bool on) {
    m_showNoteNames = on;
    refreshAll();
}

void FilesGridModel::refreshAll() {
    // No role list is given, so every role counts as changed, including the key pictures.
    emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1));
}

}  // namespace kb::gui
