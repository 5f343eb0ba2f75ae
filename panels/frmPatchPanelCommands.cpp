// TfrmPatchPanel: the commands of the ribbon, the menu and the favourites.
#include "panels/frmPatchPanel1.h"

#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "document/DataStreams.h"
#include "document/JobSet.h"
#include "document/TextField.h"
#include "editing/DataEntryMap.h"
#include "editing/EditingShell.h"
#include "foundation/regutils.h"
#include "foundation/ui/Confirm.h"
#include "panels/PanelCombos.h"
#include "panels/PanelFavouritesFill.h"
#include "panels/PanelViewController.h"
#include "panels/dlgStringValue1.h"
#include "panels/frmPanelCompositeManager1.h"
#include "panels/frmShader.h"
#include "panels/model/Designer_Labels.h"
#include "panels/model/Designer_Panel.h"
#include "panels/model/PanelCommands.h"
#include "panels/model/classQzThermalRollPapers.h"
#include "platform/rtl/Format.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

using enum TAlignment;

namespace {

using namespace panelcombos;

} // namespace

// ---------------------------------------------------------------------------
// Commands

void TfrmPatchPanel::ZoomIn()
{
    TDesignBoxWidget* box = currentBox();
    // The scale button's text is rewritten only when StepZoom returns true; otherwise it keeps the
    // percentage it shows.
    if (StepZoom(*box, true, 20))
        btnScale->setText(QStringLiteral("%1%").arg(box->ScalePercent()));
}

void TfrmPatchPanel::ZoomOut()
{
    TDesignBoxWidget* box = currentBox();
    if (StepZoom(*box, false, 20))
        btnScale->setText(QStringLiteral("%1%").arg(box->ScalePercent()));
}

void TfrmPatchPanel::ResetFont()
{
    // Does nothing while the window is filling its own controls, so such a change cannot start a
    // font reset.
    if (IsUpdating())
        return;
    // The alignment goes back to centred before the font is applied, and the controls are
    // refreshed last so that they show the result of both steps.
    fFieldFontInfo->SetAlignment(taCenter);
    ApplyLabelFont(nullptr, true);
    UpdateFontControls();
}

void TfrmPatchPanel::RefreshFavouriteState()
{
    // May be called before the favourites list or its action exists; there is then nothing to
    // mark.
    if (!fFavourites || !actAddtoFavourites)
        return;
    // The composite is built from the designers as they stand now and serves only for its unique
    // ID. Its image plays no part here, so an empty one is passed.
    std::unique_ptr<TPanelComposite> lite =
        TPanelComposite::CreateLite(fDesigner.get(), fLabeller.get(), fMeasurementUnit, QImage());
    const bool found = fFavourites->IndexOfUniqueID(lite->GetUniqueID()) >= 0;
    // The same action adds or removes, depending on whether the design's ID is in the list, so its
    // text must follow every change of the design or of the list.
    actAddtoFavourites->setText(found ? QStringLiteral("Unfavourite") : QStringLiteral("Add to Favourites"));
    showFavouriteGlyph(found);
}

