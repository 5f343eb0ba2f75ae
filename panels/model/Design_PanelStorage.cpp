/*
 * Turns a pair of designers, the panel and its labels, into one JSON document and back, and keeps
 * a bounded list of such documents in a file. A document read into the window's pair is first
 * applied to a scratch pair, then to the real one inside layout brackets, with a snapshot to go
 * back to on failure. A composite wraps either a pair of its own built from a document or a
 * borrowed pair. The list holds plain JSON and builds designers only when a composite is asked
 * for, so look-ups by ID or name read the stored keys directly.
 */
#include "panels/model/Design_PanelStorage.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxOptions.h"
#include "foundation/FileUtil.h"
#include "foundation/QzJsonCommon.h"
#include "panels/model/Designer_Labels.h"
#include "panels/model/Designer_Panel.h"
#include "platform/rtl/Format.h"

#include <QBuffer>
#include <QFileInfo>

#include <algorithm>

namespace {

std::function<plat::TDateTime()>& todaySource()
{
    // A function-local static is built on first use, so the source can be set or read even while
    // other statics are still being initialised.
    static std::function<plat::TDateTime()> f;
    return f;
}

plat::TDateTime today() { return todaySource() ? todaySource()() : plat::Date(); }

TDesignMeasurementSystem systemOf(TDesignMeasurementUnit u) { return MeasurementUnitToSystem(u); }

// Upper-case letters sit 32 below their lower-case partners: Q is 81 and becomes 113, q. Other
// characters, accented capitals included, come back unchanged.
QChar asciiLower(QChar c) { return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + 32) : c; }

