#pragma once
// The thermal printer and roll settings: sensor, darkness, speed, cutter,
// offsets, paper size, port, printer type and the mounted label material.
// A plain object; every template set, the options window, each driver and
// the locate thread hold their own instance.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

enum ThermalPrinterType : uint8_t { tptPaxar = 0, tptCitizen200 = 1, tptCitizen300 = 2 };
enum TThermalSensor : uint8_t { tseNone = 0, tseReflect = 1, tseSeeThrough = 2 };
enum TThermalSensitivy : uint8_t { tsvLow = 0, tsvMedium = 1, tsvHigh = 2 };

// The mounted label material as the thermal options and the driver see it.
// The label-stock records (RFID tag record, VozeRuv) implement it.
class TThermalMaterial {
public:
    virtual ~TThermalMaterial() = default;
    // An RFID tag record or a VozeRuv (other materials are not tags).
    virtual bool IsTag() const = 0;
    virtual bool HasTagId() const = 0;
    virtual bool GetInUse() const = 0;
    virtual std::shared_ptr<TThermalMaterial> Clone() const = 0;
    virtual bool GetLeadinPrinted() const = 0;
    virtual void SetLeadinPrinted(bool value) = 0;
    virtual int32_t Wastage() const = 0;     // lead-in labels of a fresh roll
    virtual bool SoldByLength() const = 0;
    virtual int32_t GetPageHeight() const = 0;
    virtual void SetPageHeight(int32_t value) = 0;
    virtual void Use(int32_t units) = 0;
    // The used counts of the run's rolls back into the tag or VozeRuv; false
    // when one reached nowhere (the user has been told) or the run lacks a
    // roll in use.
    virtual bool WriteUsedRollData() = 0;
    // What the job text dump tells of the material (empty unless known).
    virtual const QString& OrderCode() const { return NoText(); }
    virtual const QString& Software() const { return NoText(); }
    virtual const QString& Description() const { return NoText(); }

private:
    static const QString& NoText()
    {
        static const QString none;
        return none;
    }
};

class TThermalOptions {
public:
    TThermalOptions();
    TThermalOptions(const TThermalOptions&) = delete;
    TThermalOptions& operator=(const TThermalOptions&) = delete;

    void Clear(bool ForceDefaults);
    void Assign(const TThermalOptions& Source);
    void RegLoad();
    void RegSave() const;

    bool RollBack() const { return FRollBack; }
    bool GetRollBack() const { return FRollBack; }
    bool Altered() const { return FAltered; }
    ThermalPrinterType Device() const { return FDevice; }
    uint8_t Speed() const { return FSpeed; }
    TThermalSensor Sensor() const { return FSensor; }
    TThermalSensitivy Sensitivity() const { return FSensitivity; }
    int32_t Delay() const { return FDelay; }
    bool Cutter() const { return FCutter; }
    int32_t CutPos() const { return FCutPos; }
    int32_t CutFreq() const { return FCutFreq; }
    int32_t DoublePrint() const { return FDoublePrint; }
    bool DoubleHeat() const { return FDoubleHeat; }
    int32_t RunOff() const { return FRunOff; }
    const QString& CutterAction() const { return FCutterAction; }
    int32_t Darkness() const { return FDarkness; }
    bool Feed() const { return FFeed; }
    int32_t PaperMuWidth() const { return FPaperMuWidth; }
    int32_t PaperMuHeight() const { return FPaperMuHeight; }
    int32_t Materialsize() const { return FMaterialsize; }
    bool Rotated() const { return FRotated; }
    int32_t PaperHPos() const { return FPaperHPos; }
    int32_t PaperVPos() const { return FPaperVPos; }
    int32_t HShift() const { return FHShift; }
    int32_t OffsetX() const { return FOffsetX; }
    int32_t OffsetY() const { return FOffsetY; }
    const std::shared_ptr<TThermalMaterial>& RFIDTag() const { return FRFIDTag; }