void TfrmPatchPanel::AddToFavourites()
{
    // Only the current build is saved, so with several builds the user confirms first. "%0:d"
    // takes the first argument again: with build 3 current, both places in the text read 3.
    if (BuildCount() > 1
        && !ConfirmYesNo(plat::Format(QStringLiteral("Build %d is currently selected. Panel and Label Design from Build "
                                                     "%0:d will be saved as the favourite.\r\n\r\nDo you want to "
                                                     "continue?"),
                                      CurrentBuild()),
                         PatchPanelCaption, QString(), false))
        return;
    TPanelSaveOptions options{savePanelConfig, savePanelImage, saveCurrentBuildOnly};
    // A design in custom status also stores its design box; the other designs are saved without
    // it.
    if (fDesigner->Status() == dsCustom)
        options.Include(saveDesignBox);
    auto config = std::make_unique<plat::JsonObject>(ConfigurationJson(options));
    std::unique_ptr<TPanelComposite> lite =
        TPanelComposite::CreateLite(fDesigner.get(), fLabeller.get(), fMeasurementUnit, QImage());
    // The search is by design, not by name. A design already in the list turns the command into a
    // removal, and it ends here whether the user agrees or not, so the same design is not added
    // twice.
    const int existing = fFavourites->IndexOfUniqueID(lite->GetUniqueID());
    if (existing >= 0) {
        if (ConfirmYesNo(plat::Format(QStringLiteral("Remove the panel & label design \"%s\" from the favourites list?"),
                                      fFavourites->getDescription(existing)),
                         PatchPanelCaption, QString(), false)) {
            fFavourites->Delete(existing);
            FillFavourites();
        }
        RefreshFavouriteState();
        return;
    }
    // Shared by the check before the name is asked for and by the message after Add has refused.
    auto full = [this] {
        return QStringLiteral("Could not save this panel, the maximum number of saved favourites has been "
                              "reached.\r\nManage your favourites now?");
    };
    if (!fFavourites->CanAddItems()) {
        if (ConfirmYesNo(full(), PatchPanelCaption, QString(), false))
            actOpenFavourites->trigger();
        return;
    }
    TdlgStringValue dlg(this, FavouriteNameHeader, FavouriteNameCaption, config->getString(QStringLiteral("defaultName")));
    if (dlg.ShowModal() != plat::mrOk)
        return;
    const QString name = dlg.StringValue();
    // A different design may already carry this name. Declining to overwrite ends the command with
    // the list unchanged.
    const int same = fFavourites->IndexOfName(name);
    if (same >= 0 && !ConfirmYesNo(QStringLiteral("A favourite with this name already exists, do you want to overwrite it?"),
                                   PatchPanelCaption, QString(), false)) {
        ShowInfo(QStringLiteral("Panel & label design not saved to favourites list"), PatchPanelCaption);
        return;
    }
    // The name must be in the document before it is stored, since ApplyFavourite falls back on
    // this "description" when it is given no name.
    if (plat::JsonObject* panel = config->getObject(QStringLiteral("panel")))
        panel->set(QStringLiteral("description"), name);
    bool added = true;
    // Replace gets the document, Add the owning pointer itself; config is not used after this.
    if (same >= 0)
        fFavourites->Replace(same, *config);
    else
        added = fFavourites->Add(config, true, true);
    // The list and the action's text are brought up to date before any message shows.
    FillFavourites();
    RefreshFavouriteState();
    if (!added)
        ShowInfo(full(), PatchPanelCaption);
}

void TfrmPatchPanel::ApplySelectedFavourite()
{
    const QList<QTreeWidgetItem*> selected = lvFavourites->selectedItems();
    // Exactly one row must be selected; none and several each get their own message. A row without
    // a favourite behind it is passed over silently.
    if (selected.size() == 1) {
        if (const plat::JsonObject* c = FavouriteOfItem(selected.front()))
            ApplyFavourite(*c, selected.front()->text(1), true);
    } else if (selected.size() > 1) {
        ShowInfo(QStringLiteral("Please select only one favourite from the list before clicking ")
                     + actApplyFavourite->text(),
                 PatchPanelCaption);
    } else {
        ShowInfo(QStringLiteral("Please select a favourite from the list before clicking ") + actApplyFavourite->text(),
                 PatchPanelCaption);
    }
}

void TfrmPatchPanel::ApplyFavourite(const plat::JsonObject& config, const QString& aName, bool keepZoom)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Puts the cursor back on every way out, including a declined question or an exception.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // Stands in for a missing "panel" object, so the lookups below need no null checks.
    static const plat::JsonObject none;
    const plat::JsonObject* p = config.getObject(QStringLiteral("panel"));
    const plat::JsonObject& panel = p ? *p : none;
    const QString name = aName.isEmpty() ? panel.getString(QStringLiteral("description")) : aName;
    // Means that the count is unknown: no list is longer than this, so no loss of data is
    // announced.
    int splitCount = INT32_MAX;
    // With "ActiveBuildIndex" the count is that of the build it points to; an index outside
    // "buildConfigs" leaves it unknown. Without it, the panel's own "SplitCount" is used.
    if (panel.contains(QStringLiteral("ActiveBuildIndex"))) {
        const int i = panel.getInt(QStringLiteral("ActiveBuildIndex"));
        if (const plat::JsonArray* builds = panel.getArray(QStringLiteral("buildConfigs"));
            builds && i >= 0 && i < builds->count())
            if (const plat::JsonObject* b = builds->at(i).toObject())
                splitCount = b->getInt(QStringLiteral("SplitCount"), INT32_MAX);
    } else if (panel.contains(QStringLiteral("SplitCount"))) {
        splitCount = panel.getInt(QStringLiteral("SplitCount"));
    }
    // The question comes only when one of the designers has changes; otherwise the favourite is
    // applied at once.
    if (fDesigner->hasChanged() || fLabeller->hasChanged()) {
        TBuildDataStream* b = fDataStreams->ActiveBuildStream();
        TListDataStream* l = b ? b->ActiveListStream() : nullptr;
        const int lines = l ? l->Count() : GetSplitDown();
        bool loses = false;
        // Lines past the new count would drop out, but only those holding data count as a loss.
        // With 24 lines and a favourite of 12, indexes 12 to 23 are examined; if all are empty,
        // the plain question is asked.
        if (l && splitCount < lines)
            for (int s = splitCount; s < lines; ++s)
                if (TSplitDataStream* sp = l->GetSplit(s); sp && sp->Count() > 0)
                    loses = true;
        const QString q = loses ? plat::Format(QStringLiteral("Replace current panel configuration with \"%s\" ?\r\n\r\n%s"),
                                               name, QStringLiteral("SOME LABEL DATA WILL BE LOST. Continue anyway? "))
                                : plat::Format(QStringLiteral("Replace current panel configuration with \"%s\" ?"), name);
        if (!ConfirmYesNo(q, PatchPanelCaption, QString(), false))
            return;
    }
    ApplyConfiguration(config, keepZoom);
}