// The look-ups fold ASCII letters only, as the favourites always have.
bool sameTextAscii(QStringView a, QStringView b)
{
    // Equal length is checked first because the loop indexes b with a's positions.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

// Blanks and control characters off both ends.
QString trimControls(const QString& s)
{
    // The range b to e shrinks from both ends and never crosses: a text of blanks alone ends with
    // b equal to e and gives an empty string. Code 32 and below is cut, so a no-break space (160)
    // stays.
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 32)
        ++b;
    while (e > b && s[e - 1].unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}

QString versionOf(const plat::JsonObject& json)
{
    QString oem, version, edition;
    TQzJsonCommon::GetSoftwareInfoFromJson(json, oem, version, edition);
    return version;
}

// Puts the rulers of both design boxes back on every way out.
class TRulerKeeper {
public:
    // Either box may be null; it then counts as hidden and is passed over again in the destructor.
    // The boxes must outlive this object.
    TRulerKeeper(TDesignBox* a, TDesignBox* b) : fBoxes{a, b}
    {
        for (size_t i = 0; i < 2; ++i)
            fVisible[i] = fBoxes[i] && fBoxes[i]->RulerOptions().Visible();
    }
    ~TRulerKeeper()
    {
        for (size_t i = 0; i < 2; ++i)
            if (fBoxes[i] && fBoxes[i]->RulerOptions().Visible() != fVisible[i])
                fBoxes[i]->RulerOptions().SetVisible(fVisible[i]);
    }

private:
    TDesignBox* fBoxes[2];
    bool fVisible[2];
};

// Layout brackets on the label designer, then the device designer. close()
// ends them in the other order, which lays both out again and may throw; a
// bracket left on the way out of a failure ends without a layout, so the
// destructor never throws.
class TPairLayoutUpdate {
public:
    // The label bracket opens first and so encloses the panel's, which is why both close() and the
    // destructor end the panel first.
    TPairLayoutUpdate(TBaseDesigner& panel, TBaseDesigner& labels) : fPanel(panel), fLabels(labels)
    {
        fLabels.BeginLayoutUpdate();
        fPanel.BeginLayoutUpdate();
    }
    ~TPairLayoutUpdate()
    {
        if (fPanelOpen)
            fPanel.CancelLayoutUpdate();
        if (fLabelsOpen)
            fLabels.CancelLayoutUpdate();
    }
    TPairLayoutUpdate(const TPairLayoutUpdate&) = delete;
    TPairLayoutUpdate& operator=(const TPairLayoutUpdate&) = delete;

    void close()
    {
        // Each flag is cleared before its End call, so a layout that throws is not followed by a
        // Cancel on the same bracket. If the panel's layout throws, fLabelsOpen is still true and
        // the destructor cancels just the label bracket.
        fPanelOpen = false;
        fPanel.EndLayoutUpdate();
        fLabelsOpen = false;
        fLabels.EndLayoutUpdate();
    }

private:
    TBaseDesigner& fPanel;
    TBaseDesigner& fLabels;
    bool fPanelOpen = true;
    bool fLabelsOpen = true;
};

// The version of this program: documents it writes read without legacy rules.
const QString& ownVersion()
{
    // Found once, by writing the software information into an empty object and reading the version
    // back from it, so it has the same form as the version read from a stored document.
    static const QString v = [] {
        plat::JsonObject info;
        TQzJsonCommon::AddSoftwareInfoToJson(info, qzAllSoftwareInfo);
        return versionOf(info);
    }();
    return v;
}

// Reads both designer documents; when the second fails, the first designer
// gets its old document back, so that a pair is never half loaded.
void readPair(const plat::JsonObject& panelJson, const plat::JsonObject& labelsJson, const QString& version,
              bool merge, TBasePanelDesigner& panel, TPanelLabelDesigner& labels)
{
    // The false asks for all builds rather than the current one, as the going back must lose
    // nothing. If the panel's own read throws, nothing is put back here; callers that need that
    // hold a TPairState.
    const plat::JsonObject before = panel.toJsonObject(false, TDesignMeasurementSystem::dbMetric);
    panel.fromJsonObject(panelJson, version, merge);
    try {
        labels.fromJsonObject(labelsJson, version, merge);
    } catch (...) {
        // The old document was written by this program a moment ago, so it is read with
        // ownVersion() and without merging, whatever version and mode the failed document had.
        panel.fromJsonObject(before, ownVersion(), false);
        throw;
    }
}

// The pair's state, to read back into it when applying a document fails.
struct TPairState {
    // Both snapshots hold all builds, in metric units. They are plain JSON and keep no tie to the
    // designers they came from.
    plat::JsonObject panel, labels;
    TPairState(TBasePanelDesigner& p, TPanelLabelDesigner& l)
        : panel(p.toJsonObject(false, TDesignMeasurementSystem::dbMetric)),
          labels(l.toJsonObject(false, TDesignMeasurementSystem::dbMetric))
    {
    }
    // Best effort: the state was laid out before, and the failure that
    // brought us here is the one the caller hears about.
    void restore(TBasePanelDesigner& p, TPanelLabelDesigner& l) const noexcept
    {
        try {
            TPairLayoutUpdate update(p, l);
            p.fromJsonObject(panel, ownVersion(), false);
            l.fromJsonObject(labels, ownVersion(), false);
            update.close();
        } catch (...) {
        }
    }
};

// The document applied to a copy of the pair on design boxes of its own and
// laid out there first: a document the layout cannot take throws before the
// window's designers change.
void tryOnCopy(const plat::JsonObject& panelJson, const plat::JsonObject& labelsJson, const QString& version,
               bool merge, TBasePanelDesigner& panel, TPanelLabelDesigner& labels)
{
    // The boxes are declared before the designers that use them, so they are destroyed after them.
    TDesignBox panelBox, labelBox;
    std::unique_ptr<TBaseDesigner> made = panel.NewScratch(&panelBox);
    auto* copy = dynamic_cast<TBasePanelDesigner*>(made.get());
    // A scratch designer of another type cannot be rehearsed on. The document then goes straight
    // to the real pair, where the caller's snapshot still covers a failure.
    if (!copy)
        return;
    TPanelLabelDesigner labelCopy(copy, &labelBox, labels.RollHeightMu(), false);
    // The copy starts from the pair's present content, because a merging read depends on what is
    // already there.
    const TPairState state(panel, labels);
    TPairLayoutUpdate update(*copy, labelCopy);
    copy->fromJsonObject(state.panel, ownVersion(), false);
    labelCopy.fromJsonObject(state.labels, ownVersion(), false);
    readPair(panelJson, labelsJson, version, merge, *copy, labelCopy);
    // The window lays the device out as it reads it (its status is its own).
    copy->SetStatus(copy->Status() == dsDesigning ? dsAuto : copy->Status());
    // The layout runs here, on the copy. A throw leaves through the caller before it has touched
    // the real designers.
    update.close();
}

} // namespace

