// PreviewPlayer: plays one preview buffer on an audio output at 48 kHz, 16-bit, while the user
// holds the mouse button, and moves a plot's cursor with the device's processed position.
#pragma once

#include <QAudioDevice>
#include <QBuffer>
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

#include "ui/ui.h"

class QAudioSink;

namespace kb::gui {

class WavePlot;

class PreviewPlayer : public QObject {
    Q_OBJECT
public:
    // Audio errors are shown through `ui` with the title "Wave Error".
    explicit PreviewPlayer(ui::Ui& ui, QObject* parent = nullptr);
    ~PreviewPlayer() override;

    // The device to play on; a null device means the system's default output.
    void setDevice(const QAudioDevice& device) { m_device = device; }
    const QAudioDevice& device() const { return m_device; }

    // Plays `length` bytes of `data` (not copied: it must stay alive until stop or the end),
    // stopping what plays first; `plot` (may be null) shows the play cursor. False when nothing
    // could be played (no data, or the device refused the format: the error was shown).
    bool play(const uint8_t* data, size_t length, unsigned channels, WavePlot* plot);
    // Stops at once; the cursor is removed.
    void stop();
    bool playing() const { return m_sink != nullptr; }
    // Bytes the device has played so far (the sound server's playing position, which trails
    // what was handed to it by up to a buffer).
    qint64 processedBytes() const;

signals:
    void finished();

private:
    void onStateChanged();
    void onTick();
    void finish();

    ui::Ui& m_ui;
    QAudioDevice m_device;
    std::unique_ptr<QAudioSink> m_sink;
    QByteArray m_bytes;
    QBuffer m_buffer;
    QTimer m_cursorTimer;
    QElapsedTimer m_draining;  // valid from the last byte handed over to the end
    qint64 m_drainDeadline = 0;
    WavePlot* m_plot = nullptr;
    int m_bytesPerFrame = 2;
};

}  // namespace kb::gui
