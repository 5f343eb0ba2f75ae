// The designer's file pane and design files: showing and closing the pane,
// its save, print and close requests, the whole-page design document, the
// one-label design with its geometry, and the page as a PNG or JPEG.
#include "workshop/frmWorkshop.h"

#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/functions_Pardelle.h"
#include "document/JobSet.h"
#include "foundation/ProductInfo.h"
#include "foundation/ui/Confirm.h"
#include "foundation/ui/Ribbon.h"
#include "platform/json/Json.h"
#include "platform/rtl/Exception.h"
#include "workshop/frameRibbonBackstagePane.h"

#include <QCommandLinkButton>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QSaveFile>
#include <QToolButton>

namespace {

// Writes the job and its canvas to files and runs the pane that offers those commands. SaveRequest
// picks the export, askSaveFile supplies a name (an empty one means cancelled), and writeJson or
// the canvas writes the file; each export catches EStreamError itself and shows it as a message.
// ExportDesign alters the live canvas while it writes, so TExportRestore has to put it back on
// every way out, whereas SaveLabelDesign only reads it. The replaceable save dialog is one static
// shared by all windows, and Qt's own dialog is used while it is unset.
TfrmWorkshop::TSaveDialog& saveDialog()
{
    static TfrmWorkshop::TSaveDialog dialog;
    return dialog;
}

QString askSaveFile(QWidget* parent, const QString& caption, const QString& folder, const QString& fileName,
                    const QString& filter, const QString& suffix, bool confirmOverwrite)
{
    // An installed dialog replaces Qt's completely and its answer is returned as it is. It is not
    // told about confirmOverwrite.
    if (saveDialog())
        return saveDialog()(parent, caption, folder, fileName, filter, suffix);
    QFileDialog d(parent, caption);
    d.setAcceptMode(QFileDialog::AcceptSave);
    if (!filter.isEmpty())
        d.setNameFilter(filter);
    // Added by Qt when the typed name has no extension, so "plan" comes back as "plan.json" for
    // the design export.
    if (!suffix.isEmpty())
        d.setDefaultSuffix(suffix);
    // A folder that does not exist is ignored and the dialog opens where Qt chooses.
    if (!folder.isEmpty() && QDir(folder).exists())
        d.setDirectory(folder);
    if (!fileName.isEmpty())
        d.selectFile(fileName);
    // The design export asks its own question before it overwrites.
    d.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return QString();
    return d.selectedFiles().constFirst();
}

// UTF-8, compact, through a temporary file renamed over the old one.
void writeJson(const QString& fileName, const plat::JsonObject& json)
{
    QSaveFile f(fileName);
    // The order matters: only commit replaces the old file, so a failed open or write leaves the
    // previous contents in place. Callers have to catch the exception.
    if (!f.open(QIODevice::WriteOnly) || f.write(json.toJson()) < 0 || !f.commit())
        throw plat::EStreamError(QStringLiteral("Cannot write %1: %2").arg(fileName, f.errorString()));
}

void showFailure(const QString& message) { ShowInfo(message, QString(), ProductInfo().ApplicationTitle); }

QString partFileName(const TJobSet& job) { return TPardelleFunc::MakeValidFileName(job.QzPartNum()); }

} // namespace

// Takes effect for every window at once. Passing an empty dialog brings Qt's back.
void TfrmWorkshop::SetSaveDialog(TSaveDialog dialog) { saveDialog() = std::move(dialog); }

// --- the pane --------------------------------------------------------------

void TfrmWorkshop::ribbonFileButtonClick()
{
    if (!fBackstage)
        return;
    // The same button opens and closes the pane.
    if (fBackstage->isVisible()) {
        HideBackstage();
        return;
    }
    fBackstage->SetHeader(lblRibbonHeader ? lblRibbonHeader->text() : QString());
    fBackstage->isThermal = job().Thermal();
    // Qt hides a widget when its parent changes, so show has to come after this. The geometry is
    // taken once, from the panel's size at the moment of opening.
    fBackstage->setParent(pnlClient);
    fBackstage->setGeometry(0, 0, pnlClient->width(), pnlClient->height());
    fBackstage->raise();
    fBackstage->show();
    fBackstage->updateControls();
    fBackstage->btnSave->setFocus();
}

