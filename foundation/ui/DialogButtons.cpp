/*
 * Builds the buttons, button rows and bold header that small windows share. The single OK and
 * Cancel makers go through the general one and add the default or cancel role; the styled pair is
 * made by one local lambda, so each trait can be left out. Rows are either returned or added to
 * the caller's layout.
 */
#include "foundation/ui/DialogButtons.h"

#include "foundation/ui/ButtonImages.h"

#include <QHBoxLayout>
#include <QLabel>

plat::Button* NewDialogButton(QWidget* parent, const char* name, const QString& caption, plat::ModalResult result,
                              int glyph)
{
    auto* b = new plat::Button(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->SetModalResult(result);
    TBtnImageChanger::SetButtonGlyph(b, glyph);
    return b;
}

plat::Button* NewOkButton(QWidget* parent, const QString& caption)
{
    plat::Button* b = NewDialogButton(parent, "btnOk", caption, plat::mrOk, 34);
    b->setDefault(true);
    return b;
}

plat::Button* NewCancelButton(QWidget* parent, const char* name, const QString& caption)
{
    plat::Button* b = NewDialogButton(parent, name, caption, plat::mrCancel, 29);
    b->SetCancel(true);
    return b;
}

QHBoxLayout* NewOkCancelRow(QWidget* parent, plat::Button*& ok, plat::Button*& cancel)
{
    auto* row = new QHBoxLayout;
    ok = NewOkButton(parent);
    cancel = NewCancelButton(parent);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

void NewOkCancelButtons(QWidget* parent, plat::Button*& ok, plat::Button*& cancel, const TOkCancelStyle& style)
{
    // A trait that is not asked for is not touched, so the button keeps what its constructor gave
    // it.
    auto make = [parent](const QString& caption, const char* name, bool result, plat::ModalResult value, bool image,
                         int glyph) {
        auto* b = new plat::Button(caption, parent);
        if (name)
            b->setObjectName(QLatin1String(name));
        if (result)
            b->SetModalResult(value);
        if (image)
            TBtnImageChanger::SetButtonGlyph(b, glyph);
        return b;
    };
    ok = make(style.okCaption, style.okName, style.okResult, plat::mrOk, style.images, 34);
    ok->setDefault(style.okDefault);
    cancel = make(style.cancelCaption, style.cancelName, style.cancelResult, plat::mrCancel, style.images, 29);
    cancel->SetCancel(style.cancelEscape);
    for (plat::Button* b : {ok, cancel}) {
        // A default QSize is -1 by -1 and counts as empty.
        if (!style.size.isEmpty())
            b->setFixedSize(style.size);
        // Comes after the fixed size and so wins when a style sets both.
        if (style.plainPush) {
            // plat::Button keeps the size it is given.
            b->setFixedSize(b->QPushButton::sizeHint());
            b->setAutoDefault(true);
        }
    }
}

void AddOkCancelRow(QBoxLayout& root, QWidget* parent, plat::Button*& ok, plat::Button*& cancel,
                    const TOkCancelStyle& style)
{
    auto* row = new QHBoxLayout;
    NewOkCancelButtons(parent, ok, cancel, style);
    // Added before the buttons, the stretch takes the spare width and pushes them to the right.
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    root.addLayout(row);
}

QLabel* NewHeaderLabel(QWidget* parent, const QString& text)
{
    auto* header = new QLabel(text, parent);
    QFont f = header->font();
    f.setBold(true);
    header->setFont(f);
    return header;
}
