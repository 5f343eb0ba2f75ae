/*
 * Enters the document's node classes in the class registry, or takes them out again, and lends the
 * counters and the thermal options two callbacks into the open job. Registration sets these
 * callbacks last; unregistration clears them first and then goes back through the classes. Neither
 * callback keeps a pointer between calls: each looks up the current pool or job when asked, and
 * returns false when there is nothing to read.
 */
#include "document/DocumentClasses.h"

#include "document/CNTSet.h"
#include "document/DocumentHooks.h"
#include "document/BarCodeField.h"
#include "document/Fieldobj.h"
#include "document/GraphicField.h"
#include "document/ShapeFields.h"
#include "document/TextField.h"
#include "document/GraphicPool.h"
#include "document/JobFile.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/LabSetHelpers.h"
#include "document/ListObj.h"
#include "document/TmpSet.h"
#include "platform/vcl/ClassRegistry.h"
#include "printing/options/ThermalOptions.h"

namespace {

// Pictures of wheels are sized from the current job's pool.
bool poolPictureSize(const QString& fileName, int& width, int& height)
{
    TGraphicPool* pool = CurrentGraphicPool();
    TImage* img = pool ? pool->getImageDefault(fileName) : nullptr;
    // The lookup can end with no pool, no image, or an image without a picture. In each case width
    // and height stay untouched, so the caller must go by the result before reading them.
    if (!img || !img->Picture)
        return false;
    width = img->Picture->Width();
    height = img->Picture->Height();
    return true;
}

// Thermal options made without forced defaults start from the open job's
// template.
bool thermalFromOpenJob(TThermalOptions& o)
{
    TJobSet* job = CurrentJob();
    if (!job || !job->GetIsSet())
        return false;
    // The check above has to come first, since this dereferences TemplateSet. There is no early
    // return from here on, so a false result means that the options are still as they came in.
    const TTemplateSet& t = *job->TemplateSet;
    o.FSpeed = t.FSpeed;
    o.FFeed = t.FFeed;
    // Sensor and sensitivity cross over by number, so the template's values and these enumerations
    // must keep the same numbering.
    o.FSensor = TThermalSensor(t.GetSensor());
    o.FSensitivity = TThermalSensitivy(t.GetSensitivity());
    o.FDelay = t.GetDelay();
    o.FCutter = t.GetCutterOn();
    o.FCutterAction = t.GetCutterAction();
    o.FCutPos = t.GetCutPos();
    o.FCutFreq = t.GetCutFreq();
    o.FDarkness = t.GetDarkness();
    o.FPaperMuWidth = t.GetPaperMuWidth();
    o.FPaperMuHeight = t.GetPaperMuHeight();
    o.FRotated = t.GetRotated();
    o.FPaperHPos = t.GetPaperHPos();
    o.FPaperVPos = t.GetPaperVPos();
    o.FHShift = t.GetHShift();
    o.FOffsetX = t.GetOffsetX();
    o.FOffsetY = t.GetOffsetY();
    o.FDoubleHeat = t.GetDoubleHeat();
    o.FDoublePrint = t.GetDoublePrint();
    o.FRollBack = t.GetRollBack();
    return true;
}

// In this order; TQzBaseShapeField itself is not registered.
const std::vector<const plat::ClassInfo*>& fieldClasses()
{
    // Built on the first call and then shared by registration and unregistration, so a field class
    // added here is handled by both.
    static const std::vector<const plat::ClassInfo*> classes{
        &TQzBaseField::staticClassInfo(),
        &TQzTextField::staticClassInfo(),
        &TQzBarCodeField::staticClassInfo(),
        &TQzGraphicField::staticClassInfo(),
        &TQzShapeField::staticClassInfo(),
        &TQzLineField::staticClassInfo(),
        &TQzRectangleField::staticClassInfo(),
        &TQzEllipseField::staticClassInfo(),
        &TQzTriangleField::staticClassInfo(),
        &TQzPolygonField::staticClassInfo(),
        &TQzArrowField::staticClassInfo(),
        &TQzStarField::staticClassInfo(),
        &TQzDividerField::staticClassInfo(),
        &TQzLineFieldEx::staticClassInfo(),
        &TQzGridField::staticClassInfo(),
        &TQzThunderboltField::staticClassInfo(),
        &TQzElectricGroundField::staticClassInfo(),
        &TQzTextBox::staticClassInfo(),
    };
    return classes;
}

} // namespace

void registerDocumentClasses()
{
    InstallLabelSetQueryHooks();
    plat::RegisterClass<TListController>();
    plat::RegisterClass<TCounterSet>();
    plat::RegisterClass<TCounter>();
    plat::RegisterClass<TWheel>();
    // The loop knows these classes only by their class information, hence the overload that takes
    // it instead of a template argument.
    for (const plat::ClassInfo* c : fieldClasses())
        plat::RegisterClass(*c);
    plat::RegisterClass<TTemplateSet>();
    plat::RegisterClass<TCutTemplateList>();
    plat::RegisterClass<TUserTemplateListSet>();
    plat::RegisterClass<TUTLSSet>();
    plat::RegisterClass<TUserTemplateList>();
    plat::RegisterClass<TLabelset>();
    plat::RegisterClass<TLabelDefinitionSet>();
    plat::RegisterClass<TLabelDefinition>();
    plat::RegisterClass<TFieldSet>();
    plat::RegisterClass<TLLSSet>();
    plat::RegisterClass<TLabelListSet>();
    plat::RegisterClass<TLabelList>();
    plat::RegisterClass<TJobInfo>();
    plat::RegisterClass<TFineTune>();
    plat::RegisterClass<TGraphicPool>();
    plat::RegisterClass<TImage>();
    registerJobFileClasses();
    SetCounterPictureSizeProvider(poolPictureSize);
    ThermalStockHooks().LoadFromOpenJob = thermalFromOpenJob;
}

void unregisterDocumentClasses()
{
    // Cleared before any class goes, so neither callback can be reached through these hooks while
    // the registry is being emptied.
    SetCounterPictureSizeProvider(nullptr);
    ThermalStockHooks().LoadFromOpenJob = nullptr;
    plat::UnRegisterClass<TJobKey>();
    plat::UnRegisterClass<TImage>();
    plat::UnRegisterClass<TGraphicPool>();
    plat::UnRegisterClass<TFineTune>();
    plat::UnRegisterClass<TJobInfo>();
    plat::UnRegisterClass<TLabelList>();
    plat::UnRegisterClass<TLabelListSet>();
    plat::UnRegisterClass<TLLSSet>();
    plat::UnRegisterClass<TFieldSet>();
    plat::UnRegisterClass<TLabelDefinition>();
    plat::UnRegisterClass<TLabelDefinitionSet>();
    plat::UnRegisterClass<TLabelset>();
    plat::UnRegisterClass<TUserTemplateList>();
    plat::UnRegisterClass<TUTLSSet>();
    plat::UnRegisterClass<TUserTemplateListSet>();
    plat::UnRegisterClass<TCutTemplateList>();
    plat::UnRegisterClass<TTemplateSet>();
    // As a block the field classes keep their place in the reversed order, after the template set
    // and before the wheels, but within the block they go in list order, base field first.
    for (const plat::ClassInfo* c : fieldClasses())
        plat::UnRegisterClass(*c);
    plat::UnRegisterClass<TWheel>();
    plat::UnRegisterClass<TCounter>();
    plat::UnRegisterClass<TCounterSet>();
    plat::UnRegisterClass<TListController>();
}
