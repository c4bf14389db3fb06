// PreviewSlot: the sample under a page's cursor, loaded into that page's plot and played while
// the user holds the left button on the plot, or on a grid row with Ctrl held.
#pragma once

#include <QAudioDevice>
#include <QObject>
#include <functional>

#include "audio/preview.h"
#include "ui/ui.h"

class QAbstractItemView;

namespace kb::gui {

class PreviewPlayer;
class WavePlot;

// The Settings menu's preview choices, asked for at each load and play. Empty functions mean
// WAV files, no zeroed first frame and the system's default output.
struct PreviewSettings {
    std::function<audio::PreviewSource()> source;
    std::function<bool()> firstSampleAtZero;
    // A null device stands for the system's default output.
    std::function<QAudioDevice()> outputDevice;
};

class PreviewSlot : public QObject {
    Q_OBJECT
public:
    PreviewSlot(ui::Ui& ui, PreviewSettings settings, WavePlot* plot, QObject* parent = nullptr);

    // Stops what plays, then loads the request (its source is taken from the settings) and shows
    // the waveform or the reason it cannot be loaded in the plot.
    void load(audio::PreviewRequest request);
    // Plays the loaded preview from its start; nothing when it is empty.
    void play();
    void stop();

    const audio::Preview& preview() const { return m_preview; }
    PreviewPlayer* player() const { return m_player; }
    WavePlot* plot() const { return m_plot; }

private:
    PreviewSettings m_settings;
    WavePlot* m_plot;
    PreviewPlayer* m_player;
    audio::Preview m_preview;
};

// Ctrl + left button on a row of `view` calls `press` with the row (which selects it, loads and
// plays), and the release of that button calls `release`; the view sees neither, so Ctrl does
// not add to its selection. Other presses reach the view as usual.
void PlayWhileCtrlPressed(QAbstractItemView* view, std::function<void(int row)> press,
                          std::function<void()> release);
// Makes `row` the view's current and only selected row.
void SelectOnlyRow(QAbstractItemView* view, int row);

}  // namespace kb::gui
