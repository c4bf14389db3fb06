#include "audio/preview_player.h"

#include <algorithm>

#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

#include "audio/wave_plot.h"

namespace kb::gui {

namespace {

QString errorText(QAudio::Error error) {
    switch (error) {
        case QAudio::NoError:
            return "No error";
        case QAudio::OpenError:
            return "The audio device could not be opened";
        case QAudio::IOError:
            return "An error occurred while writing to the audio device";
        case QAudio::UnderrunError:
            return "Audio data was not delivered to the device fast enough";
        case QAudio::FatalError:
            return "The audio device is not usable";
    }
    return "Unknown audio error";
}

}  // namespace

PreviewPlayer::PreviewPlayer(ui::Ui& ui, QObject* parent) : QObject(parent), m_ui(ui) {
    // The cursor follows the device's processed position: a window timer at the display's rate
    // moves it, so the plot is only ever touched on the window thread and needs no lock (the
    // sink has no position notification of its own, and a thread would gain nothing: the
    // position is a cheap query and the cursor is drawn at the display's rate anyway).
    m_cursorTimer.setInterval(15);
    connect(&m_cursorTimer, &QTimer::timeout, this, [this] { onTick(); });
}

PreviewPlayer::~PreviewPlayer() { stop(); }

qint64 PreviewPlayer::processedBytes() const {
    if (!m_sink) return 0;
    // processedUSecs is the sound server's playing position; at 48 kHz one frame is 1/48 ms.
    const qint64 frames = m_sink->processedUSecs() * 48000 / 1000000;
    return frames * m_bytesPerFrame;
}

bool PreviewPlayer::play(const uint8_t* data, size_t length, unsigned channels, WavePlot* plot) {
    stop();
    if (length == 0 || data == nullptr) return false;
    QAudioFormat format;
    format.setSampleRate(48000);
    format.setChannelCount(channels == 2 ? 2 : 1);
    format.setSampleFormat(QAudioFormat::Int16);
    const QAudioDevice device = m_device.isNull() ? QMediaDevices::defaultAudioOutput() : m_device;
    if (device.isNull() || !device.isFormatSupported(format)) {
        m_ui.Error("Wave Error", device.isNull() ? "No audio output device found"
                                                 : "The audio device does not accept 48000 Hz 16-bit PCM");
        return false;
    }
    m_bytesPerFrame = format.bytesPerFrame();
    m_bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
    m_buffer.setBuffer(&m_bytes);
    m_buffer.open(QIODevice::ReadOnly);
    m_sink = std::make_unique<QAudioSink>(device, format);
    // The whole sample is one buffer; a larger device buffer than the default keeps a busy
    // window thread from starving it.
    m_sink->setBufferSize(format.bytesForDuration(200000));
    connect(m_sink.get(), &QAudioSink::stateChanged, this, [this] { onStateChanged(); });
    m_plot = plot;
    m_sink->start(&m_buffer);
    if (m_sink->error() != QAudio::NoError) {
        const QString text = errorText(m_sink->error());
        finish();
        m_ui.Error("Wave Error", text.toStdString());
        return false;
    }
    m_cursorTimer.start();
    return true;
}

void PreviewPlayer::onStateChanged() {
    if (!m_sink) return;
    const QAudio::State state = m_sink->state();
    const QAudio::Error error = m_sink->error();
    if (state == QAudio::IdleState && m_buffer.atEnd() &&
        (error == QAudio::NoError || error == QAudio::UnderrunError)) {
        // Every byte has been handed to the sound server, which still holds up to a buffer of
        // them: the end comes when the played position reaches the length (the cursor timer
        // looks), or after that time and some slack should the position stop moving.
        const qint64 left = std::max<qint64>(m_bytes.size() - processedBytes(), 0);
        m_drainDeadline = left * 1000 / (48000 * m_bytesPerFrame) + 250;
        m_draining.start();
        return;
    }
    if (state == QAudio::IdleState && error == QAudio::UnderrunError) return;  // fed again soon
    if (state == QAudio::IdleState || state == QAudio::StoppedState) {
        const bool failed = error != QAudio::NoError;
        finish();
        if (failed) m_ui.Error("Wave Error", errorText(error).toStdString());
    }
}

void PreviewPlayer::onTick() {
    if (!m_sink) return;
    const qint64 played = processedBytes();
    if (m_draining.isValid() && (played >= m_bytes.size() || m_draining.hasExpired(m_drainDeadline))) {
        finish();
        return;
    }
    if (m_plot) m_plot->SetCursor(static_cast<uint64_t>(played));
}

void PreviewPlayer::stop() {
    if (m_sink) finish();
}

void PreviewPlayer::finish() {
    m_cursorTimer.stop();
    m_draining.invalidate();
    if (m_plot) m_plot->SetCursor(UINT64_MAX);
    m_plot = nullptr;
    if (m_sink) {
        std::unique_ptr<QAudioSink> sink = std::move(m_sink);
        sink->disconnect(this);
        sink->stop();
    }
    m_buffer.close();
    m_bytes.clear();
    emit finished();
}

}  // namespace kb::gui