void TfrmWorkshop::HideBackstage()
{
    if (!fBackstage)
        return;
    fBackstage->hide();
    // Hands the pane back to the form, so that it is not left as a child of pnlClient and
    // destroyed with it.
    fBackstage->setParent(this);
    fBackstage->hide();
}

void TfrmWorkshop::SaveRequest(int kind)
{
    switch (kind) {
    case 0:
        SaveJobAs();
        break;
    case 1:
        SaveJob();
        break;
    case 2:
        ExportDesign();
        break;
    case 3:
        ExportJpeg();
        break;
    case 4:
        ExportPng();
        break;
    // An unknown kind leaves the pane open. The known ones close it even if the user cancelled the
    // file dialog, because the exports return normally in that case.
    default:
        return;
    }
    HideBackstage();
}

void TfrmWorkshop::PrintRequest()
{
    PrintJob();
    HideBackstage();
}

void TfrmWorkshop::CloseRequest() { HideBackstage(); }

// --- pictures --------------------------------------------------------------

void TfrmWorkshop::ExportPng()
{
    const QString file = askSaveFile(this, QStringLiteral("Export PNG"), QString(), partFileName(job()),
                                     QStringLiteral("PNG Images (*.png)"), QStringLiteral("png"), true);
    if (file.isEmpty())
        return;
    try {
        // Only stream errors become a message here; any other exception passes on to the caller.
        FDesignBox->SaveAsPNG(file, false);
    } catch (const plat::EStreamError& e) {
        showFailure(e.Message());
    }
}

void TfrmWorkshop::ExportJpeg()
{
    const QString file = askSaveFile(this, QStringLiteral("Export JPEG"), QString(), partFileName(job()),
                                     QStringLiteral("JPEG Images (*.jpg *.jpeg)"), QStringLiteral("jpg"), true);
    if (file.isEmpty())
        return;
    try {
        FDesignBox->SaveAsJpeg(file, 80, false);
    } catch (const plat::EStreamError& e) {
        showFailure(e.Message());
    }
}

// --- the whole-page design document -------------------------------------------

namespace {

// What the export changes on the canvas, put back exactly as it was when
// the guard ends, whether the write succeeded or not.
struct TExportRestore {
    TfrmWorkshop& w;
    TDesignBox& box;
    // An item's state from before the export touched it. Both values are needed because field
    // items lose canPrint as well as their visibility.
    struct Saved {
        TDesignBoxBaseItem* item;
        bool visible;
        TItemOptions options;
    };
    std::vector<Saved> saved;
    bool dragSelect = true;
    ~TExportRestore()
    {
        // The cut templates' look is not saved but worked out again from the current settings and
        // build. The saved items follow, so their own visibility and options have the last word.
        TWorkshopSettings& s = w.Settings();
        TDesignBoxHelper::ApplyCutTemplateStyles(box, s.LabelOutline, s.LabelColour, s.LabelColouring,
                                                 s.GetFullPageColour(), w.CurrentBuild());
        for (const Saved& v : saved) {
            v.item->SetOptions(v.options);
            v.item->SetVisible(v.visible);
        }
        box.MouseInteraction().DragSelect = dragSelect;
        w.HideBackstage();
        // Closes the BeginUpdate made in ExportDesign, after everything else is back in place.
        box.EndUpdateNoRedraw();
    }
};

} // namespace

