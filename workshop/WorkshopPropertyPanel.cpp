// The label designer's property controls: building the ribbon groups that
// hold them, filling their lists, switching them between millimetres and
// inches, and showing a selection in them (see WorkshopPropertyPanel.h).
#include "workshop/WorkshopPropertyPanel.h"

#include "barcodes/functions_ecc200.h"
#include "barcodes/ui/functions_ecc200Ui.h"
#include "designer/DesignBoxCanvas.h"
#include "designer/DesignBoxPicture.h"
#include "designer/DesignBoxShapes.h"
#include "designer/ui/DesignBoxWidget.h"
#include "designitems/Design_Ridurado_Barcodes.h"
#include "designitems/Design_Ridurado_Functions.h"
#include "designitems/design_FontUtils.h"
#include "designitems/ui/DesignItemListDelegates.h"
#include "document/GraphicField.h"
#include "document/TextField.h"
#include "editing/BaseBuildForm.h"
#include "foundation/TimeTrack.h"
#include "foundation/classGraphicUtils.h"
#include "foundation/ui/Ribbon.h"
#include "platform/rtl/Format.h"
#include "workshop/model/WorkshopProperties.h"
#include "workshop/model/WorkshopSwatch.h"
#include "workshop/model/WorkshopText.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSlider>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace {

// The host's update bracket for a scope.
struct TPanelUpdate {
    // Brackets can nest: ShowSelection holds one while FillBarcodeTypes opens another, so the host
    // gets true, true, false, false. The host has to count them, since a plain flag would already
    // be off after the inner false.
    explicit TPanelUpdate(const TWorkshopPropertyHost& h) : fH(h) { fH.Updating(true); }
    ~TPanelUpdate() { fH.Updating(false); }
    // Held by reference, so the host must outlive the scope. Each use passes the panel's own
    // fHost.
    const TWorkshopPropertyHost& fH;
};

// The item seen as a T, or null when it is not one. T may also be an interface such as
// IFieldObject, which a dynamic_cast can reach sideways; callers must test the result before using
// it.
template <class T>
T* propAs(TDesignBoxBaseItem* item)
{
    return dynamic_cast<T*>(item);
}

// The barcode types of the type list: text, then the symbologies.
const char* const kBarcodeTypeTexts[] = {"Text",       "Code 128",   "Code 2 of 5",      "Code 3 of 9",    "EAN-13",
                                         "EAN-8",      "QR Code\u00ae", "Datamatrix", "Datamatrix (GS1)", "Code 128 (GS1)"};

// Decides which of its two lists FillBarcodeTypes builds.
bool isGS1Type(int type) { return type == bcGS1DataMatrix || type == bcGS1Code128; }

// Applies a unit's decimals, step and, when minimumIsStep is true, its minimum. Passing false
// leaves the spin's present minimum alone. Decimals go first because Qt rounds a minimum to the
// decimals in force when it is set.
void setSpin(QDoubleSpinBox* spin, const workshop::TLengthEditSpec& spec, bool minimumIsStep)
{
    spin->setDecimals(spec.Decimals);
    spin->setSingleStep(spec.Step);
    if (minimumIsStep)
        spin->setMinimum(spec.Minimum);
}

// Undoes emptyValue. The blank special text must go before the value is set: otherwise a value
// equal to the minimum would still show as blank, and the size and position handlers in
// bindControls would take the change for an emptied edit.
void showValue(QDoubleSpinBox* spin, double value)
{
    spin->setSpecialValueText(QString());
    spin->setValue(value);
}

// An empty edit: the spin shows nothing until a value is set.
void emptyValue(QDoubleSpinBox* spin)
{
    // Qt shows the special text in place of the value while the spin stands at its minimum. It has
    // to be a space, because an empty string turns the feature off, and bindControls compares with
    // exactly this text. It is set before the value so that the signal from setValue is already
    // recognised as an emptied edit.
    spin->setSpecialValueText(QStringLiteral(" "));
    spin->setValue(spin->minimum());
}

// A control in a ribbon group, with its label beside it when it has one.
template <class W>
W* place(plat::TRibbonGroup* group, const char* name, const QString& label, W* w)
{
    // The object name is more than a label for debugging: ShowUnit recognises edits by names such
    // as "edtLeft" when it writes the unit into their labels, so a name changed here must be
    // changed there too.
    w->setObjectName(QLatin1String(name));
    if (label.isEmpty())
        group->AddWidget(w);
    else
        group->AddLabeledWidget(new QLabel(label), w);
    // Returned with its own type, so that the caller can create, place and store a control in one
    // statement.
    return w;
}

// An edit for a length in the shown unit. Its maximum is a plain number that ShowUnit does not
// convert, so 9999 means 9999 mm or 9999 inches. With keyboard tracking off, typing 125 reports
// 125 once it is committed, not 1, 12 and 125. Decimals, step and minimum are left to the unit
// setup.
QDoubleSpinBox* lengthSpin(QWidget* parent, double maximum)
{
    auto* s = new QDoubleSpinBox(parent);
    s->setMaximum(maximum);
    s->setKeyboardTracking(false);
    s->setMinimumWidth(72);
    s->setMaximumWidth(96);
    return s;
}

// The range is set before the value because a spin box clamps to the range in force: Qt's default
// stops at 99. The starting value is set before bindControls has connected anything, so it does
// not reach the host as an edit.
QSpinBox* intSpin(QWidget* parent, int minimum, int maximum, int value)
{
    auto* s = new QSpinBox(parent);
    s->setRange(minimum, maximum);
    s->setValue(value);
    s->setKeyboardTracking(false);
    s->setMaximumWidth(72);
    return s;
}

// A slider from 0 to maximum; page is the jump for Page Up, Page Down or a click beside the
// handle. Qt's sliders report while they are dragged, so a single drag can send many edits.
QSlider* track(QWidget* parent, int maximum, int page)
{
    auto* t = new QSlider(Qt::Horizontal, parent);
    t->setRange(0, maximum);
    t->setPageStep(page);
    t->setTickPosition(QSlider::NoTicks);
    t->setMinimumWidth(110);
    t->setMaximumWidth(160);
    return t;
}

// InstantPopup opens the menu from buildColourMenus at the first press, so these buttons are
// followed through their menu's triggered signal and not through clicked. The fixed 28 by 28 size
// also bounds the swatch that SetColourButtonGlyph draws.
QToolButton* colourButton(QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setFixedSize(28, 28);
    b->setPopupMode(QToolButton::InstantPopup);
    return b;
}

// Entries of the pixel-mode and error-correction boxes through the editors'
// shared combo painter.
class TSharedComboDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Hands the entry to the painter that the editors use. The colours passed are the normal
    // window colours even for the selected row; the selection goes in separately as the last
    // argument.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        plat::Canvas canvas(painter);
        TComboItemStyle combo;
        combo.Font = plat::FromQFont(option.font, 96);
        combo.Font.FontColor = plat::clWindowText;
        combo.Enabled = option.state & QStyle::State_Enabled;
        TfrmBaseBuildSettings::DrawComboItem(canvas, combo, index.row(), plat::Rect::FromQRect(option.rect),
                                             plat::clWindow, plat::clWindowText, {}, 0, QString(), QString(),
                                             index.data(Qt::DisplayRole).toString(), selected);
    }
};

// A colour button that opens the colour dialog, at the end of its group.
QToolButton* dialogColourButton(plat::TRibbonGroup* g, const char* name, const QString& tip)
{
    // Unlike colourButton this has no menu or popup mode. Its click is connected in bindActions
    // and only tells the host that a colour is wanted.
    auto* b = new QToolButton();
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    b->setFixedSize(28, 28);
    g->AddWidget(b);
    return b;
}

// Line style entries: a sample line of the style and its caption.
class TPenStyleDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The entry's UserRole holds the style's name as fillPenStyles stored it with EnumToName.
        // An entry whose name does not convert back is painted the standard way, so it still shows
        // its caption.
        TPenStyle style = TPenStyle::psSolid;
        if (!EnumFromName(index.data(Qt::UserRole).toString(), style)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const bool selected = option.state & QStyle::State_Selected;
        plat::Canvas canvas(painter);
        TComboItemStyle combo;
        // Here the delegate picks the selection colours itself, for the background and for the
        // text, as no selected flag is passed to the drawing call.
        combo.Color = selected ? plat::clHighlight : plat::clWindow;
        combo.Font = plat::FromQFont(option.font, 96);
        combo.Font.FontColor = selected ? plat::clHighlightText : plat::clWindowText;
        // The cast goes by number, so TPenStyle and plat::PenStyle must keep their styles in the
        // same order, or the sample line would differ from its caption.
        TGraphicUtils::DrawPenStyleComboItem(canvas, combo, index.row(), plat::Rect::FromQRect(option.rect),
                                             index.data(Qt::DisplayRole).toString(), plat::PenStyle(int(style)));
    }
};

} // namespace

