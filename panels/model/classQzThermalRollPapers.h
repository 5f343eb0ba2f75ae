#pragma once
// The roll-paper table of the panel label designers: the widths of
// continuous thermal roll they offer and, per width, the strip layouts that
// fit it (strip height and count, the unprinted bands at both edges, and
// two fine-tuning values the designer windows change). One table per
// process (ThermalRollPapers), read from the built-in JSON resource, then
// replaced by the user's "qzpapers.json" when a designer window opens.
//
// Across the roll is the design page's height: "left" is its top edge,
// "right" its bottom. Lengths are integer micrometres (Mu).
//
// Reading is strict where the data would break the arithmetic: an entry
// lacking a key, holding a value of the wrong JSON type or a width, strip
// height or strip count not above 0 is skipped, and a text that leaves no
// roll width with a layout is not taken (the table stays as it was).
#include "designitems/constants_design.h"
#include "panels/model/Designer_Base.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

namespace plat {
class JsonObject;
class JsonArray;
} // namespace plat

class TQzPaperSize;

class TQzPaperLayout : public IThermalPaperLayout {
public:
    TQzPaperLayout() = default;
    TQzPaperLayout(int32_t stripHeightMu, int32_t stripCount, int32_t leftMarginMu, int32_t rightMarginMu,
                   int32_t leftOffsetMu = 0, int32_t stripAdjustMu = 0);

    // ---- IThermalPaperLayout ----
    void setLeftMarginMu(int32_t v) override { fLeftMarginMu = v; }
    void setStripHeightMu(int32_t v) override { fStripHeightMu = v; }
    void setRightMarginMu(int32_t v) override { fRightMarginMu = v; }
    void setStripCount(int32_t v) override { fStripCount = v; }
    void setLeftOffsetMu(int32_t v) override { fLeftOffsetMu = v; }
    int32_t leftMarginMu() const override { return fLeftMarginMu; }
    int32_t leftOffsetMu() const override { return fLeftOffsetMu; }
    int32_t rightMarginMu() const override { return fRightMarginMu; }
    int32_t StripCount() const override { return fStripCount; }
    int32_t stripHeightMu() const override { return fStripHeightMu; }
    double leftMarginMM() const override { return fLeftMarginMu / 1000.0; }
    double rightMarginMM() const override { return fRightMarginMu / 1000.0; }
    double StripHeightMM() const override { return fStripHeightMu / 1000.0; }
    double StripHeightIn() const override { return fStripHeightMu / 25400.0; }

    int32_t StripAdjustMu() const { return fStripAdjustMu; }
    void SetStripAdjustMu(int32_t v) { fStripAdjustMu = v; }
    TQzPaperSize* PaperSize() const { return fPaperSize; }
    void SetPaperSize(TQzPaperSize* s) { fPaperSize = s; }

    // "5mm" (strip height truncated) or "0.2in" ("0.##").
    QString GetDescription(TDesignMeasurementUnit aMeasurementUnit) const;

    // False (and nothing changed) when a key is missing or of the wrong
    // type, or strip height or count is not above 0.
    bool fromJsonObject(const plat::JsonObject& json);
    bool fromJson(const QString& text);
    plat::JsonObject asJson() const;
    QString toJson() const;

private:
    int32_t fLeftMarginMu = 0;
    int32_t fRightMarginMu = 0;
    int32_t fStripHeightMu = 0;
    int32_t fStripCount = 0;
    int32_t fLeftOffsetMu = 0;
    int32_t fStripAdjustMu = 0;
    TQzPaperSize* fPaperSize = nullptr;
};

class TQzPaperLayoutList {
public:
    explicit TQzPaperLayoutList(TQzPaperSize* aSize) : fSize(aSize) {}

    int32_t Count() const { return int32_t(fItems.size()); }
    TQzPaperLayout* Items(int32_t index) const { return fItems.at(size_t(index)).get(); }
    auto begin() const { return fItems.begin(); }
    auto end() const { return fItems.end(); }
    TQzPaperLayout* Add(std::unique_ptr<TQzPaperLayout> layout);
    void Clear() { fItems.clear(); }

    // Appends each readable element whose strip height is below the owning
    // width; existing entries stay.
    void fromJsonObject(const plat::JsonArray& aJsonArray, TQzPaperSize* aPaperSize);
    // {"layouts": [...]}
    plat::JsonObject asJson() const;
    QString toJson() const;

