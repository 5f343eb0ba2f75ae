/*
 * Declares a pipeline that turns an input string into an output string. TOutputTransformList holds
 * an ordered list of transforms, and TransformText of a positional or insert transform appends its
 * piece to a shared string while passing along a length offset and a map of transform pointers.
 * TIntervalTextList reuses that list for TNthOutput items and writes their texts as headers,
 * footers and intervals into a TStringObjectList. Lists hold raw pointers and are told at
 * construction whether they own them, while string lines merely refer to objects kept alive
 * elsewhere.
 */
#pragma once
// Transforms that cut and rebuild the text of output entries, the interval
// texts placed among the entries, and the whitespace reduction of merged text.
#include "import/PcreRegex.h"
#include "import/classRTTIObjectStreamer.h"
#include "import/typesXLSImport.h"

#include "platform/json/Json.h"
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

enum TTransformTextMode { ttmFixed, ttmRegEx, ttmProportional };
// Used through the set type below, so one transform can carry several manipulations at once; an
// empty set is the initial state of a transform.
enum TTransformStringManipulation { tsmNone, tsmReverse, tsmUpper, tsmLower };
using TTransformStringManipulations = TEnumSet<TTransformStringManipulation>;
enum TUserTransformType { ttUserDefined, ttCrossFerrule, ttCrossFerruleLegacy };
enum TTransformOutputMode { tomTransformed, tomOriginalAndTransformed };
enum TOutputStreamStartPosition { sspBOF, sspExact };
enum TOutputStreamEndPosition { sepEOF, sepOffSet, sepExact };

class ECellTransformException : public plat::Exception { public: using Exception::Exception; };
// Derives from ECellTransformException, so a handler for the base type also catches a rejected
// interval.
class EInvalidEveryNth : public ECellTransformException { public: using ECellTransformException::ECellTransformException; };

class TBaseTransformObject;
class TBaseOutputTransformList;
using TTransformOwnerMap = std::vector<TBaseTransformObject*>;

// A string list whose lines carry an object (not owned by the list).
class TStringObjectList : public TObjectBase {
public:
    // Text and object travel in one record, so inserting or reordering lines cannot separate an
    // entry from its object. Object stays null for plain text, and readers must allow for that.
    struct Line { QString Text; TObjectBase* Object = nullptr; };

    // Add forwards here with a null object, so a subclass that overrides this method sees both
    // kinds of addition.
    virtual int AddObject(const QString& s, TObjectBase* obj);
    int Add(const QString& s) { return AddObject(s, nullptr); }
    virtual void InsertObject(int index, const QString& s, TObjectBase* obj);
    virtual void Clear();
    int Count() const { return int(m_lines.size()); }
    // The index is not checked; the caller keeps it within 0 to Count() - 1. The result refers
    // into the vector, so adding, inserting or clearing lines can invalidate it.
    const QString& Strings(int i) const { return m_lines[size_t(i)].Text; }
    TObjectBase* Objects(int i) const { return m_lines[size_t(i)].Object; }
    // Zero and negative counts are skipped because a negative int cast to size_t becomes a huge
    // number, for which reserve would throw. Only storage is reserved; Count() does not change.
    void SetCapacity(int n) { if (n > 0) m_lines.reserve(size_t(n)); }
    QStringList ToStringList() const;
    // Gives direct access to the vector, so changes made this way bypass overrides of AddObject,
    // InsertObject and Clear.
    std::vector<Line>& Lines() { return m_lines; }
    const std::vector<Line>& Lines() const { return m_lines; }

protected:
    std::vector<Line> m_lines;
};

class TBaseTransformObject : public TObjectBase {
public:
    // Each transform class pairs its own static ClassProps with a PropClass override, so code
    // holding a base pointer gets the property class of the actual type. A subclass that leaves
    // out the override reports its parent's.
    static const TPropClass& ClassProps();
    const TPropClass* PropClass() const override { return &ClassProps(); }

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool v) { m_enabled = v; }
    virtual QString GetSummary() const = 0;

    plat::JsonObject asJSON() const;
    void fromJson(const plat::JsonObject& aJsonValue);