// The base class reads host.Window before the host is moved into fHost. Actions and controls are
// made first, colour menus next and the connections last: bindControls needs the menus to exist,
// and starting values set while building must not go out as edits. The lists that FillLists fills
// and the unit limits are still missing afterwards, so FillLists and ShowUnit have to follow.
TWorkshopPropertyPanel::TWorkshopPropertyPanel(TWorkshopPropertyHost host, const TWorkshopPropertyPages& pages)
    : QObject(host.Window), fHost(std::move(host))
{
    // Finds or makes one action: a member already set is kept, then the host's action of that name
    // is taken, and only then is a new one created. The caption is used for a new action only, so
    // a host's action keeps its own.
    const auto action = [this](QAction*& a, const char* name, const QString& caption, bool checkable) {
        if (!a)
            a = fHost.Action(QLatin1String(name));
        if (!a) {
            a = new QAction(caption, fHost.Window);
            a->setObjectName(QLatin1String(name));
            // Added to the window as well as parented to it, so that a shortcut given to the
            // action works there even when no menu or button shows it.
            fHost.Window->addAction(a);
        }
        // Also applied to an action taken from the host, because the Show methods mirror the
        // selection through setChecked, which has no effect on an action that is not checkable.
        if (checkable)
            a->setCheckable(true);
    };
    action(actLockAspect, "actLockAspect", QStringLiteral("Lock Aspect"), true);
    action(actImageLockAspect, "actImageLockAspect", QStringLiteral("Lock Aspect"), true);
    action(actTBSNone, "actTBSNone", QStringLiteral("No Background"), true);
    action(actTBSTextOnly, "actTBSTextOnly", QStringLiteral("Text Background"), true);
    action(actTBSFull, "actTBSFull", QStringLiteral("Full background"), true);
    action(actBold, "actBold", QStringLiteral("Bold"), true);
    action(actItalic, "actItalic", QStringLiteral("Italic"), true);
    action(actUnderline, "actUnderline", QStringLiteral("Underline"), true);
    action(actStrikeOut, "actStrikeOut", QStringLiteral("Strike"), true);
    action(actFontAutoSize, "actFontAutoSize", QStringLiteral("Auto Size Font On"), true);
    action(actStretchToBorders, "actStretchToBorders", QStringLiteral("Stretch Text"), true);
    action(actTextBelow, "actTextBelow", QStringLiteral("Text Below"), true);
    action(actCutInText, "actCutInText", QStringLiteral("Cut-in Text"), true);
    // The symbol's alignment: left 0, right 1, centre 2.
    action(actBarCodeLeft, "actBarCodeLeft", QString(), true);
    action(actBarCodeRight, "actBarCodeRight", QString(), true);
    action(actBarCodeCentre, "actBarCodeCentre", QString(), true);
    buildPages(pages);
    buildBarcodePage(pages);
    buildShapePages(pages);
    buildOptionsPage(pages);
    buildColourMenus();
    bindControls();
}

// Turns the controls' own signals into edited, textEdited and colourChosen. Many of those signals
// also fire when a Show method sets a value, so the panel does not filter them here: the host must
// ignore what arrives between Updating(true) and Updating(false).
void TWorkshopPropertyPanel::bindControls()
{
    using E = TPropertyEdit;
    // The edit is captured by value because the connection outlives this call. qOverload names the
    // int signal, since in Qt 5 valueChanged also exists with a text argument.
    const auto ints = [this](QSpinBox* box, E edit) {
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this, [this, edit](int v) { emit edited(edit, v); });
    };
    const auto lengths = [this](QDoubleSpinBox* box, E edit) {
        connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                [this, edit](double v) { emit edited(edit, v); });
    };
    // currentIndexChanged fires for changes made by code too. Clearing a list that had a selection
    // sends -1, so a receiver must not use the index unchecked outside an update bracket.
    const auto list = [this](QComboBox* box, E edit) {
        connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this,
                [this, edit](int i) { emit edited(edit, i); });
    };
    // The caption follows the slider for every change of value, including one made by showShape,
    // while the emitted edit is the host's to accept or ignore.
    connect(trackAngle, &QSlider::valueChanged, this, [this](int v) {
        lblAngleCaption->setText(plat::Format(QStringLiteral("%s (%d°)"), QStringLiteral("Angle"), v));
        emit edited(E::Angle, v);
    });
    // The value sent is the current angle, not the state of the box; the host has to read the box
    // itself. clicked fires for the user only, so setting the box from code asks for nothing.
    connect(chkResizeOnRotate, &QCheckBox::clicked, this,
            [this] { emit edited(E::ResizeOnRotate, trackAngle->value()); });
    connect(trackCharRotation, &QSlider::valueChanged, this, [this](int v) { emit edited(E::CharRotation, v); });
    ints(spinArrowHead, E::ArrowHead);
    ints(spinArrowStem, E::ArrowStem);
    ints(spinCharSpacing, E::CharSpacing);
    ints(spinCharWidth, E::CharWidth);
    // Both radius spins, on the shape page and on the text page, send the same edit, so the host
    // sees a new radius without learning which page it came from.
    lengths(spinCornerRadius, E::CornerRadius);
    lengths(spinCornerRadius2, E::CornerRadius);
    lengths(spinDividerWidth, E::DividerWidth);
    lengths(spinPenWidth, E::PenWidth);
    // The font size applies at every step (buttons, arrow keys, wheel) and
    // when a typed value is committed, not at every key typed.
    spinFontSize->setKeyboardTracking(false);
    lengths(spinFontSize, E::FontSize);
    // Rows and columns share one edit and the value is that of the spin that changed. Nothing in
    // the signal says which one, so the receiver must read both spins.
    ints(spinGridColumns, E::Grid);
    ints(spinGridRows, E::Grid);
    lengths(spinGridSize, E::GridSize);
    ints(spinStarPoints, E::StarPoints);
    ints(spinStarDepth, E::StarDepth);
    ints(spinPolygonSides, E::PolygonSides);
    // The label is refreshed before the edit goes out, and also when showBarcode moves the slider.
    // The doubled percent sign in the format prints a single one: 5 gives "Quiet zone: 5%".
    connect(trackQuietZone, &QSlider::valueChanged, this, [this](int v) {
        lblQuietZonePc->setText(plat::Format(QStringLiteral("Quiet zone: %d%%"), v));
        emit edited(E::QuietZone, v);
    });
    // toggled also fires when ShowUnit sets the box, which is why that method holds the update
    // bracket.
    connect(toggleUnits, &QCheckBox::toggled, this, [this](bool on) { emit edited(E::Units, on ? 1 : 0); });
    list(cmbArrowDirection, E::ArrowDirection);
    list(cmbDividerOrientation, E::DividerOrientation);
    list(cmbElectricalGroundStyle, E::GroundStyle);
    list(cmbThunderbolt, E::Thunderbolt);
    list(cmbQRErrorCorrection, E::QRErrorCorrection);
    list(cmbBrushStyle, E::BrushStyle);
    // activated reports a choice by the user only, so refilling the list does not ask for a change
    // of type. The number sent is the position in the list, not the type: in the GS1 list position
    // 0 is the GS1 Datamatrix. The type itself is in the entry's UserRole data.
    connect(cmbBarCodeType, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { emit edited(E::BarcodeType, i); });
    // An emptied edit (several items shown) asks for nothing.
    for (QDoubleSpinBox* e : {edtLeft, edtTop, edtWidth, edtHeight})
        connect(e, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this, e](double v) {
            if (e->specialValueText() != QLatin1String(" "))
                emit edited(E::Dimension, v);
        });
    // For lists where only the user's choice counts. Unlike currentIndexChanged, activated is
    // silent when code refills the list, and it does fire when the entry already shown is picked
    // again.
    const auto chosen = [this](QComboBox* box, E edit) {
        connect(box, qOverload<int>(&QComboBox::activated), this, [this, edit](int i) { emit edited(edit, i); });
    };
    chosen(cmbDMShapeSize, E::DataMatrixShapeSize);
    chosen(cmbPixelMode, E::PixelMode);
    chosen(cmbPenStyle, E::PenStyle);
    chosen(cmbLegacyShapeType, E::LegacyShape);
    // The flag says whether the entry carries a colour. "More Colours…" has no data and arrives as
    // false with 0; the flag is needed because 0 can be a colour value as well. Each button must
    // already have its menu here.
    for (QToolButton* b : ColourButtons())
        connect(b->menu(), &QMenu::triggered, this,
                [this, b](QAction* a) { emit colourChosen(b, a->data().isValid(), a->data().toUInt()); });
    bindTextBoxes();
    bindActions();
}

