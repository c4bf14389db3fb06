// The "Sounds" page: the sound grid with name editing and the editor of the current sound: its
// 20 zones (multisample, velocity limit with its bar, volume, transposition), the value labels
// that change by dragging, the zone captions that follow the previous zone, the oscillator mode
// and the groups. Every change is one step of the edit history; a whole drag is one step.
#pragma once

#include <QLabel>
#include <QWidget>
#include <array>
#include <memory>

#include "bank/blend.h"
#include "bank/layout.h"
#include "editing/sound_editing.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QTableView;

namespace kb::gui {

class MultisampleListModel;
class SoundGridModel;
class TForm1;

// A value label that changes its value by vertical mouse drags; `number` says which value
// (100-119 velocity limit, 400-419 volume, 500-519 transposition).
class DragLabel : public QLabel {
    Q_OBJECT
public:
    DragLabel(int number, QWidget* parent = nullptr);
    int number() const { return m_number; }

signals:
    void dragStarted(int number);
    void dragMoved(int number, int dy);
    void dragEnded(int number);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_number;
    bool m_dragging = false;
    int m_lastY = 0;
};

// The bar beside a velocity limit: its height follows the limit (0..127).
class VelocityBar : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    void setValue(int value);
    int value() const { return m_value; }
    QSize sizeHint() const override { return {10, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_value = 0;
};

// "Zone n" captions; clicking one (n > 1) makes the zone follow the previous one.
class ZoneCaption : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class SoundsPage : public QWidget {
    Q_OBJECT
public:
    SoundsPage(TForm1& form, SoundGridModel* gridModel, MultisampleListModel* multisampleList,
               QWidget* parent = nullptr);
    ~SoundsPage() override;

    // Answers refresh bits 2 (groups, mode, zone labels) and 2 or 4 (zone lists).
    void refresh(int mask);

    QTableView* soundGrid() const { return m_grid; }
    QComboBox* zoneMultisampleList(size_t zone) const { return m_zoneList[zone]; }
    DragLabel* velocityLabel(size_t zone) const { return m_velocity[zone]; }
    DragLabel* volumeLabel(size_t zone) const { return m_volume[zone]; }
    DragLabel* transposeLabel(size_t zone) const { return m_transpose[zone]; }
    VelocityBar* velocityBar(size_t zone) const { return m_velocityBar[zone]; }
    ZoneCaption* zoneCaption(size_t zone) const { return m_caption[zone]; }
    QPushButton* copyNameButton() const { return m_copyName; }
    QPushButton* clearGroupsButton() const { return m_clearGroups; }
    QCheckBox* soundGroupBox(size_t bit) const { return m_group[bit]; }
    QComboBox* oscillatorModeList() const { return m_oscillatorMode; }

    // True between the press and the release of a drag (its step is still open).
    bool dragging() const { return m_drag != nullptr; }

    // The value labels of the current sound ("%03d", "%+02d") and the velocity bars.
    void showZoneLabels();

private:
    void showZoneLists();
    void onZoneListChanged();
    void onZoneCaptionClicked(size_t zone);
    void beginDrag(int number);
    void moveDrag(int number, int dy);
    void endDrag();
    // Runs fn as one step on the current sound, then tells the window.
    template <typename Fn>
    void editSound(const char* caption, Fn&& fn);

    TForm1& m_form;
    QTableView* m_grid = nullptr;
    std::array<ZoneCaption*, bank::kZonesPerSound> m_caption{};
    std::array<DragLabel*, bank::kZonesPerSound> m_velocity{};
    std::array<VelocityBar*, bank::kZonesPerSound> m_velocityBar{};
    std::array<DragLabel*, bank::kZonesPerSound> m_volume{};
    std::array<DragLabel*, bank::kZonesPerSound> m_transpose{};
    std::array<QComboBox*, bank::kZonesPerSound> m_zoneList{};
    std::array<QCheckBox*, bank::kSoundGroupCount> m_group{};
    QComboBox* m_oscillatorMode = nullptr;
    QPushButton* m_copyName = nullptr;
    QPushButton* m_clearGroups = nullptr;
    // The open step of a drag in progress, and the sound it changes.
    std::unique_ptr<editing::Edit> m_drag;
    size_t m_dragSound = 0;
};

}  // namespace kb::gui
