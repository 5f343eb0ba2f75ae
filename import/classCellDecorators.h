/*
 * Declares the decorators and the containers that hold them. The abstract TBaseCellDecorator keeps
 * the type and the enabled flag and joins the text to the string; its two subclasses supply the
 * text for an index and a count. A TCellDecoratorList holds raw pointers that it may own, and a
 * TCellDecoratorSet owns one list for each side. ClassProps and PropClass tie the decorators and
 * the list to the property streamer.
 */
#pragma once
// Prefix and suffix decorators of an output stream: separator texts taken in
// turn, or sequences whose nth value goes with the nth entry.
#include "import/classRTTIObjectStreamer.h"
#include "import/classSequencer.h"

#include "platform/json/Json.h"
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

enum TDecoratorListType { ltPrefix, ltSuffix };

class TBaseCellDecorator : public TObjectBase {
public:
    static const TPropClass& ClassProps();
    // Virtual, so code that has only a base pointer reaches the table of the actual class.
    const TPropClass* PropClass() const override { return &ClassProps(); }

    // Text for the entry with this index; both subclasses return an empty string while disabled.
    virtual QString GetIteration(int64_t index) = 0;
    virtual int GetCount() const = 0;
    // Virtual like its setter, because TCellSequence keeps the flag in its TSeqData. m_cogged
    // means nothing there, so read the flag through Cogged() and not from the field.
    virtual bool GetCogged() const { return m_cogged; }
    virtual void SetCogged(bool v) { m_cogged = v; }
    virtual void Clear() = 0;
    virtual QString Summary() const = 0;
    virtual QString ShortSummary() const = 0;
    // Copies Cogged, DecoratorType, Enabled and, to a target of the same kind, the texts or sequence.
    virtual void AssignTo(TBaseCellDecorator* Dest) const;

    bool Cogged() const { return GetCogged(); }
    int Count() const { return GetCount(); }
    TDecoratorListType DecoratorType() const { return m_type; }
    void SetDecoratorType(TDecoratorListType v) { m_type = v; }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool v) { m_enabled = v; }

    QString AddTo(const QString& aInputString, int64_t ArrayIndex);
    plat::JsonObject asJSON() const;
    void fromJson(const plat::JsonObject& aJsonValue);

protected:
    QString CogMark() const { return Cogged() ? QStringLiteral("*") : QString(); }

private:
    bool m_cogged = false;
    TDecoratorListType m_type = ltPrefix;
    bool m_enabled = true;
};

class TCellSeparators : public TBaseCellDecorator {
public:
    static const TPropClass& ClassProps();
    const TPropClass* PropClass() const override { return &ClassProps(); }

    QString GetIteration(int64_t index) override;
    int GetCount() const override { return int(m_texts.size()); }
    void Clear() override { m_texts.clear(); }
    QString Summary() const override;
    QString ShortSummary() const override;
    void AssignTo(TBaseCellDecorator* Dest) const override;

    // Takes empty strings too, unlike AddStrings; an empty text then has its turn in the cycle.
    void Add(const QString& aValue) { m_texts << aValue; }
    void AddStrings(const QStringList& aValue);
    const QStringList& Texts() const { return m_texts; }
    QString CommaText() const;
    void SetCommaText(const QString& v);

private:
    QStringList m_texts;
};

class TCellSequence : public TBaseCellDecorator {
public:
    TCellSequence();
    static const TPropClass& ClassProps();
    const TPropClass* PropClass() const override { return &ClassProps(); }

    QString GetIteration(int64_t index) override;
    int GetCount() const override; // Range, at most the largest Integer
    bool GetCogged() const override { return m_seq.Cogged; }
    void SetCogged(bool v) override { m_seq.Cogged = v; }
    void Clear() override { m_seq.Init(); }
    QString Summary() const override;
    QString ShortSummary() const override;
    void AssignTo(TBaseCellDecorator* Dest) const override;
    void SetFrom(const TSeqData& aSource) { m_seq.SetFrom(aSource); }

    // Hands out the live data, so a caller can change the sequence in place, past the setters
    // below.
    TSeqData& SeqData() { return m_seq; }
    const TSeqData& SeqData() const { return m_seq; }