void TWorkshopPropertyPanel::bindTextBoxes()
{
    // The box's own font signal follows every key typed into it: a name is
    // taken when it is chosen from the list, or typed whole and Return or Tab
    // pressed.
    cmbFontName->setInsertPolicy(QComboBox::NoInsert);
    // Sends the list's own spelling of the name. Stepping through fonts from code does not come
    // this way, since activated is for the user's choices.
    connect(cmbFontName, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { emit textEdited(TTextEdit::FontName, cmbFontName->itemText(i)); });
    // editingFinished comes with Return and whenever the box loses the keyboard focus, so a click
    // elsewhere also commits the typed name.
    connect(cmbFontName->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // MatchFixedString ignores case and the text is trimmed first, so " arial " finds "Arial"
        // and the list's spelling is sent. Without a match the text goes out as typed, spaces
        // included, under UnknownFontName, so that the host can tell the two cases apart.
        const int i = cmbFontName->findText(cmbFontName->currentText().trimmed(), Qt::MatchFixedString);
        if (i >= 0)
            emit textEdited(TTextEdit::FontName, cmbFontName->itemText(i));
        else
            emit textEdited(TTextEdit::UnknownFontName, cmbFontName->currentText());
    });
    // Follows each key typed: 12 arrives as "1" and then "12". The receiver must cope with an
    // empty or half-typed size. The signal also fires when a Show method or FillLists changes the
    // text.
    connect(cmbFontSize, &QComboBox::currentTextChanged, this,
            [this](const QString& t) { emit textEdited(TTextEdit::FontSize, t); });
    connect(txtTextField, &QLineEdit::textChanged, this,
            [this](const QString& t) { emit textEdited(TTextEdit::FieldText, t); });
    // The length label is updated for every change of the text, including one made by showBarcode,
    // so it stays right even when the host ignores the edit.
    connect(txtBarCode, &QLineEdit::textChanged, this, [this](const QString& t) {
        lblBarcodeLength->setText(workshop::BarcodeLengthText(t));
        emit textEdited(TTextEdit::BarcodeText, t);
    });
}

void TWorkshopPropertyPanel::bindActions()
{
    using E = TPropertyEdit;
    // triggered comes from the user and not from setChecked, so showing a font's styles in these
    // actions sends nothing. Qt has already switched the check when it fires, so on is the new
    // state.
    const auto toggle = [this](QAction* a, E edit) {
        connect(a, &QAction::triggered, this, [this, edit](bool on) { emit edited(edit, on ? 1 : 0); });
    };
    toggle(actBold, E::Bold);
    toggle(actItalic, E::Italic);
    toggle(actUnderline, E::Underline);
    toggle(actStrikeOut, E::StrikeOut);
    // Two actions, one for items in general and one for pictures, ask for the same thing;
    // ShowLockAspect keeps their checks equal.
    toggle(actLockAspect, E::LockAspect);
    toggle(actImageLockAspect, E::LockAspect);
    // The background button shows the background chosen, applied or not.
    for (QAction* a : {actTBSTextOnly, actTBSFull, actTBSNone})
        connect(a, &QAction::triggered, this, [this, a] {
            // The background's number is read from the action's "Tag" property, and an action
            // without one sends 0. The edit goes out before the loop below, so the button's icon
            // is taken from whichever action is checked once the host has handled it.
            emit edited(E::TextBackground, a->property("Tag").toInt());
            for (QAction* b : {actTBSNone, actTBSTextOnly, actTBSFull})
                if (QToolButton* button = fHost.Button(QStringLiteral("btnTextbackground")); button && b->isChecked()) {
                    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
                    button->setIcon(b->icon());
                }
        });
    const std::pair<QAction*, int> alignments[] = {
        {actBarCodeLeft, int(bcaLeft)}, {actBarCodeRight, int(bcaRight)}, {actBarCodeCentre, int(bcaCentre)}};
    // The alignment is copied by name into the lambda: the array is gone when the action fires,
    // and C++17 does not let a lambda capture a structured binding directly.
    for (const auto& [a, alignment] : alignments)
        connect(a, &QAction::triggered, this,
                [this, alignment = alignment] { emit edited(E::BarcodeAlignment, alignment); });
    // The 0 is only a filler, for this button and the next: the edit says that the button was
    // pressed, and the colour is still to be chosen.
    connect(btnBarCodeColour, &QToolButton::clicked, this, [this] { emit edited(E::BarcodeColour, 0); });
    connect(colorLegacyShape, &QToolButton::clicked, this, [this] { emit edited(E::ShapeColour, 0); });
}

// A group the host already has under this name is reused, and its own caption and page then stand.
// page and caption matter only when a new group has to be added.
plat::TRibbonGroup* TWorkshopPropertyPanel::group(plat::TRibbonPage* page, const char* name, const QString& caption)
{
    plat::TRibbonGroup* g = fHost.Group(QLatin1String(name));
    if (!g)
        g = page->AddGroup(QLatin1String(name), caption);
    return g;
}

// Builds the position, rotation and text groups. g is reused from group to group, so each control
// goes into the group fetched last; the groups kept in members are stored before g moves on.
void TWorkshopPropertyPanel::buildPages(const TWorkshopPropertyPages& pages)
{
    // Size and position.
    plat::TRibbonGroup* g = group(pages.ObjectProps, "tbBasicProps", QStringLiteral("Size & Position"));
    tbBasicProps = g;
    edtLeft = place(g, "edtLeft", QStringLiteral("Left"), lengthSpin(g, 9999));
    edtTop = place(g, "edtTop", QStringLiteral("Top"), lengthSpin(g, 9999));
    g->NewColumn();
    edtWidth = place(g, "edtWidth", QStringLiteral("Width"), lengthSpin(g, 9999));
    edtHeight = place(g, "edtHeight", QStringLiteral("Height"), lengthSpin(g, 9999));
    g = group(pages.ObjectProps, "tbRotationTrackbar", QStringLiteral("Rotation"));
    tbRotationTrackbar = g;
    lblAngleCaption = place(g, "lblAngleCaption", QString(), new QLabel());
    trackAngle = place(g, "trackAngle", QString(), track(g, 360, 5));
    chkResizeOnRotate = place(g, "chkResizeOnRotate", QString(), new QCheckBox(QStringLiteral("Resize on rotate")));

    // Text.
    g = group(pages.TextFormat, "tbTextFormat", QStringLiteral("Text"));
    tbTextFormat = g;
    g->NewColumn();
    // QFontComboBox fills itself with the installed families, which is why FillLists has no step
    // for it.
    cmbFontName = place(g, "cmbFontName", QStringLiteral("Font"), new QFontComboBox());
    cmbFontName->setMaximumWidth(150);
    cmbFontSize = place(g, "cmbFontSize", QStringLiteral("Points"), new QComboBox());
    // Editable, so that a size missing from the list can be typed. For this reason the text, and
    // not the index, is what bindTextBoxes sends.
    cmbFontSize->setEditable(true);
    // The same font size as in the box above, but as a length. Its first label is "mm", and
    // ShowUnit replaces it with the text of the unit in force.
    spinFontSize = place(g, "spinFontSize", QStringLiteral("mm"), lengthSpin(g, 999));
    g->NewColumn();
    btnFontColour = place(g, "btnFontColour", QString(), colourButton(g));
    btnTextColourBG = place(g, "btnTextColourBG", QString(), colourButton(g));
    g = group(pages.TextFormat, "tbTextChars", QStringLiteral("Characters"));
    spinCharSpacing = place(g, "spinCharSpacing", QStringLiteral("Spacing %"), intSpin(g, 0, 500, 0));
    spinCharWidth = place(g, "spinCharWidth", QStringLiteral("Width %"), intSpin(g, 0, 500, 0));
    trackCharRotation = place(g, "trackCharRotation", QStringLiteral("Angle"), track(g, 360, 5));
    g = group(pages.TextFormat, "tbTextFieldData", QStringLiteral("Text field data"));
    tbTextFieldData = g;
    txtTextField = place(g, "txtTextField", QString(), new QLineEdit());
    // QLineEdit cuts longer text to this length, whether it is typed or set from code, so
    // showPictureAndText shows at most the first 250 characters of a field.
    txtTextField->setMaxLength(250);
    txtTextField->setMinimumWidth(160);
    // The text page's own corner radius (its tool bar is hidden).
    g = group(pages.TextFormat, "tbTextCornerRadius", QString());
    spinCornerRadius2 = place(g, "spinCornerRadius2", QStringLiteral("Radius"), lengthSpin(g, 25));
    // ShowUnit does not touch this spin, so its range, step and decimals are fixed here: 0 to 25
    // in steps of 0.5, with one decimal shown.
    spinCornerRadius2->setRange(0, 25);
    spinCornerRadius2->setSingleStep(0.5);
    spinCornerRadius2->setDecimals(1);

}