private:
    bool m_enabled = true;
};

class TBasePositionalTransform : public TBaseTransformObject {
public:
    static const TPropClass& ClassProps();
    const TPropClass* PropClass() const override { return &ClassProps(); }

    int TargetPos() const { return m_targetPos; }
    void SetTargetPos(int v) { m_targetPos = v; }
    // Len() goes through this virtual method, so a subclass can derive its length instead of using
    // the number stored by SetLen.
    virtual int GetLen() const { return m_len; }
    int Len() const { return GetLen(); }
    void SetLen(int v) { m_len = v; }
    QString SampleText() const { return m_sampleText; }
    void SetSampleText(const QString& v);
    const QString& RegEx() const { return m_regExText; }
    QString OriginalText() const { return m_originalText; }
    void SetOriginalText(const QString& v) { m_originalText = v; }
    TTransformStringManipulations StringManipulations() const { return m_manipulations; }
    void SetStringManipulations(TTransformStringManipulations v) { m_manipulations = v; }
    // The last segment with the manipulations applied.
    QString Text() const { return Manipulate(m_text); }
    // Keeps the text without manipulations. Text() runs Manipulate on every read, so a later
    // change of the manipulations shows at once without storing the text again, and they are not
    // applied twice. StoredText() returns the raw value.
    void SetText(const QString& v) { if (v != m_text) m_text = v; }
    QString StoredText() const { return m_text; }

    QString Manipulate(const QString& s) const;

    // Appends this transform's segment of aOriginal to aCurrent.
    virtual void TransformText(const QString& aOriginal, QString& aCurrent, TTransformTextMode aTransformTextMode,
                               int& aSegmentLenOffset, TTransformOwnerMap& ObjArray, bool aStripWhiteSpace,
                               TUserTransformType aTransformType, const TBaseOutputTransformList* aList) = 0;

    // Pattern of a sample segment (see SetSampleText).
    static QString BuildRegEx(const QString& sample);

protected:
    // Null as long as no pattern has been compiled, so test it before use. The transform keeps
    // ownership, and the pointer is good only until m_regex is replaced or the transform is
    // destroyed.
    const TPcreRegex* Compiled() const { return m_regex.get(); }
    // The segment comes by value, so it can be altered here without touching the caller's string.
    // The output, the offset and the map are references, which lets the next transform continue
    // from the state this one leaves.
    void AppendSegment(QString segment, QString& aCurrent, int& aSegmentLenOffset, TTransformOwnerMap& ObjArray,
                       bool aStripWhiteSpace);

private:
    int m_targetPos = 0;
    int m_len = 0;
    QString m_sampleText;
    QString m_regExText;
    // Being a unique_ptr, this member makes positional transforms non-copyable; duplicating one
    // means creating a new object and setting its properties.
    std::unique_ptr<TPcreRegex> m_regex;
    QString m_originalText;
    TTransformStringManipulations m_manipulations;
    QString m_text;
};

class TPositionalTransform : public TBasePositionalTransform {
public:
    static const TPropClass& ClassProps();
    const TPropClass* PropClass() const override { return &ClassProps(); }

    int StartPos() const { return m_startPos; }
    void SetStartPos(int v) { m_startPos = v; }

    QString GetSummary() const override;
    void TransformText(const QString& aOriginal, QString& aCurrent, TTransformTextMode aTransformTextMode,
                       int& aSegmentLenOffset, TTransformOwnerMap& ObjArray, bool aStripWhiteSpace,
                       TUserTransformType aTransformType, const TBaseOutputTransformList* aList) override;

    // Takes the length of the actual text and is const, so the configured start position remains
    // as it was set and can serve for inputs of different lengths.
    int AdjStartPos(int aTextLen) const;
    int AdjLen(int aTextLen) const;
    bool IsLastSegment() const;

private:
    bool PatternSegment(const QString& S, QString& segment) const;
    // Gets the whole list because the cut can depend on more than this transform, and reports the
    // position through foundPos besides returning the text.
    QString CrossFerruleSegment(const QString& S, const QString& anchor, const TBaseOutputTransformList* aList,
                                int& foundPos) const;
    int m_startPos = 0;
};

