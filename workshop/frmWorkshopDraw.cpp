// Items drawn with the drawing tools or pasted: the draw actions arm the
// canvas, and an item that has just been drawn or pasted gets its label, a
// job field of its kind written from it, and its place on every label of
// the build. The copies (the source label's too) are made from the job
// field as a page layout makes them, so what the designer shows is what
// prints; the drawn item itself is retired and freed by the clean-up timer.
// The paste filter keeps data fields off the canvas.
#include "workshop/frmWorkshop.h"

#include "designer/DesignBoxCanvas.h"
#include "designer/DesignBoxPicture.h"
#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/Design_Ridurado_Barcodes.h"
#include "designitems/Design_Ridurado_Functions.h"
#include "designitems/Design_Ridurado_Items.h"
#include "document/GraphicField.h"
#include "document/GraphicPool.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/NamedControlHelper.h"
#include "foundation/ProductInfo.h"
#include "foundation/regutils.h"
#include "foundation/ui/Confirm.h"
#include "foundation/ui/dlgConfirm.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/ClassRegistry.h"
#include "workshop/model/WorkshopDrawing.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

template <class T>
T* dAs(TDesignBoxBaseItem* item)
{
    return dynamic_cast<T*>(item);
}

TDesignLabelBrick* firstDataLabelBrick(TDesignBox& box)
{
    for (TDesignBoxBaseItem* i : TDesignBoxHelper::GetLabelBricks(box, false))
        if (auto* l = dAs<TDesignLabelBrick>(i); l && l->isDataLabel() && !l->GetisHeader())
            return l;
    return nullptr;
}

// The labels that show the same label definition as label: same build,
// list and header flag, a data line of their own.
std::vector<TDesignLabelBrick*> twinLabels(TDesignBox& box, TDesignLabelBrick* label)
{
    std::vector<TDesignLabelBrick*> out;
    for (TDesignBoxBaseItem* i : TDesignBoxHelper::GetLabelBricks(box, false))
        if (auto* l = dAs<TDesignLabelBrick>(i); l && !l->GetisHeader() && l->GetDataIndex() >= 0 &&
                                                 l->GetBuildIndex() == label->GetBuildIndex() &&
                                                 l->GetListIndex() == label->GetListIndex() &&
                                                 l->GetisHeader() == label->GetisHeader())
            out.push_back(l);
    return out;
}

} // namespace

void TfrmWorkshop::actDrawExecute(QAction* action, bool on)
{
    if (!on) {
        SetCanvasMode(TDesignBoxMode::dbmSelect);
        return;
    }
    const QString drawClass = workshop::DrawClassOfAction(action->objectName());
    if (drawClass.isEmpty())
        return;
    if (FDesignBox->EditorMode())
        FDesignBox->HideEditor(false);
    FDesignBox->Canvas().Pen().SetStyle(TPenStyle::psSolid);
    FDesignBox->Canvas().Brush().SetStyle(TBrushStyle::bsSolid);
    FDesignBox->SetDrawClass(drawClass);
    FDesignBox->SetMode(TDesignBoxMode::dbmDraw);
}

QString TfrmWorkshop::SaveUnnamedPicture(const QImage& picture)
{
    if (picture.isNull())
        return {};
    const QString folder = GetUserDataFolder();
    QDir().mkpath(folder);
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral("Picture-XXXXXX.png")));
    // The job's field names the file; it outlives this call.
    file.setAutoRemove(false);
    if (!file.open() || !picture.save(&file, "PNG") || !file.flush()) {
        file.remove();
        return {};
    }
    return QFileInfo(file.fileName()).absoluteFilePath();
}

