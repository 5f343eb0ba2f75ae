// The designer's arrange, view and page commands: zoom steps and the zoom
// box, page steps and jumps, the longest and shortest data, the start row,
// the view toggles, the live template update, lock aspect, pictures and
// polygons.
#include "workshop/frmWorkshop.h"

#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/Design_Ridurado_Functions.h"
#include "designitems/constants_design.h"
#include "designitems/ui/dlgDesignBoxScale1.h"
#include "document/CNTSet.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/LabSetHelpers.h"
#include "document/ListData.h"
#include "foundation/ProductInfo.h"
#include "foundation/Utils.h"
#include "foundation/ui/Confirm.h"
#include "foundation/ui/Ribbon.h"
#include "platform/gdi/Canvas.h"
#include "platform/rtl/Format.h"
#include "workshop/WorkshopImages.h"
#include "workshop/model/ColourOptions.h"
#include "workshop/model/WorkshopPaging.h"
#include "workshop/model/WorkshopView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace {

const QString kViewTitle = QStringLiteral("Vuzer Ovodirod");

void viewInfo(const QString& text, const QString& header = kViewTitle)
{
    ShowInfo(text, header, ProductInfo().ApplicationTitle);
}

// The start-row entries read "Line n".
class TStartRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        return QStringLiteral("Line ") + QStyledItemDelegate::displayText(value, locale);
    }
};

// The label colour entries: an entry of the stock's colour option is drawn
// by the option (swatch and name); any other as its text without "cl".
const TColourOption* pageColourOption(const QVariant& data)
{
    // FillPageColours stores the option as a bare pointer under Qt::UserRole. An entry without one
    // yields null, which callers take as a plain entry.
    return static_cast<const TColourOption*>(data.value<void*>());
}

class TPageColourDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const TColourOption* o = pageColourOption(index.data(Qt::UserRole));
        const int colour = index.data(Qt::UserRole + 1).toInt();
        if (!o) {
            // Worked on as a copy because the option passed in is const. The text "clWhite" is
            // painted as "White", while the entry itself keeps the prefix that cmbPageColorChange
            // strips when it looks the name up.
            QStyleOptionViewItem plain = option;
            initStyleOption(&plain, index);
            if (plain.text.startsWith(QLatin1String("cl")))
                plain.text = plain.text.mid(2);
            option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &plain, p, option.widget);
            return;
        }
        p->save();
        // DrawItem is given a rectangle that starts at 0, 0, so the painter's origin moves to the
        // entry's corner. The save and restore around it keep the next entry from being shifted as
        // well.
        p->translate(option.rect.topLeft());
        plat::Canvas canvas(p);
        canvas.font.Name = option.font.family();
        // pointSize() is -1 for a font that was set in pixels; the lower limit of 1 keeps the size
        // positive.
        canvas.font.SetSize(std::max(1, option.font.pointSize()));
        o->DrawItem(canvas, colour, (option.state & QStyle::State_Selected) ? 1u : 0u,
                    plat::Rect{0, 0, option.rect.width(), option.rect.height()});
        p->restore();
    }
};

// Enter in the zoom box applies the typed scale and goes no further.
class TScaleKeys : public QObject {
public:
    TScaleKeys(QObject* parent, std::function<void()> apply) : QObject(parent), fApply(std::move(apply)) {}
    // Returning true keeps the key from the line edit, so it sends no editingFinished for this
    // Enter and the scale is not applied a second time. Other keys and events pass through.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        fApply();
        return true;
    }

private:
    std::function<void()> fApply;
};

} // namespace

