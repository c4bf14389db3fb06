// TProgressForm: the small always-on-top window that long operations use to show progress.
#pragma once

#include <QColor>
#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kb::gui {

class TProgressForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 360;
    static constexpr int kClientHeight = 97;

    // `kind` picks the gauge colour ('r' cyan, 'w' red, any other lime). With a cancel flag
    // the Cancel button is shown and sets *cancelFlag to true; the flag stays the caller's.
    TProgressForm(char kind, bool* cancelFlag, QWidget* parent = nullptr);

    void setUpperText(const QString& text);
    void setLowerText(const QString& text);
    void setPercent(int percent);  // clamped to 0..100

    static QColor gaugeColorForKind(char kind);
    QColor gaugeColor() const { return m_gaugeColor; }
    QString upperText() const;
    QString lowerText() const;
    int percent() const;
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    // Escape and the window manager's close must not end the window: only ProgressClose does.
    void reject() override {}

private:
    // Paints at once, but not more often than a screen refresh: per-file progress texts of a
    // bank build arrive far faster than anyone can read them.
    void repaintSoon(QWidget* what);

    QLabel* m_upper;
    QLabel* m_lower;
    QProgressBar* m_gauge;
    QPushButton* m_cancel;
    QColor m_gaugeColor;
    bool* m_cancelFlag;
    QElapsedTimer m_lastRepaint;
};

}  // namespace kb::gui
