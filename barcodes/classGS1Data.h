#pragma once
// GS1 element strings: elements (AI + value), element lists with their
// barcode data and human-readable text, validation with check digits, and
// the build data of a job with the job's GS1 collection.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "barcodes/classGS1ApplicationIdentifiers.h"
#include "barcodes/types_ecc200.h"
#include "platform/json/Json.h"
#include "platform/vcl/Component.h"

enum TGS1ValidationResultType {
    vrPassed,
    vrInvalidAICode,
    vrTooShort,
    vrTooLong,
    vrRegExFail,
    vrCheckDigitMissing,
    vrCheckDigitFail,
    vrCheckDigitFixed,
    vrCheckDigitAdded,
    vrDuplicateAICodes,
};
inline bool GS1ResultPassed(TGS1ValidationResultType t) {
    return t == vrPassed || t == vrCheckDigitFixed || t == vrCheckDigitAdded;
}
QString GS1ValidationResultTypeName(TGS1ValidationResultType t);
// -1 when the name is not a result type.
int GS1ValidationResultTypeFromName(const QString& name);
QString GS1ValidationPhrase(TGS1ValidationResultType t);

enum TCheckDigitOption { algReplaceInvalid = 1, algAddMissing = 2 };
using TCheckDigitOptions = unsigned; // a set of TCheckDigitOption bits
enum TGS1FilterMode { fltValid, fltAll };
enum TGS1Symbology { gs1DataMatrix };

class TGS1Data;

// Check-digit algorithms, registered by class name.
class TGs1Algorithm : public plat::Persistent {
    PLAT_CLASS(TGs1Algorithm, plat::Persistent)
public:
    virtual bool Validate(const QString& aInput, QString& aExistingCheckDigit, QString& aCheckDigit) const = 0;
    virtual QString Calculate(int aExpectedLen, const QString& aInput) const = 0;
};

// The GS1 modulo-10 check digit.
class TMod10 : public TGs1Algorithm {
    PLAT_CLASS(TMod10, TGs1Algorithm)
public:
    bool Validate(const QString& aInput, QString& aExistingCheckDigit, QString& aCheckDigit) const override;
    // Check digit over the first aExpectedLen-1 characters; empty when any is not a digit.
    QString Calculate(int aExpectedLen, const QString& aInput) const override;
};

// Check-digit algorithms by registered class name ("TMod10"), case aside.
const TGs1Algorithm* FindGs1Algorithm(const QString& className);

class TGS1ValidationResult {
public:
    TGS1ValidationResultType Result = vrPassed;
    QString AICode, AIDesc, Value;
    QString ValidCheckDigit, PrevCheckDigit, CheckDigitInput;
    int CheckDigitLength = 0;
    int DatasetRow = -1;
    QString FieldName;
    const TGS1Data* ItemLink = nullptr;

    bool Passed() const { return GS1ResultPassed(Result); }
    QString ValidationMessage() const;
};

class TGS1DataItem {
public:
    TGS1DataItem() = default;
    TGS1DataItem(const QString& aAI, const QString& aValue);

    const QString& AI() const { return FAI; }
    void SetAI(const QString& v);
    const QString& Value() const { return FValue; }
    void SetValue(const QString& v) { FValue = v; }
    const QString& Description() const { return fDescription; }
    int MinLen() const { return fMinLen; }
    int MaxLen() const { return fMaxLen; }
    bool FixedLength() const { return fFixedLength; }
    const QString& ContentType() const { return fContentType; }
    bool FNC1Required() const { return fFNC1Required; }
    void SetFNC1Required(bool v) { fFNC1Required = v; }
    const TGS1ApplicationIdentifier& AIRecord() const { return fAIRecord; }

    // AI and value, with GS after it for Data Matrix when not last and FNC1 is needed.
    QString BarCodeData(bool aIsLast, TGS1Symbology Symbology) const;
    QString HumanReadableInterpretation() const;
    std::unique_ptr<TGS1ValidationResult> Validate(TCheckDigitOptions aOptions);

