#pragma once
// The material record of one box of label stock (TMaterial), and the same
// record bound to the MIFARE Classic 1K tag on the box (TRFIDTagData).
//
// The tag holds the record three times, in zones of four sectors (3-6,
// 7-10, 11-14), data blocks 0-2 of each; the last sector of a zone keeps the
// used count of every roll. Every run of blocks is scrambled twice with the
// program's byte scramble: first with the settings key, then with the tag
// key ("settings\Obfuscation" / "TagDataKey"). Both are obfuscation, shared
// with every program that reads the tags, not protection. Records written
// before the current layout (versions up to 5.5.2.61) are read in their own
// layout, and their used count is written back where that layout keeps it.
#include "foundation/Version.h"
#include "foundation/dump.h"
#include "platform/rtl/DateTime.h"
#include "printing/RollManager.h"
#include "printing/options/ThermalOptions.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

class TRFIDReader;

enum TMaterialSource : uint8_t { TMaterialNew = 0, TMaterialSaved = 1, TMaterialRFID = 2 };

// The second tag scramble key (the first is the settings scramble key).
uint16_t TagDataKey();
constexpr uint16_t DefaultTagDataKey = 0x3A6C;
// Addresses the link codes are appended to.
extern const char* const MaterialLinkAddress;
extern const char* const OlderVideoLinkAddress;

class TMaterial : public TDumpableObj, public TThermalMaterial {
public:
    TMaterial();
    ~TMaterial() override;
    TMaterial(const TMaterial&) = delete;
    TMaterial& operator=(const TMaterial&) = delete;

    // --- virtual operations
    void Dump(const QString& caption, bool bPerform = true) override;
    // Writes one roll's used count back to where the record lives.
    virtual bool WriteUsedData(int32_t roll);
    virtual void Clear();
    virtual void Assign(const TMaterial& source);
    // Charges printed pages to the rolls in use.
    void Use(int32_t pages) override;
    // The used counts of the run's rolls; false when one was not written.
    bool WriteUsedRollData() override;
    virtual bool GetTag() { return false; }
    QString ClassName() const override { return QStringLiteral("TMaterial"); }

    // A copy of the class that fits the record's source.
    virtual std::shared_ptr<TMaterial> CloneMaterial() const;
    bool Equals(const TMaterial& other) const;
    // The same kind of material: part number and issuer.
    bool Matches(const TMaterial& other) const;

    // --- the label-stock interface of the thermal options
    bool IsTag() const override { return false; }
    bool HasTagId() const override { return !FTagID.isEmpty(); }
    bool GetInUse() const override { return FInUse; }
    std::shared_ptr<TThermalMaterial> Clone() const override { return CloneMaterial(); }
    bool GetLeadinPrinted() const override { return FLeadinPrinted; }
    void SetLeadinPrinted(bool value) override { FLeadinPrinted = value; }
    int32_t Wastage() const override { return FWastage; }
    bool SoldByLength() const override { return ByLength(); }
    int32_t GetPageHeight() const override { return PageHeight(); }
    void SetPageHeight(int32_t value) override { FPageHeight = value; }

    // --- properties
    TMaterialSource Source() const { return FSource; }
    const QString& TagID() const { return FTagID; }
    void SetTagID(const QString& value) { FTagID = value; }
    TVersionNumber& Version() { return *FVersion; }
    const TVersionNumber& Version() const { return *FVersion; }
    QString VersionText() const { return FVersion->GetVersion(); }
    void SetVersionText(const QString& value) { FVersion->SetVersion(value); }
    const QString& OrderCode() const override { return FOrderCode; }
    void SetOrderCode(const QString& value) { FOrderCode = value; }
    const QString& Software() const override { return FSoftware; }
    void SetSoftware(const QString& value) { FSoftware = value; }
    const QString& Description() const override { return FDescription; }
    void SetDescription(const QString& value) { FDescription = value; }
    int32_t Quantity() const { return FQuantity; }
    void SetQuantity(int32_t value) { FQuantity = value; }
    // Quantity less what the rolls used, never below 0.
    int32_t Remaining() const;
    int32_t GetRemaining() const { return Remaining(); }
    const QString& BatchCode() const { return FBatchCode; }
    void SetBatchCode(const QString& value) { FBatchCode = value; }
    // Label pitch in millimetres; 50 while none is stored.
    int32_t PageHeight() const { return FPageHeight == 0 ? 50 : FPageHeight; }
    int32_t nVertical() const { return FnVertical; }
    void SetnVertical(int32_t value) { FnVertical = value; }
    int32_t nHorizontal() const { return FnHorizontal; }
    void SetnHorizontal(int32_t value) { FnHorizontal = value; }
    int32_t Long() const { return FLong; }
    void SetLong(int32_t value) { FLong = value; }
    // Overprint allowance in tenths of a percent; outside 0..255 stores 100.
    int32_t Buffer() const { return FBuffer; }
    void SetBuffer(int32_t value) { FBuffer = value >= 0 && value <= 255 ? value : 100; }
    bool InUse() const { return FInUse; }
    void SetInUse(bool value) { FInUse = value; }
    bool LeadinPrinted() const { return FLeadinPrinted; }
    int32_t OEMStamp() const { return FOEMStamp; }
    void SetOEMStamp(int32_t value) { FOEMStamp = value; }
    TBox& Box() { return *FBox; }
    const TBox& Box() const { return *FBox; }
    bool ByLength() const { return FQuantity == FLong; }
    // The maker's address and the stored code; empty without a code. A code
    // that is already an address (older records) is given as it is.
    QString URLYouTube() const { return LinkOf(FURLYouTube); }
    QString URLBuyUK() const { return LinkOf(FURLBuyUK); }
    QString URLBuyUS() const { return LinkOf(FURLBuyUS); }
    const QString& URLYouTubeCode() const { return FURLYouTube; }
    const QString& URLBuyUKCode() const { return FURLBuyUK; }
    const QString& URLBuyUSCode() const { return FURLBuyUS; }
    void SetURLYouTube(const QString& code) { FURLYouTube = code; }
    void SetURLBuyUK(const QString& code) { FURLBuyUK = code; }
    void SetURLBuyUS(const QString& code) { FURLBuyUS = code; }
    int32_t AbsQty() const { return FAbsQty; }
    plat::TDateTime DateStamp() const { return FDateStamp; }
    const QString& StampedBy() const { return FStampedBy; }
    // Upper case, padded with "X", two characters.
    void SetStampedBy(const QString& value) { FStampedBy = (value.toUpper() + QStringLiteral("XX")).left(2); }
    void SetWastage(int32_t value) { FWastage = value; }

