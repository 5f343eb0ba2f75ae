#pragma once
// A whole panel design - the device layout of a panel designer and the strip
// layout of its label designer - as one JSON object, the panel composite
// document, and the user's favourites: at most MaxItems such documents kept
// in "patchpanelfavourites.qzjs" (the program's locked container under
// DataFileKey(), holding one compact JSON array in plain ASCII).
//
//   TPanelStorage        writes a document from a pair of designers and
//                        reads one back into a pair
//   TPanelComposite      one document as live objects, to inspect a favourite
//   TPanelCompositeList  the favourites, in the user's order
//
// The list owns its entries; callers borrow them. A favourite's name is the
// "description" of its "panel" object.
#include "designitems/constants_design.h"
#include "designitems/constants_patchPanel.h"
#include "platform/json/Json.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TBasePanelDesigner;
class TPanelLabelDesigner;

using TPanelSaveOptions = TSet<TPanelSaveOption>;

// "patchpanelfavourites.qzjs"
inline constexpr const char* PanelFavouritesFileName = "patchpanelfavourites.qzjs";
inline constexpr int32_t PanelFavouritesMaxItems = 50;

// Today's date for "defaultName"; tests fix it (an empty function puts
// plat::Date back).
void SetPanelStorageToday(std::function<plat::TDateTime()> today);

// The picture of a "thumbnail" text: Base64 of a JPEG. A text that is not
// Base64, or bytes that are no JPEG, give a null image.
QImage DecodePanelThumbnail(const QString& base64);

class TPanelStorage {
public:
    TPanelStorage() = delete;

    // A new composite document of the two designers.
    static plat::JsonObject asJsonObject(TBasePanelDesigner& aDesigner, TPanelLabelDesigner& aLabeller,
                                         TDesignMeasurementUnit aMeasurementUnits,
                                         const QString& aOriginalTemplateFileName, TPanelSaveOptions aOptions);
    // Reads "panel" and "labels" into the designers (both with design boxes,
    // whose rulers stay as they were) and the thumbnail into aBitmap when
    // one is given. A designer document that fails throws and leaves its
    // designer as it was.
    static void fromJsonObject(const plat::JsonObject& aComposite, TBasePanelDesigner& aDesigner,
                               TPanelLabelDesigner& aLabeller, QImage* aBitmap, QString& aOriginalTemplateFileName,
                               bool aMerge, const std::function<void(const plat::JsonObject&)>& aAfterLoadFromStorage);
};

class TPanelComposite {
public:
    // An owning composite: its own designers (a patch-panel designer and a
    // label designer of a 50 mm roll, neither with a design box), read from
    // the document; the document stays the caller's.
    explicit TPanelComposite(const plat::JsonObject& aComposite);
    // Over designers the caller keeps.
    static std::unique_ptr<TPanelComposite> CreateLite(TBasePanelDesigner* aPanelDesigner,
                                                       TPanelLabelDesigner* aLabelDesigner,
                                                       TDesignMeasurementUnit aMeasurementUnit, const QImage& aBitmap);
    ~TPanelComposite();
    TPanelComposite(const TPanelComposite&) = delete;
    TPanelComposite& operator=(const TPanelComposite&) = delete;

    void fromJsonObject(const plat::JsonObject& aComposite);
    QString GetUniqueID() const;
    bool HasPreview() const { return !fBitmap.isNull(); }
    // With all four options, the composite's unit and template file name.
    plat::JsonObject asJsonObject() const;
    QString asJSON() const;

    int32_t Index() const { return fIndex; }
    void SetIndex(int32_t v) { fIndex = v; }
    const QString& Description() const { return FDescription; }
    void SetDescription(const QString& v) { FDescription = v; }
    TBasePanelDesigner* Panel() const { return FPatchPanel; }
    void SetPanel(TBasePanelDesigner* v) { FPatchPanel = v; }
    TPanelLabelDesigner* Labeller() const { return FLabeller; }
    void SetLabeller(TPanelLabelDesigner* v) { FLabeller = v; }
    const QImage& Preview() const { return fBitmap; }
    TDesignMeasurementUnit MeasurementUnits() const { return FMeasurementUnits; }
    void SetMeasurementUnits(TDesignMeasurementUnit v) { FMeasurementUnits = v; }
    const QString& OriginalTemplateFileName() const { return fOriginalTemplateFileName; }
    void SetOriginalTemplateFileName(const QString& v) { fOriginalTemplateFileName = v; }
    bool OwnsObjects() const { return fOwnsObjects; }
    const QString& Name() const { return fName; }

private:
    TPanelComposite() = default;