// An empty function brings back the platform date, as today() calls the source only when one is
// set. The date goes into the default name of a saved panel.
void SetPanelStorageToday(std::function<plat::TDateTime()> aToday) { todaySource() = std::move(aToday); }

// Answers a null image when the text is not strict base64, is empty or does not hold a JPEG, so
// callers test isNull() rather than catch.
QImage DecodePanelThumbnail(const QString& base64)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(base64.toUtf8(), QByteArray::AbortOnBase64DecodingErrors);
    QImage image;
    if (decoded && !decoded.decoded.isEmpty())
        image.loadFromData(decoded.decoded, "JPEG");
    return image;
}

// ---- TPanelStorage ----

plat::JsonObject TPanelStorage::asJsonObject(TBasePanelDesigner& aDesigner, TPanelLabelDesigner& aLabeller,
                                             TDesignMeasurementUnit aMeasurementUnits,
                                             const QString& aOriginalTemplateFileName, TPanelSaveOptions aOptions)
{
    plat::JsonObject json;
    TQzJsonCommon::AddSoftwareInfoToJson(json, qzAllSoftwareInfo);
    const QString panelID = aDesigner.GetUniqueID();
    // The ID is the panel's ID, a hyphen and the labels' ID, for example AB12-CD34. IndexOfPanelID
    // relies on the panel's part coming first.
    json.add(QStringLiteral("uniqueId"), plat::Format("%s-%s", panelID, aLabeller.GetUniqueID()));
    json.add(QStringLiteral("panelUniqueId"), panelID);
    json.add(QStringLiteral("originalTemplateFilename"), aOriginalTemplateFileName);
    json.add(QStringLiteral("measurementUnits"), int(aMeasurementUnits));
    // The index is held to the last name, so a type beyond the table takes that name instead of
    // reading past the end. The material is treated the same way.
    const size_t type = std::min(size_t(aDesigner.PanelType()), PanelTypeNames.size() - 1);
    const size_t material = std::min(size_t(aLabeller.Material()), MaterialNames.size() - 1);
    // Strip heights are held in thousandths of a millimetre: 12700 / 1000.0 is 12.7, printed
    // without decimals as 13mm. The roll height is already in millimetres.
    json.add(QStringLiteral("defaultName"),
             plat::Format("%s %d ports, %0.0fmm strip, %0.0fmm %s (%s)", PanelTypeNames[type],
                          aDesigner.TotalUserPortsPerPanel(), aLabeller.StripHeightMu() / 1000.0,
                          aLabeller.RollHeightMM(), MaterialNames[material],
                          plat::FormatDateTime(QStringLiteral("dd-mmm-yy"), today())));
    const bool currentOnly = aOptions.Contains(saveCurrentBuildOnly);
    const TDesignMeasurementSystem system = systemOf(aMeasurementUnits);
    if (aOptions.Contains(savePanelConfig)) {
        json.add(QStringLiteral("panel"), aDesigner.toJsonObject(currentOnly, system));
        json.add(QStringLiteral("labels"), aLabeller.toJsonObject(currentOnly, system));
    }
    // The designer may answer null, and the key is then left out, as the thumbnail is when no
    // image bytes were written.
    if (aOptions.Contains(saveDesignBox))
        if (std::unique_ptr<plat::JsonObject> box = aDesigner.DesignBoxAsJsonObject())
            json.add(QStringLiteral("designBox"), std::move(*box));
    if (aOptions.Contains(savePanelImage)) {
        QByteArray jpeg;
        QBuffer stream(&jpeg);
        stream.open(QIODevice::WriteOnly);
        aDesigner.SaveAsJpegToStream(stream);
        if (!jpeg.isEmpty())
            json.add(QStringLiteral("thumbnail"), QString::fromLatin1(jpeg.toBase64()));
    }
    return json;
}

