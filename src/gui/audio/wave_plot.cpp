/*
 * WavePlot draws everything into a fixed-size off-screen RGB32 image, and paintEvent only copies
 * that image to the widget. SetData builds an audio::PlotSummary once per load, and draw() renders
 * its lanes at the current zoom, with the frame count and duration at the right edge. ShowText
 * replaces the image with a centred message and drops the data. The play cursor is painted
 * straight into the image as one white column; the pixels it covers are saved in m_saved and
 * written back when it moves. For that reason every full redraw resets m_cursor.
 */
#include "audio/wave_plot.h"

#include <QMouseEvent>
#include <QPainter>
#include <span>

namespace kb::gui {

namespace {

const QColor kBackground(208, 208, 208);
const QColor kCentreLine(128, 128, 128);
const QColor kGuideLine(192, 192, 192);
const QColor kWaveform(64, 64, 223);
const QColor kText(255, 255, 0);
const QColor kMessageBackground(240, 240, 240);
const QColor kMessageText(128, 128, 128);
const QRgb kCursor = qRgb(255, 255, 255);

}  // namespace

WavePlot::WavePlot(QWidget* parent)
    : QWidget(parent), m_image(kWidth, kHeight, QImage::Format_RGB32), m_saved(kHeight) {
    setFixedSize(kWidth, kHeight);
    m_image.fill(kMessageBackground);
}

void WavePlot::SetData(const uint8_t* data, size_t lengthBytes, bool stereo) {
    m_data = data;
    m_length = lengthBytes;
    m_stereo = stereo;
    // The summary is computed once here, so a zoom change redraws without scanning the bytes
    // again.
    m_summary = audio::PlotSummary(std::span<const uint8_t>(data, lengthBytes), stereo ? 2 : 1);
    m_cursor = -1;
    m_hasData = true;
    draw();
}

void WavePlot::ShowText(const QString& text) {
    m_image.fill(kMessageBackground);
    QPainter p(&m_image);
    p.setPen(kMessageText);
    const int textWidth = p.fontMetrics().horizontalAdvance(text);
    // The text is centred horizontally; vertically, its line starts 9 px above the middle: with
    // kHeight 88 the top is at 35 and the baseline at 35 plus the ascent.
    p.drawText(kWidth / 2 - textWidth / 2, kHeight / 2 - 9 + p.fontMetrics().ascent(), text);
    p.end();
    m_hasData = false;
    // With no data, SetCursor computes column -1, so a cursor is never drawn over the message.
    m_data = nullptr;
    m_length = 0;
    // The fill above already overwrote any cursor column, so it is dropped here instead of being
    // restored.
    m_cursor = -1;
    update();
}

void WavePlot::Zoom(bool up) {
    const unsigned before = m_zoom;
    // The zoom stays within 0..audio::kPlotMaxZoom; at a limit the early return skips both the
    // redraw and the signal.
    if (up && m_zoom < audio::kPlotMaxZoom) ++m_zoom;
    if (!up && m_zoom > 0) --m_zoom;
    if (m_zoom == before) return;
    // Without data only the zoom level changes; the next SetData draws at that level.
    if (m_hasData) draw();
    emit zoomChanged(ZoomText());
}

QString WavePlot::ZoomText() const { return QString::fromStdString(audio::ZoomText(m_zoom)); }

void WavePlot::draw() {
    const int w = kWidth;
    const int h = kHeight;
    // One lane is expected per channel, each with w entries of up and down pixel extents; stereo
    // reads lanes[1].
    const std::vector<audio::PlotLane> lanes = audio::ComputePlotColumns(m_summary, w, h, m_zoom);
    m_image.fill(kBackground);
    QPainter p(&m_image);
    if (!m_stereo) {
        p.setPen(kGuideLine);
        // In mono the guides sit at the quarter heights: with h = 88 the centre is 44 and the
        // guides are 22 and 66.
        p.drawLine(0, h / 2 - h / 4, w - 1, h / 2 - h / 4);
        p.drawLine(0, h / 2 + h / 4, w - 1, h / 2 + h / 4);
        p.setPen(kCentreLine);
        p.drawLine(0, h / 2, w - 1, h / 2);
        p.setPen(kWaveform);
        for (int x = 0; x < w; ++x) {
            p.drawLine(x, h / 2 - lanes[0].up[static_cast<size_t>(x)], x, h / 2 + lanes[0].down[static_cast<size_t>(x)]);
        }
    } else {
        // In stereo the left lane is centred at 22 and the right at 66; the guides are cL/2 = 11
        // px either side of each, at 11, 33, 55 and 77.
        const int cL = h / 2 - h / 4;
        const int cR = h / 2 + h / 4;
        p.setPen(kGuideLine);
        for (int c : {cL, cR}) {
            p.drawLine(0, c - cL / 2, w - 1, c - cL / 2);
            p.drawLine(0, c + cL / 2, w - 1, c + cL / 2);
        }
        p.setPen(kCentreLine);
        p.drawLine(0, h / 2, w - 1, h / 2);
        p.drawLine(0, cL, w - 1, cL);
        p.drawLine(0, cR, w - 1, cR);
        p.setPen(kWaveform);
        for (int x = 0; x < w; ++x) {
            const auto i = static_cast<size_t>(x);
            p.drawLine(x, cL - lanes[0].up[i], x, cL + lanes[0].down[i]);
            p.drawLine(x, cR - lanes[1].up[i], x, cR + lanes[1].down[i]);
        }
    }
    const uint64_t n = m_summary.frames();
    const QString count = QString::number(n);
    const QString duration = QString::fromStdString(audio::FormatDuration(n));
    p.setPen(kText);
    const QFontMetrics fm = p.fontMetrics();
    // The frame count goes at the top right and the duration at the bottom right, each 4 px from
    // the edge.
    p.drawText(w - 4 - fm.horizontalAdvance(count), 3 + fm.ascent(), count);
    p.drawText(w - 4 - fm.horizontalAdvance(duration), h - 15 + fm.ascent(), duration);
    p.end();
    // The freshly filled image has no cursor, so writing back the saved pixels would paint stale
    // ones.
    m_cursor = -1;
    update();
}

void WavePlot::SetCursor(uint64_t position) {
    // When there is no data, or CursorColumn returns a negative column, the cursor is removed.
    const int x = m_hasData ? audio::CursorColumn(position, m_length, kWidth) : -1;
    // The same column means nothing needs repainting.
    if (x == m_cursor) return;
    const auto restore = [&] {
        if (m_cursor < 0) return;
        for (int y = 0; y < kHeight; ++y) m_image.setPixel(m_cursor, y, m_saved[static_cast<size_t>(y)]);
        update(m_cursor, 0, 1, kHeight);
    };
    if (x < 0) {
        restore();
        m_cursor = -1;
        return;
    }
    // The new column is saved into scratch rather than m_saved, because restore() still needs
    // m_saved to put back the old column.
    std::vector<QRgb> scratch(kHeight);
    for (int y = 0; y < kHeight; ++y) scratch[static_cast<size_t>(y)] = m_image.pixel(x, y);
    for (int y = 0; y < kHeight; ++y) m_image.setPixel(x, y, kCursor);
    restore();
    m_saved = std::move(scratch);
    m_cursor = x;
    update(x, 0, 1, kHeight);
}

void WavePlot::mousePressEvent(QMouseEvent* event) {
    // Only the button is checked, not the modifiers.
    if (event->button() == Qt::LeftButton) emit pressed();
}

void WavePlot::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit released();
}

void WavePlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, m_image);
}

}  // namespace kb::gui