    bool fOwnsObjects = false;
    QImage fBitmap;
    TBasePanelDesigner* FPatchPanel = nullptr;
    TPanelLabelDesigner* FLabeller = nullptr;
    QString FDescription;
    TDesignMeasurementUnit FMeasurementUnits = unitMM;
    int32_t fIndex = 0;
    QString fOriginalTemplateFileName;
    QString fName;
};

// An index outside the list.
class EPanelListError : public plat::Exception {
public:
    using plat::Exception::Exception;
};

class TPanelCompositeList {
public:
    using Entry = std::unique_ptr<plat::JsonObject>;

    TPanelCompositeList(int32_t aMaxItems, const QString& aFilename, bool aLoad);

    // A missing file changes nothing; a text that is no JSON array leaves
    // the list as it was; elements that are not objects are skipped. The
    // container's errors (plat::EStreamError) reach the caller.
    void LoadFromFile(const QString& aFileName);
    // Empty: the list's own file. Through a temporary file and rename.
    void SaveToFile(const QString& aFileName = QString()) const;

    // Takes aComposite when it is added (true). A full list or a duplicate
    // "uniqueId" refuses it: it is freed with aFreeIfUnused, otherwise it
    // stays the caller's.
    bool Add(Entry& aComposite, bool aDoSave, bool aFreeIfUnused);
    bool AddFavourite(TBasePanelDesigner& aDesigner, TPanelLabelDesigner& aLabeller,
                      TDesignMeasurementUnit aMeasurementUnits, const QString& aOriginalTemplateFileName,
                      TPanelSaveOptions aOptions);
    // Frees the entry and saves.
    void Delete(int32_t aIndex);
    // A copy of aComposite takes the entry's place; saves.
    void Replace(int32_t aIndex, const plat::JsonObject& aComposite);
    // Does not save: the callers save afterwards.
    void Swap(int32_t aFrom, int32_t aTo);
    void Clear() { fItems.clear(); }

    // Case-insensitive (ASCII letters); -1 when none.
    int32_t IndexOfUniqueID(const QString& aUniqueID) const;
    int32_t IndexOfComposite(const plat::JsonObject& aComposite) const;
    int32_t IndexOfPanelID(const QString& aPanelUniqueID) const;
    // Both names trimmed of blanks and control characters.
    int32_t IndexOfName(const QString& aName) const;
    // The position of an entry of this list, or -1.
    int32_t IndexOf(const plat::JsonObject* aEntry) const;

    std::unique_ptr<TPanelComposite> CreateComposite(int32_t index) const;
    // Borrowed; nullptr when the entry has none.
    const plat::JsonObject* GetPanelJsonObject(int32_t index) const;
    plat::JsonObject* GetPanelJsonObject(int32_t index);
    const plat::JsonObject* GetLabelJsonObject(int32_t index) const;
    // "Adhesive 100mm wide roll, 12mm strip"
    QString getDescription(int32_t index) const;
    // The favourite's name: the "description" of its "panel".
    QString Name(int32_t index) const;
    QString asJson(bool aFormatted) const;
    bool CanAddItems() const { return Count() < fMaxItems; }

    int32_t Count() const { return int32_t(fItems.size()); }
    int32_t MaxItems() const { return fMaxItems; }
    const QString& FileName() const { return fFilename; }
    const plat::JsonObject& Items(int32_t index) const;
    plat::JsonObject& Items(int32_t index);

private:
    void checkIndex(int32_t index) const;

    std::vector<Entry> fItems;
    int32_t fMaxItems;
    QString fFilename;
};

// The "description" of a composite's "panel" (empty without one).
QString PanelCompositeName(const plat::JsonObject& aComposite);
// Gives the composite's "panel" the description aName (the old pair removed).
void SetPanelCompositeName(plat::JsonObject& aComposite, const QString& aName);
