/*
 * Dialog that shows where automatic placement by name would put a list of WAV files before
 * anything is changed. Its criterion and transposition combo boxes feed PlanPlacement. recompute()
 * refills a table with one row per slot, a list of files that match no slot, and a summary line,
 * and runs again whenever either combo changes. After Apply, the caller reads criterion() and
 * transposition() to run the real placement.
 */
#include "editor/placement_preview.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/core_text.h"

namespace kb::gui {

namespace {

// The order must follow PlacementCriterion's integer values, because the combo index is cast
// straight to and from the enum.
const char* const kCriterionCaptions[] = {"Note number (\" 060\")", "Note name (\"C 5\")",
                                          "Note name (\"C5\")", "Note name (\"c5\", b for Si)"};
// Stored as each combo item's data; the item chosen at start is the one whose
// PlacementTransposition equals the encoded value passed in.
constexpr int kTranspositions[] = {-48, -36, -24, -12, 0, 12, 24, 36, 48};
// Background of every cell in a slot row that more than one file matches.
const QColor kContestedColour(0xFF, 0xD0, 0xA0);

}  // namespace

TPlacementPreviewForm::TPlacementPreviewForm(QStringList files,
                                             editing::PlacementCriterion criterion,
                                             uint8_t transposition, QWidget* parent)
    : QDialog(parent), m_files(std::move(files)) {
    setObjectName("TPlacementPreviewForm");
    setWindowTitle("Preview AUTO position by NAME");
    // m_paths runs parallel to m_files, so the file indices in the plan address both lists.
    for (const QString& f : m_files) m_paths.push_back(ToCorePath(f));

    auto* layout = new QVBoxLayout(this);
    auto* options = new QHBoxLayout;
    options->addWidget(new QLabel("Criteria:"));
    m_criterion = new QComboBox;
    for (const char* caption : kCriterionCaptions) m_criterion->addItem(caption);
    m_criterion->setCurrentIndex(int(criterion));
    options->addWidget(m_criterion);
    options->addWidget(new QLabel("Transpose:"));
    m_transposition = new QComboBox;
    for (int t : kTranspositions) {
        m_transposition->addItem(t > 0 ? QString("+%1").arg(t) : QString::number(t), t);
        // When no entry matches, the combo stays on its first item, which QComboBox selects on the
        // first addItem.
        if (editing::PlacementTransposition(t) == transposition)
            m_transposition->setCurrentIndex(m_transposition->count() - 1);
    }
    options->addWidget(m_transposition);
    options->addStretch(1);
    layout->addLayout(options);

    m_summary = new QLabel;
    layout->addWidget(m_summary);

    auto* lists = new QHBoxLayout;
    m_slots = new QTableWidget(int(bank::kSlotsPerMultisample), kColumnCount);
    m_slots->setHorizontalHeaderLabels({"Slot", "Note", "Looks for", "File"});
    m_slots->verticalHeader()->hide();
    m_slots->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_slots->verticalHeader()->setDefaultSectionSize(m_slots->fontMetrics().height() + 4);
    m_slots->horizontalHeader()->setStretchLastSection(true);
    m_slots->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_slots->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_slots->setColumnWidth(kSlotColumn, 44);
    m_slots->setColumnWidth(kNoteColumn, 52);
    m_slots->setColumnWidth(kKeyColumn, 80);
    lists->addWidget(m_slots, 3);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel("Files that match no slot:"));
    m_unmatched = new QListWidget;
    right->addWidget(m_unmatched);
    lists->addLayout(right, 1);
    layout->addLayout(lists, 1);

    auto* buttons = new QDialogButtonBox;
    buttons->addButton("Apply", QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Connected only after the table and summary exist, so the setCurrentIndex calls above cannot
    // trigger recompute early; the first plan is computed explicitly below.
    connect(m_criterion, &QComboBox::currentIndexChanged, this, [this] { recompute(); });
    connect(m_transposition, &QComboBox::currentIndexChanged, this, [this] { recompute(); });
    resize(900, 640);
    recompute();
}

// The combo index is cast straight to the enum, relying on the caption order.
editing::PlacementCriterion TPlacementPreviewForm::criterion() const {
    return editing::PlacementCriterion(m_criterion->currentIndex());
}

uint8_t TPlacementPreviewForm::transposition() const {
    return editing::PlacementTransposition(m_transposition->currentData().toInt())
        .value_or(editing::kDefaultPlacementTransposition);
}

// Replans every slot from scratch. setItem replaces each earlier cell, and the unmatched list is
// cleared before it is refilled.
void TPlacementPreviewForm::recompute() {
    m_plan = editing::PlanPlacement(m_paths, criterion(), transposition());
    size_t filled = 0;
    for (size_t s = 0; s < bank::kSlotsPerMultisample; ++s) {
        const auto& matches = m_plan.matches[s];
        const auto cell = [&](int column, const QString& text) {
            auto* item = new QTableWidgetItem(text);
            if (matches.size() > 1)
                item->setBackground(kContestedColour);
            m_slots->setItem(int(s), column, item);
        };
        cell(kSlotColumn, QString::number(s));
        cell(kNoteColumn, QString::fromStdString(editing::NoteName(editing::NoteNameStyle::Blank,
                                                                   editing::SlotNote(s))));
        // The key is shown in quotes so leading or trailing spaces stay visible.
        cell(kKeyColumn, "\"" + QString::fromStdString(m_plan.keys[s]) + "\"");
        QString file;
        if (!matches.empty()) {
            ++filled;
            // The last match is shown as the file that takes the slot, and earlier matches are
            // listed after it. For matches {2, 7}, the cell shows file 7 followed by "(over " and
            // file 2's name, on a highlighted row.
            file = QFileInfo(m_files[qsizetype(matches.back())]).fileName();
            if (matches.size() > 1) {
                QStringList losers;
                for (size_t i = 0; i + 1 < matches.size(); ++i)
                    losers << QFileInfo(m_files[qsizetype(matches[i])]).fileName();
                file += "   (over " + losers.join(", ") + ")";
            }
        }
        cell(kFileColumn, file);
    }
    m_unmatched->clear();
    for (size_t i : m_plan.unmatched)
        m_unmatched->addItem(QFileInfo(m_files[qsizetype(i)]).fileName());
    // filled counts slots with at least one match, while the match count and the contested slots
    // come from the plan itself.
    m_summary->setText(
        QString(
            "%1 files: %2 slots filled, %3 matches, %4 slots contested, %5 files match no slot.")
            .arg(m_files.size())
            .arg(filled)
            .arg(m_plan.matchCount)
            .arg(m_plan.contested.size())
            .arg(m_plan.unmatched.size()));
}

}  // namespace kb::gui