void TWorkshopPropertyPanel::buildBarcodePage(const TWorkshopPropertyPages& pages)
{
    // Barcode.
    plat::TRibbonGroup* g = group(pages.BarCodeProperties, "tbBarCodeType", QStringLiteral("Change selected barcode type"));
    tbBarCodeType = g;
    cmbBarCodeType = place(g, "cmbBarCodeType", QString(), new QComboBox());
    // The combo is the delegate's parent, so the delegate is deleted with it.
    cmbBarCodeType->setItemDelegate(new TBarCodeListDelegate(cmbBarCodeType));
    cmbBarCodeType->setMinimumWidth(150);
    g = group(pages.BarCodeProperties, "tbBarCodeProps", QStringLiteral("Barcode"));
    tbBarCodeProps = g;
    g->NewColumn();
    lblQuietZonePc = place(g, "lblQuietZonePc", QString(), new QLabel());
    // The slider stops at 20, so a quiet zone above that would show as 20.
    trackQuietZone = place(g, "trackQuietZone", QString(), track(g, 20, 5));
    g = group(pages.BarCodeProperties, "tbQRCodeProps", QStringLiteral("QR Code"));
    cmbQRErrorCorrection = place(g, "cmbQRErrorCorrection", QStringLiteral("Error Correction"), new QComboBox());
    g = group(pages.BarCodeProperties, "tbDataMatrixProps", QStringLiteral("DataMatrix Properties"));
    cmbDMShapeSize = place(g, "cmbDMShapeSize", QStringLiteral("Size/Shape"), new QComboBox());
    cmbDMShapeSize->setItemDelegate(new TDataMatrixSizeDelegate(cmbDMShapeSize));
    cmbDMShapeSize->setMinimumWidth(140);
    cmbPixelMode = place(g, "cmbPixelMode", QStringLiteral("Pixel Mode"), new QComboBox());
    cmbPixelMode->setMinimumWidth(130);
    // These two lists hold plain captions and share one kind of painter, but each gets its own
    // delegate object, owned by its combo.
    for (QComboBox* c : {cmbPixelMode, cmbQRErrorCorrection})
        c->setItemDelegate(new TSharedComboDelegate(c));
    g = group(pages.BarCodeProperties, "tbBarCodeData", QStringLiteral("Barcode Data"));
    tbBarCodeData = g;
    txtBarCode = place(g, "txtBarCode", QString(), new QLineEdit());
    txtBarCode->setMinimumWidth(160);
    // Starts with the text for an empty barcode, because bindTextBoxes updates the label only when
    // the edit's text changes.
    lblBarcodeLength = new QLabel(workshop::BarcodeLengthText(QString()));
    lblBarcodeLength->setObjectName(QStringLiteral("lblBarcodeLength"));
    g->AddWidget(lblBarcodeLength);
    // g has moved on to the data group by now, so the button is put back into the "Barcode" group
    // through the member. The cast is valid because tbBarCodeProps was set from a TRibbonGroup
    // pointer above.
    btnBarCodeColour = dialogColourButton(static_cast<plat::TRibbonGroup*>(tbBarCodeProps), "btnBarCodeColour", QStringLiteral("Barcode colour"));
    SetColourButtonGlyph(btnBarCodeColour, plat::clBlack, 2);
}

// Builds one group for each kind of shape, next to the fill and outline groups that shapes have in
// common. The ranges given here are the limits of what can be entered: showShape's setValue clamps
// to them as well, so an item outside a range shows the nearest limit.
void TWorkshopPropertyPanel::buildShapePages(const TWorkshopPropertyPages& pages)
{
    // Shapes.
    plat::TRibbonGroup* g = group(pages.Shapes, "tbFill", QStringLiteral("Fill"));
    tbFill = g;
    btnFillColour = place(g, "btnFillColour", QString(), colourButton(g));
    cmbBrushStyle = place(g, "cmbBrushStyle", QStringLiteral("Fill Style"), new QComboBox());
    g = group(pages.Shapes, "tbOutline", QStringLiteral("Outline"));
    tbOutline = g;
    btnLineColour = place(g, "btnLineColour", QString(), colourButton(g));
    cmbPenStyle = place(g, "cmbPenStyle", QStringLiteral("Line Style"), new QComboBox());
    g->NewColumn();
    // The maximum of 25 counts in the shown unit, as with the other lengths; the minimum and step
    // come from ShowUnit.
    spinPenWidth = place(g, "spinPenWidth", QStringLiteral("Thickness"), lengthSpin(g, 25));
    g = group(pages.Shapes, "tbRectangleProps", QStringLiteral("Rectangle"));
    tbRectangleProps = g;
    spinCornerRadius = place(g, "spinCornerRadius", QStringLiteral("Radius"), lengthSpin(g, 25));
    g = group(pages.Shapes, "tbStarProps", QStringLiteral("Star"));
    tbStarProps = g;
    spinStarPoints = place(g, "spinStarPoints", QStringLiteral("Star Points"), intSpin(g, 2, 50, 5));
    spinStarDepth = place(g, "spinStarDepth", QStringLiteral("Point Depth"), intSpin(g, 1, 100, 50));
    g = group(pages.Shapes, "tbArrowProps", QStringLiteral("Arrow"));
    tbArrowProps = g;
    cmbArrowDirection = place(g, "cmbArrowDirection", QStringLiteral("Direction"), new QComboBox());
    spinArrowHead = place(g, "spinArrowHead", QStringLiteral("Head"), intSpin(g, 1, 100, 33));
    spinArrowStem = place(g, "spinArrowStem", QStringLiteral("Stem"), intSpin(g, 1, 100, 45));
    g = group(pages.Shapes, "tbPolygonProps", QStringLiteral("Polygon"));
    tbPolygonProps = g;
    // Three is the fewest sides a polygon can have, so the spin does not go lower.
    spinPolygonSides = place(g, "spinPolygonSides", QStringLiteral("Sides"), intSpin(g, 3, 50, 5));
    g = group(pages.Shapes, "tbDividerProps", QStringLiteral("Divider"));
    tbDividerProps = g;
    spinDividerWidth = place(g, "spinDividerWidth", QStringLiteral("Thickness"), lengthSpin(g, 25));
    cmbDividerOrientation = place(g, "cmbDividerOrientation", QStringLiteral("Direction"), new QComboBox());
    g = group(pages.Shapes, "tbGridProps", QStringLiteral("Grid"));
    tbGridProps = g;
    spinGridRows = place(g, "spinGridRows", QStringLiteral("Rows"), intSpin(g, 1, 50, 2));
    spinGridColumns = place(g, "spinGridColumns", QStringLiteral("Columns"), intSpin(g, 1, 50, 2));
    g = group(pages.Shapes, "tbElectricalGround", QStringLiteral("Electrical Ground"));
    tbElectricalGround = g;
    cmbElectricalGroundStyle = place(g, "cmbElectricalGroundStyle", QStringLiteral("Style"), new QComboBox());
    g = group(pages.Shapes, "tbThunderbolt", QStringLiteral("Thunderbolt Symbol"));
    tbThunderbolt = g;
    cmbThunderbolt = place(g, "cmbThunderbolt", QStringLiteral("Style"), new QComboBox());
    g = group(pages.Shapes, "tbLegacyShape", QStringLiteral("Shape"));
    cmbLegacyShapeType = place(g, "cmbLegacyShapeType", QString(), new QComboBox());
    // The order is fixed by showShape, which selects by position: 0 rounded rectangle, 1
    // rectangle, 2 ellipse. The list is filled here and FillLists leaves it alone.
    cmbLegacyShapeType->addItems(
        {QStringLiteral("Rounded Rectangle"), QStringLiteral("Rectangle"), QStringLiteral("Ellipse")});
    colorLegacyShape = dialogColourButton(g, "colorLegacyShape", QStringLiteral("Shape colour"));
    SetColourButtonGlyph(colorLegacyShape, plat::clBlack, 1);
}

void TWorkshopPropertyPanel::buildOptionsPage(const TWorkshopPropertyPages& pages)
{
    // Options: the unit switch and the grid size.
    plat::TRibbonGroup* g = group(pages.Settings, "tbMeasurementUnits", QStringLiteral("Measurement Units"));
    tbMeasurementUnits = g;
    // The check box and the captions on its two sides go into one container, so that the group
    // receives them as a single control in a row of its own.
    auto* units = new QWidget();
    auto* unitRow = new QHBoxLayout(units);
    unitRow->setContentsMargins(0, 0, 0, 0);
    lblInches = new QLabel(QStringLiteral("Inches"), units);
    toggleUnits = new QCheckBox(units);
    toggleUnits->setObjectName(QStringLiteral("toggleUnits"));
    lblMillimeters = new QLabel(QStringLiteral("Millimeters"), units);
    // The list type is written out because the pointers have different classes and the compiler
    // could not deduce a common one.
    for (QWidget* w : std::initializer_list<QWidget*>{lblInches, toggleUnits, lblMillimeters})
        unitRow->addWidget(w);
    place(g, "pnlUnits", QString(), units);
    spinGridSize = place(g, "spinGridSize", QStringLiteral("Size"), lengthSpin(g, 9999));
    // This minimum lasts: ShowUnit passes false to setSpin for the grid size, so a change of unit
    // keeps 0 as the lowest entry.
    spinGridSize->setMinimum(0);
}