void TfrmWorkshop::AfterDrawOrPaste(TDesignBoxBaseItem* item, bool editAfter)
{
    if (!item)
        return;
    TDesignBox& box = *FDesignBox;
    const bool drawn = box.Mode() == TDesignBoxMode::dbmDraw;
    // Back to select mode; every drawing tool is released.
    SetCanvasMode(TDesignBoxMode::dbmSelect);
    fDesignModified = true;
    item->SetOptions(FieldItemOptions());

    TDesignLabelBrick* container = nullptr;
    if (fCurrentBrick && (!drawn || IntersectRect(fCurrentBrick->BoundsRectMu(), item->BoundsRectMu())))
        container = fCurrentBrick;
    if (!container)
        container = dAs<TDesignLabelBrick>(TDesignBoxHelper::FindLabelBrickFor(box, item, false));
    if (!container)
        container = firstDataLabelBrick(box);
    fCurrentBrick = container;
    // Kept on its label: drawn wholly beside it, the job field would lie off
    // the label, print off it, and move at the data entry's next layout.
    KeepItemOnContainer(item, container);
    EnsureCurrentLabel();
    TLabelDefinition* def = CurrentLabel();
    TJobSet* job = CurrentJob();
    auto* f = dAs<IFieldObject>(item);
    if (!f || !container || !def || !job) {
        if (auto* n = dAs<INamedObject>(item))
            n->Setusername(f ? plat::Format(QStringLiteral("Item %d"), item->ItemID()) : QString());
        UpdateObjectList();
        return;
    }
    const bool hadField = f->GetBaseField() != nullptr;
    f->SetContainer(container);
    f->ConstrainToContainer();
    if (auto* bc = dAs<TDesignBarCode>(item); bc && bc->BarcodeType() == bcNone)
        bc->SetBarcodeType(bcCode128);
    auto* picture = dAs<TDesignBoxItemBaseGraphic>(item);
    QString source;
    if (auto* d = dAs<IDynamicFieldObject>(item))
        source = d->GetCounterName();
    else if (picture)
        source = picture->FileName();
    if (auto* d = dAs<IDataObject>(item)) {
        d->SetBuildIndex(container->GetBuildIndex());
        d->SetListIndex(container->GetListIndex());
    }

    const QString fieldClass = workshop::FieldClassOfItem(item);
    if (fieldClass.isEmpty()) {
        if (auto* n = dAs<INamedObject>(item))
            n->Setusername(plat::Format(QStringLiteral("Item %d"), item->ItemID()));
        f->toField();
        UpdateObjectList();
        return;
    }
    TQzBaseField* field = f->GetBaseField();
    if (!field) {
        const TPoint origin = container->muPos();
        field = def->MakeField(plat::FindClass(fieldClass), item->muPos().x - origin.x, item->muPos().y - origin.y,
                               item->muSize().cx, item->muSize().cy, MakeFieldName(def->NumOfFields() + 1));
        if (!field) {
            UpdateObjectList();
            return;
        }
        f->SetBaseField(field);
    }
    if (!source.isEmpty())
        field->SetCounterName(source);
    if (picture) {
        // A picture without a file (a pasted bitmap) is kept in a file of its own.
        QString file = picture->FileName();
        if (file.isEmpty() || !QFileInfo(file).isFile()) {
            file = SaveUnnamedPicture(picture->Original().isNull() ? picture->Picture() : picture->Original());
            picture->SetFileName(file);
        }
        if (!file.isEmpty() && job->GraphicPool)
            job->GraphicPool->GraphicFromFile(file, true, false);
        if (auto* g = dynamic_cast<TQzGraphicField*>(field)) {
            g->SetCounterName(file);
            g->SetWheelName(file);
            g->SetStretch(picture->Stretch());
            g->Center = picture->Centre();
            g->SetLockAspect(item->LockAspect());
        }
    }
    if (drawn && (dAs<TDesignThunderboltField>(item) || dAs<TDesignElectricalGroundField>(item)))
        if (auto* shape = dAs<TDesignBoxItemFilledShape>(item)) {
            TDesignBrush brush = shape->Brush();
            brush.SetColor(shape->Pen().Color());
            shape->SetBrush(brush);
        }
    // Items that turn take the label's angle, as new texts of the label do.
    if (!hadField && def->Rotation() != 0) {
        if (auto* t = dAs<TDesignFixedText>(item))
            t->SetAngle(def->Rotation());
        else if (auto* r = dAs<TDesignRectangleField>(item))
            r->SetAngle(def->Rotation());
        else if (auto* e = dAs<TDesignEllipseField>(item))
            e->SetAngle(def->Rotation());
        else if (auto* g = dAs<TDesignGraphicFixed>(item))
            g->SetAngle(def->Rotation());
    }
    if (auto* n = dAs<INamedObject>(item))
        n->Setusername(field->UserName());
    f->toField();
    TDesignBoxHelper::StoreItemGeometry(box, {item});
    field->Altered = true;
    if (hadField) {
        // Already bound: its copies exist; it only writes itself back.
        UpdateObjectList();
        MarkDesignModified();
        return;
    }

    // Every label of the build shows the field as a page layout makes it.
    TDesignBoxBaseItem* pick = nullptr;
    {
        TDesignBoxUpdateGuard update(box);
        item->SetVisible(false);
        item->SetSelected(false);
        item->SetOptions({});
        f->SetBaseField(nullptr);
        f->SetContainer(nullptr);
        const std::vector<TDesignLabelBrick*> labels =
            container->GetisHeader() ? std::vector<TDesignLabelBrick*>{container} : twinLabels(box, container);
        for (TDesignLabelBrick* label : labels)
            if (TDesignBoxBaseItem* made = TDesignBoxHelper::MakeFieldItem(
                    box, label, field, *job, job->GraphicPool, FieldHandlers(), fSettings->getActiveLabelColour(),
                    fSettings->FieldOutline, fSettings->FieldColouring, job->CounterSet)) {
                box.Items().Append(made);
                fUserObjects.push_back(made);
                if (label == container)
                    pick = made;
            }
    }
    StartCleanUp();
    UpdateObjectList();
    if (pick) {
        box.Items().DeselectAll();
        pick->SetSelected(true);
        SelectItem(pick, true);
        if ((editAfter || drawn) && dAs<IFixedTextFieldObject>(pick) && !dAs<TDesignBarCode>(pick)) {
            FDesignBox->setFocus();
            FDesignBox->EditItem(pick);
        }
    }
    MarkDesignModified();
}

void TfrmWorkshop::HandleBeforePasteItems(TDesignBoxBaseItemList& items)
{
    if (!workshop::FilterPastedItems(items))
        ConfirmDialogOneButton(this, QStringLiteral("There are no objects in the clipboard that can be pasted"),
                               QStringLiteral("Vuzer Ovodirod"), mbOK, QStringLiteral("OK"), 0,
                               ProductInfo().ApplicationTitle);
}
