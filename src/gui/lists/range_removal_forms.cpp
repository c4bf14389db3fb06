/*
 * Range-removal dialogs for multisamples, sounds and presets, which differ only in the texts and
 * spin-box limits that textsOf picks. Two spin boxes push each other so that From never exceeds
 * To; Remove asks through ui::Ui and hands the range to the caller's callback. ExecOnce runs any
 * dialog modally behind a flag the caller owns.
 */
#include "lists/range_removal_forms.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "bank/layout.h"

namespace kb::gui {

namespace {

struct KindTexts {
    const char* caption;
    const char* fromLabel;
    const char* toLabel;
    const char* questionTitle;
    int minimum;
    int maximum;
};

// Multisamples range from 1 to count - 1; sounds and presets from 0 to count - 2. Presets, and any
// other value, take the final return.
KindTexts textsOf(RangeRemovalForm::Kind kind) {
    switch (kind) {
        case RangeRemovalForm::Kind::Multisamples:
            return {"Remove Multisamples",
                    "From Multisample:",
                    "To Multisample:",
                    "Remove Multiple Multisamples",
                    1,
                    int(bank::kMultisampleCount) - 1};
        case RangeRemovalForm::Kind::Sounds:
            return {
                "Remove Multiple Sounds",  "From Sound:", "To Sound:", "Remove Multiple Sounds", 0,
                int(bank::kSoundCount) - 2};
        case RangeRemovalForm::Kind::Presets:
            break;
    }
    return {"Remove Multiple Presets",  "From Preset:", "To Preset:", "Remove Multiple Presets", 0,
            int(bank::kPresetCount) - 2};
}

}  // namespace

RangeRemovalForm::RangeRemovalForm(Kind kind, int current, ui::Ui& ui, Remove remove,
                                   QWidget* parent)
    : QDialog(parent), m_kind(kind), m_ui(ui), m_removeRange(std::move(remove)) {
    const KindTexts texts = textsOf(kind);
    setWindowTitle(texts.caption);
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    m_from = new QSpinBox;
    m_to = new QSpinBox;
    // QSpinBox clamps a current value outside the range to its nearest limit.
    for (QSpinBox* box : {m_from, m_to}) {
        box->setRange(texts.minimum, texts.maximum);
        box->setValue(current);
    }
    fields->addRow(texts.fromLabel, m_from);
    fields->addRow(texts.toLabel, m_to);
    layout->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    m_remove = new QPushButton("Remove...");
    m_remove->setObjectName("Button8");
    m_cancel = new QPushButton("Cancel");
    m_cancel->setObjectName("Button1");
    buttons->addWidget(m_remove);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    // Each handler moves the other box in one direction only, so the pair settles: with To at 5,
    // setting From to 8 raises To to 8, and To's handler sees 8 >= 8 and does nothing.
    connect(m_from, &QSpinBox::valueChanged, this, [this](int from) {
        if (from > m_to->value())
            m_to->setValue(from);
    });
    connect(m_to, &QSpinBox::valueChanged, this, [this](int to) {
        if (to < m_from->value())
            m_from->setValue(to);
    });
    connect(m_remove, &QPushButton::clicked, this, [this] { onRemove(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(kDialogCancelled); });
}

// The title is looked up again from m_kind, since the texts are not stored.
void RangeRemovalForm::onRemove() {
    if (m_ui.AskYesNo(textsOf(m_kind).questionTitle, "Are You Sure ?"))
        m_removeRange(size_t(m_from->value()), size_t(m_to->value()));
    // Reached whether or not the removal ran.
    done(kDialogConfirmed);
}

// The flag is set only while exec runs, so a call made during that time returns 2 without showing
// the dialog.
int ExecOnce(QDialog& dialog, bool& openGuard) {
    if (openGuard)
        return kDialogCancelled;
    openGuard = true;
    const int result = dialog.exec();
    openGuard = false;
    return result;
}

}  // namespace kb::gui