// Meant to run once, when the actions, the ribbon and cmbStartAtRow exist. A second call would
// connect each command again, so that one click ran it twice, and would create a second zoom box
// and colour box.
void TfrmWorkshop::bindViewCommands()
{
    // Connects a command by its action name; a name without an action is passed over silently, so
    // a misspelt one shows only as a dead command.
    const auto on = [this](const char* name, std::function<void()> run) {
        if (QAction* a = Action(QLatin1String(name)))
            connect(a, &QAction::triggered, this, [run] { run(); });
    };
    on("actZoomIn", [this] { actZoomInExecute(); });
    on("actZoomOut", [this] { actZoomOutExecute(); });
    on("actZoomTo100", [this] { FDesignBox->SetScale(1.0); });
    on("actFitToWidth", [this] { FDesignBox->SetFitToWidth(true); });
    on("actFitToWindow", [this] { FDesignBox->SetFitToWindow(true); });
    on("actFitToLabel", [this] { ZoomToLabel(); });
    on("actFirstPage", [this] { GoToPageIndex(0); });
    on("actLastPage", [this] { GoToPageIndex(GetPageCount() - 1); });
    on("actPrevPage", [this] { actPageChangeExecute(-1); });
    on("actNextPage", [this] { actPageChangeExecute(1); });
    on("actPagePageLeft", [this] { actPagePageLeftExecute(); });
    on("actPagePageRight", [this] { actPagePageRightExecute(); });
    on("actGoto", [this] { ShowGotoPage(); });
    on("actGoToLongest", [this] { actGoToLongestExecute(); });
    on("actGoToShortest", [this] { actGoToShortestExecute(); });
    // The zoom box of the view tool bar.
    cmbScalePc = new QComboBox();
    cmbScalePc->setObjectName(QStringLiteral("cmbScalePc"));
    cmbScalePc->setEditable(true);
    // Typed scales must not become entries: the list holds just the choices filled in below, each
    // with a code that ApplyScaleText reads.
    cmbScalePc->setInsertPolicy(QComboBox::NoInsert);
    cmbScalePc->setMinimumWidth(ScaleForDpi(90));
    // Allows up to five digits with an optional percent sign, or nothing: "150" and "150%" can be
    // typed, "12.5" cannot.
    cmbScalePc->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}%?")),
                                                             cmbScalePc));
    TZoomChoices choices;
    FillZoomChoices(choices, zfFitWidth | zfFitWindow | zfFitLabel);
    for (const auto& c : choices)
        cmbScalePc->addItem(c.first, c.second);
    if (plat::TRibbonGroup* view = RibbonGroup(QStringLiteral("tbView"))) {
        view->AddWidget(cmbScalePc);
        view->SetLauncher([this] { ShowScaleDialog(); }, QStringLiteral("Zoom"));
    }
    // The Find tool bar's option button opens the go-to-page dialog.
    if (plat::TRibbonGroup* find = RibbonGroup(QStringLiteral("tbFind")))
        find->SetLauncher([this] { ShowGotoPage(); }, QStringLiteral("Go to page…"));
    // The activated signal comes from a choice by the user and not from setting the index in code,
    // so showing a new scale in the box does not apply it again.
    connect(cmbScalePc, qOverload<int>(&QComboBox::activated), this, [this](int) {
        if (!IsUpdating())
            ApplyScaleText();
    });
    // Catches a scale typed and then left by moving the focus elsewhere; Enter is taken by the key
    // filter installed below.
    connect(cmbScalePc->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (!IsUpdating())
            ApplyScaleText();
    });
    cmbScalePc->lineEdit()->installEventFilter(new TScaleKeys(cmbScalePc, [this] { ApplyScaleText(); }));

    // The label colour: the stock's colours, each drawn with its swatch.
    lblPageColours = new QLabel();
    lblPageColours->setObjectName(QStringLiteral("lblPageColours"));
    cmbPageColor = new QComboBox();
    cmbPageColor->setObjectName(QStringLiteral("cmbPageColor"));
    cmbPageColor->setMinimumWidth(ScaleForDpi(130));
    cmbPageColor->setMaximumWidth(ScaleForDpi(160));
    // A long part number is shortened so that the settings page keeps its width.
    lblPageColours->setMaximumWidth(ScaleForDpi(150));
    cmbPageColor->setItemDelegate(new TPageColourDelegate(cmbPageColor));
    if (plat::TRibbonGroup* design = RibbonGroup(QStringLiteral("tbDesignSettings")))
        design->AddLabeledWidget(lblPageColours, cmbPageColor);
    connect(cmbPageColor, qOverload<int>(&QComboBox::activated), this, [this](int i) { cmbPageColorChange(i); });

    cmbStartAtRow->setItemDelegate(new TStartRowDelegate(cmbStartAtRow));
    connect(cmbStartAtRow, qOverload<int>(&QComboBox::activated), this, [this](int i) { cmbStartAtRowSelect(i); });

    // Alignment guides and permanent guides exclude each other.
    const auto guides = [this](QAction* a, bool permanent) {
        connect(a, &QAction::toggled, this, [this, permanent](bool v) {
            // Only switching on matters. Unchecking the other action below sends its own toggled
            // signal with false, which ends here and so cannot bounce back.
            if (IsUpdating() || !v)
                return;
            const workshop::TGuideState s = workshop::ToggleGuides(
                {fSettings->Guides, fSettings->PermalignGuides}, permanent, true);
            QAction* other = permanent ? actShowAlignGuides : actShowPermalignGuides;
            other->setChecked(permanent ? s.Guides : s.PermalignGuides);
        });
    };
    guides(actShowAlignGuides, false);
    guides(actShowPermalignGuides, true);
    // Uses triggered, which setChecked does not send, so restoring the action from code does not
    // ask the question again.
    connect(actLiveUpdateTemplate, &QAction::triggered, this, [this](bool v) { actLiveUpdateTemplateExecute(v); });

    QAction* stretch = Action(QStringLiteral("actStretchImage"));
    QAction* centre = Action(QStringLiteral("actCentreImage"));
    for (QAction* a : {stretch, centre})
        connect(a, &QAction::triggered, this, [this, stretch, centre] {
            // Either button sends the state of both, and the design counts as modified only when
            // updateImage reports more than zero.
            if (!IsUpdating() &&
                TDesignBoxHelper::updateImage(*FDesignBox, stretch->isChecked(), true, centre->isChecked(), true) > 0)
                MarkDesignModified();
        });
    QAction* polyStretch = Action(QStringLiteral("actPolyStretch"));
    connect(polyStretch, &QAction::triggered, this, [this](bool v) {
        if (!IsUpdating() && TDesignBoxHelper::updatePolygon(*FDesignBox, -1, v, true) > 0)
            MarkDesignModified();
    });
}

