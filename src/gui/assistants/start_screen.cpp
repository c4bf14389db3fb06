/*
 * Draws a frameless, always-on-top start screen with a painted picture, a title and a progress
 * gauge. The free functions manage the single instance kept in g_startScreen. StartScreenShow
 * creates and paints it at once, StartScreenPercent moves the gauge, and StartScreenClose hides it
 * and schedules its deletion. A mouse click also closes it through StartScreenClose, so the
 * pointer is cleared on every path.
 */
#include "assistants/start_screen.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>

namespace kb::gui {

namespace {

// A QPointer becomes null by itself if the widget is destroyed, so the checks below never touch a
// deleted screen.
QPointer<TStartScreen> g_startScreen;

constexpr int kGaugeHeight = 14;
constexpr int kGaugeMargin = 12;
const QColor kGaugeBlue(40, 110, 255);
const QColor kGaugeDark(16, 20, 32);

// A keyboard under a waveform: what the program is about, drawn rather than shipped.
void drawPicture(QPainter& p, const QRect& area) {
    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0.0, QColor(20, 28, 60));
    sky.setColorAt(1.0, QColor(6, 8, 18));
    p.fillRect(area, sky);

    const int waveTop = area.top() + 70;
    const int waveHeight = 70;
    QPainterPath wave;
    for (int x = 0; x <= area.width(); ++x) {
        const double t = double(x) / area.width();
        // The envelope is 0 at t = 0, rises quickly through the second factor and then decays
        // through the first, like a struck note.
        const double envelope = std::exp(-2.2 * t) * (1.0 - std::exp(-40.0 * t));
        const double y = waveTop + waveHeight / 2.0 -
                         envelope * (waveHeight / 2.0 - 4) * std::sin(t * 2 * M_PI * 14.0);
        if (x == 0) {
            wave.moveTo(area.left() + x, y);
        } else {
            wave.lineTo(area.left() + x, y);
        }
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 200, 255), 2));
    p.drawPath(wave);

    const int keysTop = area.top() + 160;
    const int keysHeight = 60;
    const int whiteKeys = 14;
    // The 14 white keys share the width less 10 pixels on each side.
    const double keyWidth = double(area.width() - 20) / whiteKeys;
    p.setPen(QPen(QColor(30, 30, 30), 1));
    for (int k = 0; k < whiteKeys; ++k) {
        p.setBrush(QColor(236, 236, 230));
        p.drawRect(QRectF(area.left() + 10 + k * keyWidth, keysTop, keyWidth, keysHeight));
    }
    // The pattern repeats every seven white keys; the last white key never gets a black key
    // because the loop stops one short.
    static constexpr bool kHasBlackAfter[7] = {true, true, false, true, true, true, false};
    p.setBrush(QColor(20, 20, 24));
    for (int k = 0; k < whiteKeys - 1; ++k) {
        if (!kHasBlackAfter[k % 7])
            continue;
        // Each black key is centred on the edge between keys k and k + 1, since 0.68 + 0.64 / 2 =
        // 1.0, and it is 60% as tall as the white keys.
        p.drawRect(QRectF(area.left() + 10 + (k + 0.68) * keyWidth, keysTop, keyWidth * 0.64,
                          keysHeight * 0.6));
    }
}

}  // namespace

TStartScreen::TStartScreen(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("TStartScreen");
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kWidth, kHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void TStartScreen::setPercent(int percent) {
    m_percent = std::clamp(percent, 0, 100);
    // Painted synchronously, because startup work may not return to the event loop between
    // updates.
    if (isVisible())
        repaint();
}

void TStartScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    drawPicture(p, rect());

    QFont title = font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.2);
    p.setFont(title);
    p.setPen(QColor(235, 240, 255));
    p.drawText(QRect(0, 20, width(), 30), Qt::AlignCenter, "Korvalith Avrel VOXA Zavozid 3");

    const QRect gauge(kGaugeMargin, height() - kGaugeMargin - kGaugeHeight,
                      width() - 2 * kGaugeMargin, kGaugeHeight);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(70, 80, 110));
    p.setBrush(kGaugeDark);
    p.drawRect(gauge.adjusted(0, 0, -1, -1));
    // The fill width is the inner width scaled by the percent. For example, a 376-pixel gauge at
    // 50 fills (376 - 2) * 50 / 100 = 187 pixels.
    const int filled = (gauge.width() - 2) * m_percent / 100;
    p.fillRect(QRect(gauge.left() + 1, gauge.top() + 1, filled, gauge.height() - 2), kGaugeBlue);
}

void TStartScreen::mousePressEvent(QMouseEvent*) {
    StartScreenClose();
}

void StartScreenShow() {
    // Only one start screen exists at a time; a second call does nothing.
    if (g_startScreen)
        return;
    g_startScreen = new TStartScreen;
    g_startScreen->show();
    // The screen is painted and pending events are handled so that it appears before the caller's
    // blocking startup work begins.
    g_startScreen->repaint();
    QCoreApplication::processEvents();
}

void StartScreenPercent(int percent) {
    if (!g_startScreen)
        return;
    g_startScreen->setPercent(percent);
}

void StartScreenClose() {
    if (!g_startScreen)
        return;
    TStartScreen* screen = g_startScreen;
    // The pointer is cleared before hiding, so any call made meanwhile sees no screen; deleteLater
    // defers the deletion to the event loop.
    g_startScreen = nullptr;
    screen->hide();
    screen->deleteLater();
}

TStartScreen* StartScreen() {
    return g_startScreen;
}

}  // namespace kb::gui
