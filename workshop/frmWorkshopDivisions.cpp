// Label divisions: the split buttons the template's split codes offer, and
// a change of a list's columns and rows with its refusals and questions.
#include "workshop/frmWorkshop.h"

#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/Design_Ridurado_Items.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/ListData.h"
#include "document/TmpSet.h"
#include "editing/BuildSettingsControls.h"
#include "foundation/ui/Confirm.h"
#include "foundation/ui/Ribbon.h"
#include "workshop/model/WorkshopCreation.h"
#include "workshop/model/WorkshopProperties.h"

#include <QApplication>
#include <QSpinBox>
#include <QSlider>

#include <optional>

namespace {

// Each button carries one split code. A click takes columns and rows from that code into
// ChangeSplit, which may refuse the size, may ask whether the fields are to be laid out again,
// then changes the list and selects a data field on the refreshed page. ApplyCustomSplit joins the
// same path with a single typed number. The window's update state ties this together: ChangeSplit
// opens an update for its whole run, and while IsUpdating() holds, a click or a second change does
// nothing.
const QString kDivisionsTitle = QStringLiteral("Vuzer Ovodirod");

// Qt stacks override cursors, so every set needs exactly one restore; tying the pair to a scope
// keeps the stack even on early returns and exceptions.
struct TCursorGuard {
    TCursorGuard() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TCursorGuard() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// Can run again for another template: the old buttons are deleted and new ones made. Without a job
// or template set the list of specs is empty, so both toolbars and the Design page are hidden and
// the data entry page becomes the default.
void TfrmWorkshop::initSplitButtons()
{
    // Comes before the deletion, because the buttons registered on the last run are about to be
    // destroyed.
    ClearSplitButtons();
    for (QWidget* toolbar : {static_cast<QWidget*>(tbSplits), static_cast<QWidget*>(tbVerticalSplits)})
        if (toolbar)
            qDeleteAll(toolbar->findChildren<TAdvSplitToolbarButton*>());
    TTemplateSet* ts = CurrentJob() ? CurrentJob()->TemplateSet : nullptr;
    const std::vector<workshop::TSplitButtonSpec> specs =
        ts ? workshop::SplitButtonSpecs(ts->FSplit1, ts->FSplit2) : std::vector<workshop::TSplitButtonSpec>{};
    const qreal scale = logicalDpiX() / 96.0;
    int horizontal = 0, vertical = 0;
    for (const workshop::TSplitButtonSpec& s : specs) {
        plat::TRibbonGroup* toolbar = s.Vertical ? tbVerticalSplits : tbSplits;
        // A button without a toolbar is not created and not counted, so it cannot make the Design
        // page appear.
        if (!toolbar)
            continue;
        auto* b = new TAdvSplitToolbarButton(toolbar);
        b->setObjectName(s.Name);
        b->setSplitString(s.Code);
        b->SetOrientation(s.NoSplit ? spAcrossVert : spBoth);
        b->setCheckable(true);
        b->SetLabelType(ltNumbering);
        // The sizes are meant for 96 dpi: at 144 dpi the scale is 1.5 and the button becomes 105
        // by 102 pixels.
        b->setFixedSize(qRound(70 * scale), qRound(68 * scale));
        if (s.NoSplit)
            b->setToolTip(QStringLiteral("One label without divisions"));
        toolbar->AddLargeWidget(b);
        connect(b, &QToolButton::clicked, this, [this, b] {
            if (IsUpdating())
                return;
            // Held in locals because ChangeSplit takes both by reference and may overwrite the one
            // this button does not govern.
            int across = b->SplitAcross(), down = b->SplitDown();
            if (!ChangeSplit(across, down, b->Orientation()))
                return;
            UpdateSplitButtons();
            ShowSplits();
            fDesignModified = true;
        });
        if (s.Vertical) {
            AddVertSplitButton(b);
            ++vertical;
        } else {
            AddHorzSplitButton(b);
            ++horizontal;
        }
    }
    if (tbSplits)
        tbSplits->setVisible(horizontal > 0);
    if (tbVerticalSplits)
        tbVerticalSplits->setVisible(vertical > 0);
    // At least 1 even when the template offers no horizontal button: 0 gives 1, 4 stays 4.
    fMaxSplits = std::max(1, horizontal);
    // The first showing opens the Design page when it offers divisions, else
    // the data entry's page, and the Design tab goes.
    fDefaultPage = horizontal + vertical > 0 ? pageDesign : pageDataEntry;
    if (Ribbon1 && pageDesign)
        Ribbon1->SetPageVisible(pageDesign, horizontal + vertical > 0);
    ShowCustomSplitControls();
    UpdateSplitButtons();
}

void TfrmWorkshop::EnableSplitControls(bool enabled)
{
    for (QWidget* toolbar : {static_cast<QWidget*>(tbSplits), static_cast<QWidget*>(tbVerticalSplits)})
        if (toolbar)
            for (TAdvSplitToolbarButton* b : toolbar->findChildren<TAdvSplitToolbarButton*>())
                b->setEnabled(enabled);
    for (QSpinBox* e : {edAcross, edDown})
        if (e)
            e->setEnabled(enabled);
}

// across and down are in and out: the side that orientation leaves alone comes back as the list's
// present value. True means the configuration was changed; laying out the fields again with
// unchanged divisions still returns false.
bool TfrmWorkshop::ChangeSplit(int& across, int& down, int orientation)
{
    if (IsUpdating())
        return false;
    BeginUpdate();
    // The controls come back on every way out, also when an exception passes.
    struct Restore {
        TfrmWorkshop* w;
        ~Restore()
        {
            w->EndUpdate();
            w->EnableSplitControls(true);
        }
    } restore{this};
    // Optional so that the wait cursor can be dropped before a message or question and taken again
    // for the work. Being declared after restore, it is destroyed first, before the controls are
    // enabled again.
    std::optional<TCursorGuard> busy(std::in_place);
    EnsureCurrentLabel();
    EnableSplitControls(false);
    TLabelDefinition* def = CurrentLabel();
    if (!fCurrentBrick || !def) {
        busy.reset();
        ShowInfo(QStringLiteral("To change the configuration, please select a field on the designer"));
        return false;
    }
    const int columns = GetSplitAcross(), rows = GetSplitDown();
    // With a list of 3 columns by 2 rows, spAcrossVert and a request for 4 by 1 gives 4 by 2,
    // spDownHorz gives 3 by 1, and spBoth takes 4 by 1 as it stands.
    if (orientation == spAcrossVert)
        down = rows;
    else if (orientation == spDownHorz)
        across = columns;
    const QString refusal = workshop::SplitSizeRefusal(def->muWidth, def->muHeight, across, down,
                                                       orientation != spDownHorz, orientation != spAcrossVert);
    if (!refusal.isEmpty()) {
        busy.reset();
        ShowInfo(refusal, kDivisionsTitle);
        return false;
    }
    const bool columnsChanged = across != columns;
    const bool changed = columnsChanged || down != rows;
    // Read before anything changes, since the rule below needs to know how the fields lie now.
    const bool arranged = BrickFieldsArranged(fCurrentBrick);
    busy.reset();
    const workshop::TSplitReset rule = workshop::SplitResetRule(columnsChanged, changed, arranged);
    // Yes resets without a question, the two Ask values leave it to the user, and any other value
    // keeps the fields as they are. Answering No still lets the new divisions through; it declines
    // just the reset.
    bool reset = rule == workshop::TSplitReset::Yes;
    if (rule == workshop::TSplitReset::AskChange || rule == workshop::TSplitReset::AskReset)
        reset = ConfirmYesNo(workshop::SplitResetQuestion(rule, columns, rows, across, down), kDivisionsTitle);
    busy.emplace();
    // The list to change: the selected data item's, else the current label's.
    int buildIndex = CurrentBuild() - 1, listIndex = CurrentListIndex();
    const TDesignBoxItemArray selected = FDesignBox->getSelectedItemsArray();
    // A selected item with its own numbers wins. Otherwise a current data label that is no header
    // gives them, and failing both, the current build (counted from 1, hence the minus 1) and list
    // stay.
    if (auto* d = selected.empty() ? nullptr : dynamic_cast<IDataObject*>(selected.front())) {
        buildIndex = d->GetBuildIndex();
        listIndex = d->GetListIndex();
    } else if (fCurrentBrick->isDataLabel() && !fCurrentBrick->GetisHeader()) {
        buildIndex = fCurrentBrick->GetBuildIndex();
        listIndex = fCurrentBrick->GetListIndex();
    }
    bool result = false;
    BeginPageUpdate();
    try {
        if (changed)
            result = ChangeSplitConfig(across, down, false, buildIndex, listIndex, false, reset);
        else if (reset)
            ResetDataFieldRows();
        EndPageUpdate();
    } catch (...) {
        EndPageUpdate();
        throw;
    }
    if (!result)
        return false;
    {
        TDesignBoxUpdateGuard update(*FDesignBox);
        // New columns lay the labels out again from the first: the host
        // resets the offset.
        if (columnsChanged && AfterOffsetChange)
            AfterOffsetChange(this, OS_Label, QString(), fStartAtRow);
        RefreshPage(false);
        // Searched after RefreshPage, so that the item comes from the page as it is now. If the
        // changed list has no data field, the first one on the page is taken; if there is none at
        // all, the selection is left alone.
        TDesignBoxBaseItem* first = TDesignBoxHelper::FindDataFieldItem(*FDesignBox, buildIndex, listIndex);
        if (!first) {
            const TDesignBoxItemArray all = TDesignBoxHelper::GetDataFields(*FDesignBox, false);
            first = all.empty() ? nullptr : all.front();
        }
        if (first) {
            FDesignBox->Items().DeselectAll();
            first->SetSelected(true);
            SelectItem(first, false);
        }
        if (WorkshopMode() == lwDesigning)
            TDesignBoxHelper::SetFieldOptions(*FDesignBox, FieldItemOptions());
        if (fProps) {
            BeginUpdate();
            fProps->trackAngle->setValue(0);
            EndUpdate();
        }
    }
    UpdatePagination();
    UpdateObjectList();
    StartCleanUp();
    return true;
}

// Reached when the divisions stay the same but a reset was decided. If no field is arranged, the
// host is not told and the design is not marked as modified.
void TfrmWorkshop::ResetDataFieldRows()
{
    // Freely placed fields too: the layout of "Arrange Vertically" for all
    // data fields, not the re-stacking of rows already arranged.
    EnsureCurrentLabel();
    const std::vector<TQzBaseField*> fields = workshop::ArrangeItems(*FDesignBox, fCurrentBrick, 2, true);
    if (fields.empty())
        return;
    if (AfterFieldsChanged)
        AfterFieldsChanged(this, fields);
    MarkDesignModified();
}

// Tag 0 sets the rows, any other tag the columns. Values outside 1 to 9 are turned down without a
// message.
bool TfrmWorkshop::ApplyCustomSplit(int tag, int value)
{
    if (value < 1 || value > 9)
        return false;
    int across = GetSplitAcross(), down = GetSplitDown();
    if (tag == 0)
        down = value;
    else
        across = value;
    // New columns are confirmed here before ChangeSplit starts; new rows go straight on and meet
    // just the questions asked there.
    if (across != GetSplitAcross() &&
        !ConfirmYesNo(QStringLiteral("Change label divisions from %1 to %2?").arg(GetSplitAcross()).arg(across),
                      kDivisionsTitle)) {
        ShowSplits();
        return false;
    }
    if (!ChangeSplit(across, down, tag == 0 ? spDownHorz : spAcrossVert))
        return false;
    UpdateSplitButtons();
    return true;
}