void TfrmPatchPanel::ApplyConfiguration(const plat::JsonObject& config, bool keepZoom)
{
    // A configuration that cannot be applied is told; the designers get
    // their own back (the store already restored them when it refused it).
    const auto design = [this] {
        return TPanelStorage::asJsonObject(*fDesigner, *fLabeller, fMeasurementUnit, QString(), {savePanelConfig});
    };
    // Taken before anything is touched; it serves both to detect a half-applied configuration and
    // to undo it.
    const plat::JsonObject before = design();
    try {
        applyConfiguration(config, keepZoom, true);
    } catch (const plat::Exception& e) {
        // Equal text means the designers are already back as they were, so a second load is
        // spared. If putting them back fails too, that error is dropped and the user is told the
        // first one.
        if (design().toJsonString() != before.toJsonString()) {
            try {
                applyConfiguration(before, keepZoom, false);
            } catch (const plat::Exception&) {
            }
        }
        ShowInfo(plat::Format(QStringLiteral("This panel configuration cannot be applied:\r\n%s"), e.Message()),
                 PatchPanelCaption);
    }
}

void TfrmPatchPanel::applyConfiguration(const plat::JsonObject& config, bool keepZoom, bool merge)
{
    // Both designers hold their layout until end.close(), so the steps between do not each lay out
    // a half-loaded design.
    fDesigner->BeginLayoutUpdate();
    fLabeller->BeginLayoutUpdate();
    // Closed by close() (which lays both out, the device first, and may
    // throw) or, on the way out of a failure, without a layout.
    struct End {
        TfrmPatchPanel* w;
        bool open = true;
        void close()
        {
            open = false;
            w->fDesigner->EndLayoutUpdate();
            w->fLabeller->EndLayoutUpdate();
        }
        ~End()
        {
            // Still open here only when an exception came before close(); the updates are then
            // cancelled in the reverse order of their opening.
            if (open) {
                w->fLabeller->CancelLayoutUpdate();
                w->fDesigner->CancelLayoutUpdate();
            }
        }
    } end{this};
    // The document keeps no zoom: the user's stays.
    const int panelScale = fDesignBox->ScalePercent(), labelScale = fLabelBox->ScalePercent();
    LoadConfiguration(config, false, merge);
    if (keepZoom) {
        fDesignBox->SetScalePercent(panelScale);
        fLabelBox->SetScalePercent(labelScale);
    }
    // Builds are numbered from 1 but indexed from 0: build 3 is index 2.
    SetTitleSpanOfBuild(CurrentBuild() - 1);
    // The job's split configuration follows the loaded build, with at least one line: a SplitCount
    // of 0 becomes 1. Without an active build configuration the job's splits stay.
    if (const TDesignerBuildConfig* c = fDesigner->ActiveBuildConfig())
        ChangeSplitConfig(1, std::max(1, c->SplitCount()), false, CurrentBuild() - 1, CurrentListIndex(), true, true);
    // The build colours follow the menu's check mark, whatever was loaded, and both designers must
    // agree on it.
    fDesigner->SetuseBuildColours(actUseBuildColours->isChecked());
    fLabeller->SetuseBuildColours(actUseBuildColours->isChecked());
    // The layout has to be done before the map and the controls below are refreshed from it. If it
    // throws, they are skipped and ApplyConfiguration handles the failure.
    end.close();
    RefreshDataEntryMap();
    ApplyMeasurementUnit();
    UpdatePortTitleControls();
    ShowDesignPage(0);
    // Only a user on the ribbon's first page is moved on to the second; on another page the ribbon
    // stays where it is.
    if (pagesRibbon->currentIndex() == 0)
        ShowSettingsPage(1);
}
