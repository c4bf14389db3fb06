/*
 * Builds the move/swap/copy selector shown after a row drag and runs it modally. The constructor
 * stacks the source text, a "V" label and the target text, then one button per operation whose
 * click ends the dialog with that operation's numeric value. SelectOperation runs the dialog and
 * maps the exec result back onto the enum, while a static flag refuses a second selector while one
 * is open.
 */
#include "lists/operation_selector.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core_text.h"

namespace kb::gui {

namespace {

constexpr int kMinimumWidth = 420;

}  // namespace

TSellectForm::TSellectForm(const QString& fromText, const QString& toText, QWidget* parent)
    : QDialog(parent) {
    setObjectName("TSellectForm");
    setWindowTitle("Operation sellector...");
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setMinimumWidth(kMinimumWidth);
    auto* layout = new QVBoxLayout(this);
    // Plain text, so record names containing markup characters show literally.
    const auto label = [](const QString& text) {
        auto* l = new QLabel(text);
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    m_from = label(fromText);
    m_to = label(toText);
    layout->addWidget(m_from);
    layout->addWidget(label("V"));
    layout->addWidget(m_to);

    // The captions are built by the editing layer from record text, so the Qt strings are
    // converted to it and the captions converted back.
    const std::string from = ToRecordText(fromText);
    const std::string to = ToRecordText(toText);
    const auto button = [&](const std::string& caption, editing::ListOperation result) {
        auto* b = new QPushButton(FromRecordText(caption));
        // Not auto-default, so no button becomes the dialog's default and Enter does not pick an
        // operation on its own.
        b->setAutoDefault(false);
        // The operation travels through done as an int and comes back as the result of exec.
        connect(b, &QPushButton::clicked, this, [this, result] { done(int(result)); });
        layout->addWidget(b);
        return b;
    };
    m_move = button(editing::MoveCaption(from, to), editing::ListOperation::Move);
    m_swap = button(editing::SwapCaption(from, to), editing::ListOperation::Swap);
    m_copy = button(editing::CopyCaption(from, to), editing::ListOperation::Copy);
    m_cancel = button("Cancel", editing::ListOperation::Cancel);
}

editing::ListOperation SelectOperation(const QString& fromText, const QString& toText,
                                       QWidget* parent) {
    // A second call while exec's event loop runs returns Cancel at once without showing anything.
    static bool open = false;
    if (open)
        return editing::ListOperation::Cancel;
    open = true;
    TSellectForm form(fromText, toText, parent);
    const int result = form.exec();
    open = false;
    // Only Move, Swap and Copy values pass through; any other result maps to Cancel.
    switch (result) {
        case int(editing::ListOperation::Move):
            return editing::ListOperation::Move;
        case int(editing::ListOperation::Swap):
            return editing::ListOperation::Swap;
        case int(editing::ListOperation::Copy):
            return editing::ListOperation::Copy;
        default:
            return editing::ListOperation::Cancel;
    }
}

}  // namespace kb::gui