    // {"AI": ..., "value": ..., "FNC1Req": ...}
    plat::JsonObject toJsonObject() const;
    void fromJsonObject(const plat::JsonObject& aJson);
    QString toJson() const;
    // Throws plat::Exception when the text is not an element object.
    void fromJson(const QString& objectText);

private:
    QString FAI, FValue;
    TGS1ApplicationIdentifier fAIRecord;
    int fMinLen = 0, fMaxLen = 0;
    bool fFixedLength = false;
    QString fContentType;
    bool fFNC1Required = false;
    QString fDescription;

    friend class TGS1Data;
};

// One parsed element of a human-readable element string.
struct TGS1Element {
    QString AI;
    QString Value;
    bool FNC1Required = true;
};

class TGS1Data {
public:
    TGS1Data() = default;
    virtual ~TGS1Data() = default;
    TGS1Data(const TGS1Data&) = delete;
    TGS1Data& operator=(const TGS1Data&) = delete;

    // Takes ownership; fixed-length elements first, then by AI number.
    // Throws plat::EConvertError when the AI is not a number.
    void Add(std::unique_ptr<TGS1DataItem> aGS1DataItem);
    int Count() const { return int(fList.size()); }
    TGS1DataItem* GetItem(int index) const;
    // Removes the element without freeing it; the caller owns it.
    std::unique_ptr<TGS1DataItem> Delete(int index);
    void Clear();
    // Appends copies of all elements of Source.
    void AssignFrom(const TGS1Data& Source);

    QString BarCodeData() const;
    int DataLength() const { return int(BarCodeData().size()); }
    QString HumanReadableInterpretation() const;

    std::vector<std::unique_ptr<TGS1ValidationResult>> CheckForDuplicates();
    std::vector<std::unique_ptr<TGS1ValidationResult>> Validate();

    TGS1ValidationResultType ValidationResult() const { return fValidationResult; }
    void SetValidationResult(TGS1ValidationResultType v) { fValidationResult = v; }
    bool ValidationOK() const { return GS1ResultPassed(fValidationResult); }
    TGS1Symbology Symbology() const { return fSymbology; }
    void SetSymbology(TGS1Symbology s) { fSymbology = s; }

    // {"items":[...], "validationResult":"vrPassed"}
    virtual plat::JsonObject toJsonObject() const;
    // Throws plat::Exception with the assertion texts on a bad layout.
    virtual void fromJsonObject(const plat::JsonObject& aJson, bool aClearFirst);
    QString toJson() const;
    void fromJson(const QString& objectText, bool aClearFirst);

    // Splits "(01)09506000134352(10)ABC" into its elements in written order;
    // each must be a known AI whose value passes validation. On a problem
    // the list is empty and *error says what is wrong.
    static std::vector<TGS1Element> ParseElementString(const QString& text, QString* error);

protected:
    std::vector<std::unique_ptr<TGS1DataItem>> fList;
    TGS1ValidationResultType fValidationResult = vrPassed;
    TGS1Symbology fSymbology = gs1DataMatrix;
};

class TGS1BuildData : public TGS1Data {
public:
    int BuildNumber() const { return fBuildNumber; }
    void SetBuildNumber(int v) { fBuildNumber = v; }
    const QString& CounterUserName() const { return fCounterUserName; }
    void SetCounterUserName(const QString& v) { fCounterUserName = v; }
    // Appends copies of the elements and copies the counter user name.
    void AssignFrom(const TGS1BuildData& Source);

    plat::JsonObject toJsonObject() const override;
    // "buildNumber" is required; throws plat::Exception without it.
    void fromJsonObject(const plat::JsonObject& aJson, bool aClearFirst) override;
    QString toJson() const;
    void fromJson(const QString& objectText, bool aClearFirst);

private:
    int fBuildNumber = 0;
    QString fCounterUserName;
};

// The GS1 data of the open job, one build data per imported line. The job
// file streams its published JSONData and CounterUserName.
class TGS1JobCollection : public plat::Component {
    PLAT_CLASS(TGS1JobCollection, plat::Component)
public:
    explicit TGS1JobCollection(plat::Component* AOwner = nullptr) : plat::Component(AOwner) {}

