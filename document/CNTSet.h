#pragma once
// Counters and their wheels: the running values of a job's data lines.
// A counter's n-th value combines one cog of every wheel, the first wheel
// turning fastest (mixed radix). Symbol, picture and date wheels hold one
// object that stands for all their values.
#include "foundation/BaseControl.h"
#include "platform/rtl/Exception.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TSymObject;
class TPicObject;
class TDateObject;
class TGS1BuildData;
class TGS1JobCollection;
namespace plat {
class Canvas;
}

// Stems of new counter and wheel names ("Series", "Data Entry"), set by the
// main window at start-up from the machine-wide settings.
QString& CounterNamePrefix();
QString& WheelNamePrefix();

// The number of values of a counter does not fit in 32 bits. Raised by
// CounterCount so that no caller mistakes an overflow for a count.
class ECounterOverflow : public plat::Exception {
public:
    using plat::Exception::Exception;
};

// Size of a picture of the graphic pool (the pool's default picture when the
// file is missing); registered by the graphic pool. False: no size known.
using TPictureSizeFn = std::function<bool(const QString& fileName, int& width, int& height)>;
void SetCounterPictureSizeProvider(TPictureSizeFn fn);

// The cogs of a wheel: one value per cog, in order. A list set from its
// comma text (as every wheel of a job being read is) keeps that text and
// splits it the first time the values are asked for: a job holds thousands
// of values that a load, a save of an unchanged wheel aside, never looks at.
// Reading is safe from several threads at once; changing is not, as with a
// QStringList.
class TCogList {
public:
    TCogList() = default;
    TCogList(const QStringList& list) : m_list(list) {}
    TCogList(const TCogList& other) : m_list(other.list()) {}
    TCogList& operator=(const TCogList& other);
    TCogList& operator=(const QStringList& list);
    TCogList& operator=(QStringList&& list);

    // Off: the text is split at once (the plain path, for comparison).
    static bool& Deferred();

    // The values of a comma text, split now or when first asked for.
    void setCommaText(const QString& text);
    void clear();

    const QStringList& list() const { return m_pending.load(std::memory_order_acquire) ? split() : m_list; }
    operator const QStringList&() const { return list(); }
    qsizetype size() const { return list().size(); }
    qsizetype count() const { return size(); }
    bool isEmpty() const { return list().isEmpty(); }
    bool empty() const { return isEmpty(); }
    const QString& at(qsizetype i) const { return list().at(i); }
    const QString& operator[](qsizetype i) const { return list()[i]; }
    QStringList::const_iterator begin() const { return list().cbegin(); }
    QStringList::const_iterator end() const { return list().cend(); }
    QString join(QChar separator) const { return list().join(separator); }
    bool contains(const QString& s) const { return list().contains(s); }
    qsizetype indexOf(const QString& s) const { return list().indexOf(s); }
    bool operator==(const QStringList& other) const { return list() == other; }
    bool operator==(const TCogList& other) const { return list() == other.list(); }
    // True while the text has not been split.
    bool isDeferred() const { return m_pending.load(std::memory_order_acquire); }

private:
    const QStringList& split() const;

    mutable QStringList m_list;
    mutable QString m_text;
    mutable std::atomic<bool> m_pending{false};
    mutable std::mutex m_splitting;
};

class TWheel : public TNamedControl {
    PLAT_CLASS(TWheel, TNamedControl)
public:
    explicit TWheel(plat::Component* AOwner);
    ~TWheel() override;

    bool FAltered = false;
    int32_t FPosition = 0;
    TCogList Cogs;
    plat::Component* myField = nullptr; // not owned

    int CogCount() const { return int(Cogs.size()); }
    // '' without cogs; else the cog at |AValue| mod count.
    QString GetString(int64_t AValue) const;

    // GS1 data per cog (not owned; kept parallel to Cogs).
    TGS1BuildData* GetGS1Data(int64_t index) const;
    QString GetGS1String(int64_t AValue) const;
    bool HasGS1Data() const;
    void ClearGS1Data();
    // data[i] belongs to cog i; entries beyond the cogs are dropped.
    void AttachGS1Data(const std::vector<TGS1BuildData*>& data);
    // The collection's data of the named counter, cog by cog (none without a
    // collection). An empty collection leaves the cogs unsplit.
    void AttachGS1From(const TGS1JobCollection* collection, const QString& counterName);

    // The object of a symbol, picture or date wheel.
    bool HasObject() const { return FSym || FPic || FDat; }
    TSymObject* GetSymObj() const { return FSym.get(); }
    TPicObject* GetImgObj() const { return FPic.get(); }
    TDateObject* GetDatObj() const { return FDat.get(); }
    void SetSymObj(const TSymObject* Value);
    void SetImgObj(const TPicObject* Value);
    void SetDatObj(const TDateObject* Value);
    void UnSetObject();

    QString GetCommaText() const;
    void SetCommaText(const QString& Value);

    bool Clear();
    void Copy(const TWheel& src);
    TWheel* Clone() const;

    // Measuring for field and column sizes.
    QString GetMaxString(plat::Canvas& aCanvas, int& pxWidth) const;
    QString GetMinString(plat::Canvas& aCanvas, int& pxWidth) const;
    int GetMaxStringLength() const;
    QString GetWidestString() const;

    bool GetAltered() const { return FAltered; }
    void SetAltered(bool v) { FAltered = v; }

    void Dump(const QString& caption, bool bPerform) override;