void TPanelStorage::fromJsonObject(const plat::JsonObject& aComposite, TBasePanelDesigner& aDesigner,
                                   TPanelLabelDesigner& aLabeller, QImage* aBitmap,
                                   QString& aOriginalTemplateFileName, bool aMerge,
                                   const std::function<void(const plat::JsonObject&)>& aAfterLoadFromStorage)
{
    const QString version = versionOf(aComposite);
    // Made before anything is read, so it is destroyed last and the rulers come back after both a
    // finished read and a rollback.
    TRulerKeeper rulers(aDesigner.DesignBox(), aLabeller.DesignBox());
    const plat::JsonObject* panel = aComposite.getObject(QStringLiteral("panel"));
    const plat::JsonObject* labels = aComposite.getObject(QStringLiteral("labels"));
    // Both halves are needed. With either missing the designers stay as they are and the callback
    // is not called, but the thumbnail and template name below are still taken.
    if (panel && labels) {
        tryOnCopy(*panel, *labels, version, aMerge, aDesigner, aLabeller);
        const TPairState before(aDesigner, aLabeller);
        // The brackets live inside the try, so a failure cancels them before the handler runs, and
        // restore() opens brackets of its own on a pair with none of these left open.
        try {
            TPairLayoutUpdate update(aDesigner, aLabeller);
            readPair(*panel, *labels, version, aMerge, aDesigner, aLabeller);
            // Called with both documents read but not yet laid out, so its changes share the one
            // layout in close(). A throw from it also sends both designers back to their snapshot.
            if (aAfterLoadFromStorage)
                aAfterLoadFromStorage(aComposite);
            update.close();
        } catch (...) {
            before.restore(aDesigner, aLabeller);
            throw;
        }
    }
    // The caller may pass no bitmap, and keeps the one it has when the thumbnail is absent or does
    // not decode.
    if (aBitmap)
        if (const plat::JsonValue* thumb = aComposite.find(QStringLiteral("thumbnail")); thumb && thumb->isString())
            if (QImage image = DecodePanelThumbnail(thumb->toString()); !image.isNull())
                *aBitmap = std::move(image);
    if (const plat::JsonValue* name = aComposite.find(QStringLiteral("originalTemplateFilename"));
        name && name->isString())
        aOriginalTemplateFileName = name->toString();
}

// ---- TPanelComposite ----

TPanelComposite::TPanelComposite(const plat::JsonObject& aComposite)
{
    // Owned here until the entry reads: a refused one throws out of the
    // constructor, where no destructor runs.
    auto panel = std::make_unique<TPatchPanelDesigner>(nullptr, false);
    // The label designer is given the panel designer's pointer, so it is made second and, on a
    // throw, destroyed first. The 50000 is the roll height passed in, 50 mm, before the entry is
    // read.
    auto labels = std::make_unique<TPanelLabelDesigner>(panel.get(), nullptr, 50000, false);
    FPatchPanel = panel.get();
    FLabeller = labels.get();
    fromJsonObject(aComposite);
    // Nothing from here to the flag can throw, so the pair is owned either by the local pointers
    // or by the composite.
    labels.release();
    panel.release();
    fOwnsObjects = true;
}

// The designers are borrowed: their pointers are stored without setting fOwnsObjects, and the
// caller must keep both alive as long as the composite. The bitmap is held by value.
std::unique_ptr<TPanelComposite> TPanelComposite::CreateLite(TBasePanelDesigner* aPanelDesigner,
                                                             TPanelLabelDesigner* aLabelDesigner,
                                                             TDesignMeasurementUnit aMeasurementUnit,
                                                             const QImage& aBitmap)
{
    std::unique_ptr<TPanelComposite> c(new TPanelComposite());
    c->FPatchPanel = aPanelDesigner;
    c->FLabeller = aLabelDesigner;
    c->FMeasurementUnits = aMeasurementUnit;
    c->fBitmap = aBitmap;
    return c;
}

TPanelComposite::~TPanelComposite()
{
    // The label designer goes first because it was built on the panel designer.
    if (fOwnsObjects) {
        delete FLabeller;
        delete FPatchPanel;
    }
}