// Has to run after the pages are built, as it needs the buttons, and before bindControls, which
// connects to each button's menu.
void TWorkshopPropertyPanel::buildColourMenus()
{
    // Colour buttons: a swatch menu and the colour dialog (its last entry).
    for (QToolButton* b : ColourButtons()) {
        // The button is the menu's parent because setMenu does not take ownership; without it the
        // menu would not be deleted with the button.
        auto* menu = new QMenu(b);
        const TColor swatches[] = {plat::clBlack, plat::clWhite, plat::RGB(255, 0, 0), plat::RGB(0, 128, 0),
                                   plat::RGB(0, 0, 255), plat::RGB(255, 255, 0), plat::RGB(255, 165, 0),
                                   plat::RGB(128, 128, 128)};
        for (TColor c : swatches) {
            QImage img = workshop::ColourSwatch(16, c, 1, QFont(), false);
            QAction* a = menu->addAction(QIcon(QPixmap::fromImage(img)), QString());
            // Stored as an unsigned number, the form that the triggered handler reads back with
            // toUInt.
            a->setData(QVariant::fromValue<uint>(c));
        }
        QAction* more = menu->addAction(QStringLiteral("More Colours…"));
        // The invalid value is the mark of the dialog entry: the handler in bindControls tests
        // isValid to tell it from a swatch.
        more->setData(QVariant());
        b->setMenu(menu);
    }
}

// --- filling the controls ---------------------------------------------------

// The line styles, each drawn with a sample line; the entry's data is the
// style's name.
void TWorkshopPropertyPanel::fillPenStyles()
{
    // Cleared first so that filling a second time does not double the entries.
    cmbPenStyle->clear();
    const std::pair<TPenStyle, const char*> styles[] = {{TPenStyle::psSolid, "Solid"},
                                                        {TPenStyle::psDash, "Dash"},
                                                        {TPenStyle::psDot, "Dot"},
                                                        {TPenStyle::psDashDot, "Dash Dot"},
                                                        {TPenStyle::psDashDotDot, "Dash Dot Dot"},
                                                        {TPenStyle::psClear, "None"}};
    // The caption is for the user and the name in the data is for the code: TPenStyleDelegate
    // converts it back to draw the sample, and showShape looks a pen's style up by it. psClear
    // therefore reads "None" but is still found.
    for (const auto& entry : styles)
        cmbPenStyle->addItem(QLatin1String(entry.second), EnumToName(entry.first));
    // The delegate is installed only once, however often the lists are filled.
    if (!dynamic_cast<TPenStyleDelegate*>(cmbPenStyle->itemDelegate()))
        cmbPenStyle->setItemDelegate(new TPenStyleDelegate(cmbPenStyle));
}

// Fills the lists and sets their starting entries. The bracket covers the whole method, because
// clearing and filling a combo changes its index and text and so fires the edit signals. p is told
// the name of each step before it begins. It can run again, since each list it fills is cleared
// first.
void TWorkshopPropertyPanel::FillLists(TProfiler& p)
{
    TPanelUpdate w(fHost);
    p.Start(QStringLiteral("   Font Controls"));
    cmbFontSize->clear();
    cmbFontSize->addItems(QStringLiteral("4,5,6,7,8,9,10,11,12,14,16,18,20,22,24,26,28,36,48,72").split(QLatin1Char(',')));
    p.Start(QStringLiteral("   Bar Code Controls"));
    // The ordinary list with nothing selected; showBarcode builds it anew for the barcode it
    // shows.
    FillBarcodeTypes(0);
    cmbDMShapeSize->clear();
    FillSymbolShapeSizeCombo(cmbDMShapeSize, true, QString());
    {
        QStringList modes;
        FillPixelModeNames(modes);
        cmbPixelMode->clear();
        // The order of the names matters: showBarcode selects an entry by using the pixel mode's
        // number as the index.
        cmbPixelMode->addItems(modes);
        cmbPixelMode->setCurrentIndex(0);
    }
    cmbQRErrorCorrection->clear();
    // The positions stand for the error correction's numbers, Low 0 to High 3, because showBarcode
    // converts the value straight to an index.
    cmbQRErrorCorrection->addItems(
        {QStringLiteral("Low"), QStringLiteral("Medium"), QStringLiteral("Quartile"), QStringLiteral("High")});
    p.Start(QStringLiteral("   cmbPen/BrushStyle"));
    fillPenStyles();
    cmbBrushStyle->clear();
    // The caption is the display name and the data the internal one, by which showShape finds the
    // entry. The selection therefore does not depend on the wording or the position of the
    // captions.
    for (const QString& name : workshop::BrushStyleNames()) {
        TBrushStyle s = TBrushStyle::bsSolid;
        workshop::BrushStyleFromName(name, s);
        cmbBrushStyle->addItem(workshop::BrushStyleDisplayName(s), name);
    }
    p.Start(QStringLiteral("   cmbArrowDirection"));
    cmbArrowDirection->clear();
    // The positions are the direction's numbers: Up 0, Right 1, Down 2, Left 3. showShape casts
    // the arrow's direction to this index, so a new order here would show the wrong one.
    cmbArrowDirection->addItems({QStringLiteral("Up"), QStringLiteral("Right"), QStringLiteral("Down"),
                                 QStringLiteral("Left")});
    cmbArrowDirection->setCurrentIndex(1);
    p.Start(QStringLiteral("   cmbDividerOrientation"));
    cmbDividerOrientation->clear();
    // Again position equals number, Horizontal 0 and Vertical 1, as showShape casts the divider's
    // orientation to the index.
    cmbDividerOrientation->addItems({QStringLiteral("Horizontal"), QStringLiteral("Vertical")});
    cmbDividerOrientation->setCurrentIndex(1);
    p.Start(QStringLiteral("   edit boxes"));
    for (QWidget* w : std::initializer_list<QWidget*>{edtLeft, edtTop, edtWidth, edtHeight})
        w->setEnabled(true);
    actLockAspect->setEnabled(true);
    p.Start(QStringLiteral("   Electrical Shapes"));
    cmbElectricalGroundStyle->clear();
    cmbElectricalGroundStyle->addItems({QStringLiteral("Three bars"), QStringLiteral("Four bars")});
    cmbThunderbolt->clear();
    cmbThunderbolt->addItems({QStringLiteral("With Arrow"), QStringLiteral("No Arrow")});
    p.Start(QStringLiteral("   Misc control settings"));
    txtTextField->setMaxLength(250);
    // Written directly because a slider that stays at its value sends no signal, so nothing else
    // would set the caption's first text.
    lblAngleCaption->setText(plat::Format(QStringLiteral("%s (%d°)"), QStringLiteral("Angle"), 0));
    lblQuietZonePc->setText(plat::Format(QStringLiteral("Quiet zone: %d%%"), trackQuietZone->value()));
    setShapeHints();
}

void TWorkshopPropertyPanel::setShapeHints()
{
    // The hints of the shape property controls.
    const std::pair<QWidget*, const char*> shapeHints[] = {
        {spinPolygonSides, "Adjust the number of sides for the selected polygons"},
        {spinArrowStem, "Adjust the size of the arrow stem"},
        {spinArrowHead, "Adjust the size of the arrow head"},
        {cmbArrowDirection, "Adjust the direction of the selected arrow(s)"},
        {spinStarDepth, "Adjust the distance between the inner and outer points of the selected stars"},
        {spinStarPoints, "Adjust the number of points on the selected stars"},
        {spinCornerRadius, "Adjust the corner radius of the rectangle."},
        {cmbPenStyle, "Adjust the line colour of the selected objects"},
        {cmbBrushStyle, "Adjust the fill colour of the selected objects"},
        {spinPenWidth, "Adjust the thickness of the line of the selected objects"},
        {spinGridRows, "Adjust the number of rows in the grid object"},
        {spinGridColumns, "Adjust the number of columns in the grid object"}};
    // Controls that are null are skipped, so a hint for a control that was not built does no harm.
    for (const auto& [control, hint] : shapeHints)
        if (control)
            control->setToolTip(QString::fromUtf8(hint));
}

