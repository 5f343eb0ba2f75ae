#pragma once
// Document properties, printer metrics and the custom-property dictionary
// that every design item carries.
#include "designer/DesignBoxTypes.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace plat {
class JsonObject;
}

class TDesignDocumentProperties {
public:
    QString Version;
    QString TemplateID;
    QString Description;

    void Clear();
    void Assign(const TDesignDocumentProperties& s) { *this = s; }
    // Adds "DesignDocumentProperties" with all three texts.
    void SaveToJson(plat::JsonObject& parent) const;
    void LoadFromJsonParent(const plat::JsonObject* parent);
    void LoadFromJson(const plat::JsonObject* json);
    // Blank text does nothing; bad text throws plat::Exception
    // ("Invalid JSON: parse failed." / "Invalid JSON: root must be an object.").
    void LoadFromJson(const QString& text);
};

// What the printer metrics need of the system's printers.
class TDesignPrinterSource {
public:
    struct Caps {
        TPrinterOrientation orientation = TPrinterOrientation::poPortrait;
        int32_t horzRes = 0, vertRes = 0;            // printable area, printer pixels
        int32_t offsetX = 0, offsetY = 0;            // physical offsets
        int32_t physicalWidth = 0, physicalHeight = 0;
        int32_t dpiX = 0, dpiY = 0;
    };
    virtual ~TDesignPrinterSource() = default;
    virtual int32_t PrinterCount() const = 0;
    virtual int32_t CurrentPrinter() const = 0; // -1 when there is none
    virtual void SelectPrinter(int32_t index) = 0;
    // Capabilities of the selected printer; throws when the device cannot be read.
    virtual Caps ReadCaps() const = 0;
};

// The printers the metrics read: none until a program installs the
// system's (InstallSystemPrinterSource, printing/pageprinter); tests install
// their own source with SetDesignPrinterSource.
TDesignPrinterSource& DesignPrinterSource();
void SetDesignPrinterSource(std::shared_ptr<TDesignPrinterSource> source);

class TDesignPrinterMetrics {
public:
    TDesignPrinterMetrics();

    int32_t PrinterIndex() const { return FPrinterIndex; }
    // Throws plat::Exception("Invalid printer index") outside the installed printers.
    void SetPrinterIndex(int32_t index);
    bool ShowMargins() const { return fShowMargins; }
    void SetShowMargins(bool b);
    std::function<void(TDesignPrinterMetrics*)> OnChangePrinter;

    int32_t PrintableWidth() const { return FScrWidth; }
    int32_t PrintableHeight() const { return FScrHeight; }
    int32_t LeftMargin() const { return FScrLeft; }
    int32_t TopMargin() const { return FScrTop; }
    int32_t RightMargin() const { return FScrRight; }
    int32_t BottomMargin() const { return FScrBottom; }
    double PrintableWidthMM() const;
    double PrintableHeightMM() const;
    double LeftMarginMM() const;
    double TopMarginMM() const;
    double RightMarginMM() const;
    double BottomMarginMM() const;
    // The millimetre values are derived from the printer; setting them does nothing.
    void SetLeftMarginMM(double) {}
    void SetTopMarginMM(double) {}
    void SetRightMarginMM(double) {}
    void SetBottomMarginMM(double) {}
    TPrinterOrientation Orientation() const { return fOrientation; }
    int32_t PageWidth() const { return fHorzRes; }
    int32_t PageHeight() const { return fVertRes; }
    // Printer-pixel values, for the printing code.
    int32_t PrnWidth() const { return FPrnWidth; }
    int32_t PrnHeight() const { return FPrnHeight; }
    int32_t PrnLeft() const { return FPrnLeft; }
    int32_t PrnTop() const { return FPrnTop; }
    int32_t PrnRight() const { return FPrnRight; }
    int32_t PrnBottom() const { return FPrnBottom; }
    int32_t PrnDpiX() const { return FPrnDpiX; }
    int32_t PrnDpiY() const { return FPrnDpiY; }

    double ScreenPxToMM_X(int32_t px) const;
    double ScreenPxToMM_Y(int32_t px) const;

    void RefreshMetrics();
    void Assign(const TDesignPrinterMetrics& source);
    void SaveToJsonObject(plat::JsonObject& json) const;
    void LoadFromJsonObject(const plat::JsonObject* json);

    // Page and printable rectangles at the zoom, moved by the offset.
    struct MarginRects {
        TRect page;
        TRect printable;
    };
    MarginRects MarginRectangles(TPoint drawOffset, double scale) const;

private:
    void UpdateScreenMetrics();

    int32_t FPrinterIndex = -1;
    int32_t FPrnWidth = 0, FPrnHeight = 0, FPrnLeft = 0, FPrnTop = 0, FPrnRight = 0, FPrnBottom = 0;
    int32_t FScrWidth = 0, FScrHeight = 0, FScrLeft = 0, FScrTop = 0, FScrRight = 0, FScrBottom = 0;
    int32_t FPrnDpiX = 0, FPrnDpiY = 0, FScrDpiX = 0, FScrDpiY = 0;
    bool fShowMargins = false;
    TPrinterOrientation fOrientation = TPrinterOrientation::poPortrait;
    int32_t fHorzRes = 0, fVertRes = 0;
};

// Named texts of an item; names ignore letter case and are kept in lower
// case, in the order they were first added (so a document re-saves unchanged).
class TDesignBoxCustomProperties {
public:
    TDesignBoxCustomProperties() = default;
    explicit TDesignBoxCustomProperties(int32_t capacity) { FMap.reserve(size_t(std::max(capacity, 0))); }

    static QString NormalizeName(const QString& name) { return name.toLower(); }
    // Throws plat::Exception("Name cannot be empty") for an empty name.
    void AddOrSet(const QString& name, const QString& value);
    void SetItem(const QString& name, const QString& value) { AddOrSet(name, value); }
    QString GetItem(const QString& name) const;
    QString GetValue(const QString& name, const QString& def) const;
    bool TryGet(const QString& name, QString& value) const;
    bool Contains(const QString& name) const;
    bool Remove(const QString& name);
    void Clear() { FMap.clear(); }
    int32_t Count() const { return int32_t(FMap.size()); }
    QStringList Names() const;

    plat::JsonObject AsJsonObject() const;
    void LoadFromJsonObject(const plat::JsonObject* obj, bool clearFirst);

private:
    int indexOf(const QString& normalized) const;
    std::vector<std::pair<QString, QString>> FMap;
};