    void Add(std::unique_ptr<TGS1BuildData> aGS1BuildData);
    int Count() const { return int(fList.size()); }
    TGS1BuildData* GetItem(int index) const;
    std::unique_ptr<TGS1BuildData> Delete(int index);
    void Clear();
    void ClearCounter(const QString& aCounterName);
    void RenameCounter(const QString& aOldName, const QString& aNewName);
    std::vector<int> LinesWithGS1Data(int aBuildNumber) const;
    // Attaches build data to cogs: result[i] is the build data for cog i
    // (nullptr when none); aCogCount is the length of the cog list.
    std::vector<TGS1BuildData*> toStringList(int aCogCount, const QString& aCounterName) const;

    int MaxDataLength() const { return fMaxDataLength; }
    const QString& MaxData() const { return fMaxData; }
    const QString& CounterUserName() const { return fCounterUserName; }
    void SetCounterUserName(const QString& v) { fCounterUserName = v; }

    plat::JsonObject toJsonObject() const;
    // Adds the build data of "items" and takes "counterUserName"; a build
    // data without "buildNumber" throws and nothing is added.
    void fromJsonObject(const plat::JsonObject& aJson);
    QString toJson() const;
    // Adds what the text holds (an object as above, or a bare array of build
    // data); text that is not JSON reads nothing.
    void fromJson(const QString& text);
    QString JSONData() const { return toJson(); }
    void SetJSONData(const QString& v) { fromJson(v); }

private:
    void recomputeMax();
    std::vector<std::unique_ptr<TGS1BuildData>> fList;
    int fMaxDataLength = 0;
    QString fCounterUserName;
    QString fMaxData;
};

// The one collection of the program (created on first use).
TGS1JobCollection& GS1JobCollection();

// Registers TMod10 and TGS1JobCollection (registerBarcodeClasses calls it).
void registerGS1Classes();

// Number after "Build" in a counter or list name ("Build 12 Row 3" -> 12); -1 when none.
int GS1BuildNumberOfName(const QString& name);
// Row number of a name ("Build 1 Row 4" -> 4; 1 without a row part).
int GS1RowNumberOfName(const QString& name);

// The barcode settings chosen in the GS1 import window.

class TGS1BarCode {
public:
    TGS1Symbology Symbology() const { return fSymbology; }
    void SetSymbology(TGS1Symbology v) { fSymbology = v; }
    TPixelMode PixelMode() const { return fPixelMode; }
    void SetPixelMode(TPixelMode v) { fPixelMode = v; }
    TEncodeMode EncodeMode() const { return fEncodeMode; }
    void SetEncodeMode(TEncodeMode v) { fEncodeMode = v; }
    TECC200Size Size() const { return fSize; }
    // A rectangle with a square shape (or the reverse) makes the shape automatic.
    void SetSize(TECC200Size v);
    TECC200Shape Shape() const { return fShape; }
    // A square shape with a rectangular size (or the reverse) makes the size automatic.
    void SetShape(TECC200Shape v);
    bool ShowHumanReadable() const { return fShowHumanReadable; }
    void SetShowHumanReadable(bool v) { fShowHumanReadable = v; }
    int QuietZonePercent() const { return fQZ; }
    void SetQuietZonePercent(int v) { fQZ = v; }
    TBarCodeAlignment Alignment() const { return fAlignment; }
    void SetAlignment(TBarCodeAlignment v) { fAlignment = v; }

    // The barcode type number of the symbology (bcGS1DataMatrix).
    int GetBarCodeType() const;
    // "(16 x 16) Square", "Autosize", ...
    QString GetSizeSummary() const;
    // "GS1 DataMatrix Autosize", ...
    QString GetSummary() const;
    static QString SymbologyName(TGS1Symbology s);

private:
    TGS1Symbology fSymbology = gs1DataMatrix;
    TPixelMode fPixelMode = pmStandard;
    TEncodeMode fEncodeMode = encASCII;
    TECC200Size fSize = ecc200_autosize;
    TECC200Shape fShape = shape_auto;
    bool fShowHumanReadable = false;
    int fQZ = 10;
    TBarCodeAlignment fAlignment = bcaCentre;
};
