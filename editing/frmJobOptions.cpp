/*
 * Shows a dialog of stacked panels, a header edit and two sliders whose positions 0 to 2 stand for
 * an alignment text or a TOFFsetType. Slider signals run alignChanged and startChanged, which move
 * the bold caption; startChanged also writes the choice straight into the current lists, without
 * waiting for OK. The alignment goes through a store shared by all instances: DoShow reads it and
 * CloseQuery writes it on OK. EditAlignment runs the same window with the other two panels hidden.
 */
#include "editing/frmJobOptions.h"

#include "document/ListData.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QShortcut>
#include <QFontMetrics>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// Built on first use and empty until SetJobOptionsAlignmentStore is called. Test it before calling
// it: an empty std::function throws when invoked.
TAlignmentStore& alignmentStore()
{
    static TAlignmentStore store;
    return store;
}

// The index is both the slider position and the caption's tag. The marked letters differ from each
// other and from those of the prompts (H, T, S), as a shared Alt key would be ambiguous and move
// no slider.
const char* const kAlignCaptions[3] = {"&Left", "&Centre", "&Right"};
const char* const kStartCaptions[3] = {"L&abel", "Li&ne", "Pa&ge"};

// A caption under a slider: a click, or its Alt key, moves the slider to
// the caption's tag.
QLabel* sliderCaption(QWidget* parent, const QString& text, QSlider* slider, int tag)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    // The label has no buddy, so Qt would draw the ampersand itself. The marked text is still
    // needed below, where mnemonic() turns "&Left" into Alt+L.
    l->setText(QString(text).remove(QLatin1Char('&')));
    l->setProperty("tag", tag);
    l->setCursor(Qt::PointingHandCursor);
    // The chosen position is shown in bold: room for that from the start, so
    // the edge captions are not clipped when the choice moves.
    QFont bold = l->font();
    bold.setBold(true);
    l->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(l->text()) + 2);
    // The label owns this filter, so both go together. Returning false lets the label still get
    // the event.
    struct Clicks : QObject {
        QSlider* s;
        int t;
        Clicks(QObject* owner, QSlider* slider, int tag) : QObject(owner), s(slider), t(tag) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::MouseButtonRelease)
                s->setValue(t);
            return false;
        }
    };
    l->installEventFilter(new Clicks(l, slider, tag));
    // Owned by the window, so the key works wherever the focus is in it.
    auto* key = new QShortcut(QKeySequence::mnemonic(text), parent->window());
    QObject::connect(key, &QShortcut::activated, slider, [slider, tag] {
        slider->setValue(tag);
        slider->setFocus();
    });
    return l;
}

plat::Panel* sliderPanel(QWidget* parent, const QString& prompt, QSlider*& slider, QLabel** captions,
                         const char* const* texts)
{
    auto* p = new plat::Panel(parent);
    auto* g = new QGridLayout(p);
    g->setContentsMargins(12, 6, 12, 6);
    slider = new QSlider(Qt::Horizontal, p);
    slider->setRange(0, 2);
    // The default page step of 10 would jump from one end to the other; with 1, a click beside the
    // handle goes from 0 to 1.
    slider->setPageStep(1);
    slider->setTickPosition(QSlider::TicksBelow);
    auto* l = new plat::Label(prompt, p);
    l->SetFocusControl(slider);
    g->addWidget(l, 0, 0, 1, 3);
    g->addWidget(slider, 1, 0, 1, 3);
    for (int i = 0; i < 3; ++i) {
        captions[i] = sliderCaption(p, QString::fromLatin1(texts[i]), slider, i);
        const Qt::Alignment side = i == 0 ? Qt::AlignLeft : i == 1 ? Qt::AlignHCenter : Qt::AlignRight;
        captions[i]->setAlignment(side | Qt::AlignVCenter);
        g->addWidget(captions[i], 2, i, side);
    }
    return p;
}

// A position outside 0 to 2 leaves no caption bold.
void boldAt(QLabel* const* captions, int position)
{
    for (int i = 0; i < 3; ++i) {
        QFont f = captions[i]->font();
        f.setBold(i == position);
        captions[i]->setFont(f);
    }
}

} // namespace

void SetJobOptionsAlignmentStore(TAlignmentStore store)
{
    alignmentStore() = std::move(store);
}