void TPanelComposite::fromJsonObject(const plat::JsonObject& aComposite)
{
    const QString version = versionOf(aComposite);
    const plat::JsonObject* panel = aComposite.getObject(QStringLiteral("panel"));
    const plat::JsonObject* labels = aComposite.getObject(QStringLiteral("labels"));
    if (panel && labels && FPatchPanel && FLabeller) {
        TPairLayoutUpdate update(*FPatchPanel, *FLabeller);
        // The name is taken from the document itself, since the designers' own names are cleared
        // once they have read it.
        fName = panel->getString(QStringLiteral("description"));
        readPair(*panel, *labels, version, true, *FPatchPanel, *FLabeller);
        FPatchPanel->SetName(QString());
        FLabeller->SetName(QString());
        update.close();
    }
    // Unlike TPanelStorage's reader, a thumbnail that does not decode replaces the bitmap with a
    // null image.
    if (const plat::JsonValue* thumb = aComposite.find(QStringLiteral("thumbnail")); thumb && thumb->isString())
        fBitmap = DecodePanelThumbnail(thumb->toString());
    // A number other than unitInch reads as millimetres, so no value outside these two units is
    // stored. A missing or non-numeric key leaves the unit alone.
    if (const plat::JsonValue* unit = aComposite.find(QStringLiteral("measurementUnits")); unit && unit->isNumber())
        FMeasurementUnits = unit->toInt() == int(unitInch) ? unitInch : unitMM;
    if (const plat::JsonValue* name = aComposite.find(QStringLiteral("originalTemplateFilename"));
        name && name->isString())
        fOriginalTemplateFileName = name->toString();
}

// Has the same form as the stored uniqueId, so the result can be given to IndexOfUniqueID. A
// missing designer leaves its side of the hyphen empty.
QString TPanelComposite::GetUniqueID() const
{
    return plat::Format("%s-%s", FPatchPanel ? FPatchPanel->GetUniqueID() : QString(),
                        FLabeller ? FLabeller->GetUniqueID() : QString());
}

plat::JsonObject TPanelComposite::asJsonObject() const
{
    // Without both designers there is nothing to write, and the answer is an empty object rather
    // than a partial document.
    if (!FPatchPanel || !FLabeller)
        return {};
    return TPanelStorage::asJsonObject(*FPatchPanel, *FLabeller, FMeasurementUnits, fOriginalTemplateFileName,
                                       {savePanelConfig, savePanelImage, saveDesignBox, saveCurrentBuildOnly});
}

QString TPanelComposite::asJSON() const { return asJsonObject().toJsonString(); }

// ---- TPanelCompositeList ----

QString PanelCompositeName(const plat::JsonObject& aComposite)
{
    const plat::JsonObject* panel = aComposite.getObject(QStringLiteral("panel"));
    return panel ? panel->getString(QStringLiteral("description")) : QString();
}

// Writes the key that PanelCompositeName and IndexOfName read. A document without a panel object
// gets one holding just the description, and the old description is removed first so that one
// value remains.
void SetPanelCompositeName(plat::JsonObject& aComposite, const QString& aName)
{
    plat::JsonObject* panel = aComposite.getObject(QStringLiteral("panel"));
    if (!panel)
        panel = &aComposite.addObject(QStringLiteral("panel"));
    panel->remove(QStringLiteral("description"));
    panel->add(QStringLiteral("description"), aName);
}

TPanelCompositeList::TPanelCompositeList(int32_t aMaxItems, const QString& aFilename, bool aLoad)
    : fMaxItems(aMaxItems), fFilename(aFilename)
{
    if (aLoad)
        LoadFromFile(aFilename);
}

