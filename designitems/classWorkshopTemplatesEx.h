#pragma once
// The label stocks that carry an area outside their printable labels: the
// transparent tail of a wrap-around label ("WA") or the second part of a
// two-part label ("2P"), with the area's size. The built-in table is the
// program's own JSON resource; the bridge draws the areas beside each label.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class TWorkshopTemplateBase {
public:
    virtual ~TWorkshopTemplateBase() = default;

    const QString& PartNumber() const { return FPartNumber; }
    void SetPartNumber(const QString& v) { FPartNumber = v; }
    double HeightMM() const { return FHeightMu / 1000.0; }
    void SetHeightMM(double mm);
    double WidthMM() const { return FWidthMu / 1000.0; }
    void SetWidthMM(double mm);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool v) { FTransparent = v; }
    const QString& LabelType() const { return FLabelType; }
    void SetLabelType(const QString& v) { FLabelType = v; }

private:
    QString FPartNumber;
    int32_t FHeightMu = 0;
    int32_t FWidthMu = 0;
    bool FTransparent = false;
    QString FLabelType;
};

class TWorkshopTemplate : public TWorkshopTemplateBase {};

class TWorkshopTemplateListEx {
public:
    void Clear() { fList.clear(); }
    int Count() const { return int(fList.size()); }
    TWorkshopTemplate* Item(int i) const { return fList.at(size_t(i)).get(); }
    // Appends the stocks of a JSON array (the list is not emptied first);
    // text that is no array leaves the list as it was.
    void LoadFromJson(const QString& text);
    // The first stock of that part number, letter case ignored; nullptr for none.
    TWorkshopTemplate* getItemByPartNum(const QString& partNumber) const;

private:
    std::vector<std::unique_ptr<TWorkshopTemplate>> fList;
};

// The built-in table, read once from the resource.
const TWorkshopTemplateListEx& BuiltInWorkshopTemplates();
// The order-code prefixes of the distributor's wrap-around stocks (compared
// with case).
const QStringList& DistributorOrderCodePrefixes();
