// TDataEntryMemo and TWheelPanel: the memo of a wheel's values, its toolbar,
// menus, button states, edit commands, paste, drop and the wheel it writes.
// The value commands are in DataEntryValues.cpp, the builds and layers in
// DataEntryBuild.cpp.
#include "editing/DataEntryClasses.h"

#include "barcodes/FldObjData.h"
#include "barcodes/SymbolsClass.h"
#include "document/CNTSet.h"
#include "document/CntSetHelpers.h"
#include "document/CopiedJob.h"
#include "document/GraphicPool.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "editing/DataEntryDropTarget.h"
#include "editing/classDataSources.h"
#include "foundation/ui/ButtonImages.h"
#include "foundation/ui/Confirm.h"
#include "foundation/Features.h"
#include "foundation/Utils.h"
#include "foundation/classGraphicUtils.h"
#include "platform/gdi/Graphics.h"
#include "platform/rtl/Exception.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

int panelScale(int n) { return ScaleForDpi(n); }

// PasteText asks first only when a paste holds more lines than this, blank ones not counted: 6000
// lines go in silently, 6001 bring up the question.
constexpr int kMaxQuietPaste = 6000;
// The dynamic property under which a button or menu item carries its TButtonTagEx as an int.
// MakeButton and AddItem write it; tagOf reads it back for TagActions and GetWheelButton.
const char* const kTagProperty = "Tag";

// The glyph of a data-entry tag on its button and menu items: the shared
// button images hold no pictures for these commands, so they are drawn here.
QString tagGlyph(TButtonTagEx tag)
{
    switch (tag) {
    case btMenu: return QStringLiteral("\u2261");
    case btNewPanel: return QStringLiteral("+");
    case btMoveTo: return QStringLiteral("\u21E5");
    case btCopyTo: return QStringLiteral("\u2398");
    case btShiftLeft: return QStringLiteral("\u25C0");
    case btShiftRight: return QStringLiteral("\u25B6");
    case btImpMnu:
    case btImpIDS:
    case btImpCSV:
    case btImpGS1CSV:
    case btImpXLS:
    case btImpOEMCSV:
    case btImpAEM: return QStringLiteral("\u2193");
    case btLWImp:
    case btLWAssets: return QStringLiteral("\u2601");
    case btLWLogout: return QStringLiteral("\u23CF");
    case btSeq: return QStringLiteral("123");
    case btRepeat: return QStringLiteral("AA");
    case btESym: return QStringLiteral("\u03A9");
    case btSym: return QStringLiteral("\u2605");
    case btDate: return QStringLiteral("31");
    case btImage: return QStringLiteral("\u25A3");
    case btEditSelAll: return QStringLiteral("\u25A1");
    case btEditCut: return QStringLiteral("\u2702");
    case btEditCopy: return QStringLiteral("\u29C9");
    case btEditPaste:
    case btImpPaste: return QStringLiteral("\u2398");
    case btEditDelete: return QStringLiteral("\u232B");
    case btEditUndo: return QStringLiteral("\u21B6");
    case btRemovePanel:
    case btRemoveAllPanels: return QStringLiteral("\u2715");
    case btApply: return QStringLiteral("\u2713");
    case btRepeatLast: return QStringLiteral("\u21BB");
    }
    // A tag with no case above gets an empty glyph, so its icon is a fully transparent picture
    // rather than an error.
    return QString();
}

QImage tagImage(TButtonTagEx tag, bool enabled)
{
    QImage img(24, 24, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QString glyph = tagGlyph(tag);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    // Longer glyphs are set smaller to fit the 24 pixel square: "123" gets 9 pixels, "31" or "AA"
    // gets 11, a single character gets 15.
    f.setPixelSize(glyph.size() > 2 ? 9 : glyph.size() == 2 ? 11 : 15);
    p.setFont(f);
    p.setPen(enabled ? QColor(0x20, 0x40, 0x70) : QColor(0xA0, 0xA0, 0xA0));
    p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, glyph);
    return img;
}

// Both states are supplied, so Qt shows the grey drawing made here for a disabled item instead of
// deriving one from the normal picture.
QIcon tagIcon(TButtonTagEx tag)
{
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(tagImage(tag, true)), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(tagImage(tag, false)), QIcon::Disabled);
    return icon;
}

// An object without the property also gives btMenu. Code that searches by tag must therefore test
// that the property is valid first, or each untagged object would pass for the menu button.
TButtonTagEx tagOf(const QObject* o)
{
    const QVariant v = o->property(kTagProperty);
    return v.isValid() ? TButtonTagEx(v.toInt()) : btMenu;
}

// Clipboard text split into lines at any line break: on this platform a
// copied text ends its lines with LF as often as with CR LF.
QStringList pasteParts(const QString& text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList kept;
    // Blank parts are dropped, but a kept line keeps its own spaces except at the two ends of the
    // whole text. " a \r\n\r\n b " is trimmed to "a \r\n\r\n b" and gives the two parts "a " and "
    // b".
    for (const QString& part : text.trimmed().split(breaks))
        if (!part.trimmed().isEmpty())
            kept << part;
    return kept;
}

// The keyboard picture of the hover text, drawn here.
QImage keyboardIcon(int width)
{
    const int w = std::max(8, width);
    // The picture is 45% as high as it is wide, so a width of 100 gives a height of 45. The lower
    // limits keep a tiny memo from asking for an empty image.
    const int h = std::max(4, int(std::lround(w * 0.45)));
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), std::max(1.0, w / 40.0)));
    p.setBrush(QColor(0xE8, 0xE8, 0xE8));
    p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), w / 16.0, w / 16.0);
    p.setBrush(QColor(0x90, 0x90, 0x90));
    p.setPen(Qt::NoPen);
    // Eleven key widths span the picture inside a 2 pixel margin: at a width of 114 one key is 10
    // pixels. The rows hold 10, 9 and 8 keys, each starting half a key further in than the one
    // above.
    const double key = (w - 4.0) / 11.0;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 10 - row; ++col)
            p.drawRect(QRectF(2 + key * (0.5 + col + row * 0.5), 2 + key * (0.4 + row * 1.1), key * 0.75, key * 0.75));
    // The space bar, 6 keys wide. Its offset of 3.7 keys is where a fourth row would fall by the
    // formula above: 0.4 + 3 * 1.1.
    p.drawRect(QRectF(2 + key * 2.5, 2 + key * 3.7, key * 6, key * 0.75));
    return img;
}

} // namespace

// ---------------------------------------------------------------- memo

TDataEntryMemo::TDataEntryMemo(TWheelPanel* panel) : QPlainTextEdit(panel), FPanel(panel) {}