// Sets limits, steps, labels and the switch for a unit, but converts no value: 25.4 in an edit
// stays 25.4, apart from rounding and clamping by the spin, until ShowNumbers and ShowDimensions
// write the lengths in the new unit. After a change of unit those calls have to follow.
void TWorkshopPropertyPanel::ShowUnit(TDesignMeasurementUnit unit)
{
    const workshop::TLengthEditSpec spec = workshop::LengthEditSpec(unit);
    TPanelUpdate w(fHost);
    for (QDoubleSpinBox* s : {edtHeight, edtLeft, edtTop, edtWidth, spinCornerRadius, spinDividerWidth, spinFontSize,
                              spinPenWidth})
        setSpin(s, spec, true);
    // A position may be 0, while the unit's minimum set just above is meant for sizes and
    // thicknesses. These two lines must stay after the loop, or it would overwrite them.
    edtLeft->setMinimum(0);
    edtTop->setMinimum(0);
    // The labels beside the edits carry the unit.
    for (QLabel* l : fHost.Labels())
        if (QWidget* buddy = l->buddy()) {
            // The label is recognised by the control it belongs to, not by its text, which this
            // method changes each time. A label without a buddy is left alone. For the radius,
            // thickness and font size edits the whole label becomes the unit's text.
            const QString name = buddy->objectName();
            if (name == QLatin1String("edtHeight"))
                l->setText(plat::Format(QStringLiteral("%s (%s)"), QStringLiteral("Height"), spec.UnitText));
            else if (name == QLatin1String("edtLeft"))
                l->setText(plat::Format(QStringLiteral("%s (%s)"), QStringLiteral("Left"), spec.UnitText));
            else if (name == QLatin1String("edtTop"))
                l->setText(plat::Format(QStringLiteral("%s (%s)"), QStringLiteral("Top"), spec.UnitText));
            else if (name == QLatin1String("edtWidth"))
                l->setText(plat::Format(QStringLiteral("%s (%s)"), QStringLiteral("Width"), spec.UnitText));
            else if (name == QLatin1String("spinCornerRadius") || name == QLatin1String("spinDividerWidth") ||
                     name == QLatin1String("spinFontSize") || name == QLatin1String("spinPenWidth"))
                l->setText(spec.UnitText);
            else if (name == QLatin1String("spinGridSize"))
                l->setText(plat::Format(QStringLiteral("%s (%s)"), QStringLiteral("Size"), spec.UnitText));
        }
    // The grid size has its own decimals and step, and false keeps its minimum as buildOptionsPage
    // set it.
    setSpin(spinGridSize, workshop::GridSizeEditSpec(unit), false);
    toggleUnits->setChecked(MeasurementUnitToToggle(unit));
    // One font serves both labels: its bold flag is set for inches, applied, then set again for
    // millimetres. For unitMM this gives a plain "Inches" and a bold "Millimeters".
    QFont bold = lblInches->font();
    bold.setBold(unit == unitInch);
    lblInches->setFont(bold);
    bold.setBold(unit == unitMM);
    lblMillimeters->setFont(bold);
}

// Rebuilds the type list to suit the type and leaves nothing selected; SelectBarcodeType must
// follow to show one.
void TWorkshopPropertyPanel::FillBarcodeTypes(int type)
{
    TPanelUpdate w(fHost);
    cmbBarCodeType->clear();
    const auto add = [this](int t) {
        // The caption is looked up by type number, so kBarcodeTypeTexts must stay in the order of
        // the bc constants.
        cmbBarCodeType->addItem(QString::fromUtf8(kBarcodeTypeTexts[t]));
        // The type is kept in the data because position and type differ in the GS1 list.
        // SelectBarcodeType searches by this value.
        cmbBarCodeType->setItemData(cmbBarCodeType->count() - 1, t, Qt::UserRole);
    };
    // The two families are kept apart: a GS1 barcode is offered only GS1 Datamatrix, any other
    // type the run from 0 to bcDataMatrix. That loop relies on the ordinary types being numbered
    // without gaps, ahead of the GS1 ones.
    if (isGS1Type(type))
        add(bcGS1DataMatrix);
    else
        for (int t = 0; t <= bcDataMatrix; ++t)
            add(t);
    // Needed because a combo selects its first entry by itself when one is added to an empty list.
    cmbBarCodeType->setCurrentIndex(-1);
}

// A type that the present list does not hold gives -1, which shows no selection. The list must
// therefore have been filled for the right family first.
void TWorkshopPropertyPanel::SelectBarcodeType(int type)
{
    TPanelUpdate w(fHost);
    cmbBarCodeType->setCurrentIndex(cmbBarCodeType->findData(type, Qt::UserRole));
}

// --- showing the selection --------------------------------------------------

void TWorkshopPropertyPanel::ShowSelection(const TDesignBoxItemArray& items)
{
    // With nothing selected the font boxes show the canvas font's name and size, and the other
    // controls keep what they last showed.
    if (items.empty()) {
        TPanelUpdate w(fHost);
        plat::Font f;
        f.Name = fHost.Box().Canvas().Font().Name();
        f.SetSize(fHost.Box().Canvas().Font().Size());
        cmbFontName->setCurrentFont(QFont(f.Name));
        cmbFontSize->setCurrentText(QString::number(f.Size()));
        return;
    }
    // Two guards: one for the design box and one for the panel's host. They end in reverse order,
    // so the host's bracket closes before the box's update does.
    TDesignBoxUpdateGuard update(fHost.Box());
    TPanelUpdate w(fHost);
    // When several items are selected the first one speaks for them all.
    TDesignBoxBaseItem* item = items.front();
    showBarcode(item);
    showShape(item, fHost.Unit());
    showPictureAndText(item);
    // The font controls are usable only when that first item is a text item.
    const bool font = propAs<TDesignBoxItemBaseText>(item) != nullptr;
    cmbFontName->setEnabled(font);
    cmbFontSize->setEnabled(font);
    spinFontSize->setEnabled(font);
    actLockAspect->setChecked(item->LockAspect());
    // Must come after the check is set, since the images are chosen from the actions' checked
    // state.
    UpdateLockAspectImages();
}

// Shows a barcode's text, type and symbol settings; other items leave these controls as they were.
// Each further cast picks out settings that only some symbologies have, so the controls of the
// others also keep their old values.
void TWorkshopPropertyPanel::showBarcode(TDesignBoxBaseItem* item)
{
    if (auto* bc = propAs<TDesignBarCode>(item)) {
        txtBarCode->setText(bc->GetText());
        // The list comes before the selection: going from an ordinary barcode to a GS1 one changes
        // the entries, and a type selected earlier would be lost in the refill.
        FillBarcodeTypes(bc->BarcodeType());
        SelectBarcodeType(bc->BarcodeType());
        if (TBaseBarCodeProps* p = bc->Properties()) {
            TfrmBaseBuildSettings::SetCheckedActionImage(actTextBelow, p->TextBelow(), false);
            // Cut-in text is shown as on only when there is text below and it is not wide. With
            // TextBelow and WideText both true, "Text Below" is checked and "Cut-in Text" is not.
            TfrmBaseBuildSettings::SetCheckedActionImage(actCutInText, p->TextBelow() && !p->WideText(), false);
            trackQuietZone->setValue(p->QuietZone());
            if (auto* qrp = dynamic_cast<TQRCodeProps*>(p))
                cmbQRErrorCorrection->setCurrentIndex(int(qrp->ErrorCorrection()));
            if (auto* p2 = dynamic_cast<TBase2DBarCodeProps*>(p)) {
                actBarCodeLeft->setChecked(p2->Alignment() == bcaLeft);
                actBarCodeCentre->setChecked(p2->Alignment() == bcaCentre);
                actBarCodeRight->setChecked(p2->Alignment() == bcaRight);
            }
            if (auto* dm = dynamic_cast<TDataMatrixProps*>(p)) {
                // This looks the barcode up in the box's selection and does not take it from item,
                // so the barcode shown has to be among the selected items. It holds its own
                // bracket inside this one.
                ShowDataMatrixSizes();
                cmbPixelMode->setCurrentIndex(int(dm->PixelMode()));
            }
        }
    }
}

