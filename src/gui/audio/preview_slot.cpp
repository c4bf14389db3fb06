/*
 * PreviewSlot wires a WavePlot's left-button press and release to a PreviewPlayer it owns, so a
 * sample plays only while the button is held. load stops playback first, fills in the request's
 * source from the settings, keeps the loaded preview and hands its buffer to the plot, or the
 * failure text when loading failed. play reads the settings again each time and gives the player
 * the same buffer, so the plot and the player both point into m_preview.data. The file also
 * provides two grid helpers: an event filter on a view's viewport that takes Ctrl + left presses
 * for playing, and SelectOnlyRow.
 */
#include "audio/preview_slot.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QMouseEvent>

#include "audio/preview_player.h"
#include "audio/wave_plot.h"

namespace kb::gui {

// The player is created as a child of this object, so Qt deletes it together with the slot.
PreviewSlot::PreviewSlot(ui::Ui& ui, PreviewSettings settings, WavePlot* plot, QObject* parent)
    : QObject(parent),
      m_settings(std::move(settings)),
      m_plot(plot),
      m_player(new PreviewPlayer(ui, this)) {
    // `plot` must not be null: it is connected here and later used without a check.
    connect(plot, &WavePlot::pressed, this, [this] { play(); });
    connect(plot, &WavePlot::released, this, [this] { stop(); });
}

void PreviewSlot::load(audio::PreviewRequest request) {
    // Stopping comes first because the player and the plot hold raw pointers into m_preview.data,
    // and the assignment below replaces that buffer.
    stop();
    request.source = m_settings.source ? m_settings.source() : audio::PreviewSource::WavFiles;
    m_preview = audio::LoadPreview(request);
    if (m_preview.ok()) {
        // Only a channel count of exactly 2 is drawn as stereo; every other count is drawn as one
        // lane.
        m_plot->SetData(m_preview.data.data(), m_preview.data.size(), m_preview.channels == 2);
    } else {
        m_plot->ShowText(QString::fromStdString(m_preview.failure));
    }
}

void PreviewSlot::play() {
    if (!m_preview.ok() || m_preview.data.empty())
        return;
    // The buffer itself is changed: the frame stays zero until the next load.
    if (m_settings.firstSampleAtZero && m_settings.firstSampleAtZero()) {
        audio::ZeroFirstFrame(m_preview);
    }
    // A default-constructed QAudioDevice is null, and the player treats a null device as the
    // system's default output.
    m_player->setDevice(m_settings.outputDevice ? m_settings.outputDevice() : QAudioDevice());
    m_player->play(m_preview.data.data(), m_preview.data.size(), m_preview.channels, m_plot);
}

void PreviewSlot::stop() {
    m_player->stop();
}

namespace {

// Watches the view's viewport for the Ctrl + left button press and its release.
class CtrlPressFilter : public QObject {
public:
    CtrlPressFilter(QAbstractItemView* view, std::function<void(int)> press,
                    std::function<void()> release)
        : QObject(view), m_view(view), m_press(std::move(press)), m_release(std::move(release)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Double clicks are taken as well, so a quick second Ctrl-click plays again instead of
        // reaching the view as a double click.
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton || !(mouse->modifiers() & Qt::ControlModifier))
                return false;
            // indexAt expects viewport coordinates, which is why the filter is installed on the
            // viewport and not on the view.
            const QModelIndex at = m_view->indexAt(mouse->position().toPoint());
            if (!at.isValid())
                return false;
            // m_held means only the release that matches a press taken here is swallowed; releases
            // after presses the view saw pass through.
            m_held = true;
            m_press(at.row());
            return true;
        }
        // Ctrl does not need to be held any more at release; a held left-button press is enough.
        if (event->type() == QEvent::MouseButtonRelease && m_held) {
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
                return false;
            m_held = false;
            m_release();
            return true;
        }
        return false;
    }

private:
    QAbstractItemView* m_view;
    std::function<void(int)> m_press;
    std::function<void()> m_release;
    bool m_held = false;
};

}  // namespace

void PlayWhileCtrlPressed(QAbstractItemView* view, std::function<void(int row)> press,
                          std::function<void()> release) {
    view->viewport()->installEventFilter(
        new CtrlPressFilter(view, std::move(press), std::move(release)));
}

// The current column is kept when there is one, otherwise column 0 is used; ClearAndSelect with
// Rows drops any other selection and selects the whole row.
void SelectOnlyRow(QAbstractItemView* view, int row) {
    view->selectionModel()->setCurrentIndex(
        view->model()->index(row,
                             view->currentIndex().isValid() ? view->currentIndex().column() : 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

}  // namespace kb::gui
