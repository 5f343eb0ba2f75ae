#pragma once
// The GS1 Application Identifier table: one record per AI, read from the
// built-in compact JSON table or from GS1 syntax-dictionary JSON.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace plat {
class JsonObject;
}

struct TGS1Component {
    bool optional = false;
    QString contenttype;
    bool fixedLength = false;
    int length = 0;
};

enum TGS1MatchType { gsmCompleteMatch, gsmWholeWord, gsmPartial, gsmAbbreviation };

// Groups of AI codes: each inner list is one group.
using TGS1AIGroups = std::vector<QStringList>;

struct TGS1ApplicationIdentifier {
    QString AI;
    QString FormatString;
    QString Description;
    QString Title;
    QString LabelHTML;
    QString Notes;
    QString StartAI, EndAI;
    QString RegEx;
    bool FNC1Required = false;
    bool separatorRequired = false;
    bool FixedLength = false;
    int MaxLength = 0;
    int MinLength = 0;
    TGS1AIGroups Requires;
    TGS1AIGroups Excludes;
    bool checkDigit = false;
    bool gs1DigitalLinkPrimaryKey = false;
    TGS1AIGroups gs1DigitalLinkQualifiers;
    std::vector<TGS1Component> components;
    QString contentType;

    bool Valid() const { return !AI.isEmpty() && !Description.isEmpty(); }

    // Compact dialect, one object. Reading throws plat::Exception when a
    // required key is missing or of the wrong kind.
    plat::JsonObject toJsonObject() const;
    void fromJsonObject(const plat::JsonObject& o);
    QString toJson() const;
    void fromJson(const QString& objectText);
    // GS1 syntax-dictionary dialect, one object.
    void fromGS1Json(const plat::JsonObject& o);
    void fromGS1Json(const QString& objectText);

    // A record the table gave for a code it knows (GetAI's empty record is not).
    bool IsKnown() const { return Valid(); }
    // "%s (len=%d)": the description and the maximum length.
    QString DescriptionWithLength() const;
    QString GetFullDescription() const { return DescriptionWithLength(); }
    // Up to two texts: the AIs this one requires, and those it excludes.
    QStringList GetRuleTexts() const;
    QStringList InformationMessages() const { return GetRuleTexts(); }
    bool matches(const QString& aToken, TGS1MatchType aMatchType) const;
    // The import's header-name search: modes 0..2 as matches(); mode 3 takes
    // only a GS1 key name written exactly (with case), as header rows carry
    // them, that is also a word of the description. Other modes: false.
    bool MatchesSearch(const QString& aText, int aMode) const;
    QString toSummary() const;
};

// Static access to the program-wide AI table (loaded on first use).
class TGS1Lookup {
public:
    // Empty js: the built-in table. Fills the table only while it is empty;
    // Reload empties it first. Throws plat::Exception on bad JSON.
    static void FromJson(const QString& js = QString(), bool Reload = false);
    static int Count();
    static TGS1ApplicationIdentifier GetItem(int index);
    // First entry whose code equals Code (case aside); the empty record when none.
    static TGS1ApplicationIdentifier GetAI(const QString& Code);
    // Loads the built-in table when nothing is loaded yet.
    static void EnsureLoaded();
    static void Clear();
    // Text of the built-in table.
    static QString BuiltInJson();
    // The whole table as compact JSON text.
    static QString ToJson();

    // The current table; it stays valid and unchanged for the holder while
    // another thread reloads or clears.
    static std::shared_ptr<const std::vector<TGS1ApplicationIdentifier>> Table();
};