TfrmJobOptions::TfrmJobOptions(QWidget* parent) : TfrmQzOK(parent)
{
    setObjectName(QStringLiteral("frmJobOptions"));
    setWindowTitle(QStringLiteral("Job Options"));
    SetPrompt(QStringLiteral("Job Options"));
    auto* v = new QVBoxLayout(pnlMain);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    pnlJobHeader = new plat::Panel(pnlMain);
    pnlJobHeader->setAccessibleName(QStringLiteral("Edit Header"));
    auto* hl = new QVBoxLayout(pnlJobHeader);
    hl->setContentsMargins(12, 6, 12, 6);
    edJobHeader = new QLineEdit(pnlJobHeader);
    edJobHeader->setObjectName(QStringLiteral("edJobHeader"));
    auto* lh = new plat::Label(QStringLiteral("Job &header"), pnlJobHeader);
    lh->SetFocusControl(edJobHeader);
    hl->addWidget(lh);
    hl->addWidget(edJobHeader);
    v->addWidget(pnlJobHeader);

    pnlAlign = sliderPanel(pnlMain, QStringLiteral("&Text alignment"), selAlign, lblAlign, kAlignCaptions);
    pnlAlign->setAccessibleName(QStringLiteral("Set Text Alignment"));
    v->addWidget(pnlAlign);
    pnlStartAt = sliderPanel(pnlMain, QStringLiteral("&Start build at first free..."), selStartAt, lblStartAt,
                             kStartCaptions);
    v->addWidget(pnlStartAt);
    v->addStretch();
    // Set before the signals are connected, so the captions are drawn by hand below. The start
    // slider gets boldAt and not startChanged, which would write to every list just because the
    // window was made.
    selAlign->setValue(1);
    connect(selAlign, &QSlider::valueChanged, this, [this] { alignChanged(); });
    connect(selStartAt, &QSlider::valueChanged, this, [this] { startChanged(); });
    alignChanged();
    boldAt(lblStartAt, selStartAt->value());
    resize(width(), 330);
    setTabOrder(edJobHeader, selAlign);
    setTabOrder(selAlign, selStartAt);
    setTabOrder(selStartAt, btnOk);
    setTabOrder(btnOk, btnCancel);
}

QString TfrmJobOptions::Header() const
{
    return edJobHeader->text();
}

void TfrmJobOptions::SetHeader(const QString& text)
{
    edJobHeader->setText(text);
}

QString TfrmJobOptions::Alignment() const
{
    switch (selAlign->value()) {
    case 0:
        return QStringLiteral("Left");
    case 2:
        return QStringLiteral("Right");
    default:
        return QStringLiteral("Centre");
    }
}

void TfrmJobOptions::SetAlignment(const QString& text)
{
    if (text.compare(QLatin1String("Right"), Qt::CaseInsensitive) == 0)
        selAlign->setValue(2);
    else if (text.compare(QLatin1String("Left"), Qt::CaseInsensitive) == 0)
        selAlign->setValue(0);
    else
        selAlign->setValue(1);
}

TOFFsetType TfrmJobOptions::OffsetTo() const
{
    // The position is cast as it stands, so the order of kStartCaptions has to follow the values
    // of TOFFsetType.
    return TOFFsetType(selStartAt->value());
}

void TfrmJobOptions::SetOffsetTo(TOFFsetType v)
{
    // A changed value emits valueChanged, so this call also writes the start to the lists through
    // startChanged. The slider holds values outside 0 to 2 to the nearest end.
    selStartAt->setValue(int(v));
}

void TfrmJobOptions::alignChanged()
{
    boldAt(lblAlign, selAlign->value());
}

void TfrmJobOptions::startChanged()
{
    boldAt(lblStartAt, selStartAt->value());
    TListDataList& lists = CurrentListDataList();
    for (int i = 0; i < lists.ListCount(); ++i)
        if (TListData* d = lists.GetItem(i))
            d->OffsetTo = OffsetTo();
}

void TfrmJobOptions::DoShow()
{
    for (int i = 0; i < 3; ++i)
        lblAlign[i]->setText(QString::fromLatin1(kAlignCaptions[i]).remove(QLatin1Char('&')));
    // With a store, its text replaces an alignment the caller set before the show.
    if (alignmentStore())
        SetAlignment(alignmentStore()());
    TfrmQzOK::DoShow();
}

bool TfrmJobOptions::CloseQuery()
{
    // The store returns a reference, so the assignment changes the owner's string directly. Any
    // result but OK leaves it as it was.
    if (GetModalResult() == plat::mrOk && alignmentStore())
        alignmentStore()() = Alignment();
    return true;
}

int TfrmJobOptions::EditAlignment()
{
    // The texts and the size are kept here and put back after ShowModal returns, so that a later
    // full show looks as before.
    const QString caption = windowTitle(), prompt = Prompt();
    const QString panelCaption = pnlAlign->accessibleName();
    setWindowTitle(panelCaption);
    SetPrompt(panelCaption);
    pnlJobHeader->hide();
    pnlStartAt->hide();
    pnlAlign->show();
    const QSize full = size();
    // The window gives up the height of the two hidden panels: with hints of 60 and 80, a height
    // of 330 becomes 190.
    resize(width(), height() - pnlJobHeader->sizeHint().height() - pnlStartAt->sizeHint().height());
    const int r = ShowModal();
    pnlJobHeader->show();
    pnlStartAt->show();
    pnlAlign->show();
    resize(full);
    setWindowTitle(caption);
    SetPrompt(prompt);
    return r;
}

int TfrmJobOptions::EditHeader()
{
    return plat::mrCancel;
}