class TInsertCharacterTransform : public TBasePositionalTransform {
public:
    static const TPropClass& ClassProps();
    const TPropClass* PropClass() const override { return &ClassProps(); }

    QString GetSummary() const override;
    // The length follows the text after manipulation, and a value given to SetLen has no effect on
    // it. With a one-character text, Len() is 1 even after SetLen(4).
    int GetLen() const override { return int(Text().size()); }
    void TransformText(const QString& aOriginal, QString& aCurrent, TTransformTextMode aTransformTextMode,
                       int& aSegmentLenOffset, TTransformOwnerMap& ObjArray, bool aStripWhiteSpace,
                       TUserTransformType aTransformType, const TBaseOutputTransformList* aList) override;
};

// One interval text.
class TNthOutput : public TBaseTransformObject {
public:
    static const TPropClass& ClassProps();
    const TPropClass* PropClass() const override { return &ClassProps(); }

    QString Text() const { return m_text; }
    void SetText(const QString& v) { m_text = v; }
    int Interval() const { return m_interval; }
    void SetInterval(int v); // below 2: EInvalidEveryNth
    // Needs both the flag and an interval of at least 2. The defaults, true and 5, give true; a
    // flag of true with an interval of 1 still gives false. Read this instead of the bare flag.
    bool IntervalActive() const { return m_intervalActive && m_interval > 1; }
    void SetIntervalActive(bool v) { m_intervalActive = v; }
    TOutputStreamStartPosition StartPos() const { return m_startPos; }
    void SetStartPos(TOutputStreamStartPosition v);
    TOutputStreamEndPosition EndPos() const { return m_endPos; }
    void SetEndPos(TOutputStreamEndPosition v);
    int StartNum() const { return m_startNum; }
    void SetStartNum(int v) { m_startNum = v; }
    int EndNum() const { return m_endNum; }
    void SetEndNum(int v) { m_endNum = v; }
    bool OutputAtTop() const { return m_outputAtTop; }
    void SetOutputAtTop(bool v) { m_outputAtTop = v; }
    bool OutputAtTail() const { return m_outputAtTail; }
    void SetOutputAtTail(bool v) { m_outputAtTail = v; }

    bool IsNth(int aNextListPosition) const;
    static QString getOrdinalIndicator(int aPosition);
    QString GetSummary() const override;
    void Assign(const TNthOutput& Source);

private:
    QString m_text;
    // With these defaults a new item is active at an interval of 5, runs from sspBOF to sepEOF,
    // and has output at top and tail switched off.
    int m_interval = 5;
    bool m_intervalActive = true;
    TOutputStreamStartPosition m_startPos = sspBOF;
    TOutputStreamEndPosition m_endPos = sepEOF;
    int m_startNum = 0;
    int m_endNum = 0;
    bool m_outputAtTop = false;
    bool m_outputAtTail = false;
};

class TBaseOutputTransformList : public TObjectBase {
public:
    static const TPropClass& ClassProps();
    const TPropClass* PropClass() const override { return &ClassProps(); }

    // Ownership is fixed here for the life of the list, as no setter exists. Pass false when the
    // transforms belong to something else, which must then outlive the list's use of them.
    explicit TBaseOutputTransformList(bool aOwnsObjects = true) : m_ownsObjects(aOwnsObjects) {}
    ~TBaseOutputTransformList() override;
    // Copying is forbidden because the items are raw pointers: two owning lists with the same
    // items would each delete them.
    TBaseOutputTransformList(const TBaseOutputTransformList&) = delete;
    TBaseOutputTransformList& operator=(const TBaseOutputTransformList&) = delete;