    // --- operations
    int32_t TotalUsed() const { return FBox->GetUsed(); }
    int32_t LabelsPerPage() const;
    int32_t GetUsed(int32_t roll) const;
    TRoll* GetRoll(int32_t n) const;
    TRoll* GetUsedRoll(int32_t n) const { return FBox->GetUsedRoll(n); }
    // AbsQty: Quantity plus each roll's overprint allowance, in whole pages.
    void CalcAbsQty(int32_t rolls);
    void SetAbsQty();
    void RollQty(int32_t quantity, int32_t rolls);
    int32_t PercentLeft() const;
    // n in metres when sold by length (cut to centimetres), else labels; -1 = Quantity.
    double GetUnitQty(int32_t n = -1) const;
    QString UnitText() const;

protected:
    int32_t ComputeAbsQty(int32_t rolls) const;
    static QString LinkOf(const QString& code);
    static QString SourceName(TMaterialSource source);

    TMaterialSource FSource = TMaterialNew;
    QString FTagID;
    std::unique_ptr<TVersionNumber> FVersion;
    QString FOrderCode;
    QString FSoftware;
    QString FDescription;
    int32_t FQuantity = 0;
    QString FBatchCode;
    int32_t FPageHeight = 0;
    int32_t FnVertical = 0;
    int32_t FnHorizontal = 0;
    int32_t FLong = 0;
    int32_t FBuffer = 100;
    bool FInUse = false;
    bool FLeadinPrinted = true;
    int32_t FOEMStamp = 208;
    std::unique_ptr<TBox> FBox;
    QString FURLYouTube;
    QString FURLBuyUK;
    QString FURLBuyUS;
    int32_t FAbsQty = 0;
    plat::TDateTime FDateStamp = 0;
    QString FStampedBy;
    int32_t FWastage = 1;
};

// Where the used counts of a tag record live.
enum class TTagLayout : uint8_t { Current, Older };

class TRFIDTagData : public TMaterial {
public:
    TRFIDTagData() = default;

    void Dump(const QString& caption, bool bPerform = true) override;
    bool WriteUsedData(int32_t roll) override;
    void Assign(const TMaterial& source) override;
    void Use(int32_t pages) override;
    // A card is on the reader; TagID becomes its ID.
    bool GetTag() override;
    QString ClassName() const override { return QStringLiteral("TRFIDTagData"); }
    bool IsTag() const override { return true; }

    // Reads the record from the tag (the copy with the most use wins); the
    // reader given, else the global one, becomes Reader.
    bool DoReadData(TRFIDReader* reader = nullptr);
    // Writes the whole record into the three zones of a tag.
    bool DoWriteData(TRFIDReader* reader = nullptr);

    TRFIDReader* Reader() const { return FReader; }
    void SetReader(TRFIDReader* reader) { FReader = reader; }
    TTagLayout UsedLayout() const { return FUsedLayout; }

    int32_t Sector = 0;
    int32_t Block = 0;
    int32_t UsedSector = 0; // relative to the start of a zone
    int32_t UsedBlock = 0;

private:
    struct TRun;
    void NextBlock();
    bool ReadBlocks(int32_t count, TRun& run, bool advance = true);
    bool WriteBlocks(const QByteArray& bytes, int32_t count);
    bool ReadTextField(int32_t blocks, QString& text);
    bool WriteTextField(const QString& text, int32_t maximum, int32_t blocks);
    bool ReadOlderText(int32_t blocks, QString& text);
    bool ReadZone(int32_t zone);
    bool ReadOlderZone(int32_t zone);
    QString WriteZone(int32_t zone);
    void Log(const QString& text) const;

    TRFIDReader* FReader = nullptr; // not owned
    TTagLayout FUsedLayout = TTagLayout::Current;
};