// The tests are independent, not a chain of else branches, because one item can be several of
// these at once, such as a filled shape that is also a text field. Lengths are stored in the
// item's own measure and converted to unit on the way to the spins.
void TWorkshopPropertyPanel::showShape(TDesignBoxBaseItem* item, TDesignMeasurementUnit unit)
{
    if (auto* s = propAs<TDesignBoxItemFilledShape>(item)) {
        SetColourButtonGlyph(btnLineColour, s->Pen().Color(), 2);
        // Skipped while the list has not been filled or the box is disabled.
        if (cmbPenStyle->isEnabled() && cmbPenStyle->count() > 1)
            cmbPenStyle->setCurrentIndex(cmbPenStyle->findData(EnumToName(s->Pen().Style())));
        showValue(spinPenWidth, workshop::ShownPenWidth(s->Pen().Width(), unit));
        // A clear brush paints nothing, so the button shows the saved colour instead, the one the
        // shape has kept from its fill.
        const bool clear = s->Brush().Style() == TBrushStyle::bsClear;
        SetColourButtonGlyph(btnFillColour, clear ? s->SavedBrushColor() : s->Brush().Color(), 1);
        const auto* tf = propAs<TDesignTextField>(item);
        // A text field has a background colour of its own, which takes precedence over the brush
        // colour.
        SetColourButtonGlyph(btnTextColourBG, tf ? tf->BrushColour() : s->Brush().Color(), 1);
        if (cmbBrushStyle->isEnabled() && cmbBrushStyle->count() > 1) {
            // The style's number is used as a position in BrushStyleNames, so that list must
            // follow the order of TBrushStyle. A number outside it yields an empty name instead of
            // an error.
            const int i = cmbBrushStyle->findData(workshop::BrushStyleNames().value(int(s->Brush().Style())));
            cmbBrushStyle->setCurrentIndex(i);
        }
        trackAngle->setValue(s->Angle());
        // Set again although moving the slider also writes the caption: the slider is silent when
        // the angle equals its present value. The text takes the item's own angle, which may lie
        // outside the slider's 0 to 360.
        lblAngleCaption->setText(plat::Format(QStringLiteral("%s (%d°)"), QStringLiteral("Angle"), s->Angle()));
    }
    if (auto* r = propAs<TDesignBoxItemRectangle>(item)) {
        showValue(spinCornerRadius, workshop::ShownLength(r->RoundnessMm(), unit));
        showValue(spinCornerRadius2, workshop::ShownLength(r->RoundnessMm(), unit));
    }
    if (auto* s = propAs<TDesignBoxItemStar>(item)) {
        spinStarPoints->setValue(s->Points());
        spinStarDepth->setValue(s->Delta());
    }
    if (auto* a = propAs<TDesignBoxItemArrow>(item)) {
        cmbArrowDirection->setCurrentIndex(int(a->Direction()));
        spinArrowHead->setValue(a->HeadRatio());
        spinArrowStem->setValue(a->StemRatio());
    }
    if (auto* p = propAs<TDesignBoxItemPolygon>(item)) {
        spinPolygonSides->setValue(p->sides());
        // The host must supply this action, as it is used directly.
        fHost.Action(QStringLiteral("actPolyStretch"))->setChecked(p->Stretch());
    }
    if (auto* d = propAs<TDesignBoxItemDivider>(item)) {
        showValue(spinDividerWidth, workshop::ShownLength(d->DividerWidthMM(), unit));
        cmbDividerOrientation->setCurrentIndex(int(d->Orientation()));
    }
    if (auto* g = propAs<TDesignBoxItemGrid>(item)) {
        spinGridRows->setValue(g->Rows());
        spinGridColumns->setValue(g->Columns());
    }
    if (auto* g = propAs<TDesignBoxItemGroundSymbol>(item))
        cmbElectricalGroundStyle->setCurrentIndex(g->ShowFourthBar() ? 1 : 0);
    // The reverse of the ground symbol above: here index 0 means that the pointer is shown, as
    // "With Arrow" comes first in the list.
    if (auto* t = propAs<TDesignBoxItemThunderbolt>(item))
        cmbThunderbolt->setCurrentIndex(t->ShowPointer() ? 0 : 1);
    if (auto* f = propAs<IFieldObject>(item)) {
        // The base field may be of another kind, and then the list stays as it is. The two flags
        // together give the index: both set is 0, a rounded rectangle; only ShapeRectAngle is 1;
        // only ShapeElipse is 2; neither is -1, no selection.
        auto* shape = dynamic_cast<TQzShapeField*>(f->GetBaseField());
        if (shape)
            cmbLegacyShapeType->setCurrentIndex(shape->ShapeRectAngle() ? (shape->ShapeElipse() ? 0 : 1)
                                                 : shape->ShapeElipse() ? 2 : -1);
    }
}

void TWorkshopPropertyPanel::showPictureAndText(TDesignBoxBaseItem* item)
{
    // The toggles write both picture flags: they must show this picture's.
    if (auto* g = propAs<TDesignBoxItemBaseGraphic>(item)) {
        fHost.Action(QStringLiteral("actStretchImage"))->setChecked(g->Stretch());
        fHost.Action(QStringLiteral("actCentreImage"))->setChecked(g->Centre());
        TfrmBaseBuildSettings::SetCheckedActionImage(actImageLockAspect, g->LockAspect(), false);
    }
    if (auto* f = propAs<IFixedTextFieldObject>(item)) {
        txtTextField->setText(f->GetFixedText());
        // Runs after showBarcode, so for a barcode with fixed text the edit ends up with that text
        // and not with the result of GetText.
        if (propAs<TDesignBarCode>(item))
            txtBarCode->setText(f->GetFixedText());
    }
    if (auto* t = propAs<TDesignBoxItemBaseText>(item)) {
        actTBSTextOnly->setChecked(t->TextBackgroundStyle() == TTextBackgroundStyle::tbsTextOnly);
        actTBSFull->setChecked(t->TextBackgroundStyle() == TTextBackgroundStyle::tbsFullRect);
        actTBSNone->setChecked(t->TextBackgroundStyle() == TTextBackgroundStyle::tbsClear);
        // The toolbar button borrows the icon of whichever background is now checked, so the three
        // checks must be set first. A host without this button is allowed.
        for (QAction* b : {actTBSTextOnly, actTBSFull, actTBSNone})
            if (auto* button = fHost.Button(QStringLiteral("btnTextbackground"));
                button && b->isChecked())
                button->setIcon(b->icon());
        fHost.Action(QStringLiteral("actClipToRect"))->setChecked(t->Clipped());
        fHost.Action(QStringLiteral("actLayoutTop"))->setChecked(t->Layout() == TTextLayout::tlTop);
        fHost.Action(QStringLiteral("actLayoutMiddle"))->setChecked(t->Layout() == TTextLayout::tlCenter);
        fHost.Action(QStringLiteral("actLayoutBottom"))->setChecked(t->Layout() == TTextLayout::tlBottom);
        SetColourButtonGlyph(btnFontColour, t->Font().Color(), 0);
        // The alignment buttons show the text's own alignment.
        const std::pair<const char*, TAlignment> aligns[] = {{"actAlignLeft", TAlignment::taLeftJustify},
                                                             {"actAlignCentre", TAlignment::taCenter},
                                                             {"actAlignRight", TAlignment::taRightJustify}};
        // The first pass clears and the second sets, so one button ends up checked whether or not
        // the actions belong to an exclusive group. An alignment action that the host lacks is
        // passed over.
        for (const auto& entry : aligns)
            if (QAction* a = fHost.Action(QLatin1String(entry.first)); a && entry.second != t->Alignment())
                a->setChecked(false);
        for (const auto& entry : aligns)
            if (QAction* a = fHost.Action(QLatin1String(entry.first)); a && entry.second == t->Alignment())
                a->setChecked(true);
        spinCharWidth->setValue(t->CharWidth());
        spinCharSpacing->setValue(t->CharSpacing());
        trackCharRotation->setValue(t->CharAngle());
    }
}

// Writes lengths again from the items, for instance after the unit has changed. With one item only
// the spins that suit its type are written; with none or several all four item spins are emptied.
void TWorkshopPropertyPanel::ShowNumbers(const TDesignBoxItemArray& items, int32_t gridSizeMu)
{
    TPanelUpdate w(fHost);
    const TDesignMeasurementUnit unit = fHost.Unit();
    if (items.size() == 1) {
        TDesignBoxBaseItem* item = items.front();
        if (auto* s = propAs<TDesignBoxItemFilledShape>(item))
            showValue(spinPenWidth, workshop::ShownPenWidth(s->Pen().Width(), unit));
        if (auto* r = propAs<TDesignBoxItemRectangle>(item))
            showValue(spinCornerRadius, workshop::ShownLength(r->RoundnessMm(), unit));
        if (auto* d = propAs<TDesignBoxItemDivider>(item))
            showValue(spinDividerWidth, workshop::ShownLength(d->DividerWidthMM(), unit));
        if (auto* t = propAs<TDesignBoxItemBaseText>(item))
            ShowFontSize(t->GetFontSizeMM());
    } else {
        // Several items may differ in these values, so blanks are shown in place of one item's
        // number.
        for (QDoubleSpinBox* s : {spinPenWidth, spinCornerRadius, spinDividerWidth, spinFontSize})
            emptyValue(s);
    }
    // The grid size belongs to the design and not to an item, so it is shown for any selection. It
    // comes in thousandths of a millimetre: 5000 is 5 mm before conversion to the shown unit.
    spinGridSize->setValue(workshop::ShownLength(gridSizeMu / 1000.0, unit));
}

