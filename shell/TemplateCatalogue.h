#pragma once
// The template catalogue: one entry per stock template file of the template
// folder, each a template set loaded from its file and completed from the
// catalogue item that names it (LoadXML). A job takes an entry's catalogue
// properties with AssignXMLProps after it loaded the template file itself.
#include "document/TmpSet.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

class TXMLItemType;

class TTemplateFile : public TTemplateSet {
public:
    explicit TTemplateFile(plat::Component* AOwner);

    // File name with its extension, without folder.
    const QString& TemplateFileName() const { return FTemplateFileName; }
    void SetTemplateFileName(const QString& v);

    // The entry's own catalogue values (apart from the template set's
    // properties of the same names; a job gets them through AssignXMLProps).
    const QString& Split1() const { return FEntrySplit1; }
    // Empty text stores "00".
    void SetSplit1(const QString& v);
    const QString& Split2() const { return FEntrySplit2; }
    // Stores empty text while Split1 is "00".
    void SetSplit2(const QString& v);
    const QString& Remarks() const { return FEntryRemarks; }
    int32_t DoublePrint() const { return FEntryDoublePrint; }
    bool DoubleHeat() const { return FEntryDoubleHeat; }
    bool RollBack() const { return FEntryRollBack; }
    bool ListOrder() const { return FEntryListOrder; }

    int AliasCount() const { return int(FAliases.size()); }
    // Empty text outside 0 .. AliasCount - 1.
    QString Alias(int index) const;
    void SetAlias(int index, const QString& v);
    // Upper-cased alias + template extension (the name lookup's key).
    const QString& AliasKey(int index) const { return FAliasKeys.at(size_t(index)); }
    const QString& UpperFileName() const { return FUpperFileName; }

    // The template set's file id word is the template files' 0x4D50.
    bool Valid() const { return FIdWord == 19792; }
    QString NormCat() const;
    QString NormApp() const;
    QString NormName() const;
    QString NormPart() const;

    // Applies one catalogue item; raises ETemplateCatalogueError for a
    // whole-number element with other text.
    void LoadXML(const TXMLItemType& item);
    // Same APP, TYP and part number, each non-empty.
    bool Equal(const TTemplateFile* compare) const;
    // The reduced part number (or application with byApp) begins with the
    // reduced tmpType; an empty tmpType matches.
    bool TemplateIs(const QString& tmpType, bool byApp) const;

private:
    void addAlias(const QString& alias);

    QString FTemplateFileName, FUpperFileName;
    QString FEntrySplit1 = QStringLiteral("11,12,13");
    QString FEntrySplit2 = QStringLiteral("21,31,99");
    QString FEntryRemarks;
    int32_t FEntryDoublePrint = 0;
    bool FEntryDoubleHeat = false;
    bool FEntryRollBack = false;
    bool FEntryListOrder = false;
    std::vector<QString> FAliases, FAliasKeys;
};

// Copies the catalogue properties of entry into target; false (and nothing
// changes) when either is missing.
bool AssignXMLProps(const TTemplateFile* entry, TTemplateSet* target);
// TemplateIs of a missing entry is false.
bool TemplateIs(const TTemplateFile* entry, const QString& tmpType, bool byApp);

class TTemplateFiles {
public:
    // A copy list only refers to entries another list owns.
    TTemplateFiles(plat::Component* AOwner, bool bIsCopy);
    ~TTemplateFiles();
    TTemplateFiles(const TTemplateFiles&) = delete;
    TTemplateFiles& operator=(const TTemplateFiles&) = delete;

    bool IsCopy() const { return FIsCopy; }
    int Count() const { return int(FItems.size()); }
    TTemplateFile* Items(int index) const;
    // Replaces the entry at an index below the count; releases nothing.
    // An empty slot (nullptr) is passed over by the lookups and removed by
    // the next AddFile.
    void SetItems(int index, TTemplateFile* entry);
    // Appends an entry (a copy list refers to it; another list owns it).
    void Add(TTemplateFile* entry);
    // Removes the entry at index (released unless this is a copy).
    void Delete(int index);

    // Loads one template file; the entry joins the list when it is a valid
    // template and no variant of it with a longer name is already there.
    // The entries of the same template are found through an index of the
    // entries' identities (APP, TYP, part number as they were when the
    // entry joined: an entry whose identity is changed in place is found
    // under its old one until the list changes otherwise).
    void AddFile(const QString& FileName);
    // Off: AddFile walks the whole list for the same template instead of
    // asking the index (the tests compare the two).
    static void SetIdentityIndexEnabled(bool on);
    static bool IdentityIndexEnabled();
    void RemoveFile(const TTemplateFile* item);
    // File names win over aliases; among alias matches the last entry.
    int IndexByName(const QString& name) const;
    TTemplateFile* TemplateByName(const QString& name) const;
    TTemplateFile* TemplateByTyp(const QString& fTyp) const;
    TTemplateFile* TemplateByPartNo(const QString& fPart) const;
    void Clear();

private:
    void release(TTemplateFile* e) const;
    void changed()
    {
        namesChanged();
        FIdentityValid = false;
    }
    void namesChanged()
    {
        FNamesValid = false;
        FAliasGeneration = 0;
    }
    // The first entry Equal to entry that keeps its place against it, or
    // nullptr; shorter variants of entry leave the list on the way and empty
    // slots before that entry go, as the walk from the start does.
    TTemplateFile* sameTemplateWalk(TTemplateFile* entry);
    TTemplateFile* sameTemplateIndexed(TTemplateFile* entry);
    // True when old is a shorter variant of entry ("…P05" against "…P05X").
    static bool replacedBy(const TTemplateFile* old, const TTemplateFile* entry);
    void removeIndexed(TTemplateFile* e);

    plat::Component* FOwner;
    bool FIsCopy;
    std::vector<TTemplateFile*> FItems;
    // The name lookup's indexes, rebuilt when the list or an alias changed:
    // the first entry of each file name, the last of each alias.
    mutable QHash<QString, int> FNameIndex, FAliasIndex;
    mutable bool FNamesValid = false, FDuplicateNames = false;
    mutable uint64_t FAliasGeneration = 0;
    // APP, TYP and part number (Equal's three values).
    struct TIdentity {
        QString App, Typ, Part;
        bool operator==(const TIdentity&) const = default;
        friend size_t qHash(const TIdentity& k, size_t seed = 0) { return qHashMulti(seed, k.App, k.Typ, k.Part); }
    };
    // False for an entry with one of them empty, which nothing is Equal to.
    static bool identityOf(const TTemplateFile* e, TIdentity& key);
    // The entries by identity, in list order; AddFile keeps it, any other
    // change of the list drops it.
    QHash<TIdentity, std::vector<TTemplateFile*>> FIdentityIndex;
    bool FIdentityValid = false;
};
