// TStartScreen: the picture with a gauge shown while the application starts.
#pragma once

#include <QWidget>

namespace kb::gui {

class TStartScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 311;
    static constexpr int kHeight = 285;

    explicit TStartScreen(QWidget* parent = nullptr);

    void setPercent(int percent);  // clamped to 0..100; repaints at once
    int percent() const { return m_percent; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // A click on the picture closes the start screen.
    void mousePressEvent(QMouseEvent* event) override;

private:
    int m_percent = 0;
};

// The one start screen of the process (none before Show and after Close).
void StartScreenShow();
void StartScreenPercent(int percent);
void StartScreenClose();
TStartScreen* StartScreen();

}  // namespace kb::gui
