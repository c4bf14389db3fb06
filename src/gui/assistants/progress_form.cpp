/*
 * Shows a fixed-size, non-modal progress dialog with an upper label, a gauge and a lower label,
 * plus a Cancel button when the caller passes a flag for it. Each setter changes its widget first
 * and then goes through repaintSoon. That method paints at once at most every 16 ms and only
 * queues a paint otherwise, so a caller that keeps the event loop busy still sees progress. The
 * Cancel button only writes the caller's flag; the caller must poll it.
 */
#include "assistants/progress_form.h"

#include <algorithm>

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace kb::gui {

namespace {
constexpr int kRepaintIntervalMs = 16;
constexpr int kMargin = 8;
}  // namespace

QColor TProgressForm::gaugeColorForKind(char kind) {
    switch (kind) {
        case 'r':
            return QColor(0, 255, 255);
        case 'w':
            return QColor(255, 0, 0);
        default:
            return QColor(0, 255, 0);
    }
}

TProgressForm::TProgressForm(char kind, bool* cancelFlag, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint),
      m_gaugeColor(gaugeColorForKind(kind)),
      m_cancelFlag(cancelFlag) {
    setObjectName("TProgressForm");
    setWindowTitle("Please wait...");
    setModal(false);
    setFixedSize(kClientWidth, kClientHeight);

    // The three rows share the dialog width less both margins: 360 - 2 * 8 = 344 pixels.
    const int innerWidth = kClientWidth - 2 * kMargin;
    m_upper = new QLabel("Progress...", this);
    m_upper->setAlignment(Qt::AlignCenter);
    m_upper->setGeometry(kMargin, 4, innerWidth, 18);

    m_gauge = new QProgressBar(this);
    m_gauge->setRange(0, 100);
    m_gauge->setValue(0);
    m_gauge->setTextVisible(false);
    m_gauge->setGeometry(kMargin, 25, innerWidth, 18);
    m_gauge->setStyleSheet(
        QString("QProgressBar { border: 1px solid #808080; background: #ffffff; }"
                "QProgressBar::chunk { background-color: %1; }")
            .arg(m_gaugeColor.name()));

    m_lower = new QLabel(this);
    m_lower->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_lower->setGeometry(kMargin, 46, innerWidth, 18);

    m_cancel = new QPushButton("Cancel", this);
    // Centred horizontally: (360 - 80) / 2 = 140.
    m_cancel->setGeometry((kClientWidth - 80) / 2, 67, 80, 26);
    m_cancel->setVisible(cancelFlag != nullptr);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_cancelFlag)
            *m_cancelFlag = true;
    });

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centred on the primary screen's available area; with no screen the window keeps its
        // default position.
        move(screen->availableGeometry().center() - rect().center());
    }
    m_lastRepaint.start();
}

void TProgressForm::repaintSoon(QWidget* what) {
    // A hidden window is never painted, even though the text and value are already stored.
    if (!isVisible())
        return;
    // repaint() paints synchronously, which works while the event loop is blocked; update() only
    // queues a paint. Two calls 5 ms apart: the first repaints and restarts the timer, the second
    // only queues.
    if (m_lastRepaint.elapsed() >= kRepaintIntervalMs) {
        what->repaint();
        m_lastRepaint.restart();
    } else {
        what->update();
    }
}

void TProgressForm::setUpperText(const QString& text) {
    m_upper->setText(text);
    // The whole dialog is repainted for the upper text, but only the label for the lower text.
    repaintSoon(this);
}

void TProgressForm::setLowerText(const QString& text) {
    m_lower->setText(text);
    repaintSoon(m_lower);
}

void TProgressForm::setPercent(int percent) {
    const int clamped = std::clamp(percent, 0, 100);
    // Values that clamp to the current one cost no paint: with the gauge at 100, calls with 150
    // and then 120 both return here.
    if (clamped == m_gauge->value())
        return;
    m_gauge->setValue(clamped);
    repaintSoon(m_gauge);
}

QString TProgressForm::upperText() const {
    return m_upper->text();
}
QString TProgressForm::lowerText() const {
    return m_lower->text();
}
int TProgressForm::percent() const {
    return m_gauge->value();
}

}  // namespace kb::gui