    int Add(TBaseTransformObject* Value);
    // The overloads differ by argument type: Remove(0) picks the index version and Remove(nullptr)
    // the pointer version. Use this one when the list type must follow the change.
    int Remove(TBaseTransformObject* Value);
    int Remove(int index); // no recomputation of the list type
    // Order matters for the result: transforms append their pieces one after another, so moving an
    // item changes where its text lands in the output.
    void Move(int CurIndex, int NewIndex);
    int IndexOf(const TBaseTransformObject* Value) const;
    // The index is unchecked, and the returned pointer stays under the list's ownership rule; a
    // caller must not delete an item of an owning list.
    TBaseTransformObject* items(int index) const { return m_items[size_t(index)]; }
    int Count() const { return int(m_items.size()); }
    // Virtual so that derived lists can reset their own state too. A call made while the base
    // destructor runs reaches only this base version, since the derived part is already gone by
    // then.
    virtual void Clear();

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool v) { m_enabled = v; }
    TUserTransformType UserTransformType() const { return m_userTransformType; }
    void SetUserTransformType(TUserTransformType v) { m_userTransformType = v; }
    TTransformTextMode TransformTextMode() const { return m_transformTextMode; }
    void SetTransformTextMode(TTransformTextMode v) { m_transformTextMode = v; }
    bool CanCrossFerrule() const { return m_canCrossFerrule; }
    void SetCanCrossFerrule(bool v) { m_canCrossFerrule = v; }
    // The inline setters of this class leave this flag alone, so code that changes a setting
    // through them and wants it recorded also calls SetModified(true).
    bool Modified() const { return m_modified; }
    void SetModified(bool v) { m_modified = v; }
    const QString& SampleText() const { return m_sampleText; }

    // OriginalText of the first positional or insert transform.
    QString OriginalText() const;

protected:
    void UpdateCrossFerrule();
    std::vector<TBaseTransformObject*> m_items;

private:
    bool m_ownsObjects;
    bool m_enabled = true;
    TUserTransformType m_userTransformType = ttUserDefined;
    TTransformTextMode m_transformTextMode = ttmFixed;
    QString m_sampleText;
    bool m_canCrossFerrule = false;
    bool m_modified = false;
};

class TOutputTransformList : public TBaseOutputTransformList {
public:
    static const TPropClass& ClassProps();
    const TPropClass* PropClass() const override { return &ClassProps(); }

    explicit TOutputTransformList(bool aOwnsObjects = true) : TBaseOutputTransformList(aOwnsObjects) {}
    void Clear() override;

    QString GetOutput(const QString& aInput, int aOutputIndex, TTransformOwnerMap& ObjArray) const;
    QString GetOutput(const QString& aInput, int aOutputIndex) const;
    // The map holds plain pointers to transforms and owns nothing. Drop it before those transforms
    // are deleted, for example by clearing an owning list.
    TTransformOwnerMap GetTransformArray(const QString& aInput, int aOutputIndex, QString& strOutput) const;

    bool IndexInRange(int aIndex) const;
    // Sets both bounds back to -1, the same state a new list starts in.
    void ClearRange() { m_startOutputIndex = -1; m_endOutputIndex = -1; }

    void AddExclusion(const QString& aExclusion);
    void DeleteExclusion(int aIndex);
    void ClearExclusions() { m_exclusions.clear(); }
    int ExclusionCount() const { return int(m_exclusions.size()); }
    QString Exclusion(int index) const { return m_exclusions[index]; }
    int IndexOfExclusion(const QString& aText) const;
    // Relies on IndexOfExclusion giving a negative number for a missing text; index 0 is a valid
    // hit, hence the comparison with >= 0.
    bool Excluded(const QString& name) const { return IndexOfExclusion(name) >= 0; }
    void SetExcluded(const QString& name, bool v);

    int IndexOfPos(int aPos, const QString& aSampleText) const;

    bool StripWhitespace() const { return m_stripWhitespace; }
    void SetStripWhitespace(bool v) { m_stripWhitespace = v; }
    TTransformOutputMode OutputMode() const { return m_outputMode; }
    void SetOutputMode(TTransformOutputMode v) { m_outputMode = v; }
    int StartOutputIndex() const { return m_startOutputIndex; }
    void SetStartOutputIndex(int v) { m_startOutputIndex = v; }
    int EndOutputIndex() const { return m_endOutputIndex; }
    void SetEndOutputIndex(int v) { m_endOutputIndex = v; }