// The memo's text as values, one per line. LineCount must follow the same rule for the last line,
// because line indexes are checked against it.
QStringList TDataEntryMemo::Lines() const
{
    QString text = toPlainText();
    if (text.isEmpty())
        return {};
    // One closing line break ends the last value and does not start another: "a\nb\n" is two
    // values. Only one is taken off, so "a\n\n" is "a" and an empty value.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

// Gives the same number as Lines().size() without copying the text.
int TDataEntryMemo::LineCount() const
{
    const QTextDocument* d = document();
    if (d->isEmpty())
        return 0;
    int n = d->blockCount();
    // After a closing line break the document has an extra empty block: "a\nb\n" has three blocks
    // but two values.
    if (d->lastBlock().text().isEmpty())
        --n;
    return n;
}

// Joins without a closing line break, so an empty last entry is lost on the way back: {"a", ""}
// becomes "a\n", which Lines reads as {"a"}. Setting the text also resets the memo's undo history.
void TDataEntryMemo::SetLines(const QStringList& lines) { setPlainText(lines.join(QLatin1Char('\n'))); }

bool TDataEntryMemo::Modified() const { return document()->isModified(); }

void TDataEntryMemo::SetModified(bool v) { document()->setModified(v); }

bool TDataEntryMemo::canInsertFromMimeData(const QMimeData* source) const { return source && source->hasText(); }

// Qt calls this for the memo's own paste, which Ctrl+V reaches because the panel's event filter
// lets that key through. Handing the text to PasteText gives it the same line clean-up and size
// question as the menu's Paste command.
void TDataEntryMemo::insertFromMimeData(const QMimeData* source)
{
    // A wheel of GS1 data takes nothing pasted.
    if (!FPanel || FPanel->isGS1Active() || (FPanel->Wheel() && FPanel->Wheel()->HasGS1Data()))
        return;
    if (!source || !source->hasText())
        return;
    if (FPanel->PasteText(source->text()))
        FPanel->RaiseModify();
}

// ---------------------------------------------------------------- object value

TWheelObjectValue::TWheelObjectValue() = default;
TWheelObjectValue::~TWheelObjectValue() = default;

// LoadFromWheel fills these with clones, so the wheel's own object has to be dropped separately,
// as ClearData does with UnSetObject.
void TWheelObjectValue::clear()
{
    sym.reset();
    dat.reset();
    pic.reset();
}

// ---------------------------------------------------------------- panel

TWheelPanel::TWheelPanel(TBuild* AOwner) : QFrame(AOwner ? AOwner->BuildPanel() : nullptr), FBuild(AOwner)
{
    // The base class is constructed before this test runs, which is why the initializer list has
    // to check AOwner for null as well.
    if (!AOwner)
        throw plat::Exception(QStringLiteral("TWheelPanel must be owned by TBUILD"));
    fBuildPanel = AOwner->BuildPanel();
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setAutoFillBackground(true);
    nBtnMargin = panelScale(2);
    // A button is the shared image's width plus a scaled 2 pixels. CreateLegacyToolbar and
    // PlaceLegacyButtons both build on this size.
    nBtnSize = panelScale(2) + dmButtonImages().ilButtons.Width();
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    // The files of a drop: those whose import the job allows here.
    fDropTarget = new TDataEntryDropTarget(
        this, [this](const QString& name) { return AllowDroppedFile(name); },
        [this](QObject*, const QStringList& files) { DropFiles(files); });
}

TWheelPanel::~TWheelPanel()
{
    // The callbacks go first, so that nothing triggered by the rest of the teardown can call out
    // with a half-destroyed panel.
    AfterUpdateWheel = nullptr;
    AfterModify = nullptr;
    OnPerformAction = nullptr;
    BeforeClearData = nullptr;
    OnWheelPanelHover = nullptr;
    OnActivateWheelPanel = nullptr;
    fObject.clear();
    // The memo outlives this body: nothing of it may call back in.
    if (fMemo) {
        fMemo->removeEventFilter(this);
        fMemo->viewport()->removeEventFilter(this);
        QObject::disconnect(fMemo, nullptr, this, nullptr);
    }
    // The toolbar frame is a child widget too and is deleted only after this body, so a late
    // resize event must not come back to eventFilter.
    if (pnlButtons)
        pnlButtons->removeEventFilter(this);
}

// With no current job, or a job without JobInfo, the panel counts as unlocked.
bool TWheelPanel::JobLocked() const
{
    TJobSet* job = CurrentJob();
    return job && job->JobInfo && job->JobInfo->FLock;
}

bool TWheelPanel::JobThermal() const
{
    TJobSet* job = CurrentJob();
    return job && job->GetThermal();
}

bool TWheelPanel::AllowDroppedFile(const QString& name) const
{
    // supportedFile fills in the import command that fits the file name. It has to come first in
    // the condition, because isEnabled reads the tag it sets.
    TButtonTagEx tag;
    return TButtonTagAuth::supportedFile(name, tag) &&
           TButtonTagAuth::isEnabled(tag, JobLocked(), fisGS1Active, JobThermal());
}

void TWheelPanel::Initialise(bool first)
{
    // The order matters. InitPanel sets the palette and font that the toolbar and memo take over,
    // and the toolbar must enter the layout before the memo because ShowPicture inserts its label
    // at index 1, between the two. Loading comes last since it writes to the memo. Neither creator
    // looks for an existing widget, so a second call would add a second toolbar and memo.
    InitPanel(first);
    SetBuildColour(FBuild->BuildColour());
    // The modern toolbar takes its pictures from fImages, so without an image list the legacy one
    // is built whatever the flag says.
    if (FLegacyToolbar || !fImages)
        CreateLegacyToolbar();
    else
        CreateModernToolbar();
    CreateMemo();
    ShowHoverText();
    if (myWheel)
        LoadFromWheel(myWheel);
}

void TWheelPanel::InitPanel(bool /*first*/)
{
    const QString series = FBuild->Counter() ? FBuild->Counter()->UserName() : QString();
    setObjectName(QStringLiteral("WP") + StripToAlphanumeric(series + WheelName(), false));
    if (fBuildPanel) {
        setPalette(fBuildPanel->palette());
        setFont(fBuildPanel->font());
    }
    // Only the width comes from the build; the height stays as it is.
    resize(FBuild->PanelWidth(), height());
    setFocusPolicy(Qt::TabFocus);
}

void TWheelPanel::SetBuildColour(const QColor& c)
{
    // Before the toolbar exists the colour is just stored, and the toolbar's creation applies it
    // through SetIsActive. Later calls repaint at once with the active state unchanged.
    fBuildColor = c;
    if (pnlButtons)
        SetIsActive(fIsActive);
}

// Needs pnlButtons to exist, as it is the button's parent. Each button is filed twice: in
// fButtonArray for lookup by tag, and in fButtons for PlaceLegacyButtons to walk through.
QToolButton* TWheelPanel::MakeButton(TButtonTagEx tag)
{
    auto* b = new QToolButton(pnlButtons);
    b->setProperty(kTagProperty, int(tag));
    b->setAutoRaise(true);
    // A click must not take the focus from the memo: its FocusOut would bring the hover picture
    // back over an empty memo.
    b->setFocusPolicy(Qt::NoFocus);
    const QString hint = ButtonTagHint(tag);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    QObject::connect(b, &QToolButton::clicked, this, [this, tag] { PerformTag(tag); });
    fButtonArray[tag] = b;
    fButtons.push_back(b);
    return b;
}

void TWheelPanel::CreateModernToolbar()
{
    pnlButtons = new QFrame(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons%1").arg(fPanelIndex));
    pnlButtons->setAutoFillBackground(true);
    pnlButtons->setFixedHeight(panelScale(38));
    auto* row = new QHBoxLayout(pnlButtons);
    row->setContentsMargins(panelScale(2), panelScale(2), panelScale(2), panelScale(2));
    row->setSpacing(0);
    // The button side is what the bar's height leaves after its margins and 8 unscaled pixels: 38
    // - 4 - 8 = 26 where no scaling applies.
    const int side = panelScale(38) - 2 * panelScale(2) - 8;
    struct TModernButton {
        TButtonTagEx tag;
        int image;
    };
    auto add = [&](TModernButton m) {
        QToolButton* b = MakeButton(m.tag);
        QIcon icon;
        icon.addPixmap(QPixmap::fromImage(fImages->Image(m.image)), QIcon::Normal);
        // The greyed picture lies 4 places after the normal one, in the layout
        // DataEntryPanelImages builds. The new-panel button, for example, uses images 2 and 6.
        icon.addPixmap(QPixmap::fromImage(fImages->Image(m.image + 4)), QIcon::Disabled);
        b->setIcon(icon);
        b->setIconSize(QSize(fImages->Width(), fImages->Height()));
        b->setFixedSize(side, side);
        b->setContentsMargins(4, 4, 4, 4);
        return b;
    };
    row->addSpacing(4);
    row->addWidget(add({btShiftLeft, 0}));
    row->addSpacing(8);
    row->addWidget(add({btShiftRight, 1}));
    row->addStretch(1);
    row->addWidget(add({btNewPanel, 2}));
    row->addSpacing(8);
    row->addWidget(add({btRemovePanel, 3}));
    row->addSpacing(4);
    layout()->addWidget(pnlButtons);
    SetIsActive(fIsActive);
}

void TWheelPanel::CreateLegacyToolbar()
{
    pnlButtons = new QFrame(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->setAutoFillBackground(true);
    const int img = dmButtonImages().ilButtons.Height();
    // Room for two rows of buttons. With images 24 high and no scaling this is 2 * (4 + 24) + 4 =
    // 60.
    pnlButtons->setFixedHeight(2 * (panelScale(4) + img) + panelScale(4));
    const bool noGS1 = !fisGS1Active;
    struct TSlot {
        int slot;
        TButtonTagEx tag;
        bool enabled;
    };
    // Slots 1 to 4 are the upper row and 5 to 8 the lower one; PlaceLegacyButtons turns them into
    // positions. Slot 3 stays empty. The enabled flags are only the state at creation, which
    // UpdateButtons works out again.
    std::vector<TSlot> slotList = {{1, btImpMnu, true}, {2, btSeq, noGS1}, {5, btRepeat, noGS1}};
    // The symbol button is left out when either feature is on, so fButtonArray may hold nothing
    // for btSym. SetTagState allows for that.
    if (!HasFeature(28) && !HasFeature(6))
        slotList.push_back({6, btSym, noGS1});
    slotList.push_back({7, btMenu, true});
    slotList.push_back({4, btRemovePanel, true});
    slotList.push_back({8, btNewPanel, FBuild->WheelCount() < FBuild->MaxWheels()});
    for (const TSlot& s : slotList) {
        QToolButton* b = MakeButton(s.tag);
        b->setObjectName(QStringLiteral("%1%2Btn_%3_%4")
                             .arg(pnlButtons->objectName())
                             .arg(children().size())
                             .arg(int(s.tag))
                             .arg(ButtonTagName(s.tag)));
        b->setProperty("Slot", s.slot);
        b->setIcon(tagIcon(s.tag));
        b->setIconSize(QSize(img, img));
        b->setFixedSize(nBtnSize, nBtnSize);
        b->setEnabled(s.enabled);
    }
    // With a single panel the command clears instead of removing, and the hint says so.
    // UpdateButtons keeps it in step when the number of wheels changes.
    if (QWidget* remove = fButtonArray[btRemovePanel])
        remove->setToolTip(FBuild->WheelCount() <= 1 ? QStringLiteral("Remove the contents of this panel")
                                                     : QStringLiteral("Remove this data entry panel and its contents"));
    // Slots 4 and 8 are measured from the right edge, so the buttons must be placed again each
    // time the frame changes width.
    pnlButtons->installEventFilter(this);
    layout()->addWidget(pnlButtons);
    PlaceLegacyButtons();
    SetIsActive(fIsActive);
}

void TWheelPanel::PlaceLegacyButtons()
{
    if (!pnlButtons)
        return;
    for (QToolButton* b : fButtons) {
        // A button without the property reads as slot 0 and stays where the layout put it, as on
        // the modern toolbar.
        const int slot = b->property("Slot").toInt();
        if (slot <= 0)
            continue;
        const bool row1 = slot <= 4;
        const int top = row1 ? panelScale(2) : panelScale(2) + nBtnSize + 1;
        int left;
        // Slots 4 and 8 sit at the right edge, the others run from the left. With a margin of 2
        // and a size of 26, slots 2 and 6 both start at 4 + 26 = 30, and slot 4 in a frame 200
        // wide starts at 200 - 26 - 2 = 172.
        if (slot == 4 || slot == 8)
            left = pnlButtons->width() - nBtnSize - nBtnMargin;
        else
            left = 2 * nBtnMargin + (row1 ? slot - 1 : slot - 5) * nBtnSize;
        b->move(left, top);
    }
}

void TWheelPanel::CreateMemo()
{
    fMemo = new TDataEntryMemo(this);
    fMemo->setObjectName(QStringLiteral("Memo"));
    // Without wrapping, one row on screen is one value of the wheel.
    fMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab leaves the memo instead of putting a tab character into a value.
    fMemo->setTabChangesFocus(true);
    fMemo->setReadOnly(fReadOnly);
    fMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always there keeps the viewport's width the same when the lines outgrow the
    // memo.
    fMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    fMemo->setFont(font());
    // Files dropped on the memo go to the panel's drop target.
    fMemo->setAcceptDrops(false);
    fMemo->viewport()->setAcceptDrops(false);
    // Without tracking, Qt reports mouse moves only while a button is held, and the hover handling
    // in eventFilter would not run.
    fMemo->viewport()->setMouseTracking(true);
    fMemo->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(fMemo, &QWidget::customContextMenuRequested, this,
                     [this](const QPoint& at) { DataEntryMenu()->popup(fMemo->mapToGlobal(at)); });
    QObject::connect(fMemo, &QPlainTextEdit::textChanged, this, [this] { MemoChanged(); });
    fMemo->installEventFilter(this);
    // Both objects need the filter: key and focus events arrive at the memo, mouse events at its
    // viewport.
    fMemo->viewport()->installEventFilter(this);
    layout()->addWidget(fMemo);
    // The memo's pop-up menu; both menus are made here so that the button
    // states reach their items from the first update on.
    DataEntryMenu();
    ImportMenu();
}

QString TWheelPanel::WheelName() const { return myWheel ? myWheel->UserName() : QStringLiteral("1"); }

void TWheelPanel::SetWheelName(const QString& v)
{
    if (myWheel)
        myWheel->SetUsername(v);
}

void TWheelPanel::SetReadOnly(bool v)
{
    // The value is stored as well, so that a call made before CreateMemo still takes effect when
    // the memo is created.
    fReadOnly = v;
    if (fMemo)
        fMemo->setReadOnly(v);
}

void TWheelPanel::RaiseModify()
{
    if (AfterModify)
        AfterModify(this);
}

void TWheelPanel::SetMemoFont(const QFont& f)
{
    if (fMemo)
        fMemo->setFont(f);
}

// Goes back to the panel's own font after LoadFromWheel has set the memo to that of a symbol.
void TWheelPanel::RestoreMemoFont() { SetMemoFont(font()); }

void TWheelPanel::MemoChanged()
{
    // Text set between BeginUpdate and EndUpdate comes from the panel itself, not the user.
    // Without this test, clearing the memo in ClearPanel would also take away the hover picture.
    if (Updating())
        return;
    ClearHoverText();
    UpdateEditButtons();
}

void TWheelPanel::AddStrings(const QStringList& aStrings)
{
    if (!fMemo)
        return;
    // The new values always start on a line of their own: adding "b" to either "a" or "a\n" gives
    // "a\nb". The whole text is replaced, so the memo is marked modified by hand afterwards.
    // AfterModify is not raised here.
    BeginUpdate();
    QStringList lines = fMemo->Lines();
    lines += aStrings;
    fMemo->SetLines(lines);
    fMemo->SetModified(true);
    EndUpdate();
}

// ---------------------------------------------------------------- hover picture

void TWheelPanel::ShowHoverText()
{
    if (!fMemo)
        return;
    // The label is made on first need and used again while it lives; a later call, such as after a
    // resize, only redraws its picture.
    if (!kbd) {
        const QString name = QStringLiteral("kbimg") + StripToAlphanumeric(WheelName(), false);
        kbd = findChild<QLabel*>(name);
        if (!kbd) {
            kbd = new QLabel(fMemo->viewport());
            kbd->setObjectName(name);
            kbd->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            kbd->installEventFilter(this);
        }
    }
    const QSize area = fMemo->viewport()->size();
    // The lower limit keeps the picture drawable while the memo has hardly any width yet.
    const int w = std::max(40, area.width());
    QImage icon = keyboardIcon(w / 2);
    QFont f(font().family(), 12);
    const QFontMetrics fm(f);
    // The legacy panel has its import and fill buttons right above the memo. The modern one has
    // only shift, new and remove, so its text points to the toolbar instead.
    const QStringList lines = FLegacyToolbar || !fImages
                                  ? QStringList{"Type or paste", "here, or use", "buttons above", "or drop a file",
                                                "here to import"}
                                  : QStringList{"Type or paste", "here, or use", "the Data Entry", "toolbar",
                                                "or drop a file", "here to import"};
    const int textTop = icon.height() + 12;
    const int height = textTop + int(lines.size()) * fm.height() + 4;
    QImage img(w, height, QImage::Format_ARGB32_Premultiplied);
    // Filled with the memo's own background colour, so that the label looks like part of the memo
    // it covers.
    img.fill(fMemo->palette().color(QPalette::Base));
    {
        QPainter p(&img);
        // The keyboard is half as wide as the memo, so starting at a quarter centres it. At a
        // width of 200 it is 100 wide, 45 high and begins at 50, and the text begins at 45 + 12 =
        // 57.
        p.drawImage(w / 4, 0, icon);
        p.setFont(f);
        p.setPen(QColor(0x80, 0x80, 0x80));
        int y = textTop;
        for (const QString& line : lines) {
            p.drawText(QRect(0, y, w, fm.height()), Qt::AlignHCenter | Qt::AlignTop, line);
            y += fm.height();
        }
    }
    kbd->setPixmap(QPixmap::fromImage(img));
    kbd->setGeometry(0, 0, w, height);
    kbd->show();
}

void TWheelPanel::ClearHoverText()
{
    if (!kbd)
        return;
    QLabel* k = kbd;
    // Cleared before the label is touched, so that any event arising from hiding it already finds
    // no hover picture.
    kbd = nullptr;
    k->removeEventFilter(this);
    k->hide();
    // Nameless, so ShowHoverText cannot find it again before it is gone.
    k->setObjectName(QString());
    // Deletion has to wait. A click on the label gives the memo the focus, whose FocusIn leads
    // here while the label's own mouse event is still being handled.
    k->deleteLater();
}

// ---------------------------------------------------------------- data

void TWheelPanel::ClearGS1Data()
{
    if (myWheel)
        myWheel->ClearGS1Data();
    fisGS1Active = false;
}

void TWheelPanel::ClearData(bool callEvent)
{
    // The callback comes before anything is cleared, while the wheel still holds its data.
    if (callEvent && BeforeClearData)
        BeforeClearData(myWheel);
    // Must come before ClearPanel, which updates the buttons and reads fisGS1Active for them.
    ClearGS1Data();
    if (myWheel) {
        myWheel->Clear();
        myWheel->UnSetObject();
    }
    ClearPanel();
}

void TWheelPanel::ClearPanel()
{
    // Empties only what the panel shows; the wheel keeps its values. LoadFromWheel relies on this
    // when it blanks the panel before filling it from the same wheel.
    ClearObject();
    UpdateButtons(FBuild->WheelCount(), FBuild->MaxWheels());
    RestoreMemoFont();
    if (fMemo) {
        BeginUpdate();
        // The memo may still be hidden behind a picture, so it is shown again in any case.
        fMemo->show();
        fMemo->clear();
        fMemo->SetModified(false);
        EndUpdate();
    }
}

void TWheelPanel::ClearObject()
{
    // A symbol or date stamp is shown as text in the memo, so that text goes with the object. A
    // picture hides the memo instead and leaves its text alone.
    if ((fObject.sym || fObject.dat) && fMemo) {
        BeginUpdate();
        fMemo->clear();
        EndUpdate();
    }
    fObject.clear();
    // isHidden looks at the label's own state, so this works even while the panel as a whole is
    // not on the screen.
    if (fImage && !fImage->isHidden()) {
        fImage->hide();
        if (fMemo)
            fMemo->show();
    }
    RestoreMemoFont();
}

bool TWheelPanel::CanClear()
{
    return ConfirmYesNo(QStringLiteral("Remove the contents of this panel? (Cannot be undone)"),
                        QStringLiteral("Data Entry"), ApplicationTitle(), false);
}

bool TWheelPanel::CanDelete()
{
    return ConfirmYesNo(QStringLiteral("Remove this data entry panel and its contents? (Cannot be undone)"),
                        QStringLiteral("Data Entry"), ApplicationTitle(), false);
}

// Counts from 0. With the caret on the empty row after a closing line break the result equals
// LineCount, one past the last value: 2 for "a\nb\n".
int TWheelPanel::getLineIndex() const { return fMemo ? fMemo->textCursor().blockNumber() : 0; }

void TWheelPanel::setLineIndex(int alineIndex)
{
    // L counts from 0 here: the caller's current data line.
    if (!fMemo || alineIndex < 0)
        return;
    const int count = fMemo->LineCount();
    // An empty memo has no line to select, and the remainder below must not divide by zero.
    if (count == 0)
        return;
    int line = alineIndex;
    if (line >= count)
        line = line % count;
    const QTextBlock block = fMemo->document()->findBlockByNumber(line);
    QTextCursor c(block);
    // The cursor stretches over the whole line, so the current value appears selected.
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    fMemo->setTextCursor(c);
    fMemo->ensureCursorVisible();
}

bool TWheelPanel::ImportFile(const QString& aFilename)
{
    // Only the txt extension is taken, in upper or lower case. False means that nothing was read;
    // true means only that loading was started, as the outcome of LoadTextFile is not checked.
    if (QFileInfo(aFilename).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) != 0)
        return false;
    LoadTextFile(aFilename);
    return true;
}

void TWheelPanel::RefreshData()
{
    if (!fMemo || !myWheel)
        return;
    // Copies the lines only. Unlike LoadFromWheel it leaves the object value, the font and the
    // button states as they are.
    BeginUpdate();
    fMemo->SetLines(myWheel->Cogs.list());
    EndUpdate();
    // Values imported into an empty panel are not hidden under the picture
    // that invites typing, as after a load.
    if (myWheel->CogCount() > 0)
        ClearHoverText();
}

QWidget* TWheelPanel::GetWheelButton(TButtonTagEx tagNum) const
{
    // The tag is used as an index into fButtonArray, so it is checked against the array's range
    // first.
    if (tagNum < 0 || tagNum >= ButtonTagCount)
        return nullptr;
    if (fButtonArray[tagNum])
        return fButtonArray[tagNum];
    // If the array has no entry, any tool button below this panel that carries the tag will do.
    for (QToolButton* b : findChildren<QToolButton*>())
        if (b->property(kTagProperty).isValid() && tagOf(b) == tagNum)
            return b;
    return nullptr;
}

TGS1BuildData* TWheelPanel::getGS1Data(int index) const
{
    return myWheel && myWheel->HasGS1Data() ? myWheel->GetGS1Data(index) : nullptr;
}

void TWheelPanel::ShowDateStampText()
{
    if (!fMemo || !fObject.dat)
        return;
    BeginUpdate();
    // Shows the form of the date, not a date itself: a form of X appears as Date( "X").
    fMemo->setPlainText(QStringLiteral("Date( \"%1\")").arg(fObject.dat->DateForm()));
    EndUpdate();
}

void TWheelPanel::LoadFromWheel(TWheel* wheel)
{
    myWheel = wheel;
    // Drops the previous wheel's object, font and text first. With a null wheel the work ends
    // after this, leaving a blank panel bound to nothing.
    ClearPanel();
    if (!fMemo || !wheel)
        return;
    BeginUpdate();
    fMemo->SetLines(wheel->Cogs.list());
    EndUpdate();
    if (wheel->CogCount() > 0)
        ClearHoverText();
    // Only one object is taken, looked for in the order symbol, date, picture. A symbol or date
    // replaces the lines just loaded into the memo; a picture hides them.
    if (const TSymObject* s = wheel->GetSymObj()) {
        QFont f(s->Name(), s->Size());
        f.setBold(s->Bold());
        f.setItalic(s->Italic());
        f.setUnderline(s->ULine());
        f.setStrikeOut(s->Strike());
        // The symbol's character only looks right in its own font, so the memo wears that font
        // until ClearObject or ClearPanel restores the panel's.
        SetMemoFont(f);
        BeginUpdate();
        fMemo->setPlainText(QString(s->Symbol()));
        EndUpdate();
        fObject.sym = s->Clone();
        ClearHoverText();
    } else if (const TDateObject* d = wheel->GetDatObj()) {
        fObject.dat = d->Clone();
        ShowDateStampText();
        ClearHoverText();
    } else if (const TPicObject* p = wheel->GetImgObj()) {
        fObject.pic = p->Clone();
        ShowPicture();
        ClearHoverText();
    }
    // Loading is not an edit. Were the flag left set, the next edit command, even Select all,
    // would raise AfterModify.
    fMemo->SetModified(false);
}

void TWheelPanel::ShowPicture()
{
    if (!fObject.pic)
        return;
    // Made once and kept. Index 1 of the layout lies between the toolbar and the memo, and the
    // filter turns a click on the label into PictureClick.
    if (!fImage) {
        fImage = new QLabel(this);
        fImage->setObjectName(QStringLiteral("Image"));
        fImage->setScaledContents(true);
        fImage->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        fImage->setCursor(Qt::PointingHandCursor);
        fImage->installEventFilter(this);
        static_cast<QVBoxLayout*>(layout())->insertWidget(1, fImage, 0, Qt::AlignTop);
    }
    QImage pixels;
    // The job's graphic pool is asked first; the file itself is read only if the pool has no
    // picture under that name.
    if (TGraphicPool* pool = CurrentGraphicPool())
        if (TImage* img = pool->getImageDefault(fObject.pic->FileName()); img && img->HasPicture())
            pixels = img->Picture->Image();
    if (pixels.isNull())
        pixels = QImage(fObject.pic->FileName());
    const int w = std::max(1, width());
    // The height follows the picture's proportions at the panel's width: 300 by 150 pixels in a
    // panel 200 wide is shown 100 high. With no picture a square is kept, which leaves something
    // to click on.
    const int h = pixels.isNull() || pixels.width() == 0 ? w
                                                         : int(std::lround(double(pixels.height()) / pixels.width() * w));
    fImage->setPixmap(QPixmap::fromImage(pixels));
    fImage->setFixedSize(w, h);
    fImage->show();
    // The picture takes the memo's place; ClearObject and ClearPanel bring the memo back.
    if (fMemo)
        fMemo->hide();
    fImage->raise();
}

int TWheelPanel::UpdateWheel()
{
    if (!fMemo || !pnlButtons || !myWheel)
        return 0;
    const QStringList lines = fMemo->Lines();
    std::vector<TGS1BuildData*> data(size_t(lines.size()), nullptr);
    bool any = false;
    // Entry i is the GS1 record of line i, or null if it has none. These are gathered before the
    // wheel is cleared and attached again only if at least one was found.
    for (int i = 0; i < lines.size(); ++i)
        any |= (data[size_t(i)] = getGS1Data(i)) != nullptr;
    myWheel->Clear();
    myWheel->Cogs = lines;
    if (any)
        myWheel->AttachGS1Data(data);
    // The old object is always taken off first, so a panel that no longer holds one leaves the
    // wheel with plain lines.
    myWheel->UnSetObject();
    // With feature 28 on, the wheel gets its lines but no object. Otherwise at most one is set, in
    // the same order of preference as in LoadFromWheel.
    if (!HasFeature(28)) {
        if (fObject.sym)
            myWheel->SetSymObj(fObject.sym.get());
        else if (fObject.dat)
            myWheel->SetDatObj(fObject.dat.get());
        else if (fObject.pic)
            myWheel->SetImgObj(fObject.pic.get());
    }
    myWheel->SetAltered(true);
    if (fObject.pic)
        ShowPicture();
    // Comes last, so that the callback sees the wheel with its lines, GS1 data and object all in
    // place.
    if (AfterUpdateWheel)
        AfterUpdateWheel(this);
    return 0;
}

// ---------------------------------------------------------------- states

void TWheelPanel::SetTagState(TButtonTagEx tag, bool enabled, bool visible)
{
    // One tag can have several items, such as the imports, which stand both in the panel menu's
    // submenu and in the import menu. All of them must change together with the button.
    for (QAction* a : TagActions(tag)) {
        if (a->property("InfoLine").toBool()) {
            a->setVisible(visible);
            continue; // the two information lines stay greyed
        }
        a->setEnabled(enabled);
        a->setVisible(visible);
    }
    if (QWidget* b = fButtonArray[tag]) {
        b->setEnabled(enabled);
        b->setVisible(visible);
    }
}

void TWheelPanel::SetTagCaption(TButtonTagEx tag, const QString& caption, bool setButtonText, const QString& hint)
{
    for (QAction* a : TagActions(tag)) {
        if (a->property("InfoLine").toBool())
            continue;
        a->setText(caption);
        a->setToolTip(hint);
        a->setStatusTip(hint);
    }
    if (auto* b = qobject_cast<QToolButton*>(fButtonArray[tag])) {
        // An empty hint leaves the button's tooltip as it was, while the menu items above have
        // theirs overwritten.
        if (!hint.isEmpty())
            b->setToolTip(hint);
        if (setButtonText)
            b->setText(caption);
    }
}

QList<QAction*> TWheelPanel::TagActions(TButtonTagEx tag) const
{
    QList<QAction*> found;
    std::function<void(QMenu*)> walk = [&](QMenu* m) {
        if (!m)
            return;
        for (QAction* a : m->actions()) {
            // A submenu's own entry is entered but never returned, so the state of a tag cannot
            // grey out a whole submenu.
            if (a->menu())
                walk(a->menu());
            else if (!a->isSeparator() && a->property(kTagProperty).isValid() && tagOf(a) == tag)
                found << a;
        }
    };
    // Uses the stored pointers and not DataEntryMenu or ImportMenu, so a search never builds a
    // menu. One that does not exist yet is null and is skipped.
    walk(pmDataEntry);
    walk(fPMImport);
    return found;
}

void TWheelPanel::SetIsActive(bool active)
{
    fIsActive = active;
    if (!pnlButtons)
        return;
    QPalette pal = pnlButtons->palette();
    // The modern toolbar wears the build's colour all the time, the legacy one only while its
    // panel is active. The text below then turns white or black to stay readable on it.
    const QColor bg = active || (!FLegacyToolbar && fImages) ? fBuildColor : palette().color(QPalette::Button);
    pal.setColor(QPalette::Window, bg.isValid() ? bg : palette().color(QPalette::Button));
    pal.setColor(QPalette::WindowText,
                 TGraphicUtils::isColorDark(plat::FromQColor(bg)) ? QColor(Qt::white) : QColor(Qt::black));
    pnlButtons->setPalette(pal);
    pnlButtons->update();
}

void TWheelPanel::UpdateButtons(int wheelCount, int maxWheels)
{
    SetIsActive(fIsActive);
    const bool locked = JobLocked();
    const bool thermal = JobThermal();
    const bool gs1 = fisGS1Active;
    TCounter* counter = FBuild->Counter();
    const bool imageOrSymbol = counter && (TCounterHelper::HasImage(*counter) || TCounterHelper::HasSymbol(*counter));
    const bool first = fPanelIndex == 0;
    // Panels count from 0, so with 3 wheels the last panel has index 2.
    const bool last = fPanelIndex == wheelCount - 1;
    TJobSet* job = CurrentJob();
    const int seriesCount = job && job->CounterSet ? job->CounterSet->NumOfCounters() : 0;
    const bool vuvizerod = HasFeature(6);
    // For commands whose state depends only on the lock, GS1 and thermal flags. The others combine
    // those rules with the panel's place and the number of wheels.
    auto rules = [&](TButtonTagEx t) {
        SetTagState(t, TButtonTagAuth::isEnabled(t, locked, gs1, thermal),
                    TButtonTagAuth::isVisible(t, locked, gs1, thermal));
    };
    SetTagState(btMenu, true, true);
    // A panel can move only where there is a neighbour, so the first cannot go left nor the last
    // go right. In a series with an image or a symbol the commands are not shown at all.
    SetTagState(btShiftLeft, !locked && !gs1 && wheelCount > 1 && !first, !imageOrSymbol);
    SetTagState(btShiftRight, !locked && !gs1 && wheelCount > 1 && !last, !imageOrSymbol);
    // Moving or copying needs another place to go to: a second wheel in this series or a second
    // series in the job.
    const bool moveCopy = (wheelCount > 1 || seriesCount > 1) && !gs1;
    SetTagState(btMoveTo, moveCopy, true);
    SetTagState(btCopyTo, moveCopy, true);
    SetTagState(btRepeatLast, FBuild->CanRepeat(), true);
    SetTagState(btImpMnu, true, true);
    SetTagState(btImpIDS, false, false);
    for (TButtonTagEx t : {btImpCSV, btImpGS1CSV, btImpXLS})
        rules(t);
    SetTagCaption(btImpXLS, QStringLiteral("Import &XLSX, XLS && CSV\u2026"), false,
                  QStringLiteral("Import & manipulate data from an Excel spreadsheet or CSV file"));
    rules(btLWImp);
    rules(btLWAssets);
    // Logging out needs a session as well as the job's permission, but only the permission decides
    // whether the item is shown.
    SetTagState(btLWLogout, TButtonTagAuth::isEnabled(btLWLogout, locked, gs1, thermal) && FisLinkwareLoggedIn,
                TButtonTagAuth::isVisible(btLWLogout, locked, gs1, thermal));
    rules(btImpAEM);
    SetTagState(btImpOEMCSV, false, false);
    for (TButtonTagEx t : {btImage, btSeq, btRepeat})
        rules(t);
    // A symbol can be put in only while this is the build's single wheel.
    const bool symEnabled = TButtonTagAuth::isEnabled(btSym, locked, gs1, thermal) && wheelCount == 1;
    const bool symVisible = TButtonTagAuth::isVisible(btSym, locked, gs1, thermal);
    SetTagState(btESym, symEnabled, symVisible);
    SetTagState(btSym, symEnabled, symVisible);
    rules(btDate);
    UpdateEditButtons();
    bool seriesHasSymbol = counter && TCounterHelper::HasSymbol(*counter);
    // New panels are offered on the last panel only. With 3 wheels of at most 5, the panel with
    // index 2 has the command enabled and the first two have it greyed.
    SetTagState(btNewPanel, last && wheelCount < maxWheels && !gs1 && !seriesHasSymbol,
                wheelCount < 10 && !imageOrSymbol);
    SetTagState(btRemovePanel, !locked && wheelCount > 0 && wheelCount < 10, !vuvizerod);
    // The same command clears a lone panel and removes one of several, so its caption and hint
    // follow the count.
    if (wheelCount == 1)
        SetTagCaption(btRemovePanel, QStringLiteral("&Clear Data Entry Panel"), false,
                      QStringLiteral("Remove the contents of this panel"));
    else
        SetTagCaption(btRemovePanel, QStringLiteral("&Remove Data Entry Panel"), false,
                      QStringLiteral("Remove this data entry panel and its contents"));
    SetTagState(btRemoveAllPanels, !locked && wheelCount > 1, !vuvizerod);
    SetTagState(btApply, TCopiedJob::Valid() && !gs1, !vuvizerod);
    rules(btImpPaste);
}

void TWheelPanel::UpdateEditButtons()
{
    const bool hasMemo = fMemo != nullptr;
    const bool locked = JobLocked();
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    const bool clipText = clip && clip->hasText() && !clip->text().isEmpty();
    const bool selection = hasMemo && fMemo->textCursor().hasSelection();
    SetTagState(btEditSelAll, hasMemo, true);
    SetTagState(btEditUndo, hasMemo, true);
    // Cut and copy are both greyed and hidden in a locked job. Ctrl+X still arrives at
    // DoEditCommand, which deals with the lock itself.
    SetTagState(btEditCut, !locked, !locked);
    SetTagState(btEditCopy, !locked, !locked);
    SetTagState(btEditPaste, clipText, true);
    SetTagState(btImpPaste, clipText, true);
    // Inside a parent, Delete needs a selection; for a panel standing alone the memo is enough.
    SetTagState(btEditDelete, parentWidget() ? selection : hasMemo, true);
}

// ---------------------------------------------------------------- menus

QAction* TWheelPanel::AddItem(QMenu* menu, const char* name, const QString& caption, TButtonTagEx tag, int image)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    a->setProperty(kTagProperty, int(tag));
    // An image of -2 draws the tag's glyph, 0 or more takes a pair from the shared images (29 goes
    // with 164), and -1 leaves the item without an icon.
    if (image == -2)
        a->setIcon(tagIcon(tag));
    else if (image >= 0)
        a->setIcon(dmButtonImages().ButtonIcon(image, image + 135));
    QObject::connect(a, &QAction::triggered, this, [this, a, tag] {
        // The property is read when the item is chosen, because AddItem's caller sets it only
        // afterwards. Without this test "Close menu", which carries btMenu, would open the menu
        // again.
        if (!a->property("CloseOnly").toBool())
            PerformTag(tag);
    });
    return a;
}

void TWheelPanel::AddEntries(QMenu* menu, std::initializer_list<TMenuEntry> entries)
{
    for (const TMenuEntry& e : entries) {
        // An entry written as {} has a null name and stands for a separator.
        if (!e.name) {
            menu->addSeparator();
            continue;
        }
        QAction* a = AddItem(menu, e.name, QString::fromUtf8(e.caption), e.tag, e.infoLine ? -1 : -2);
        if (e.infoLine) {
            // The paste command's two lines of explanation, always greyed.
            a->setEnabled(false);
            // The two lines share their tag with the real Paste item. This mark is how SetTagState
            // and SetTagCaption tell them apart and avoid enabling or renaming them.
            a->setProperty("InfoLine", true);
        }
    }
}

QMenu* TWheelPanel::DataEntryMenu()
{
    // Built once and owned by the panel; later calls return the same menu with whatever states
    // SetTagState has given it.
    if (pmDataEntry)
        return pmDataEntry;
    QMenu* m = pmDataEntry = new QMenu(this);
    m->setObjectName(QStringLiteral("pmDataEntry"));
    m->setToolTipsVisible(true);
    // The clipboard and the selection can change without the panel being told, so the edit items
    // are checked again just before the menu opens.
    QObject::connect(m, &QMenu::aboutToShow, this, [this] { UpdateEditButtons(); });
    AddItem(m, "CloseHamburgerMenu1", QStringLiteral("Close menu"), btMenu, 29)->setProperty("CloseOnly", true);
    AddItem(m, "New1", QStringLiteral("New"), btNewPanel);
    AddItem(m, "Move1", QStringLiteral("Move to\u2026"), btMoveTo);
    AddItem(m, "Copyto1", QStringLiteral("Copy to\u2026"), btCopyTo);
    AddItem(m, "RepeatLastLine1", QStringLiteral("Repeat last line"), btRepeatLast);
    m->addSeparator();
    AddItem(m, "ShiftLeft1", QStringLiteral("Shift left"), btShiftLeft)
        ->setToolTip(QStringLiteral("Moves the data entry panel one place to the left"));
    AddItem(m, "ShiftRight1", QStringLiteral("Shift right"), btShiftRight)
        ->setToolTip(QStringLiteral("Moves the data entry panel one place to the right"));
    m->addSeparator();
    QMenu* imp = m->addMenu(tagIcon(btImpMnu), QStringLiteral("Import"));
    imp->menuAction()->setObjectName(QStringLiteral("Import1"));
    AddEntries(imp, {{"ImportIDS1", "Import IDS\u2026", btImpIDS},
                     {"ImportCSV1", "CSV Import\u2026", btImpCSV},
                     {"ImportGS1CSV", "GS1 (CSV) Import\u2026", btImpGS1CSV},
                     {"ImportXLS1", "Spreadsheet Import\u2026", btImpXLS},
                     {},
                     {"mnuSegImpLinkwareLiveLabels1", "Linkware Live\u2026", btLWImp},
                     {"mnuSegImpLinkwareLiveAssets1", "Import Assets from Linkware Live\u2026", btLWAssets},
                     {"LogoutofLinkwareLive1", "Linkware Logout", btLWLogout},
                     {},
                     {"mnuAEMImportCSV1", "Import AEM CSV\u2026", btImpAEM},
                     {},
                     {"pmImpP1", "You can cut and paste from any windows", btImpPaste, true},
                     {"pmImpP2", "application into this segment:", btImpPaste, true},
                     {"Paste1", "Paste", btImpPaste}});
    AddItem(m, "ImportCSVOem", QStringLiteral("CSV Import\u2026"), btImpOEMCSV)->setVisible(false);
    m->addSeparator();
    AddItem(m, "Sequence1", QStringLiteral("Sequence\u2026"), btSeq);
    AddItem(m, "Repeat1", QStringLiteral("Repeat Text\u2026"), btRepeat);
    AddItem(m, "InsertEditElectricalSymbol1", QStringLiteral("Electrical Symbol\u2026"), btESym);
    AddItem(m, "InsertEditSymbol1", QStringLiteral("Symbol\u2026"), btSym);
    QAction* date = AddItem(m, "Datestamp1", QStringLiteral("Date stamp"), btDate);
    date->setToolTip(QStringLiteral("This segment will contain the date at print time"));
    // Hidden to begin with; UpdateButtons then shows or hides it by the job's rules.
    date->setVisible(false);
    m->addSeparator();
    AddItem(m, "SelectAll1", QStringLiteral("Select all"), btEditSelAll);
    AddItem(m, "Cut1", QStringLiteral("Cut"), btEditCut);
    AddItem(m, "Copy1", QStringLiteral("Copy"), btEditCopy);
    AddItem(m, "Paste1a", QStringLiteral("Paste"), btEditPaste);
    AddItem(m, "Delete1", QStringLiteral("Delete"), btEditDelete);
    AddItem(m, "Undo1", QStringLiteral("Undo"), btEditUndo);
    m->addSeparator();
    AddItem(m, "DeleteDataEntryBox1", QStringLiteral("Remove Data Entry Panel "), btRemovePanel);
    AddItem(m, "DeleteDataEntryAll1", QStringLiteral("Remove All Data Entry Panels"), btRemoveAllPanels);
    AddItem(m, "ApplyCopiedJob1", QStringLiteral("Apply copied job"), btApply)->setEnabled(false);
    return m;
}

QMenu* TWheelPanel::ImportMenu()
{
    if (fPMImport)
        return fPMImport;
    // Carries the same tags as the import submenu of DataEntryMenu, so a command's state and
    // caption reach both places through TagActions.
    QMenu* m = fPMImport = new QMenu(this);
    m->setObjectName(QStringLiteral("PMImport"));
    m->setToolTipsVisible(true);
    AddItem(m, "CloseImportMenu1", QStringLiteral("Close Menu"), btImpMnu, 29)->setProperty("CloseOnly", true);
    AddEntries(m, {{"ImportIDS2", "Import IDS\u2026", btImpIDS},
                   {"ImportCSV2", "Import CSV\u2026", btImpCSV},
                   {"ImportGS1CSV2", "Import GS1/CSV1\u2026", btImpGS1CSV},
                   {"ImportXLS2", "Import XLSX,XLS && CSV\u2026", btImpXLS},
                   {},
                   {"mnuSegImpLinkwareLiveLabels2", "Import from Linkware Live\u2026", btLWImp},
                   {"mnuSegImpLinkwareLiveAssets2", "Import Assets from Linkware Live\u2026", btLWAssets},
                   {"LogoutofLinkwareLive2", "Logout of Linkware Live", btLWLogout},
                   {},
                   {"mnuAEMImportCSV2", "AEM CSV Import", btImpAEM},
                   {},
                   {"pmImpP1a", "You can cut and paste from any windows", btImpPaste, true},
                   {"pmImpP2a", "application into this segment:", btImpPaste, true},
                   {"Paste2", "Paste", btImpPaste}});
    return m;
}

// ---------------------------------------------------------------- commands

void TWheelPanel::PerformTag(TButtonTagEx tag)
{
    // Every button and menu item comes through here, apart from the close items. Editing and fill
    // commands are carried out by the panel, which is then selected in the build; all other tags
    // go out through OnPerformAction.
    switch (tag) {
    case btImpPaste:
    case btEditSelAll:
    case btEditCut:
    case btEditCopy:
    case btEditPaste:
    case btEditDelete:
    case btEditUndo:
        DoEditCommand(tag);
        break;
    case btMenu:
        DataEntryMenu()->popup(QCursor::pos());
        break;
    case btImpMnu:
        ImportMenu()->popup(QCursor::pos());
        break;
    case btSeq:
        FillSequence();
        break;
    case btRepeat:
        FillRepeat();
        break;
    case btESym:
        PickSymbol(tagEsy);
        break;
    case btSym:
        PickSymbol(tagSym);
        break;
    case btDate:
        PickDateStamp();
        break;
    case btImage:
        PickPicture();
        break;
    default: {
        // The build selects the panel before it acts.
        bool handled = false;
        if (OnPerformAction)
            OnPerformAction(this, tag, handled, QString());
        // Returns without the SetSelected below, as the selecting has already been left to the
        // receiver of the action.
        return;
    }
    }
    FBuild->SetSelected(this);
}

void TWheelPanel::DoEditCommand(TButtonTagEx tag)
{
    if (!fMemo)
        return;
    // A locked job's text never reaches the clipboard.
    if (JobLocked() && tag == btEditCut)
        tag = btEditDelete;
    switch (tag) {
    case btImpPaste:
    case btEditPaste:
        PasteFromClipboard();
        break;
    case btEditSelAll:
        fMemo->selectAll();
        break;
    case btEditCut:
        fMemo->cut();
        break;
    case btEditCopy:
        fMemo->copy();
        break;
    case btEditDelete: {
        // textCursor returns a copy, so the moved cursor has to be set back. With nothing
        // selected, the character after the caret is deleted, as the Delete key would do.
        QTextCursor c = fMemo->textCursor();
        if (c.hasSelection())
            c.removeSelectedText();
        else
            c.deleteChar();
        fMemo->setTextCursor(c);
        break;
    }
    case btEditUndo:
        fMemo->undo();
        break;
    default:
        break;
    }
    // The range test depends on the order of the values in TButtonTagEx: a tag added between
    // btEditCut and btEditDelete would mark the memo modified too.
    if (tag == btImpPaste || (tag >= btEditCut && tag <= btEditDelete))
        fMemo->SetModified(true);
    // A command chosen from a menu may leave the focus elsewhere. Setting it on the memo also
    // activates the panel and removes the hover picture through FocusIn.
    if (fMemo->isVisible() && fMemo->isEnabled() && !fMemo->hasFocus())
        fMemo->setFocus();
    // The flag may still be set from an earlier edit, so a command that changes nothing, such as
    // Select all, can raise AfterModify as well.
    if (fMemo->Modified())
        RaiseModify();
    UpdateEditButtons();
}

void TWheelPanel::PasteFromClipboard()
{
    // A panel in GS1 mode ignores the command without a message.
    if (fisGS1Active)
        return;
    if (!fMemo) {
        ShowInfo(QStringLiteral("Invalid data entry configuration"), QStringLiteral("Clipboard error"),
                 ApplicationTitle());
        return;
    }
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    if (!clip || !clip->hasText()) {
        ShowInfo(QStringLiteral("Clipboard does not contain text data"), QStringLiteral("Clipboard error"),
                 ApplicationTitle());
        return;
    }
    if (PasteText(clip->text()))
        RaiseModify();
}

bool TWheelPanel::PasteText(const QString& text)
{
    if (!fMemo)
        return false;
    const QStringList parts = pasteParts(text);
    if (parts.size() > kMaxQuietPaste &&
        !ConfirmYesNo(QStringLiteral("Clipboard contains a lot of data, which could take time to process. Do you want "
                                     "to continue?"),
                      QStringLiteral("Clipboard Warning"), ApplicationTitle(), true))
        return false;
    // Text of nothing but blanks inserts nothing yet counts as success, so callers still raise the
    // modification. False is kept for a missing memo or a declined question.
    if (parts.isEmpty())
        return true;
    QTextCursor c = fMemo->textCursor();
    // Replaces any selection and ends with a line break, which leaves the caret on a fresh line.
    // In the middle of a line the rest moves down: pasting "x" between "ab" and "cd" gives "abx"
    // and "cd".
    c.insertText(parts.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    fMemo->setTextCursor(c);
    fMemo->SetModified(true);
    return true;
}

bool TWheelPanel::DropFiles(const QStringList& files)
{
    if (files.size() > 1) {
        ShowInfo(QStringLiteral("You can only drop one file at a time."));
        return false;
    }
    if (files.isEmpty())
        return false;
    const QString file = files.first();
    const QFileInfo info(file);
    if (info.isDir()) {
        ShowInfo(QStringLiteral("You cannot drop a folder here"));
        return false;
    }
    const bool gs1 = myWheel && myWheel->HasGS1Data();
    if (gs1 &&
        !ConfirmYesNo(QStringLiteral("Importing a file to this data entry panel, will remove existing GS1 data.  Do "
                                     "you want to continue?"),
                      QStringLiteral("Data Entry"), ApplicationTitle(), false))
        return false;
    TButtonTagEx tag;
    // The order of the tests decides which handling a file gets: plain text is loaded here, then
    // come the imports known by file name, and only what is left is tried as a picture.
    if (info.suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0) {
        // As the question said: a wheel of GS1 data is never written, so
        // the lines loaded here would not reach it.
        if (gs1)
            ClearGS1Data();
        LoadTextFile(file);
    } else if (TButtonTagAuth::supportedFile(file, tag)) {
        // Whoever set OnPerformAction does the import and gets the file name as the last argument.
        // DropFiles returns true whatever becomes of handled.
        bool handled = false;
        if (OnPerformAction)
            OnPerformAction(this, tag, handled, file);
    } else if (TGraphicPool::SupportedFile(file)) {
        if (gs1)
            ClearGS1Data();
        SetPicture(file);
    } else {
        ShowInfo(QStringLiteral("The file \"%1\" is of an unsupported type and cannot be imported")
                     .arg(info.fileName()));
        return false;
    }
    // If the memo is still blank, for instance because the import was cancelled, the picture that
    // invites typing stays.
    if (fMemo && !fMemo->toPlainText().trimmed().isEmpty())
        ClearHoverText();
    return true;
}

// ---------------------------------------------------------------- events

bool TWheelPanel::eventFilter(QObject* o, QEvent* e)
{
    if (o == pnlButtons && e->type() == QEvent::Resize) {
        PlaceLegacyButtons();
        // False lets the frame go on to handle its own resize; true, used further down, stops an
        // event from reaching its widget.
        return false;
    }
    if (fImage && o == fImage && e->type() == QEvent::MouseButtonPress) {
        PictureClick();
        return true;
    }
    // The label covers the memo and would swallow the click. Passing the focus on makes the memo's
    // FocusIn remove the label.
    if (kbd && o == kbd && e->type() == QEvent::MouseButtonPress) {
        if (fMemo)
            fMemo->setFocus();
        return true;
    }
    if (!fMemo || (o != fMemo && o != fMemo->viewport()))
        return false;
    if (o == fMemo->viewport() && e->type() == QEvent::Resize && kbd) {
        ShowHoverText(); // drawn for the memo's new size
        return false;
    }
    switch (e->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        // Remembered for KeyRelease, so that a key pressed in another window and let go here is
        // not taken for an edit.
        fKeyDown = true;
        // These three go through DoEditCommand to get its handling of a locked job and its
        // modification call, and returning true keeps the memo from doing them a second time.
        // Other Ctrl keys pass on to the memo.
        if (k->modifiers() & Qt::ControlModifier) {
            switch (k->key()) {
            case Qt::Key_A:
                DoEditCommand(btEditSelAll);
                return true;
            case Qt::Key_C:
                DoEditCommand(btEditCopy);
                return true;
            case Qt::Key_X:
                DoEditCommand(btEditCut);
                return true;
            default:
                return false;
            }
        }
        // Arrows, function keys and the like carry no text, and Escape and Tab type nothing, so
        // the hover picture and any object value are left alone.
        if (k->text().isEmpty() || k->key() == Qt::Key_Escape || k->key() == Qt::Key_Tab)
            return false;
        ClearHoverText();
        if (!fObject.empty()) {
            // An object value is not typed over: a symbol opens its picker.
            fMemo->SetModified(true);
            if (fObject.sym)
                PickSymbol(fObject.sym->SymType());
            // The key is swallowed for every kind of object; otherwise the memo's text would no
            // longer match the object it stands for.
            return true;
        }
        return false;
    }
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(e);
        // A held key sends repeated releases; only the real one at the end counts, so AfterModify
        // comes once and not for each repeat.
        if (k->isAutoRepeat())
            return false;
        switch (k->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_CapsLock:
        case Qt::Key_Escape:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_NumLock:
        case Qt::Key_ScrollLock:
            return false;
        default:
            break;
        }
        UpdateEditButtons();
        // Taking the flag and resetting it in one step lets one press raise at most one
        // modification.
        if (!std::exchange(fKeyDown, false))
            return false;
        // F1 to F9 change no text, and Ctrl commands raise the modification themselves. A plain
        // letter raises it here, when the key is let go.
        const bool fKey = k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F9;
        if (!fKey && !(k->modifiers() & Qt::ControlModifier))
            RaiseModify();
        return false;
    }
    case QEvent::FocusIn:
        ClearHoverText();
        if (OnActivateWheelPanel)
            OnActivateWheelPanel(this);
        return false;
    case QEvent::FocusOut:
        // Only a memo left empty gets the invitation back; a picture drawn over existing values
        // would hide them.
        if (fMemo->toPlainText().isEmpty())
            ShowHoverText();
        return false;
    case QEvent::MouseMove:
        if (o == fMemo->viewport()) {
            // Brings the picture back for an empty memo that lost it without a FocusOut, for
            // instance after being cleared from outside. The test of kbd avoids drawing it again
            // on each move.
            if (fMemo->toPlainText().isEmpty() && !fMemo->hasFocus() && fObject.empty() && !kbd)
                ShowHoverText();
            if (OnWheelPanelHover)
                OnWheelPanelHover(this);
        }
        return false;
    case QEvent::MouseButtonRelease:
        // A symbol is not edited as text: a click on it opens the picker for its type, and the
        // release goes no further.
        if (o == fMemo->viewport() && fObject.sym) {
            PickSymbol(fObject.sym->SymType());
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TWheelPanel::mouseMoveEvent(QMouseEvent* e)
{
    // Moving the mouse over the panel is enough to give its memo the focus, and through FocusIn to
    // activate the panel. Moves over the memo itself arrive in eventFilter instead.
    if (fMemo && !fMemo->hasFocus() && fMemo->isVisible() && fMemo->isEnabled())
        fMemo->setFocus();
    if (OnWheelPanelHover)
        OnWheelPanelHover(this);
    QFrame::mouseMoveEvent(e);
}

void TWheelPanel::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    // The label has a fixed size worked out from the panel's width, so it must be fitted again
    // after each resize.
    if (fImage && fObject.pic && !fImage->isHidden())
        ShowPicture();
}

// Built on the first call and shared by all callers, who get a reference to the one list.
TImageList& DataEntryPanelImages()
{
    static TImageList list = [] {
        TImageList l(24, 24);
        // Shift left, shift right, new, remove; then the same greyed.
        auto draw = [](int kind, bool enabled) {
            QImage img(24, 24, QImage::Format_ARGB32);
            img.fill(Qt::transparent);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            // The greyed pictures are the same white strokes, mostly transparent, so they fade
            // into whatever colour the toolbar has.
            const QColor ink = enabled ? QColor(Qt::white) : QColor(255, 255, 255, 90);
            p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            switch (kind) {
            case 0:
                p.drawPolyline(QPolygonF({QPointF(15, 5), QPointF(8, 12), QPointF(15, 19)}));
                break;
            case 1:
                p.drawPolyline(QPolygonF({QPointF(9, 5), QPointF(16, 12), QPointF(9, 19)}));
                break;
            case 2:
                p.drawLine(QPointF(12, 5), QPointF(12, 19));
                p.drawLine(QPointF(5, 12), QPointF(19, 12));
                break;
            default:
                p.drawLine(QPointF(6, 6), QPointF(18, 18));
                p.drawLine(QPointF(18, 6), QPointF(6, 18));
                break;
            }
            return img;
        };
        // The outer loop runs over the states, which puts the four normal pictures at 0 to 3 and
        // their greyed twins at 4 to 7. CreateModernToolbar counts on that distance of 4.
        for (bool enabled : {true, false})
            for (int k = 0; k < 4; ++k)
                l.Add(draw(k, enabled));
        return l;
    }();
    return list;
}

// Keeps the widget's earlier state, so suspenders can be nested: an inner one finds updates
// already off and leaves them off, and only the outermost turns them on again. A null widget is
// accepted and does nothing.
TRedrawSuspender::TRedrawSuspender(QWidget* w) : fWidget(w)
{
    if (w) {
        fWas = w->updatesEnabled();
        w->setUpdatesEnabled(false);
    }
}

TRedrawSuspender::~TRedrawSuspender()
{
    if (fWidget) {
        fWidget->setUpdatesEnabled(fWas);
        // Repaints only if updates are on again, to show what changed in the meantime.
        if (fWas)
            fWidget->update();
    }
}
