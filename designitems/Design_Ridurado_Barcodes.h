/*
 * Each item owns one property object and one barcode object, and both are replaced when the type
 * changes or a design is loaded, so pointers from Properties and BarCode must not be kept across
 * either. A setter such as SetQuietZone stores its value, raises Generation and calls Changed,
 * which runs the owner's toField. The item's fromField works the other way and fills the property
 * object from the job field. Two item classes build on this: one with a fixed text and one whose
 * text can come from events.
 */
#pragma once
// Barcode items of the workshop: a text item that draws a symbol of one of
// the barcode types, with the symbology's options in a property object that
// is copied into the item's barcode object before drawing and into the job
// field's barcode whenever an option changes.
#include "barcodes/BarData.h"
#include "barcodes/QRCodeEncoder.h"
#include "barcodes/types_ecc200.h"
#include "designer/DesignBoxText.h"
#include "designitems/Design_Ridurado_Interfaces.h"

#include <QImage>

#include <functional>
#include <memory>

class TDesignBarCode;
class TQzBarCodeField;

// Holds the options shared by the barcode types. Derived classes add their own by extending the
// four virtual transfer methods and calling the parent's version first.
class TBaseBarCodeProps {
public:
    // SetQuietZone, LoadFromJson and FromField clamp to these bounds. A constructor that assigns
    // FQuietZone directly has to stay within them itself.
    static constexpr int MinQuietZone = 0;
    static constexpr int MaxQuietZone = 20;

    // The owner may be null, as it is for the short-lived object that registration builds to read
    // the class name.
    explicit TBaseBarCodeProps(TDesignBarCode* owner);
    virtual ~TBaseBarCodeProps() = default;
    TBaseBarCodeProps(const TBaseBarCodeProps&) = delete;
    TBaseBarCodeProps& operator=(const TBaseBarCodeProps&) = delete;
    // Serves as the key in the property class table, so a registered class needs its own override;
    // with an inherited name it would replace its parent's entry. RebuildBarCode also compares it
    // to recognise the plain base object.
    virtual QString ClassName() const { return QStringLiteral("TBaseBarCodeProps"); }

    virtual void LoadFromJson(const plat::JsonObject& json);
    virtual void SaveToJson(plat::JsonObject& json) const;
    // Neither FromField nor LoadFromJson reports a change to the owner; the caller has to refresh
    // what depends on the options.
    virtual void FromField(const TQzBarCodeField* field);
    virtual void toBarCode(TBarcode& barCode) const;
    // Goes through the virtual toBarCode, so a derived class gets its options into the field
    // without overriding this method.
    virtual void toField(TQzBarCodeField* field) const;

    // The owner writes itself into its job field.
    void Changed();

    // Percent, kept within 0..20 (what the barcode objects take), so the
    // value stored, shown and drawn agree.
    int QuietZone() const { return FQuietZone; }
    void SetQuietZone(int v);
    bool TextBelow() const { return FTextBelow; }
    void SetTextBelow(bool v);
    bool WideText() const { return FWideText; }
    void SetWideText(bool v);
    // Text below and not wide.
    bool CutInText() const { return FTextBelow && !FWideText; }
    void SetCutInText(bool v) { FWideText = !v; }
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& v);
    TColor BarCodeColour() const { return fColour; }
    void SetBarCodeColour(TColor c);
    TColor DisabledColour() const { return fDisabledColour; }
    void SetDisabledColour(TColor c);
    // Switches the job's printing passes as they stand (not stored).
    bool featureEnabled() const { return fFeatureEnabled; }
    // This switch and the GS1 one below touch neither the generation nor the field, so a symbol
    // already drawn stays valid.
    void SetfeatureEnabled(bool v) { fFeatureEnabled = v; }
    bool featureGS1Enabled() const { return fFeatureGS1Enabled; }
    void SetfeatureGS1Enabled(bool v) { fFeatureGS1Enabled = v; }
    // The barcode of the owner's job field; nullptr without one.
    TBarcode* QzFieldBarCode() const;
    TDesignBarCode* Owner() const { return fOwner; }
    // Counts every change of an option (the owner's symbol cache key).
    uint32_t Generation() const { return fGeneration; }