// Shows size and position in the host's unit. The deltas, in millimetres, are added to the item's
// own values, which lets a caller show a size or place that the item does not yet hold. An empty
// selection changes nothing; ClearDimensions is the call that blanks the edits.
void TWorkshopPropertyPanel::ShowDimensions(const TDesignBoxItemArray& items, TPointF sizeDelta, TPointF posDelta)
{
    if (items.empty())
        return;
    TPanelUpdate w(fHost);
    TDesignBoxBaseItem* item = items.front();
    TPointF origin{0, 0};
    // A field inside a container is shown relative to it. With the field at 30 mm, the container
    // at 20 mm and a posDelta.x of 2.5, Left shows 12.5 mm.
    if (auto* f = propAs<IFieldObject>(item); f && f->GetContainer())
        origin = {float(f->GetContainer()->LeftMM()), float(f->GetContainer()->TopMM())};
    if (items.size() > 1) {
        for (QDoubleSpinBox* s : {edtLeft, edtTop, edtWidth, edtHeight})
            emptyValue(s);
    } else {
        const TDesignMeasurementUnit unit = fHost.Unit();
        const double left = item->LeftMM() - origin.x + posDelta.x;
        const double top = item->TopMM() - origin.y + posDelta.y;
        const double width = item->WidthMM() + sizeDelta.x;
        const double height = item->HeightMM() + sizeDelta.y;
        // The smallest item size, converted so that the same physical limit holds in either unit.
        // It replaces the general minimum that ShowUnit gave the two size edits.
        const double minimum = workshop::ShownLength(workshop::MinimumItemSizeMM, unit);
        edtWidth->setMinimum(minimum);
        edtHeight->setMinimum(minimum);
        showValue(edtLeft, workshop::ShownLength(left, unit));
        showValue(edtTop, workshop::ShownLength(top, unit));
        showValue(edtWidth, workshop::ShownLength(width, unit));
        showValue(edtHeight, workshop::ShownLength(height, unit));
    }
    // Reached for several items too: their numbers are blank, but the lock still shows the first
    // item's state.
    ShowLockAspect(item->LockAspect());
}

// The state for no selection: blank edits and an open lock. The images come last because they are
// read from the checks.
void TWorkshopPropertyPanel::ClearDimensions()
{
    TPanelUpdate w(fHost);
    for (QDoubleSpinBox* s : {edtLeft, edtTop, edtWidth, edtHeight})
        emptyValue(s);
    ShowLockAspect(false);
    UpdateLockAspectImages();
}

// Draws a colour swatch as the button's icon. kind is passed on to the drawing: the font button
// uses 0, the fill buttons 1, the line and barcode buttons 2. A null button is accepted and
// ignored.
void TWorkshopPropertyPanel::SetColourButtonGlyph(QToolButton* button, TColor colour, int kind)
{
    if (!button)
        return;
    // The upper limit for the picture grows with the screen's resolution: 32 pixels at 96 dpi, 40
    // at 120 dpi. The button's own size can lower it further, so a 28 by 28 button at 96 dpi gets
    // 28.
    const int limit = int(32 * fHost.Window->logicalDpiX() / 96.0);
    const int side = std::min({button->height(), button->width(), limit});
    const bool letters = button->toolButtonStyle() == Qt::ToolButtonIconOnly || button->text().isEmpty();
    const QImage swatch = workshop::ColourSwatch(side, colour, kind, fHost.Window->font(), letters);
    // Without a picture the button keeps its former icon, size and remembered colour.
    if (swatch.isNull())
        return;
    button->setIconSize(swatch.size());
    button->setIcon(QIcon(QPixmap::fromImage(swatch)));
    // Keeps the colour on the button as an unsigned number, since it could not be read back
    // reliably from the icon.
    button->setProperty("SwatchColour", QVariant::fromValue<uint>(colour));
}

// mm is in millimetres whatever unit is shown; the conversion happens here, so callers pass the
// item's value unchanged.
void TWorkshopPropertyPanel::ShowFontSize(double mm)
{
    TPanelUpdate w(fHost);
    showValue(spinFontSize, workshop::ShownLength(mm, fHost.Unit()));
}

// Shows a text item's font in all the font controls: name, points, styles and the size as a
// length. A null item is ignored. The bracket matters mainly for the size box, whose text change
// would otherwise go out as an edit.
void TWorkshopPropertyPanel::ShowItemFont(TDesignBoxItemBaseText* item)
{
    if (!item)
        return;
    TPanelUpdate w(fHost);
    cmbFontName->setCurrentFont(QFont(item->Font().Name()));
    cmbFontSize->setCurrentText(QString::number(item->Font().Size()));
    const TFontStyles st = item->Font().Style();
    actBold->setChecked(st.Contains(TFontStyle::fsBold));
    actItalic->setChecked(st.Contains(TFontStyle::fsItalic));
    actUnderline->setChecked(st.Contains(TFontStyle::fsUnderline));
    actStrikeOut->setChecked(st.Contains(TFontStyle::fsStrikeOut));
    ShowFontSize(item->GetFontSizeMM());
}

// For a font that belongs to no item. It carries no length here, so spinFontSize keeps what it
// showed.
void TWorkshopPropertyPanel::ShowFont(const plat::Font& f)
{
    TPanelUpdate w(fHost);
    cmbFontName->setCurrentFont(QFont(f.Name));
    cmbFontSize->setCurrentText(QString::number(f.Size()));
    actBold->setChecked(f.Bold());
    actItalic->setChecked(f.Style & plat::fsItalic);
    actUnderline->setChecked(f.Style & plat::fsUnderline);
    actStrikeOut->setChecked(f.Style & plat::fsStrikeOut);
}

// Shows the size the field's text has been fitted to, in points and as a length, and then the
// sizing mode and alignment. The host must supply actNoTextAutosize and the three alignment
// actions.
void TWorkshopPropertyPanel::ShowFieldFont(TFieldFontInfo& info)
{
    TPanelUpdate w(fHost);
    cmbFontSize->setCurrentText(QString::number(info.GetFitSize()));
    ShowFontSize(info.GetFitSizeMM());
    actFontAutoSize->setChecked(info.AutoSize());
    actStretchToBorders->setChecked(info.Stretch());
    // The modes are three: automatic size, stretched, or neither, and the last has an action of
    // its own that is checked here.
    if (!info.AutoSize() && !info.Stretch())
        fHost.Action(QStringLiteral("actNoTextAutosize"))->setChecked(true);
    const std::pair<const char*, TAlignment> aligns[] = {{"actAlignLeft", TAlignment::taLeftJustify},
                                                         {"actAlignRight", TAlignment::taRightJustify},
                                                         {"actAlignCentre", TAlignment::taCenter}};
    for (const auto& [name, alignment] : aligns)
        if (alignment == info.Alignment())
            fHost.Action(QLatin1String(name))->setChecked(true);
    // The auto-size button shows the mode in force.
    if (auto* b = fHost.Button(QStringLiteral("btnTextAutoSize"))) {
        // Stretch is tested first, so it decides the icon if both flags are set.
        QAction* shown = info.Stretch()     ? actStretchToBorders
                         : info.AutoSize() ? actFontAutoSize
                                                      : fHost.Action(QStringLiteral("actNoTextAutosize"));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setIcon(shown->icon());
    }
}

// Changes the checks only. UpdateLockAspectImages has to follow where the lock pictures must
// change with them.
void TWorkshopPropertyPanel::ShowLockAspect(bool on)
{
    actLockAspect->setChecked(on);
    actImageLockAspect->setChecked(on);
}

// Stores the picture's index as a property of each action: 42 is the closed lock and 59 the open
// one, the values of imgLocked and imgUnlocked.
void TWorkshopPropertyPanel::UpdateLockAspectImages()
{
    for (QAction* a : {actLockAspect, actImageLockAspect})
        a->setProperty("ImageIndex", a->isChecked() ? 42 : 59);
}

void TWorkshopPropertyPanel::ShowDataMatrixSizes()
{
    if (!cmbDMShapeSize)
        return;
    TDesignBarCode* bc = nullptr;
    // Takes the first selected barcode with Datamatrix settings, which need not be the first
    // selected item. Without one the list is left as it is.
    for (TDesignBoxBaseItem* i : fHost.Box().getSelectedItemsArray())
        if (auto* b = propAs<TDesignBarCode>(i); b && dynamic_cast<TDataMatrixProps*>(b->Properties())) {
            bc = b;
            break;
        }
    if (!bc)
        return;
    // The sizes that fit: a fixed barcode's own text, else the longest value
    // of its counter, else what it shows now.
    QString text;
    if (auto* fixed = propAs<IFixedTextFieldObject>(bc))
        text = fixed->GetFixedText();
    // Each source is tried only when the one before gave nothing. The longest counter value comes
    // before the present text, because a size that fits 9 may be too small once the counter
    // reaches 1000.
    if (text.isEmpty())
        text = bc->GetMaxString();
    if (text.isEmpty())
        text = bc->GetText();
    // A static cast is enough, as the loop has accepted only a barcode whose settings are of this
    // class.
    auto* props = static_cast<TDataMatrixProps*>(bc->Properties());
    TPanelUpdate w(fHost);
    cmbDMShapeSize->clear();
    FillSymbolShapeSizeCombo(cmbDMShapeSize, true, text);
    // The position has to be searched for by shape and size, since the entries depend on the text
    // and the same symbol size can stand at another index after a refill.
    cmbDMShapeSize->setCurrentIndex(FindShapeSizeItem(cmbDMShapeSize, props->Shape(), props->Size()));
}