    plat::JsonObject asJSON() const;
    void fromJson(const plat::JsonObject& aJsonValue);
    QString asJsonString() const;
    // Invalid JSON loads nothing; valid JSON that is no object throws.
    void fromJsonString(const QString& aJsonString);

protected:
    // Factory hook that picks the class of an item to build from its JSON object. It is virtual so
    // that a derived list can supply its own item type, as TIntervalTextList does.
    virtual TBaseTransformObject* CreateItemFor(const plat::JsonObject& item) const;

private:
    // Gives the place of s in the sorted list and tells through found whether it is already there.
    // New exclusions must go in at this position, since adding them elsewhere would break the
    // order that lookups depend on.
    int ExclusionInsertPos(const QString& s, bool& found) const;
    QStringList m_exclusions; // sorted without regard to case
    bool m_stripWhitespace = false;
    TTransformOutputMode m_outputMode = tomTransformed;
    int m_startOutputIndex = -1;
    int m_endOutputIndex = -1;
};

// Object attached to an inserted interval text: the text's item and the entry
// count at which it was inserted (-1 header, -2 footer).
class TOutputItemTransformList : public TObjectBase {
public:
    // Starts with one item, but Items is a vector so that further texts can be recorded under the
    // same index. The items are borrowed, not owned.
    TOutputItemTransformList(TNthOutput* item, int index) : Index(index) { Items.push_back(item); }
    std::vector<TNthOutput*> Items;
    int Index;
};

using TAttachedObjects = std::vector<std::unique_ptr<TObjectBase>>;

class TIntervalTextList : public TOutputTransformList {
public:
    static const TPropClass& ClassProps();
    const TPropClass* PropClass() const override { return &ClassProps(); }

    explicit TIntervalTextList(bool aOwnsObjects = true) : TOutputTransformList(aOwnsObjects) {}

    TOutputCollisionPolicy CollisionPolicy() const { return m_collisionPolicy; }
    void SetCollisionPolicy(TOutputCollisionPolicy v) { m_collisionPolicy = v; }
    int ActiveCount() const;
    // Yields null when the item at that index is not a TNthOutput, since the inherited Add accepts
    // other transforms as well. The index itself is not checked.
    TNthOutput* NthOutput(int index) const { return dynamic_cast<TNthOutput*>(items(index)); }

    // Each returns the number of texts added. Attached objects (when
    // attachObject) are owned by aObjects; without aObjects none is attached.
    int AddHeaders(TStringObjectList& aOutput, TAttachedObjects* aObjects, bool attachObject) const;
    // aLabelIndex is passed by reference, as in AddIntervals, so a count can carry on from one
    // call to the next; the caller sets it beforehand and keeps the same variable. AddHeaders
    // takes no such counter.
    int AddFooters(TStringObjectList& aOutput, TAttachedObjects* aObjects, int& aLabelIndex, bool attachObject) const;
    int AddIntervals(TStringObjectList& aOutput, TAttachedObjects* aObjects, int& LabelIndex, bool attachObject) const;

protected:
    TBaseTransformObject* CreateItemFor(const plat::JsonObject& item) const override;

private:
    // Lines store only a raw pointer, so the object has to be kept in aObjects, and that container
    // must live as long as the lines are read. Without it there would be no owner, which is why
    // nothing is attached then.
    void Attach(TStringObjectList& aOutput, TAttachedObjects* aObjects, bool attachObject, TNthOutput* item,
                int index) const;
    TOutputCollisionPolicy m_collisionPolicy = ocpFirstIntervalOnly;
};

class TStringProcessor {
public:
    static QString ReduceString(const QString& aInput, TStringReduceOption Option);
};

int NearestPosition(const std::vector<int>& aPositions, int aTarget, double aFactor);
// Mind the edges when changing this: QRect::right() is left + width - 1, so a rectangle at x 0
// with width 10 reports 9, not 10; bottom() works the same way with the height.
bool PointInRectInclusive(const QPoint& Point, const QRect& Rect);
