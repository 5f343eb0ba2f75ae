#pragma once
// VozeRuvs: material records that stand in for the tag of a box without a
// usable one. A VozeRuv arrives as a ".qzr" file (the program's locked
// container under the VozeRuv key), is imported into the machine-wide
// settings and mounted like a tag; its used counts go back to the settings.
//
// Settings (machine-wide, names and values scrambled): "Status" /
// "Materials" = "MC" + count; "Materials" / "Materials" + i = "Material" +
// TagID; "Material" + TagID holds the record's values. A record dropped
// because its box is used up keeps its "Material" + TagID key, so that
// importing the same file again cannot give the box back its material.
#include "foundation/regutils.h"
#include "printing/Material.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

// The VozeRuv container key: current user's "settings\Obfuscation" /
// "VozeRuvKey" (obfuscation shared with the program that writes the files).
uint16_t VozeRuvFileKey();
constexpr uint16_t DefaultVozeRuvFileKey = 0x6D29;
// File types of the ".qzr" file.
constexpr int32_t VozeRuvFileType = 19715;      // 0x4D03
constexpr int32_t VozeRuvFileTypeOlder = 19714; // 0x4D02, without purchase links

class TFiledTagData : public TMaterial {
public:
    TFiledTagData();

    void Dump(const QString& caption, bool bPerform = true) override;
    bool WriteUsedData(int32_t roll) override;
    void Assign(const TMaterial& source) override;
    void Use(int32_t pages) override { TMaterial::Use(pages); }
    bool GetTag() override { return !FTagID.isEmpty(); }
    bool IsTag() const override { return true; }
    QString ClassName() const override { return QStringLiteral("TFiledTagData"); }
    std::shared_ptr<TMaterial> CloneMaterial() const override;

    // Reads a ".qzr" file and adds it to the saved VozeRuvs; a refusal is
    // shown ("VozeRuv rejected") and changes nothing.
    bool ImportTag(const QString& fileName);
    // "Material" + identity or the identity alone; false when the record
    // has no order code or a roll count outside 1..15.
    bool DoReadData(const QString& name);
    bool DoWriteData();
    // The names and texts DoWriteData writes, in its order.
    std::vector<std::pair<QString, QString>> StoredValues() const;
    // Takes every value of the saved record.
    void LiveAssign(const TMaterial& source) { Assign(source); }
    void SetSource(TMaterialSource source) { FSource = source; }

private:
    // The refusal text, empty when the file read.
    QString ReadFile(const QString& fileName);
    bool ReadValue(const QString& name, QString& value) const;
    int32_t ReadNumber(const QString& name, int32_t def) const;
    bool WriteValue(const QString& name, const QString& value) const;
    void FillRolls(int32_t rolls, const std::vector<int32_t>& used);
};

class TFiledTagList {
public:
    // Loads the saved VozeRuvs; the destructor saves them.
    TFiledTagList();
    ~TFiledTagList();
    TFiledTagList(const TFiledTagList&) = delete;
    TFiledTagList& operator=(const TFiledTagList&) = delete;

    // The number after "MC" of the status value; 0 when missing.
    static int32_t MaterialsCount();

    void Load();
    // Used-up records are dropped; the others are written before the index
    // that names them, so an interrupted save leaves a readable list.
    void Save();
    int32_t Count() const { return int32_t(FItems.size()); }
    // 1-based position of the record with exactly that TagID, 0 when none.
    int32_t Find(const QString& identity) const;
    TFiledTagData* getTag(int32_t position) const;
    void AddTag(const TFiledTagData& record);
    void RemoveTag(const QString& identity);
    bool Modified() const { return FModified; }
    void SetModified(bool value) { FModified = value; }

private:
    std::vector<std::unique_ptr<TFiledTagData>> FItems;
    // Each record's values as read or last written, by TagID.
    std::map<QString, std::vector<std::pair<QString, QString>>> FStored;
    // The index entries ("Material" + TagID) at positions 1.. as read or last written.
    std::vector<QString> FIndex;
    bool FModified = false;
    // Keeps this list as what the settings hold at that version.
    void Remember(const TMachineSettingsVersion& version);
    TMachineSettingsVersion FVersion; // of the settings this list was read from or saved to
};