    QString StartValue() const { return m_seq.FStart; }
    void SetStartValue(const QString& v) { m_seq.FStart = v; }
    QString EndValue() const { return m_seq.FEnd; }
    void SetEndValue(const QString& v) { m_seq.FEnd = v; }
    int StepBy() const { return m_seq.FStep; }
    // Goes through SetnStep, and only for a new value, where the setters around it write their
    // field directly.
    void SetStepBy(int v) { if (v != m_seq.FStep) m_seq.SetnStep(v); }
    int RepeatCount() const { return m_seq.FRepeat; }
    void SetRepeatCount(int v) { m_seq.FRepeat = v; }
    QString Prefix() const { return m_seq.sPrefix; }
    void SetPrefix(const QString& v) { m_seq.sPrefix = v; }
    QString Suffix() const { return m_seq.sSuffix; }
    void SetSuffix(const QString& v) { m_seq.sSuffix = v; }
    bool FrontFill() const { return m_seq.fFrontFill; }
    void SetFrontFill(bool v) { m_seq.fFrontFill = v; }
    int nMod() const { return m_seq.nMod; }
    void SetnMod(int v) { m_seq.nMod = v; }
    int nBase() const { return m_seq.nBase; }
    void SetnBase(int v) { m_seq.nBase = v; }

private:
    TSeqData m_seq;
};

// Not copyable, since two owning lists with the same pointers would both delete them.
class TCellDecoratorList : public TObjectBase {
public:
    static const TPropClass& ClassProps();
    const TPropClass* PropClass() const override { return &ClassProps(); }

    explicit TCellDecoratorList(bool OwnsObjects = true) : m_ownsObjects(OwnsObjects) {}
    // Clear frees the items only in an owning list, so the destructor is right for both kinds.
    ~TCellDecoratorList() override { Clear(); }
    TCellDecoratorList(const TCellDecoratorList&) = delete;
    TCellDecoratorList& operator=(const TCellDecoratorList&) = delete;

    int Add(TBaseCellDecorator* aDecorator);
    void Remove(TBaseCellDecorator* aDecorator);
    void Move(int CurIndex, int NewIndex);
    int IndexOf(const TBaseCellDecorator* aCellDecorator) const;
    // The index is not checked; it has to lie between 0 and Count() - 1.
    TBaseCellDecorator* items(int index) const { return m_items[size_t(index)]; }
    int Count() const { return int(m_items.size()); }
    void Clear();

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool v) { m_enabled = v; }
    TDecoratorListType ListType() const { return m_listType; }
    void SetListType(TDecoratorListType v);

    QString AddTo(const QString& aInputString, int64_t ArrayIndex) const;
    int MaxRangeCount();
    int MeanCount() const;

    plat::JsonObject AsJson() const;
    // Throws EJsonLoadException when the value is no object.
    void fromJson(const plat::JsonValue& aJsonValue);

private:
    // Deleted by Remove and Clear when m_ownsObjects is set, otherwise left to the caller.
    std::vector<TBaseCellDecorator*> m_items;
    bool m_ownsObjects;
    // Off at first, unlike the flag of a single decorator, which starts on.
    bool m_enabled = false;
    TDecoratorListType m_listType = ltPrefix;
    int m_maxCogged = 0;
};

class TCellDecoratorSet : public TObjectBase {
public:
    explicit TCellDecoratorSet(TXLSNotifyEvent aOnChangeHandler = {});

    // The set keeps the ownership. Switch exchanges the two lists, so a pointer has to be fetched
    // again after it.
    TCellDecoratorList* Prefixes() const { return m_prefixes.get(); }
    TCellDecoratorList* Suffixes() const { return m_suffixes.get(); }
    void Clear();
    bool CanSwitch() const;
    void Switch();
    // Within this class only Switch calls it; editing a list through Prefixes or Suffixes does
    // not.
    TXLSNotifyEvent OnChange;

    plat::JsonObject AsJson() const;
    void fromJson(const plat::JsonValue& aJsonValue);

private:
    std::unique_ptr<TCellDecoratorList> m_prefixes;
    std::unique_ptr<TCellDecoratorList> m_suffixes;
};

// The class library's comma text: items with blanks, commas or quotes quoted.
QString StringsToCommaText(const QStringList& list);
// Reverses StringsToCommaText, and also accepts items that are parted by blanks alone.
QStringList CommaTextToStrings(const QString& text);
