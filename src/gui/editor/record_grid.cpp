/*
 * Implements the record grid's row dragging and the helpers that build grids, drop-down lists and
 * captions. A left press on a row arms a drag, a move past the platform's start-drag distance
 * turns it into one, and from then on each move and each auto-scroll tick recomputes the drop row,
 * which paintEvent marks with a line. Release reports rowDragged with the model rows, and endDrag
 * clears all drag state.
 */
#include "editor/record_grid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QApplication>
#include <algorithm>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include "editor/bank_models.h"

namespace kb::gui {

namespace {

constexpr int kNumberColumnWidth = 64;
constexpr int kListMinimumCharacters = 22;
constexpr int kListVisibleItems = 24;
constexpr int kAutoScrollIntervalMs = 40;
constexpr int kDropLineWidth = 2;

}  // namespace

RecordGridView::RecordGridView(QWidget* parent) : QTableView(parent) {
    m_autoScroll = new QTimer(this);
    m_autoScroll->setInterval(kAutoScrollIntervalMs);
    // A drag held above or below the rows scrolls the grid one row per tick.
    connect(m_autoScroll, &QTimer::timeout, this, [this] {
        QScrollBar* bar = verticalScrollBar();
        // m_lastY is the last move's y; since no move event arrives while the mouse holds still
        // outside the viewport, the timer keeps scrolling on its own.
        if (m_lastY < 0)
            bar->setValue(bar->value() - 1);
        else if (m_lastY >= viewport()->height())
            bar->setValue(bar->value() + 1);
        else
            return;
        // The same y is reused after the scroll, so the drop row follows the rows now at the edge.
        updateDropRow(m_lastY);
    });
}

void RecordGridView::mousePressEvent(QMouseEvent* event) {
    // Clears any drag left from an earlier press before the base class handles selection.
    endDrag();
    QTableView::mousePressEvent(event);
    if (m_rowDragEnabled && event->button() == Qt::LeftButton) {
        // -1 when the press hits no row; mouseMoveEvent then never starts a drag.
        m_dragFrom = rowAt(int(event->position().y()));
        m_pressAt = event->position().toPoint();
    }
}

void RecordGridView::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragFrom < 0 || !(event->buttons() & Qt::LeftButton)) {
        QTableView::mouseMoveEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    if (!m_dragging) {
        // Below the threshold the move is swallowed, so the selection does not follow the pointer
        // while a drag may still start.
        if ((at - m_pressAt).manhattanLength() < QApplication::startDragDistance()) {
            return;
        }
        m_dragging = true;
        viewport()->setCursor(Qt::ClosedHandCursor);
        // The timer runs only while dragging; endDrag stops it.
        m_autoScroll->start();
    }
    m_lastY = at.y();
    updateDropRow(m_lastY);
}

void RecordGridView::mouseReleaseEvent(QMouseEvent* event) {
    // A release without a drag, or of another button, forgets the pressed row and behaves
    // normally.
    if (!m_dragging || event->button() != Qt::LeftButton) {
        m_dragFrom = -1;
        QTableView::mouseReleaseEvent(event);
        return;
    }
    updateDropRow(int(event->position().y()));
    // Copied before endDrag resets both to -1.
    const int from = m_dragFrom;
    const int to = m_dropRow;
    endDrag();
    QTableView::mouseReleaseEvent(event);
    // Dropping a row on itself reports nothing.
    if (from >= 0 && to >= 0 && from != to)
        emit rowDragged(from, to);
}

void RecordGridView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    if (!m_dragging || m_dropRow < 0)
        return;
    QPainter p(viewport());
    // The line goes over the drop row when moving up and under it when moving down. Example: from
    // row 2 to row 5 it sits under row 5; from 5 to 2 over row 2.
    const int y = rowViewportPosition(m_dropRow) + (m_dropRow > m_dragFrom ? rowHeight(m_dropRow) : 0);
    p.fillRect(QRect(0, y - kDropLineWidth / 2, viewport()->width(), kDropLineWidth), Qt::black);
}

void RecordGridView::updateDropRow(int y) {
    const int rows = model() ? model()->rowCount() : 0;
    // Clamping lets rowAt find the edge row while the pointer is outside the viewport.
    int row = rowAt(std::clamp(y, 0, viewport()->height() - 1));
    // Still -1 means past the last row or above the first, and the nearer end is taken. Example:
    // five rows filling half the viewport with y below them gives row 4. An empty model keeps -1.
    if (row < 0 && rows > 0)
        row = y < 0 ? 0 : rows - 1;
    // Repaints only when the drop row changes.
    if (row != m_dropRow) {
        m_dropRow = row;
        viewport()->update();
    }
}

void RecordGridView::endDrag() {
    // Cursor and line are reset only if a drag really began.
    if (m_dragging) {
        viewport()->unsetCursor();
        viewport()->update();
    }
    m_autoScroll->stop();
    m_dragging = false;
    m_dragFrom = -1;
    m_dropRow = -1;
}

RecordGridView* CreateRecordGrid(RecordGridModel* model) {
    auto* grid = new RecordGridView;
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(false);
    grid->setCornerButtonEnabled(false);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row height: the font height plus 6 pixels.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->setColumnWidth(kNumberColumn, kNumberColumnWidth);
    QPalette colours = grid->palette();
    colours.setColor(QPalette::Base, kGridCellColour);
    colours.setColor(QPalette::Highlight, kGridSelectedColour);
    colours.setColor(QPalette::HighlightedText, Qt::white);
    grid->setPalette(colours);
    grid->setCurrentIndex(model->index(0, kNameColumn));
    return grid;
}

QComboBox* CreateRecordList(QAbstractItemModel* model) {
    auto* list = new QComboBox;
    // Width comes from 22 characters instead of measuring every entry of the shared model.
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(kListMinimumCharacters);
    list->setMaxVisibleItems(kListVisibleItems);
    if (auto* view = qobject_cast<QListView*>(list->view()))
        view->setUniformItemSizes(true);
    list->setModel(model);
    return list;
}

QLabel* CreateCaption(const QString& text) {
    auto* caption = new QLabel(text);
    caption->setTextFormat(Qt::PlainText);  // "<<  COPY  <<" is no markup
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    return caption;
}

}  // namespace kb::gui