// --- zoom -------------------------------------------------------------------

void TfrmWorkshop::actZoomInExecute()
{
    // The steps are worked out in percent while the design box holds a factor: 125 becomes 1.25. A
    // negative result means there is no further step in this direction; actZoomOutExecute works
    // the same way.
    const int p = workshop::ZoomInPercent(FDesignBox->Scale());
    if (p < 0) {
        viewInfo(QStringLiteral("The designer is already at the maximum zoom level"));
        return;
    }
    FDesignBox->SetScale(p / 100.0);
}

void TfrmWorkshop::actZoomOutExecute()
{
    const int p = workshop::ZoomOutPercent(FDesignBox->Scale());
    if (p < 0) {
        viewInfo(QStringLiteral("The designer is already at the minimum zoom level"));
        return;
    }
    FDesignBox->SetScale(p / 100.0);
}

void TfrmWorkshop::ApplyScaleText()
{
    // Typing does not change the current index, so the text has to be compared too. After "100%"
    // was chosen and "130" typed over it, the index still points to "100%", but the texts differ
    // and the typed value is used.
    const int chosen = cmbScalePc->currentIndex();
    const QString text = cmbScalePc->currentText();
    // A chosen entry carries its percent or a fit code; typed text is read.
    if (chosen >= 0 && cmbScalePc->itemText(chosen) == text) {
        // Codes from 1 up are percent, so 150 sets a scale of 1.5; -1, -2 and -3 fit the width,
        // the window and the label. An entry with any other code, such as the 0 read from missing
        // data, changes nothing.
        const int code = cmbScalePc->itemData(chosen).toInt();
        if (code >= 1)
            FDesignBox->SetScale(code / 100.0);
        else if (code == -3)
            ZoomToLabel();
        else if (code == -2)
            FDesignBox->SetFitToWindow(true);
        else if (code == -1)
            FDesignBox->SetFitToWidth(true);
        return;
    }
    // The percent is cut, not rounded: a scale of 1.256 is handed on as 125, together with the
    // typed text.
    const int current = int(FDesignBox->Scale() * 100.0);
    FDesignBox->SetScale(workshop::TypedScalePercent(text, current) / 100.0);
}

void TfrmWorkshop::ShowScaleDialog()
{
    TdlgDesignBoxScale d(this);
    d.SetTitle(plat::Format(QStringLiteral("%s %s %s"), QStringLiteral("Ridurado"), QStringLiteral("Designer"),
                            QStringLiteral("Scale")));
    // The dialog works on values copied from the design box, so cancelling leaves the view as it
    // was.
    d.SetScale(FDesignBox->Scale());
    d.SetFitToWindow(FDesignBox->FitToWindow());
    d.SetFitToWidth(FDesignBox->FitToWidth());
    d.SetCustomOptionCaption(QStringLiteral("Fit display to the label size"));
    d.SetCustomOptionVisible(true);
    d.SetCustomOption(FDesignBox->ZoomedToObjects());
    if (!d.Execute())
        return;
    // The order decides when several options are set: window, then width, then label. The plain
    // scale counts only when no fit is chosen.
    if (d.FitToWindow())
        FDesignBox->SetFitToWindow(true);
    else if (d.FitToWidth())
        FDesignBox->SetFitToWidth(true);
    else if (d.CustomOption())
        ZoomToLabel();
    else
        FDesignBox->SetScale(d.Scale());
}

// --- pages ------------------------------------------------------------------

