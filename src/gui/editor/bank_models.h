// Table and list models over the records of a Bank. They read the bank directly: data() is
// O(1), nothing is copied, and a refresh is a ranged dataChanged, never a reset.
#pragma once

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QStringList>
#include <functional>

#include "bank/bank.h"

namespace kb::gui {

// Columns of the record grids: the number label, then the record's name.
enum GridColumn { kNumberColumn = 0, kNameColumn, kGridColumnCount };

// A grid of one record per row: column 0 the record's display number, column 1 its name.
class RecordGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // `bank` must outlive the model.
    RecordGridModel(const bank::Bank& bank, QStringList headers, QObject* parent = nullptr);

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Makes the name column editable: an edited cell's text goes to `editor` with the row's
    // record number, which stores it (the model itself never writes to the bank).
    using NameEditor = std::function<void(int record, const QString& text)>;
    void setNameEditor(NameEditor editor) { m_nameEditor = std::move(editor); }

    // Tells the views that every name may have changed (the labels never change).
    void refreshNames();
    // Tells the views that the name of one row may have changed.
    void refreshRow(int row);
    // How many times refreshNames ran: the views were asked to redraw the whole grid.
    int refreshCount() const { return m_refreshCount; }

    // The record number shown in `row`.
    virtual int recordForRow(int row) const { return row; }
    virtual int rowForRecord(int record) const { return record; }

protected:
    virtual QString label(int row) const = 0;
    virtual QString name(int row) const = 0;
    const bank::Bank& bank() const { return m_bank; }

private:
    const bank::Bank& m_bank;
    QStringList m_headers;
    NameEditor m_nameEditor;
    int m_refreshCount = 0;
};

// Presets 0000..9999 with their full 32-character names.
class PresetGridModel : public RecordGridModel {
    Q_OBJECT
public:
    explicit PresetGridModel(const bank::Bank& bank, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;

protected:
    QString label(int row) const override;
    QString name(int row) const override;
};

// Sounds 0000..9999. The sound grid and the two sound-manager grids differ only in headers.
class SoundGridModel : public RecordGridModel {
    Q_OBJECT
public:
    SoundGridModel(const bank::Bank& bank, QStringList headers, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;

protected:
    QString label(int row) const override;
    QString name(int row) const override;
};

// Multisamples MS0001..MS9999: row r shows multisample r + 1 (record 0 is never offered).
class MultisampleGridModel : public RecordGridModel {
    Q_OBJECT
public:
    explicit MultisampleGridModel(const bank::Bank& bank, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int recordForRow(int row) const override { return row + 1; }
    int rowForRecord(int record) const override { return record - 1; }

protected:
    QString label(int row) const override;
    QString name(int row) const override;
};

// A one-column list shared by many drop-down lists, so that eight (or twenty) lists of 10,000
// entries cost one model.
class RecordListModel : public QAbstractListModel {
    Q_OBJECT
public:
    RecordListModel(const bank::Bank& bank, QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void refreshNames();
    int refreshCount() const { return m_refreshCount; }

protected:
    virtual QString text(int row) const = 0;
    const bank::Bank& bank() const { return m_bank; }

private:
    const bank::Bank& m_bank;
    int m_refreshCount = 0;
};

// Item i = sound i, "%04d %s".
class SoundListModel : public RecordListModel {
    Q_OBJECT
public:
    using RecordListModel::RecordListModel;
    int rowCount(const QModelIndex& parent = {}) const override;

protected:
    QString text(int row) const override;
};

// Item 0 "No Multisample", item k = multisample k, "MS%04d %s".
class MultisampleListModel : public RecordListModel {
    Q_OBJECT
public:
    using RecordListModel::RecordListModel;
    int rowCount(const QModelIndex& parent = {}) const override;

protected:
    QString text(int row) const override;
};

}  // namespace kb::gui