void TfrmWorkshop::ExportDesign()
{
    const QString file =
        askSaveFile(this, QStringLiteral("Export Design"), GetArtworkMastersFolder(), partFileName(job()),
                    QStringLiteral("DesignBox Files (*.json)"), QStringLiteral("json"), false);
    if (file.isEmpty())
        return;
    // The name is tested with its suffix already added. The question shows it without the last
    // extension: "plan.v2.json" is asked about as "plan.v2".
    if (QFileInfo::exists(file) &&
        !ConfirmYesNo(QStringLiteral("File ") + QFileInfo(file).completeBaseName() + QStringLiteral(" already exists"),
                      QStringLiteral("Do you want to overwrite?"), ProductInfo().ApplicationTitle))
        return;
    TDesignBox& box = *FDesignBox;
    box.BeginUpdate();
    try {
        // Built inside the try so that it ends before the catch runs: when a write fails, the
        // canvas is restored before the message appears.
        TExportRestore restore{*this, box, {}, box.MouseInteraction().DragSelect};
        // The design without the job's fields: the stock and what is drawn.
        for (TDesignBoxBaseItem* i : TDesignBoxHelper::GetFieldItems(box, true)) {
            // Must be recorded before the two changes below, or the restore would put back the
            // altered state.
            restore.saved.push_back({i, i->Visible(), i->Options()});
            TItemOptions o = i->Options();
            o.Exclude(TItemOption::canPrint);
            i->SetOptions(o);
            i->SetVisible(false);
        }
        // Taken after the fields are hidden, so they are not in it. Otherwise a field could be
        // saved a second time, as visible and without canPrint, and that later entry would win in
        // the restore.
        const TDesignBoxItemArray visibleBefore = [&box] {
            TDesignBoxItemArray v;
            for (TDesignBoxBaseItem* i : box.Items())
                if (i->Visible())
                    v.push_back(i);
            return v;
        }();
        // Items that were already hidden are left out, so the restore does not make them appear.
        for (TDesignBoxBaseItem* i : TDesignBoxHelper::HideNonSelectableItems(box))
            if (std::find(visibleBefore.begin(), visibleBefore.end(), i) != visibleBefore.end())
                restore.saved.push_back({i, true, i->Options()});
        // A fixed look replaces the user's outline and colour settings while the document is
        // built, and the guard brings the settings' look back.
        TDesignBoxHelper::ApplyCutTemplateStyles(box, true, plat::clWhite, false, false, 0);
        box.MouseInteraction().DragSelect = true;
        plat::JsonObject json = box.toJsonObject();
        json.add(QStringLiteral("QzPartNum"), job().QzPartNum());
        writeJson(file, json);
    } catch (const plat::EStreamError& e) {
        showFailure(e.Message());
    }
}

// --- the one-label design --------------------------------------------------------

void TfrmWorkshop::SaveLabelDesign()
{
    TDesignBox& box = *FDesignBox;
    TDesignBoxBaseItem* brick = TDesignBoxHelper::GetFirstLabelBrick(box, -1, false);
    TDesignBoxBaseItem* cut = TDesignBoxHelper::GetFirstCutTemplate(box);
    // Without a label or a cut template there is nothing to measure: say so
    // rather than write a design with made-up geometry.
    if (!brick || !cut) {
        ShowInfo(QStringLiteral("The page has no data label to save the design of."),
                 QStringLiteral("Save Design"), ProductInfo().ApplicationTitle);
        return;
    }
    TDesignBoxBaseItemList list(&box, false);
    const TRect brickPx = brick->RectPixels();
    // Picks the field objects that overlap the label's rectangle in pixels. One lying only partly
    // over the label is taken whole, and the canvas order is kept.
    for (TDesignBoxBaseItem* i : box.Items())
        if (dynamic_cast<IFieldObject*>(i) && IntersectRect(i->RectPixels(), brickPx))
            list.Append(i);
    plat::JsonObject json;
    list.SaveToJson(json, true, false, false);
    json.add(QStringLiteral("QzPartNum"), job().QzPartNum());
    // Millimetres times 1000, so a 210 mm page gives 210000. The cast comes first, so the product
    // is computed in 64 bits. The item values below are read from muSize and muPos without
    // conversion.
    json.add(QStringLiteral("pageWidthMu"), int64_t(box.PageWidthMM()) * 1000);
    json.add(QStringLiteral("pageHeightMu"), int64_t(box.PageHeightMM()) * 1000);
    json.add(QStringLiteral("ctWidthMu"), int64_t(cut->muSize().cx));
    json.add(QStringLiteral("ctHeightMu"), int64_t(cut->muSize().cy));
    json.add(QStringLiteral("brickLeftMu"), int64_t(brick->muPos().x));
    json.add(QStringLiteral("brickTopMu"), int64_t(brick->muPos().y));
    json.add(QStringLiteral("brickWidthMu"), int64_t(brick->muSize().cx));
    json.add(QStringLiteral("brickHeightMu"), int64_t(brick->muSize().cy));
    // The document is complete before the user is asked, so cancelling merely drops it. The canvas
    // was not changed and needs no restoring.
    const QString file =
        askSaveFile(this, QStringLiteral("Save Design"), QString(), QString(), QString(), QString(), true);
    if (file.isEmpty())
        return;
    try {
        writeJson(file, json);
    } catch (const plat::EStreamError& e) {
        showFailure(e.Message());
    }
}