protected:
    // Has to accompany any change that alters the drawn symbol; otherwise Paint finds the old key
    // and shows the old bitmap.
    void bump() { ++fGeneration; }

    // Not owned: the item owns this object, and the pointer leads back to it.
    TDesignBarCode* fOwner;
    // The EAN classes lower this to 2 in their constructors.
    int FQuietZone = 10;
    bool FTextBelow = false;
    bool FWideText = false;
    QString FCaption;
    TColor fColour = clBlack;
    // Used in place of fColour while the item is selected in the editor. It is not copied to the
    // barcode object or saved to JSON.
    TColor fDisabledColour = plat::RGB(192, 192, 192);
    bool fFeatureEnabled = true;
    bool fFeatureGS1Enabled = true;
    // Starts again at 0 with each new property object. An old key cannot match by chance, because
    // RebuildBarCode clears the cached bitmap when it replaces the object.
    uint32_t fGeneration = 0;
};

// Adds no options; the class exists so that the barcode type has a name of its own in the table.
// The Code 25 and Code 39 classes work the same way.
class TCode128Props : public TBaseBarCodeProps {
public:
    using TBaseBarCodeProps::TBaseBarCodeProps;
    QString ClassName() const override { return QStringLiteral("TCode128Props"); }
};
// Derived from the Code 128 class, so a cast to TCode128Props succeeds for it too.
class TCode128GS1Props : public TCode128Props {
public:
    using TCode128Props::TCode128Props;
    QString ClassName() const override { return QStringLiteral("TCode128GS1Props"); }
};
class TCode25Props : public TBaseBarCodeProps {
public:
    using TBaseBarCodeProps::TBaseBarCodeProps;
    QString ClassName() const override { return QStringLiteral("TCode25Props"); }
};
class TCode39Props : public TBaseBarCodeProps {
public:
    using TBaseBarCodeProps::TBaseBarCodeProps;
    QString ClassName() const override { return QStringLiteral("TCode39Props"); }
};
// Not related to TEAN8Props by inheritance, so code that treats EAN symbols alike, such as
// RebuildBarCode, has to test for both classes.
class TEAN13Props : public TBaseBarCodeProps {
public:
    explicit TEAN13Props(TDesignBarCode* owner);
    QString ClassName() const override { return QStringLiteral("TEAN13Props"); }
};
class TEAN8Props : public TBaseBarCodeProps {
public:
    explicit TEAN8Props(TDesignBarCode* owner);
    QString ClassName() const override { return QStringLiteral("TEAN8Props"); }
};

// Adds alignment and pixel options, which are exchanged only with barcodes derived from
// TBarCodeWithHeight. It is registered by name, but no barcode type maps to it directly.
class TBase2DBarCodeProps : public TBaseBarCodeProps {
public:
    using TBaseBarCodeProps::TBaseBarCodeProps;
    QString ClassName() const override { return QStringLiteral("TBase2DBarCodeProps"); }
    void LoadFromJson(const plat::JsonObject& json) override;
    void SaveToJson(plat::JsonObject& json) const override;
    void FromField(const TQzBarCodeField* field) override;
    void toBarCode(TBarcode& barCode) const override;

    TBarCodeAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TBarCodeAlignment v) { set(FAlignment, v); }
    TPixelMode PixelMode() const { return FPixelMode; }
    void SetPixelMode(TPixelMode v) { set(FPixelMode, v); }
    int PixelReduction() const { return FPixelReduction; }
    void SetPixelReduction(int v) { set(FPixelReduction, v); }
    bool PixelReductionActive() const { return FPixelReductionActive; }
    void SetPixelReductionActive(bool v) { set(FPixelReductionActive, v); }
    int PixelReductionThresholdMu() const { return FPixelReductionThresholdMu; }
    void SetPixelReductionThresholdMu(int v) { set(FPixelReductionThresholdMu, v); }

protected:
    // The common path for these setters: an equal value returns early, so setting the same option
    // twice neither redraws nor marks the field as altered. Both arguments share one type, so the
    // value must have exactly the type of the field.
    template <class T>
    void set(T& field, T v)
    {
        if (field == v)
            return;
        field = v;
        bump();
        Changed();
    }

    TPixelMode FPixelMode = pmStandard;
    int FPixelReductionThresholdMu = 0;
    TBarCodeAlignment FAlignment = bcaCentre;
    bool FPixelReductionActive = false;
    int FPixelReduction = 0;
};

// Adds error correction and encoding, which apply only to a barcode of class TBarCode2D. Unlike
// the Data Matrix options, these are saved with the design.
class TQRCodeProps : public TBase2DBarCodeProps {
public:
    using TBase2DBarCodeProps::TBase2DBarCodeProps;
    QString ClassName() const override { return QStringLiteral("TQRCodeProps"); }
    void LoadFromJson(const plat::JsonObject& json) override;
    void SaveToJson(plat::JsonObject& json) const override;
    void FromField(const TQzBarCodeField* field) override;
    void toBarCode(TBarcode& barCode) const override;
    TErrorCorrectionOrdinal ErrorCorrection() const { return FErrorCorrection; }
    void SetErrorCorrection(TErrorCorrectionOrdinal v) { set(FErrorCorrection, v); }
    int Encoding() const { return FEncoding; }
    void SetEncoding(int v) { set(FEncoding, v); }

private:
    TErrorCorrectionOrdinal FErrorCorrection = ecoL;
    int FEncoding = 0;
};