    TQzPaperLayout* FindByHeightMu(int32_t aHeightMu) const;
    TQzPaperLayout* FindByHeightMM(float aHeightMM) const;
    // The nearest strip height, ties to the taller strip; none for 0.
    TQzPaperLayout* FindClosestMu(int32_t aHeightMu) const;

private:
    TQzPaperSize* fSize;
    std::vector<std::unique_ptr<TQzPaperLayout>> fItems;
};

class TQzPaperSize {
public:
    TQzPaperSize() : fLayouts(this) {}
    explicit TQzPaperSize(int32_t heightMu, bool continuous = true, bool thermal = true);
    TQzPaperSize(const TQzPaperSize&) = delete;
    TQzPaperSize& operator=(const TQzPaperSize&) = delete;

    int32_t HeightMu() const { return fHeightMu; }
    void SetHeightMu(int32_t v) { fHeightMu = v; }
    bool Continuous() const { return fContinuous; }
    void SetContinuous(bool v) { fContinuous = v; }
    bool Thermal() const { return fThermal; }
    void SetThermal(bool v) { fThermal = v; }
    TQzPaperLayoutList& Layouts() { return fLayouts; }
    const TQzPaperLayoutList& Layouts() const { return fLayouts; }
    float HeightMM() const { return float(fHeightMu / 1000.0); }
    float HeightInch() const { return float(fHeightMu / 25400.0); }

    // "50mm Roll Width" ("0.##" mm) or "1.969in Roll Width" ("0.###" in).
    QString GetDescription(TDesignMeasurementUnit aMeasurementUnit) const;
    TQzPaperLayout* FindLayoutByHeightMu(int32_t aStripHeightMu) const { return fLayouts.FindByHeightMu(aStripHeightMu); }
    int32_t MaxLeftMarginMu() const;

    // False (and nothing changed) when a key is missing or of the wrong
    // type, or the width is not above 0.
    bool fromJsonObject(const plat::JsonObject& json);
    bool fromJson(const QString& text);
    plat::JsonObject asJson() const;
    QString toJson() const;

private:
    int32_t fHeightMu = 0;
    bool fContinuous = true;
    bool fThermal = true;
    TQzPaperLayoutList fLayouts;
};

class TQzPaperSizeList {
public:
    TQzPaperSizeList();
    TQzPaperSizeList(const TQzPaperSizeList&) = delete;
    TQzPaperSizeList& operator=(const TQzPaperSizeList&) = delete;

    int32_t Count() const { return int32_t(fItems.size()); }
    TQzPaperSize* Items(int32_t index) const { return fItems.at(size_t(index)).get(); }
    auto begin() const { return fItems.begin(); }
    auto end() const { return fItems.end(); }
    TQzPaperSize* Add(std::unique_ptr<TQzPaperSize> size);
    void Clear() { fItems.clear(); }

    // "qzpapers.json" in the per-product data folder, on the process's table.
    static void LoadFromFile();
    // Remembers the name (also when there is no such file) and, when the
    // file exists, reads it. A text that is no JSON object or leaves no
    // roll width with a layout changes nothing.
    void LoadFromFile(const QString& aFileName);
    // True when the text was taken.
    bool fromJson(const QString& aJsonString);
    bool fromJsonObject(const plat::JsonObject& aJsonObject);
    plat::JsonObject asJson() const;
    QString toJson() const;
    // Through a temporary file and rename; UTF-8 without a byte-order mark.
    // Raises plat::EStreamError when the file cannot be written.
    void SaveToFile(const QString& aFileName);
    // SaveToFile to the remembered name; nothing without one.
    void Save();
    const QString& FileName() const { return fFileName; }
    // Back to the built-in table, no file name, not modified (tests).
    void ResetToBuiltIn();

    TQzPaperSize* FindByHeightMu(int32_t aHeightMu) const;
    TQzPaperSize* FindByHeightMM(float aHeightMM) const;
    int32_t GetMinHeightForTitle(TMaterialType aFixingType) const { return fMinHeightForTitles[size_t(aFixingType)]; }
    int32_t MaxLeftMarginMu() const;
    bool Modified() const { return fModified; }
    void SetModified(bool v) { fModified = v; }

    // The built-in default text (the JSON resource).
    static QString BuiltInJson();

private:
    std::vector<std::unique_ptr<TQzPaperSize>> fItems;
    QString fFileName;
    bool fModified = false;
    std::array<int32_t, 2> fMinHeightForTitles{9000, 8000};
};

// The one table of the process, made with the built-in content on first use.
TQzPaperSizeList& ThermalRollPapers();

// The smallest title-bearing strip height a file may set.
constexpr int32_t MinHeightForTitlesFloorMu = 8000;