    // The sample moment a date wheel is measured with.
    static double SampleDate();

private:
    void markAltered();
    // Published symbol, picture and date properties.
    QString symFont() const;
    void setSymFont(const QString& v);
    int symCSet() const;
    void setSymCSet(int v);
    QChar symbol() const;
    void setSymbol(QChar v);
    int symSize() const;
    void setSymSize(int v);
    bool symBold() const;
    void setSymBold(bool v);
    bool symItalic() const;
    void setSymItalic(bool v);
    bool symULine() const;
    void setSymULine(bool v);
    bool symStrike() const;
    void setSymStrike(bool v);
    QString imageName() const;
    void setImageName(const QString& v);
    QString dateForm() const;
    void setDateForm(const QString& v);

    std::unique_ptr<TSymObject> FSym;
    std::unique_ptr<TPicObject> FPic;
    std::unique_ptr<TDateObject> FDat;
    std::vector<TGS1BuildData*> FCogData;
};

// Walks the values of a counter from a start index one by one without
// dividing by every wheel again: one digit per wheel, carried like an
// odometer. Memory is one integer per wheel whatever the counter's size.
class TCounterCursor;

class TCounter : public TNamedControl {
    PLAT_CLASS(TCounter, TNamedControl)
public:
    explicit TCounter(plat::Component* AOwner);
    ~TCounter() override;

    bool FAltered = false;

    int WheelCount() const { return int(fWheels.size()); }
    TWheel* getWheel(int index) const;
    TWheel* getWheelByPos(int position) const;
    TWheel* GetWheelByUserName(const QString& AUserName) const;
    int GetWheelPosition(const QString& AWheelName) const;
    // The named wheel's object (at most one kind is set); all null when
    // there is no such wheel or it has no object.
    struct TWheelObject {
        TSymObject* sym = nullptr;
        TPicObject* pic = nullptr;
        TDateObject* dat = nullptr;
        explicit operator bool() const { return sym || pic || dat; }
    };
    TWheelObject GetObject(const QString& AWheelName) const;

    QString GetWheelUniqueUserName(const QString& AUserName) const;
    TWheel* MakeNewWheel(const QString& AName);
    bool DestroyWheel(const QString& AName);
    bool ClearWheel(const QString& AName);
    bool MoveWheelFromTo(int FromPos, int ToPos);
    void UpdateWheelPositions();
    void GetWheelNames(QStringList& AStringList) const;

    // Value text of index AValue (first wheel first); produced from the index
    // alone, so any value of a huge counter costs one pass over the wheels.
    QString GetString(int64_t AValue) const;
    QString GetWheelString(const QString& AWheelName, int64_t AValue, bool fromObj) const;
    // Product of the cog counts of the wheels with cogs; 1 for object wheels
    // only, 0 for none. Raises ECounterOverflow beyond 32 bits.
    int32_t CounterCount() const;
    // The same without the 32-bit limit: false when even 63 bits overflow.
    bool CounterCount64(int64_t& count) const;

    QString GetMaxString(plat::Canvas& aCanvas, int& pxWidth) const;
    QString GetMinString(plat::Canvas& aCanvas, int& pxWidth) const;
    int GetMaxStringLength() const;
    QString GetWidestString() const;
    int GetGraphicWidth(int iWidth, int iHeight) const;

    void Copy(const TCounter& src);

    bool GetAltered();
    void SetAltered(bool Value);

    void UnDump() override {}
    void Dump(const QString&, bool) override {}

    const std::vector<TWheel*>& Wheels() const { return fWheels; }

protected:
    void defineProperties(plat::Filer& filer) override;
    void loaded() override;

private:
    std::vector<TWheel*> fWheels; // in counter order; the wheels are child nodes
};

class TCounterCursor {
public:
    TCounterCursor(const TCounter& counter, int64_t start = 0);
    int64_t Index() const { return FIndex; }
    QString Text() const;
    void Next();

private:
    void seek(int64_t index);
    const TCounter* FCounter;
    std::vector<int64_t> FDigits; // signed: a negative start keeps its signs
    int64_t FIndex = 0;
};

class TCounterSet : public TNamedControl {
    PLAT_CLASS(TCounterSet, TNamedControl)
public:
    explicit TCounterSet(plat::Component* AOwner);
    ~TCounterSet() override;

    bool FAltered = false;

    int NumOfCounters() const;
    TCounter* getCounter(int index) const;
    TCounter* GetCounterByUserName(const QString& AUserName) const;
    int IndexOfUserName(const QString& AUserName) const;
    QString GetCounterUniqueUserName(const QString& AUserName) const;
    TCounter* MakeNewCounter(const QString& AName);
    void destroyCounter(const QString& AName);
    void destroyCounterWheel(const QString& aCounterName, const QString& AWheelName);
    bool ClearCounterWheel(const QString& aCounterName, const QString& AWheelName);

    QString GetCounterString(const QString& aCounterName, int64_t AValue) const;
    QString GetCounterWheelstring(const QString& aCounterName, const QString& AWheelName, int64_t AValue) const;
    // Raise ECounterOverflow like TCounter::CounterCount.
    int32_t CounterCount(const QString& aCounterName) const;
    int32_t CounterSetCount() const;

    // objects: the counter of each name when includeObjects.
    void GetCounterNames(QStringList& AStringList, bool AIncludeObjects = false,
                         std::vector<TCounter*>* objects = nullptr) const;
    void GetWheelNames(const QString& aCounterName, QStringList& AStringList) const;
    int TotalNumOfWheels() const;
    int GetGraphicWidth(const QString& aCounterName, int iWidth, int iHeight) const;

    bool GetAltered();
    void SetAltered(bool Value);

    void UnDump() override {}
    void Dump(const QString&, bool) override {}

protected:
    void loaded() override;
};
