/*
 * Implements the record grids and the shared drop-down lists over a Bank. Every cell is computed
 * at display time from the subclass's label/name or text override, which reads the bank directly,
 * so a view always shows the bank's current names. Edits go out through the NameEditor callback,
 * and the model then only signals that the cell changed. The refresh methods emit ranged
 * dataChanged after the bank changed elsewhere. The multisample grid shifts rows by one to skip
 * record 0, while the multisample list keeps record 0 as its "No Multisample" entry.
 */
#include "editor/bank_models.h"

#include "app/core_text.h"

namespace kb::gui {

RecordGridModel::RecordGridModel(const bank::Bank& bank, QStringList headers, QObject* parent)
    : QAbstractTableModel(parent), m_bank(bank), m_headers(std::move(headers)) {}

int RecordGridModel::columnCount(const QModelIndex& parent) const {
    // The grids are flat tables, so only the invisible root has columns; a valid parent would be a
    // cell asking for children.
    return parent.isValid() ? 0 : kGridColumnCount;
}

QVariant RecordGridModel::data(const QModelIndex& index, int role) const {
    // rowCount() is the subclass's fixed count; the bound check keeps an out-of-range index away
    // from label/name, which index the bank by row.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // The edit role is answered only for the name column, so an editor opens holding the current
    // name; the number column gives no edit value.
    if (role == Qt::DisplayRole || (role == Qt::EditRole && index.column() == kNameColumn)) {
        return index.column() == kNumberColumn ? label(index.row()) : name(index.row());
    }
    return {};
}

Qt::ItemFlags RecordGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Without a name editor the grid stays read-only, and setData refuses edits for the same
    // reason.
    if (m_nameEditor && index.isValid() && index.column() == kNameColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

bool RecordGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!m_nameEditor || role != Qt::EditRole || !index.isValid() || index.column() != kNameColumn)
        return false;
    // The row is mapped to its record first, so in the multisample grid row 0 edits record 1. The
    // text is not stored here: the next data() call shows whatever the editor wrote to the bank.
    m_nameEditor(recordForRow(index.row()), value.toString());
    emit dataChanged(index, index, {Qt::DisplayRole});
    return true;
}

QVariant RecordGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    // Horizontal sections past the header list give an empty QVariant; vertical headers reuse the
    // row label, e.g. "0042" for row 42.
    if (orientation == Qt::Horizontal)
        return section < m_headers.size() ? m_headers[section] : QVariant();
    return label(section);
}

void RecordGridModel::refreshNames() {
    // Counted before the empty check, so it counts calls, not emitted signals.
    ++m_refreshCount;
    // With no rows, index(rowCount() - 1, ...) would be invalid.
    if (rowCount() == 0)
        return;
    emit dataChanged(index(0, kNameColumn), index(rowCount() - 1, kNameColumn), {Qt::DisplayRole});
}

void RecordGridModel::refreshRow(int row) {
    // Out-of-range rows are ignored without a signal.
    if (row < 0 || row >= rowCount())
        return;
    emit dataChanged(index(row, kNameColumn), index(row, kNameColumn), {Qt::DisplayRole});
}

PresetGridModel::PresetGridModel(const bank::Bank& bank, QObject* parent)
    : RecordGridModel(bank, {"Number", "Preset Name (32 chars)"}, parent) {}

int PresetGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(bank::kPresetCount);
}

QString PresetGridModel::label(int row) const {
    // Zero-padded to four digits: row 7 shows "0007".
    return QString::asprintf("%04u", unsigned(row));
}

QString PresetGridModel::name(int row) const {
    return FromRecordText(bank().presetAt(size_t(row)).name());
}

SoundGridModel::SoundGridModel(const bank::Bank& bank, QStringList headers, QObject* parent)
    : RecordGridModel(bank, std::move(headers), parent) {}

int SoundGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(bank::kSoundCount);
}

QString SoundGridModel::label(int row) const {
    return QString::asprintf("%04u", unsigned(row));
}

QString SoundGridModel::name(int row) const {
    return FromRecordText(bank::SoundNameToText(bank(), size_t(row)));
}

MultisampleGridModel::MultisampleGridModel(const bank::Bank& bank, QObject* parent)
    : RecordGridModel(bank, {"MS Num", "MS Name (16 chars)"}, parent) {}

int MultisampleGridModel::rowCount(const QModelIndex& parent) const {
    // One row fewer than there are records, because record 0 is skipped and row r shows record r +
    // 1.
    return parent.isValid() ? 0 : int(bank::kMultisampleCount) - 1;
}

QString MultisampleGridModel::label(int row) const {
    // Uses the record, not the row: row 0 shows "MS0001".
    return QString::asprintf("MS%04d", recordForRow(row));
}

QString MultisampleGridModel::name(int row) const {
    return FromRecordText(bank::MultisampleNameToText(bank(), size_t(recordForRow(row))));
}

RecordListModel::RecordListModel(const bank::Bank& bank, QObject* parent)
    : QAbstractListModel(parent), m_bank(bank) {}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
    // Only DisplayRole is served, which drop-down lists use for both the pop-up and the shown
    // item.
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole)
        return {};
    return text(index.row());
}

void RecordListModel::refreshNames() {
    ++m_refreshCount;
    if (rowCount() == 0)
        return;
    emit dataChanged(index(0), index(rowCount() - 1), {Qt::DisplayRole});
}

int SoundListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(bank::kSoundCount);
}

QString SoundListModel::text(int row) const {
    // Row 12 gives "0012 " followed by the sound's name.
    return QString::asprintf("%04d ", row) +
           FromRecordText(bank::SoundNameToText(bank(), size_t(row)));
}

int MultisampleListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(bank::kMultisampleCount);
}

QString MultisampleListModel::text(int row) const {
    // The list has one entry per record, unlike the grid, so row k is multisample k directly and
    // row 0 needs its own text.
    if (row == 0)
        return QStringLiteral("No Multisample");
    return QString::asprintf("MS%04d ", row) +
           FromRecordText(bank::MultisampleNameToText(bank(), size_t(row)));
}

}  // namespace kb::gui