    void SetRollBack(bool Value);
    void SetAltered(bool Value) { FAltered = Value; }
    void SetDevice(ThermalPrinterType Value);
    void SetSpeed(uint8_t Value);
    void SetSensor(TThermalSensor Value);
    void SetSensitivity(TThermalSensitivy Value);
    void SetDelay(int32_t Value);
    void SetCutter(bool Value);
    void SetCutterAction(const QString& Value);
    void SetCutPos(int32_t Value);
    void SetCutFreq(int32_t Value);
    void SetDoublePrint(int32_t Value);
    void SetDoubleHeat(bool Value);
    void SetRunOff(int32_t Value);
    void SetDarkness(int32_t Value);
    void SetFeed(bool Value);
    void SetPaperMuWidth(int32_t Value);
    void SetPaperMuHeight(int32_t Value);
    void SetMaterialsize(int32_t Value);
    void SetRotated(bool Value);
    void SetPaperHPos(int32_t Value);
    void SetPaperVPos(int32_t Value);
    void SetHShift(int32_t Value);
    void SetOffsetX(int32_t Value);
    void SetOffsetY(int32_t Value);
    // Stores the material without touching Altered.
    void SetRFIDTag(std::shared_ptr<TThermalMaterial> Value) { FRFIDTag = std::move(Value); }

    // The mounted material when it is a tag record; nothing otherwise.
    TThermalMaterial* GetRFIDTag() const;
    // Millimetres one wasted lead-in label takes from material sold by length.
    int32_t GetWasteLength() const { return FCutPos / 10; }
    // The part number, letters and digits only, begins with the prefix
    // reduced the same way (case-sensitive). False on no instance.
    static bool JobIs(const TThermalOptions* options, const QString& prefix);
    bool JobIs(const QString& prefix) const { return JobIs(this, prefix); }
    // Counts one page of the mounted material; false (and PrintAbort set)
    // when the material is no longer the verified one or its use could not
    // be recorded.
    bool UseRFIDMaterial();

    // Micrometres to printer dots and back at a printer resolution.
    static int32_t muToPrnPix(int32_t mu, int32_t dpi);
    static int32_t PrnPixToMu(int32_t pixels, int32_t dpi);
    // The same at the resolution of this options' printer type.
    int32_t DeviceDpi() const { return FDevice == tptCitizen200 ? 200 : 300; }
    int32_t muToPrnPix(int32_t mu) const { return muToPrnPix(mu, DeviceDpi()); }
    int32_t PrnPixToMu(int32_t pixels) const { return PrnPixToMu(pixels, DeviceDpi()); }

    // Fields in declaration order (the template set reads some directly).
    bool FRollBack = true;
    bool FAltered = false;
    ThermalPrinterType FDevice = tptCitizen300;
    uint8_t FSpeed = 2;
    TThermalSensor FSensor = tseNone;
    TThermalSensitivy FSensitivity = tsvHigh;
    int32_t FDelay = 5000;
    bool FCutter = false;
    int32_t FCutPos = 120;
    int32_t FCutFreq = 1;
    int32_t FDoublePrint = 75;
    bool FDoubleHeat = false;
    int32_t FRunOff = 70;
    QString FCutterAction = QStringLiteral("THROUGH");
    int32_t FDarkness = 25;
    bool FFeed = false;
    int32_t FPaperMuWidth = 210000;
    int32_t FPaperMuHeight = 297000;
    int32_t FMaterialsize = 0;
    bool FRotated = false;
    int32_t FPaperHPos = 0;
    int32_t FPaperVPos = 0;
    int32_t FHShift = 0;
    int32_t FOffsetX = 0;
    int32_t FOffsetY = 0;
    std::shared_ptr<TThermalMaterial> FRFIDTag;
    QString Port = QStringLiteral("USB001");
    QString JobName;
    QString QzPartNum;
};

// Hooks filled by the label-stock code. Until it is there no material is
// ever verified: a mounted tag is "no RFID stock", never a silent success.
struct TThermalStockHooks {
    // TRFIDUtils.VerifyMaterial in print, without prompting a change.
    std::function<bool(TThermalMaterial&)> VerifyMaterial;
    // Values of the open job's template set; false when no job with a
    // template is open (the defaults apply).
    std::function<bool(TThermalOptions&)> LoadFromOpenJob;
};
TThermalStockHooks& ThermalStockHooks();

// The program's own thermal options (the options window's, loaded from and
// saved to the settings by their owner); the panel template rebuild sets its
// paper and rotation.
TThermalOptions& ProgramThermalOptions();