// Shape and size are not stored in the design: they come from the job field.
class TDataMatrixProps : public TBase2DBarCodeProps {
public:
    using TBase2DBarCodeProps::TBase2DBarCodeProps;
    QString ClassName() const override { return QStringLiteral("TDataMatrixProps"); }
    void FromField(const TQzBarCodeField* field) override;
    void toBarCode(TBarcode& barCode) const override;
    TECC200Shape Shape() const { return FShape; }
    // A fixed shape makes the size automatic.
    void SetShape(TECC200Shape v);
    TECC200Size Size() const { return fSize; }
    // A fixed size makes the shape automatic.
    void SetSize(TECC200Size v);

private:
    // The setters let at most one of these two be fixed: setting one to a fixed value makes the
    // other automatic. FromField copies both without that rule.
    TECC200Shape FShape = shape_auto;
    TECC200Size fSize = ecc200_autosize;
};

// Behaves like its parent in each transfer and differs in its class name only. Casts to
// TDataMatrixProps in Paint therefore cover it as well.
class TDataMatrixGS1Props : public TDataMatrixProps {
public:
    using TDataMatrixProps::TDataMatrixProps;
    QString ClassName() const override { return QStringLiteral("TDataMatrixGS1Props"); }
};

// A property object of the class registered under the name (nullptr when unknown).
std::unique_ptr<TBaseBarCodeProps> CreateBarCodeProps(const QString& className, TDesignBarCode* owner);
// The property class of each barcode type.
QString BarCodePropsClassName(bcFontType type);

using TDesignGetBarCodeData = std::function<QString(TDesignBarCode* item)>;

// Owns its barcode and property objects but only points to its container and job field, which must
// outlive the link. After construction both owned objects exist, and other methods count on that.
class TDesignBarCode : public TDesignBoxBaseBarCodeText, public IQzDesignText, public IFieldObject {
public:
    explicit TDesignBarCode(TDesignBox* box);
    ~TDesignBarCode() override;
    QString ClassName() const override { return QStringLiteral("TDesignBarCode"); }
    void Paint(plat::Canvas& canvas) override;
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;
    QString ItemName() const override;
    void SetAngle(int32_t degrees) override;
    void InvalidateBarCode() override;

    bcFontType BarcodeType() const { return fBarCodeType; }
    void SetBarcodeType(bcFontType t);
    TBarcode* BarCode() const { return fBarCode.get(); }
    TBaseBarCodeProps* Properties() const { return FProperties.get(); }
    TBaseBarCodeProps* GetProperties() const { return FProperties.get(); }
    // Asks the event first if one is set and stores its answer, so calling this can change the
    // item's data.
    QString GetBarCodeData();
    void SetBarCodeData(const QString& v);
    const TDesignGetBarCodeData& OnGetBarCodeData() const { return fOnGetBarCodeData; }
    void SetOnGetBarCodeData(TDesignGetBarCodeData f) { fOnGetBarCodeData = std::move(f); }
    // Null when there is no field or when the field is of another kind, so callers have to check
    // the result.
    TQzBarCodeField* QzBarCodeField() const;
    // The symbol drawn last (null after InvalidateBarCode).
    const QImage& Bitmap() const { return fBitmap; }
    // How often the symbol was drawn anew (tests and benchmarks).
    int RenderCount() const { return fRenderCount; }

    // Reads the options from the job field, and its font at its fitted size.
    void fromField();
    // Called by the property object's Changed; it writes the options to the field and drops the
    // cached symbol.
    void toField() override;

    TDesignBoxBaseItem* GetContainer() const override { return fContainer; }
    void SetContainer(TDesignBoxBaseItem* container) override;
    TQzBaseField* GetBaseField() const override { return fBaseField; }
    // Stores the pointer only. No options move until fromField, toField or RebuildBarCode runs.
    void SetBaseField(TQzBaseField* field) override { fBaseField = field; }
    bool GetAltered() const override;
    void SetAltered(bool v) override;
    int32_t GetZOrder() const override;
    void SetZOrder(int32_t v) override;
    bool ConstrainToContainer() override;