void TPanelCompositeList::checkIndex(int32_t index) const
{
    if (index < 0 || index >= Count())
        throw EPanelListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

const plat::JsonObject& TPanelCompositeList::Items(int32_t index) const
{
    checkIndex(index);
    return *fItems[size_t(index)];
}

plat::JsonObject& TPanelCompositeList::Items(int32_t index)
{
    checkIndex(index);
    return *fItems[size_t(index)];
}

void TPanelCompositeList::LoadFromFile(const QString& aFileName)
{
    // A missing file is not an error, as on the first run; the list stays as it was.
    if (aFileName.isEmpty() || !QFileInfo::exists(aFileName))
        return;
    TLockedStream stream;
    stream.LoadFromFile(aFileName, DataFileKey());
    plat::JsonValue parsed;
    try {
        parsed = plat::JsonValue::parse(QString::fromUtf8(stream.Content()));
    } catch (const plat::EJsonError&) {
        // Text that does not parse, or is no array below, returns before fItems is cleared, so the
        // entries in memory survive a bad file. Other exceptions pass to the caller.
        return;
    }
    plat::JsonArray* array = parsed.toArray();
    if (!array)
        return;
    fItems.clear();
    // Elements that are not objects are skipped. The others go through Add without saving, so the
    // size limit and the duplicate check hold for files too, and a refused entry is destroyed with
    // its local pointer.
    for (plat::JsonValue& element : *array)
        if (plat::JsonObject* object = element.toObject()) {
            Entry entry = std::make_unique<plat::JsonObject>(std::move(*object));
            Add(entry, false, false);
        }
}

void TPanelCompositeList::SaveToFile(const QString& aFileName) const
{
    // An empty argument means the list's own file. When that is empty too, the list lives in
    // memory alone and saving does nothing.
    const QString name = aFileName.isEmpty() ? fFilename : aFileName;
    if (name.isEmpty())
        return;
    plat::JsonArray array;
    for (const Entry& e : fItems)
        array.add(*e);
    TLockedStream stream;
    stream.SetContent(array.toJson(plat::JsonFormat::compactAscii()));
    // Written with the same key that LoadFromFile reads with; the two must change together.
    stream.SaveToFile(name, DataFileKey());
}

// On success the entry is moved into the list and the caller's pointer is left null. On refusal
// the caller keeps it, unless aFreeIfUnused asks for it to be destroyed.
bool TPanelCompositeList::Add(Entry& aComposite, bool aDoSave, bool aFreeIfUnused)
{
    if (!aComposite)
        return false;
    bool accepted = Count() < fMaxItems;
    // An entry without a text ID skips the duplicate check and is limited by the count alone. IDs
    // that differ just in ASCII letter case count as duplicates.
    if (accepted)
        if (const plat::JsonValue* id = aComposite->find(QStringLiteral("uniqueId")); id && id->isString())
            accepted = IndexOfUniqueID(id->toString()) < 0;
    if (!accepted) {
        if (aFreeIfUnused)
            aComposite.reset();
        return false;
    }
    fItems.push_back(std::move(aComposite));
    if (aDoSave)
        SaveToFile();
    return true;
}

bool TPanelCompositeList::AddFavourite(TBasePanelDesigner& aDesigner, TPanelLabelDesigner& aLabeller,
                                       TDesignMeasurementUnit aMeasurementUnits,
                                       const QString& aOriginalTemplateFileName, TPanelSaveOptions aOptions)
{
    // The whole document is built before Add can refuse it, so a full list or a pair already
    // stored costs the image and JSON work and answers false.
    Entry entry = std::make_unique<plat::JsonObject>(
        TPanelStorage::asJsonObject(aDesigner, aLabeller, aMeasurementUnits, aOriginalTemplateFileName, aOptions));
    return Add(entry, true, true);
}

void TPanelCompositeList::Delete(int32_t aIndex)
{
    checkIndex(aIndex);
    fItems.erase(fItems.begin() + aIndex);
    SaveToFile();
}

// The new ID is not checked against the other entries. The copy is complete before the old entry
// is destroyed, so the argument may be that very entry, but pointers and references to the old
// entry end here.
void TPanelCompositeList::Replace(int32_t aIndex, const plat::JsonObject& aComposite)
{
    checkIndex(aIndex);
    fItems[size_t(aIndex)] = std::make_unique<plat::JsonObject>(aComposite);
    SaveToFile();
}

// Changes the order in memory without saving, unlike Delete and Replace; the new order reaches the
// file with the next save.
void TPanelCompositeList::Swap(int32_t aFrom, int32_t aTo)
{
    checkIndex(aFrom);
    checkIndex(aTo);
    std::swap(fItems[size_t(aFrom)], fItems[size_t(aTo)]);
}

int32_t TPanelCompositeList::IndexOfUniqueID(const QString& aUniqueID) const
{
    for (int32_t i = 0; i < Count(); ++i)
        if (const plat::JsonValue* id = fItems[size_t(i)]->find(QStringLiteral("uniqueId")); id && id->isString())
            if (sameTextAscii(id->toString(), aUniqueID))
                return i;
    return -1;
}

int32_t TPanelCompositeList::IndexOfComposite(const plat::JsonObject& aComposite) const
{
    return IndexOfUniqueID(aComposite.getString(QStringLiteral("uniqueId")));
}

// Entries with a panelUniqueId are compared in full. For the others the start of uniqueId is
// compared over the length asked for: AB12 against AB12-CD34 compares the first four characters
// and matches.
int32_t TPanelCompositeList::IndexOfPanelID(const QString& aPanelUniqueID) const
{
    for (int32_t i = 0; i < Count(); ++i) {
        const plat::JsonObject& e = *fItems[size_t(i)];
        if (const plat::JsonValue* p = e.find(QStringLiteral("panelUniqueId")); p && p->isString()) {
            if (sameTextAscii(p->toString(), aPanelUniqueID))
                return i;
        } else if (const plat::JsonValue* u = e.find(QStringLiteral("uniqueId")); u && u->isString()) {
            if (sameTextAscii(QStringView(u->toString()).left(aPanelUniqueID.size()), aPanelUniqueID))
                return i;
        }
    }
    return -1;
}

// Both names are trimmed and compared without ASCII case, so " Rack a" finds "RACK A". Entries
// without a panel or a text description are passed over, and the first match wins.
int32_t TPanelCompositeList::IndexOfName(const QString& aName) const
{
    const QString wanted = trimControls(aName);
    for (int32_t i = 0; i < Count(); ++i)
        if (const plat::JsonObject* panel = fItems[size_t(i)]->getObject(QStringLiteral("panel")))
            if (const plat::JsonValue* d = panel->find(QStringLiteral("description")); d && d->isString())
                if (sameTextAscii(trimControls(d->toString()), wanted))
                    return i;
    return -1;
}

// Looks for the very same object, not an equal one. Entries are allocated one by one, so an
// address stays valid while the list grows or is reordered, until that entry is deleted or
// replaced.
int32_t TPanelCompositeList::IndexOf(const plat::JsonObject* aEntry) const
{
    for (int32_t i = 0; i < Count(); ++i)
        if (fItems[size_t(i)].get() == aEntry)
            return i;
    return -1;
}

// Each call builds a new pair of designers, which the composite owns. A bad index throws, and so
// does an entry the designers refuse.
std::unique_ptr<TPanelComposite> TPanelCompositeList::CreateComposite(int32_t index) const
{
    return std::make_unique<TPanelComposite>(Items(index));
}

// Null when the entry has no such object, while a bad index throws; callers must test for the
// first.
const plat::JsonObject* TPanelCompositeList::GetPanelJsonObject(int32_t index) const
{
    return Items(index).getObject(QStringLiteral("panel"));
}

plat::JsonObject* TPanelCompositeList::GetPanelJsonObject(int32_t index)
{
    return Items(index).getObject(QStringLiteral("panel"));
}

const plat::JsonObject* TPanelCompositeList::GetLabelJsonObject(int32_t index) const
{
    return Items(index).getObject(QStringLiteral("labels"));
}

QString TPanelCompositeList::Name(int32_t index) const { return PanelCompositeName(Items(index)); }

QString TPanelCompositeList::getDescription(int32_t index) const
{
    // Stands in for a missing labels object, so the look-ups below need no null checks.
    static const plat::JsonObject none;
    const plat::JsonObject* found = GetLabelJsonObject(index);
    const plat::JsonObject& labels = found ? *found : none;
    // Fixing is preferred when both keys are present. The value is then clamped to the name table,
    // so an out-of-range number takes the first or last name.
    const QString materialKey = labels.contains(QStringLiteral("Fixing")) ? QStringLiteral("Fixing")
                                                                           : QStringLiteral("Material");
    const int material = std::clamp(labels.getInt(materialKey), 0, int(MaterialNames.size()) - 1);
    double strip = 0;
    // The first height key present wins. The two Mu keys are divided by 1000, so 12000 gives a
    // 12mm strip, while LabelHeightMM is used as it is.
    if (labels.contains(QStringLiteral("StripHeightMu")))
        strip = labels.getDouble(QStringLiteral("StripHeightMu")) / 1000;
    else if (labels.contains(QStringLiteral("AutoStripHeightMu")))
        strip = labels.getDouble(QStringLiteral("AutoStripHeightMu")) / 1000;
    else
        strip = labels.getDouble(QStringLiteral("LabelHeightMM"));
    return plat::Format("%s %0.0fmm wide roll, %0.0fmm strip", MaterialNames[size_t(material)],
                        labels.getDouble(QStringLiteral("RollHeightMM")), strip);
}

// The same array that SaveToFile writes, but as text for the caller: indented by two when
// formatted, otherwise compact.
QString TPanelCompositeList::asJson(bool aFormatted) const
{
    plat::JsonArray array;
    for (const Entry& e : fItems)
        array.add(*e);
    return array.toJsonString(aFormatted ? plat::JsonFormat::indented(2) : plat::JsonFormat::compact());
}