void TfrmWorkshop::GoToPageIndex(int index)
{
    SetPageIndex(index);
    BeginUpdate();
    // The footer gets fPageIndex rather than index, so it shows the page SetPageIndex ended on.
    // The update bracket tells handlers that test IsUpdating() that this change did not come from
    // the user.
    fFooter->ShowPageIndex(fPageIndex);
    EndUpdate();
}

// Only the sign of delta counts: 5 moves one page just as 1 does, and 0 does nothing. Going back
// stops at page 0.
void TfrmWorkshop::actPageChangeExecute(int delta)
{
    if (delta < 0 && fPageIndex > 0)
        GoToPageIndex(fPageIndex - 1);
    else if (delta > 0 && fPageIndex < GetPageCount())
        GoToPageIndex(fPageIndex + 1);
}

void TfrmWorkshop::actPagePageLeftExecute()
{
    // The jump is as long as the page step of the footer's slider, so changing that step changes
    // both of these commands too.
    GoToPageIndex(workshop::PageLeftTarget(fPageIndex, fFooter->trackPages->pageStep()));
}

void TfrmWorkshop::actPagePageRightExecute()
{
    GoToPageIndex(workshop::PageRightTarget(fPageIndex, GetPageCount(), fFooter->trackPages->pageStep()));
}

namespace {

// The text field whose longest (or shortest) value is widest (narrowest)
// on the screen, within a build (-1 all).
bool extremeField(TJobSet& job, int buildIndex, bool widest, TQzBaseField*& field, QString& text)
{
    if (!job.Labelset || !job.Labelset->LabelDefinitionSet)
        return false;
    // The picture is never shown; it only gives the canvas a device to measure text on. Its
    // resolution is fixed at 96 dots per inch, 96 / 0.0254 cut to 3779 dots per metre, so the
    // field found does not depend on the screen.
    QImage image(1, 1, QImage::Format_RGB32);
    image.setDotsPerMeterX(int(96 / 0.0254));
    image.setDotsPerMeterY(int(96 / 0.0254));
    plat::Canvas canvas(&image);
    TLabelDefinitionSet& defs = *job.Labelset->LabelDefinitionSet;
    return widest ? TLabelDefinitionSetHelper::GetWidestField(defs, buildIndex, canvas, field, text)
                  : TLabelDefinitionSetHelper::GetNarrowestField(defs, buildIndex, canvas, field, text);
}

} // namespace

// The longest or shortest data of the current build (all builds when none
// is current) goes to the find navigation.
static void goToExtremeText(TfrmWorkshop& w, bool longest)
{
    TQzBaseField* field = nullptr;
    QString text;
    // The window counts builds from 1 and the search from 0: build 3 is searched as 2, and no
    // current build, 0, becomes -1, which covers all builds.
    const int build = w.CurrentBuild() - 1;
    TCounter* counter = nullptr;
    TJobSet* job = CurrentJob();
    // Each thing that can be absent (the job, a matching field, the counter set, the named
    // counter) leaves counter null, so the one message below answers them all.
    if (job && extremeField(*job, build, longest, field, text) && field && job->CounterSet)
        counter = job->CounterSet->GetCounterByUserName(field->CounterName());
    if (!counter) {
        viewInfo(plat::Format(QStringLiteral("Unable to find the %s"),
                          longest ? QStringLiteral("longest text") : QStringLiteral("shortest text")),
             QStringLiteral("Text Not Found"));
        return;
    }
    // The last argument is true when the search covered all builds.
    w.NavigateToText(counter, text, build < 0);
}

void TfrmWorkshop::actGoToLongestExecute() { goToExtremeText(*this, true); }

void TfrmWorkshop::actGoToShortestExecute() { goToExtremeText(*this, false); }

void TfrmWorkshop::cmbStartAtRowSelect(int index)
{
    if (IsUpdating() || index < 0)
        return;
    // Entries count from 0 and rows from 1, so the first entry starts at row 1. The field is set
    // before the callbacks and the refresh below, which must already find the new row.
    fStartAtRow = index + 1;
    TListData* ld = GetLData(CurrentListIndex());
    TLabelList* list = currentBuildLabelList();
    // Without a label list the offset is reported as OS_Label, and without list data the build
    // name is empty, so the listener is called in either case.
    if (AfterOffsetChange)
        AfterOffsetChange(this, list ? list->FOffsetTo : OS_Label, ld ? ld->BuildName(-1) : QString(), fStartAtRow);
    if (OnNeedPreviewUpdate)
        OnNeedPreviewUpdate(this);
    RefreshPage(false);
    UpdatePagination();
    MarkDesignModified();
}

// --- view settings ------------------------------------------------------------