    QString GetMaxString() const override { return fMaxString; }
    void SetMaxString(const QString& v) override { fMaxString = v; }
    bool GetSizeToMax() const override { return fSizeToMax; }
    void SetSizeToMax(bool v) override { fSizeToMax = v; }
    // Always false, and the setter ignores its argument: this item does not keep the choice of a
    // font of its own.
    bool GetOwnFont() const override { return false; }
    void SetOwnFont(bool) override {}

protected:
    // Has to follow each change of fBarCodeType, because the property and barcode objects must
    // belong to the same type.
    void RebuildBarCode();
    // The item's text, data and options as they stand, to tell whether the
    // symbol drawn last still shows them.
    QString symbolKey(const QString& content, const QString& data, const TRect& r, TColor bar, TColor back) const;

    // With the initial bcNone, the constructor creates the plain base property object.
    bcFontType fBarCodeType = bcNone;
    std::unique_ptr<TBarcode> fBarCode;
    QImage fBitmap;
    // Describes what fBitmap shows. Paint reuses the bitmap only if a freshly built key equals
    // this one.
    QString fBitmapKey;
    std::unique_ptr<TBaseBarCodeProps> FProperties;
    QString fBarCodeData;
    TDesignGetBarCodeData fOnGetBarCodeData;
    TDesignBoxBaseItem* fContainer = nullptr;
    // May be a field of any kind. Altered flag, position and rotation work with each of them,
    // while the options need a barcode field.
    TQzBaseField* fBaseField = nullptr;
    bool fSizeToMax = false;
    QString fMaxString;
    // The answer of GetZOrder only while no field is linked.
    int32_t fZorder = 0;
    int fRenderCount = 0;
};

// An item whose text is typed in by the user. The fixed text and the item text are one value, so
// SetText and SetFixedText do the same work, including the update of the caption.
class TDesignBarCodeFixed : public TDesignBarCode,
                            public INamedObject,
                            public IEditableField,
                            public TDataObjectValues,
                            public IFixedTextFieldObject {
public:
    explicit TDesignBarCodeFixed(TDesignBox* box) : TDesignBarCode(box) {}
    QString ClassName() const override { return QStringLiteral("TDesignBarCodeFixed"); }
    QString getClassDescription() const override;
    void SetText(const QString& t) override;
    QString Getusername() const override { return fUsername; }
    void Setusername(const QString& v) override { fUsername = v; }
    QString GetFixedText() const override { return GetText(); }
    void SetFixedText(const QString& v) override { SetText(v); }

private:
    QString fUsername;
};

// An item whose text and data can come from events, asked again at each Paint. The label index and
// data index are kept here as plain numbers for the code that supplies those events.
class TDesignBarCodeField : public TDesignBarCode,
                            public INamedObject,
                            public ILabelObject,
                            public TDynamicFieldValues,
                            public IVirtualText {
public:
    explicit TDesignBarCodeField(TDesignBox* box) : TDesignBarCode(box) {}
    QString ClassName() const override { return QStringLiteral("TDesignBarCodeField"); }
    QString getClassDescription() const override;
    void Paint(plat::Canvas& canvas) override;
    QString GetText() const override;
    void SetText(const QString& t) override;
    QString Getusername() const override { return fUsername; }
    void Setusername(const QString& v) override { fUsername = v; }

    int32_t GetLabelIndex() const override { return fLabelIndex; }
    void SetLabelIndex(int32_t v) override { fLabelIndex = v; }
    bool GetisHeader() const override { return fDataIndex == diHeader; }
    // False leaves the index alone, as it does not tell which data index should replace the
    // header.
    void SetisHeader(bool v) override { if (v) fDataIndex = diHeader; }
    int32_t GetDataIndex() const override { return fDataIndex; }
    void SetDataIndex(int32_t v) override { fDataIndex = v; }
    bool isDataLabel() const override { return IsDataLabelIndex(fDataIndex); }
    void RefreshData() override;

    void SetOnGetText(TDesignGetText f) override { fOnGetText = std::move(f); }
    const TDesignGetText& GetOnGetText() const override { return fOnGetText; }
    void SetOnSetText(TDesignSetText f) override { fOnSetText = std::move(f); }
    const TDesignSetText& GetOnSetText() const override { return fOnSetText; }
    // Needs both events: an item that can only read its text, or only write it, does not count as
    // linked.
    bool isLinked() const override { return fOnGetText && fOnSetText; }

private:
    QString fUsername;
    // Both start at 0, and the header state is not stored separately: it is fDataIndex being equal
    // to diHeader.
    int32_t fLabelIndex = 0, fDataIndex = 0;
    TDesignGetText fOnGetText;
    TDesignSetText fOnSetText;
};

// Makes the property classes and the three item classes known by name. It can be called again, as
// the property table is filled only while it is empty.
void registerDesignItemsBarcodeClasses();
