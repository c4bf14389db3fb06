// WavePlot: the waveform overview of the preview sample, with its zoom and the play cursor.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "audio/wave_plot_data.h"

namespace kb::gui {

class WavePlot : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 628;
    static constexpr int kHeight = 88;

    explicit WavePlot(QWidget* parent = nullptr);

    // Keeps the buffer (not owned: it must stay alive until the next SetData or ShowText) and
    // draws it.
    void SetData(const uint8_t* data, size_t lengthBytes, bool stereo);
    // A text instead of a waveform; the plot has no data afterwards.
    void ShowText(const QString& text);
    void Zoom(bool up);
    QString ZoomText() const;
    unsigned zoom() const { return m_zoom; }
    // Moves the play cursor to byte position `p`; a position outside the data removes it.
    void SetCursor(uint64_t p);

    bool hasData() const { return m_hasData; }
    int cursorColumn() const { return m_cursor; }
    const QImage& image() const { return m_image; }

signals:
    void zoomChanged(const QString& zoomText);
    // The left mouse button went down on the plot, or came up again: play while it is held.
    void pressed();
    void released();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    QSize sizeHint() const override { return {kWidth, kHeight}; }

private:
    void draw();

    QImage m_image;
    const uint8_t* m_data = nullptr;
    size_t m_length = 0;
    bool m_stereo = false;
    audio::PlotSummary m_summary;
    unsigned m_zoom = 0;
    bool m_hasData = false;
    int m_cursor = -1;
    std::vector<QRgb> m_saved;  // the cursor column's pixels before the cursor was drawn
};

}  // namespace kb::gui
