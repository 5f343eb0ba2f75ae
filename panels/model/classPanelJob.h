#pragma once
// What ties the panel designers to the rest of the program.
//
// TPanelJob keeps the panel design of the job open in the main window (the
// JSON text of the panel window's two designers) and stores it beside the
// job file as its companion, "<job name>.qzpp", in the program's locked
// container under DataFileKey(). The main window loads it after a job has
// opened and writes it after a panel job was saved; closing a job only
// forgets the text, so a job closed unsaved keeps the companion of its last
// save. The cache file lies in the per-user folder (a shared temporary
// folder would let another user plant it, or a link in its place).
//
// TPanelOrderCode reads the part numbers of thermal panel label stock
// ("PP/K4-06/50X2TW": material, strip height in mm, roll width in mm, rolls
// in the pack, "T" thermal, "W" white).
#include "designitems/constants_design.h"

#include <QString>

class TMaterial;

class TPanelJob {
public:
    TPanelJob() = delete;

    static constexpr const char* CompanionExt = ".qzpp";
    static constexpr const char* CacheFileName = "QZPPCACH-E8FF-4FE5-8BE7-7058AEE574C5.tmp";

    // Takes the cache folder when it has none yet; forgets the text and the
    // changed flag.
    static void InitJob();
    static void Clear();
    static const QString& JobJson();
    // The companion or cache file the text was last loaded from (empty when
    // none was, or after Clear): what a design that cannot be used names.
    static const QString& SourceFileName();
    // What the panel windows tell when the text is a design they cannot
    // take: the file it came from and why.
    static QString UnusableDesignText(const QString& aReason);
    static void SetJobJson(const QString& text);

    // "Rack 1.qzj" gives "Rack 1.qzpp"; a name without extension gets ".qzpp".
    static QString CompanionFileName(const QString& aJobFileName);
    static void LoadJobCompanionFile(const QString& aJobFileName);
    static void SaveJobCompanionFile(const QString& aJobFileName);
    // A missing file changes nothing; a damaged one raises plat::EStreamError
    // and changes nothing.
    static void LoadFromFile(const QString& aFileName);
    // Writes nothing when the text or the name is empty (an existing file
    // stays as it was); raises plat::EStreamError when writing fails.
    static void SaveToFile(const QString& aFileName);

    static QString CacheFilePath();
    // SaveToFile to the cache, then forgets the text.
    static void SaveToCache();
    // Unless aOverwrite, nothing while a text is held; true when the cache
    // file existed.
    static bool LoadFromCache(bool aOverwrite);
    static void ClearCache();

    static bool PanelJobCacheActive();
    // The panel windows clear it after each layout.
    static void ClearChanged();
};

class TPanelOrderCode {
public:
    // A patch-panel order code ("PP/", longer than 11 characters, a known
    // material code, strip height and roll width above 0). On false the
    // fields keep what the parse had set.
    bool ReadFromCode(const QString& orderCode);
    // Also what TPanelLabelDesigner::PartNumber writes: terminal-block codes
    // ("TB/") and the automatic strip code "00" (strip height 0).
    bool ReadFromPartNumber(const QString& partNumber);
    static bool isPatchPanel(const QString& material);

    // Three lines (CR LF): the product, "<n>mm strips", "<material> WHITE".
    QString DescriptionText() const;
    // The label-stock record of this code: its rolls of 25 m each.
    void toRFIDTag(TMaterial& tagData, const QString& ProductVersion, const QString& urlYouTube,
                   const QString& urlBuyUK, const QString& urlBuyUS) const;

    const QString& OrderCode() const { return fOrderCode; }
    const QString& Software() const { return fSoftware; }
    int32_t StripHeightMu() const { return fStripHeightMu; }
    const QString& MaterialCode() const { return fMaterialCode; }
    TMaterialType MaterialType() const { return fMaterialType; }
    int32_t RollHeightMu() const { return fRollHeightMu; }
    int32_t RollCount() const { return fRollCount; }
    bool TerminalBlock() const { return fTerminalBlock; }

    // One roll of panel label stock, in millimetres.
    static constexpr int32_t RollLengthMM = 25000;

private:
    bool parse(const QString& code, bool anyPanel);

    QString fOrderCode;
    QString fSoftware;
    int32_t fStripHeightMu = 0;
    QString fMaterialCode;
    TMaterialType fMaterialType = DefaultMaterialType;
    int32_t fRollHeightMu = 0;
    int32_t fRollCount = 0;
    bool fTerminalBlock = false;
};