void TfrmWorkshop::actLiveUpdateTemplateExecute(bool on)
{
    if (IsUpdating())
        return;
    if (on) {
        const QString question =
            QStringLiteral("Immediate preview updates may cause tasks to take longer in Vuzer Ovodirod. Continue?");
        // LiveUpdateQuestion, when set, answers in place of the message box. Switching off asks
        // nothing.
        const bool yes = LiveUpdateQuestion ? LiveUpdateQuestion()
                                            : ConfirmYesNo(question, kViewTitle, ProductInfo().ApplicationTitle);
        if (!yes) {
            // The action has already checked itself when this runs, so a refusal has to uncheck
            // it. The setting has not been touched yet and the design is not marked as modified.
            BeginUpdate();
            actLiveUpdateTemplate->setChecked(false);
            EndUpdate();
            setActionImage(actLiveUpdateTemplate, workshop::imgToggleOff);
            return;
        }
    }
    fSettings->SetLiveUpdateTemplate(on);
    setActionImage(actLiveUpdateTemplate, on ? workshop::imgToggleOn : workshop::imgToggleOff);
    MarkDesignModified();
}

// --- label colour -------------------------------------------------------------

void TfrmWorkshop::FillPageColours()
{
    if (!cmbPageColor || !CurrentJob())
        return;
    const QString part = job().QzPartNum();
    const QString caption = plat::Format(QStringLiteral("%s colours"), part);
    lblPageColours->setToolTip(caption);
    // Shortened in the middle, so the start of the part number and the word "colours" stay
    // readable; the tool tip carries the full caption.
    lblPageColours->setText(
        lblPageColours->fontMetrics().elidedText(caption, Qt::ElideMiddle, lblPageColours->maximumWidth()));
    // A box that holds two or more entries keeps them, and only the caption above is renewed. To
    // get the colours of another stock, the box has to be emptied before this call.
    if (cmbPageColor->count() > 1)
        return;
    BeginUpdate();
    cmbPageColor->clear();
    const TColourOption* option = GetColourOptions().OptionByPartNum(part);
    if (option && option->Count() > 0) {
        for (int i = 0; i < option->Count(); ++i) {
            cmbPageColor->addItem(option->getColourName(i));
            // A QVariant holds only a plain void pointer, hence the const_cast; pageColourOption
            // makes it const again. The entries do not own the option, which must live as long as
            // they do.
            cmbPageColor->setItemData(i, QVariant::fromValue(static_cast<void*>(const_cast<TColourOption*>(option))),
                                      Qt::UserRole);
            cmbPageColor->setItemData(i, i, Qt::UserRole + 1);
        }
        // A colour the stock is not sold in becomes white, shown plain.
        if (option->indexOfColor(fSettings->LabelColour) < 0) {
            fSettings->SetLabelColour(plat::clWhite);
            fSettings->SetLabelColouring(false);
            actShowLabelColouring->setChecked(false);
        }
        // Looked up again because the colour may just have become white. If the stock has no white
        // either, the index is -1 and the first entry is selected.
        cmbPageColor->setCurrentIndex(std::max(0, option->indexOfColor(fSettings->LabelColour)));
    } else {
        // A part without colour options gets this single entry with no pointer behind it, so it is
        // drawn as plain text and read back by its name.
        cmbPageColor->addItem(QStringLiteral("clWhite"));
        cmbPageColor->setCurrentIndex(0);
    }
    EndUpdate();
}

void TfrmWorkshop::cmbPageColorChange(int index)
{
    if (IsUpdating() || index < 0)
        return;
    const TColourOption* option = pageColourOption(cmbPageColor->itemData(index, Qt::UserRole));
    plat::Color colour = plat::clWhite;
    if (option) {
        // The second role holds the position within the option's colours, not the colour itself.
        colour = option->getColour(cmbPageColor->itemData(index, Qt::UserRole + 1).toInt());
    } else {
        QString name = cmbPageColor->itemText(index);
        if (name.startsWith(QLatin1String("cl")))
            name = name.mid(2);
        bool known = false;
        const plat::Color c = ColourOfName(name, &known);
        // A name that ColourOfName does not know leaves the colour white.
        if (known)
            colour = c;
    }
    fSettings->SetLabelColour(colour);
    // Picking a colour also switches the colouring on, as the choice would otherwise not show. The
    // action is checked within an update bracket, its picture is set by hand, and the view
    // settings are applied last, when both values are in place.
    fSettings->SetLabelColouring(true);
    BeginUpdate();
    actShowLabelColouring->setChecked(true);
    EndUpdate();
    setActionImage(actShowLabelColouring, workshop::imgToggleOn);
    ApplyViewSettings();
}
