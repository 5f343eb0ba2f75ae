#pragma once
// TWorkshopSettings: the view settings of the label designer (outlines,
// colouring, rulers, grid, guides, the object list, live template update
// and the picture dialogs' start folders), kept under the per-user key
// "Designer". Nothing reaches the settings store before SaveToRegistry.
#include "platform/gdi/Graphics.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class TWorkshopSettings {
public:
    static constexpr const char* Key = "Designer";

    // Reads every persisted value; a missing one leaves the property as it is.
    void LoadFromRegistry();
    void SaveToRegistry() const;

    // LabelColour while label colouring is on, else white.
    plat::Color getActiveLabelColour() const;
    // Whether the stock is a full-page colour material (the prefixes of
    // FullPageColourPrefixes, compared with case).
    bool GetFullPageColour() const;

    bool LabelOutline = true;
    bool FieldOutline = false;
    bool LabelColouring = true;
    bool FieldColouring = false;
    bool Rulers = true;
    // 0 (black) until loaded; a stock never coloured loads as white.
    plat::Color LabelColour = 0;
    QString QzPartNum;
    bool PermalignGuides = false;
    bool Grid = false;
    int32_t GridSizeMu = 5000;
    bool Guides = true;
    bool ObjectListAutoOpen = true;
    bool LiveUpdateTemplate = false;
    QString LogoFolder;
    QString ImageFolder;
    QString SymbolFolder;
    bool ShowObjectList = false;
    bool ShowDataShading = true;

    void SetLabelOutline(bool v) { LabelOutline = v; }
    void SetFieldOutline(bool v) { FieldOutline = v; }
    void SetLabelColouring(bool v) { LabelColouring = v; }
    void SetFieldColouring(bool v) { FieldColouring = v; }
    void SetRulers(bool v) { Rulers = v; }
    void SetLabelColour(plat::Color v) { LabelColour = v; }
    void SetGuides(bool v) { Guides = v; }
    void SetObjectListAutoOpen(bool v) { ObjectListAutoOpen = v; }
    void SetLiveUpdateTemplate(bool v) { LiveUpdateTemplate = v; }
    void SetLogoFolder(const QString& v) { LogoFolder = v; }
    void SetImageFolder(const QString& v) { ImageFolder = v; }
    void SetSymbolFolder(const QString& v) { SymbolFolder = v; }

    // The label-stock part-number prefixes of the maker's full-page colour
    // materials and of the stocks whose page stretches with its content:
    // product data of the stock maker, so settings ("Designer" /
    // "FullPageColourPrefixes", "StretchWidthPrefixes", comma text), empty
    // unless set.
    static QStringList FullPageColourPrefixes();
    static QStringList StretchWidthPrefixes();
    static bool StretchesPageWidth(const QString& partNumber);
};
