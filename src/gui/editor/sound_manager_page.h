// The "Sound Manager" page: the working bank's sounds beside the manager bank's, and the buttons
// that copy a sound with the multisamples its zones use. Every copy command is one step of the
// edit history.
#pragma once

#include <QWidget>
#include <cstddef>

class QPushButton;
class QSpinBox;

namespace kb::gui {

class RecordGridView;
class SoundGridModel;
class TForm1;

class SoundManagerPage : public QWidget {
    Q_OBJECT
public:
    SoundManagerPage(TForm1& form, SoundGridModel* mainSounds, SoundGridModel* bank2Sounds,
                     QWidget* parent = nullptr);

    RecordGridView* mainGrid() const { return m_mainGrid; }
    RecordGridView* bank2Grid() const { return m_bank2Grid; }
    QPushButton* executeButton() const { return m_execute; }
    QPushButton* executeDownButton() const { return m_executeDown; }
    QPushButton* executeXDownButton() const { return m_executeXDown; }
    QSpinBox* counter() const { return m_counter; }

    // The three copy buttons: current manager sound to current sound.
    void copyOne();
    void copyOneAndMoveDown();
    void copyXAndMoveDown();

private:
    void copyPair(size_t target, size_t source);
    void moveGridsTo(size_t target, size_t source);

    TForm1& m_form;
    RecordGridView* m_mainGrid = nullptr;
    RecordGridView* m_bank2Grid = nullptr;
    QPushButton* m_execute = nullptr;
    QPushButton* m_executeDown = nullptr;
    QPushButton* m_executeXDown = nullptr;
    QSpinBox* m_counter = nullptr;
};

}  // namespace kb::gui
