#include "document/CNTSet.h"

#include "barcodes/FldObjData.h"
#include "barcodes/SymbolsClass.h"
#include "barcodes/classGS1Data.h"
#include "foundation/FieldDefs.h"
#include "platform/gdi/Canvas.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ComponentStream.h"

#include <QFileInfo>
#include <algorithm>
#include <cstdlib>
#include <limits>

QString& CounterNamePrefix()
{
    static QString prefix = QStringLiteral("Series");
    return prefix;
}

QString& WheelNamePrefix()
{
    static QString prefix = QStringLiteral("Data Entry");
    return prefix;
}

namespace {

TPictureSizeFn& pictureSizeProvider()
{
    static TPictureSizeFn fn;
    return fn;
}

bool sameNameLocale(const QString& a, const QString& b) { return a.toUpper() == b.toUpper(); }

bool sameNameAscii(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        QChar x = a[i], y = b[i];
        if (x.unicode() < 128)
            x = QChar(QChar::toUpper(x.unicode()));
        if (y.unicode() < 128)
            y = QChar(QChar::toUpper(y.unicode()));
        if (x != y)
            return false;
    }
    return true;
}

QString stripTrailingDigits(QString s)
{
    while (!s.isEmpty() && s.back().isDigit())
        s.chop(1);
    return s;
}

// |v| mod c for any 64-bit v (the magnitude of INT64_MIN does not fit).
int64_t absMod(int64_t v, int64_t c)
{
    int64_t r = v % c;
    return r < 0 ? -r : r;
}

} // namespace

void SetCounterPictureSizeProvider(TPictureSizeFn fn) { pictureSizeProvider() = std::move(fn); }

// ---------------------------------------------------------------- TCogList

bool& TCogList::Deferred()
{
    static bool on = true;
    return on;
}

TCogList& TCogList::operator=(const TCogList& other)
{
    if (this != &other)
        *this = other.list();
    return *this;
}

TCogList& TCogList::operator=(const QStringList& list)
{
    m_list = list;
    m_text.clear();
    m_pending.store(false, std::memory_order_release);
    return *this;
}

TCogList& TCogList::operator=(QStringList&& list)
{
    m_list = std::move(list);
    m_text.clear();
    m_pending.store(false, std::memory_order_release);
    return *this;
}

void TCogList::setCommaText(const QString& text)
{
    if (!Deferred()) {
        *this = plat::ParseCommaText(text);
        return;
    }
    m_list.clear();
    m_text = text;
    m_pending.store(true, std::memory_order_release);
}

void TCogList::clear() { *this = QStringList(); }

const QStringList& TCogList::split() const
{
    const std::lock_guard<std::mutex> lock(m_splitting);
    if (m_pending.load(std::memory_order_relaxed)) {
        m_list = plat::ParseCommaText(m_text);
        m_text.clear();
        m_pending.store(false, std::memory_order_release);
    }
    return m_list;
}

// ---------------------------------------------------------------- TWheel

PLAT_DEFINE_CLASS(TWheel)

void TWheel::declareProperties(plat::PropertyTable<TWheel>& p)
{
    p.string("CommaText", &TWheel::GetCommaText, &TWheel::SetCommaText);
    p.integer("Position", &TWheel::FPosition);
    p.string("SymFont", &TWheel::symFont, &TWheel::setSymFont);
    p.integer("SymCSet", &TWheel::symCSet, &TWheel::setSymCSet);
    p.character("Symbol", &TWheel::symbol, &TWheel::setSymbol);
    p.integer("Size", &TWheel::symSize, &TWheel::setSymSize);
    p.boolean("Bold", &TWheel::symBold, &TWheel::setSymBold);
    p.boolean("Italic", &TWheel::symItalic, &TWheel::setSymItalic);
    p.boolean("ULine", &TWheel::symULine, &TWheel::setSymULine);
    p.boolean("Strike", &TWheel::symStrike, &TWheel::setSymStrike);
    p.string("ImageName", &TWheel::imageName, &TWheel::setImageName);
    p.string("DateForm", &TWheel::dateForm, &TWheel::setDateForm);
}

TWheel::TWheel(plat::Component* AOwner) : TNamedControl(AOwner) {}

TWheel::~TWheel()
{
    try {
        Cogs.clear();
        FCogData.clear();
        UnSetObject();
    } catch (const std::exception& e) {
        LogError(101, QStringLiteral("Exception destroying Wheel: ") + QString::fromLocal8Bit(e.what()));
    }
}

void TWheel::markAltered()
{
    if (!isLoading())
        FAltered = true;
}

QString TWheel::GetString(int64_t AValue) const
{
    const QStringList& cogs = Cogs.list();
    if (cogs.isEmpty())
        return QString();
    return cogs.at(qsizetype(absMod(AValue, cogs.size())));
}

TGS1BuildData* TWheel::GetGS1Data(int64_t index) const
{
    if (FCogData.empty() || Cogs.isEmpty())
        return nullptr;
    const auto i = size_t(absMod(index, Cogs.size()));
    return i < FCogData.size() ? FCogData[i] : nullptr;
}

QString TWheel::GetGS1String(int64_t AValue) const
{
    TGS1BuildData* d = GetGS1Data(AValue);
    return d ? d->BarCodeData() : QString();
}

bool TWheel::HasGS1Data() const
{
    return std::any_of(FCogData.begin(), FCogData.end(), [](TGS1BuildData* d) { return d != nullptr; });
}

void TWheel::ClearGS1Data() { FCogData.clear(); }

void TWheel::AttachGS1Data(const std::vector<TGS1BuildData*>& data)
{
    FCogData.assign(data.begin(), data.begin() + std::min<qsizetype>(qsizetype(data.size()), Cogs.size()));
}

void TWheel::AttachGS1From(const TGS1JobCollection* collection, const QString& counterName)
{
    // No data: every cog would get none, which is what no list means too.
    if (!collection || collection->Count() == 0)
        FCogData.clear();
    else
        AttachGS1Data(collection->toStringList(CogCount(), counterName));
}

void TWheel::UnSetObject()
{
    FSym.reset();
    FPic.reset();
    FDat.reset();
}

void TWheel::SetSymObj(const TSymObject* Value)
{
    UnSetObject();
    if (Value)
        FSym = Value->Clone();
}

void TWheel::SetImgObj(const TPicObject* Value)
{
    UnSetObject();
    if (Value)
        FPic = Value->Clone();
}

void TWheel::SetDatObj(const TDateObject* Value)
{
    UnSetObject();
    if (Value)
        FDat = Value->Clone();
}

QString TWheel::GetCommaText() const { return plat::GetCommaText(Cogs); }

void TWheel::SetCommaText(const QString& Value)
{
    FCogData.clear();
    Cogs.setCommaText(Value);
    markAltered();
}

bool TWheel::Clear()
{
    Cogs.clear();
    FCogData.clear();
    markAltered();
    return true;
}

void TWheel::Copy(const TWheel& src)
{
    if (src.FSym)
        SetSymObj(src.FSym.get());
    else if (src.FPic)
        SetImgObj(src.FPic.get());
    else if (src.FDat)
        SetDatObj(src.FDat.get());
    else
        UnSetObject();
    FUserName = src.FUserName;
    SetCommaText(src.GetCommaText());
    FPosition = src.FPosition;
    FAltered = true;
}

TWheel* TWheel::Clone() const
{
    auto* w = new TWheel(owner());
    w->Copy(*this);
    return w;
}

double TWheel::SampleDate() { return plat::EncodeDateTime(2022, 12, 28, 22, 28, 28, 28); }

QString TWheel::GetMaxString(plat::Canvas& aCanvas, int& pxWidth) const
{
    const plat::Font keep = aCanvas.font;
    QString text;
    if (FPic) {
        text = QStringLiteral("@");
        pxWidth = aCanvas.TextWidth(text);
    }
    if (FSym) {
        text = QString(FSym->Symbol());
        aCanvas.font.Name = FSym->Name();
        aCanvas.font.Style = (FSym->Bold() ? plat::fsBold : 0u) | (FSym->Italic() ? plat::fsItalic : 0u) |
                             (FSym->ULine() ? plat::fsUnderline : 0u) | (FSym->Strike() ? plat::fsStrikeOut : 0u);
        aCanvas.font.SetSize(FSym->Size());
        pxWidth = aCanvas.TextWidth(text);
    } else if (FDat) {
        text = plat::FormatDateTime(FDat->DateForm(), SampleDate());
        pxWidth = aCanvas.TextWidth(text);
    } else if (!Cogs.isEmpty()) {
        int best = -1;
        for (const QString& c : Cogs) {
            const int w = aCanvas.TextWidth(c);
            if (w > best) {
                best = w;
                text = c;
            }
        }
        pxWidth = best;
    }
    aCanvas.font = keep;
    return text;
}

QString TWheel::GetMinString(plat::Canvas& aCanvas, int& pxWidth) const
{
    const plat::Font keep = aCanvas.font;
    QString text;
    if (FPic || FSym) {
        text = QStringLiteral(" ");
        pxWidth = aCanvas.TextWidth(text);
    } else if (FDat) {
        text = plat::FormatDateTime(FDat->DateForm(), plat::Now());
        pxWidth = aCanvas.TextWidth(text);
    } else if (!Cogs.isEmpty()) {
        int best = std::numeric_limits<int>::max();
        for (const QString& c : Cogs) {
            const int w = aCanvas.TextWidth(c);
            if (w < best) {
                best = w;
                text = c;
            }
        }
        pxWidth = best;
    }
    aCanvas.font = keep;
    return text;
}

int TWheel::GetMaxStringLength() const
{
    if (FPic)
        return 1;
    if (FDat)
        return int(plat::FormatDateTime(FDat->DateForm(), SampleDate()).size());
    if (FSym)
        return 0;
    int n = 0;
    for (const QString& c : Cogs)
        n = std::max(n, int(c.size()));
    return n;
}

QString TWheel::GetWidestString() const
{
    if (FDat)
        return plat::FormatDateTime(FDat->DateForm(), SampleDate());
    if (FPic)
        return QString();
    QString best;
    for (const QString& c : Cogs)
        if (c.size() > best.size())
            best = c;
    return best;
}

void TWheel::Dump(const QString&, bool) {}

QString TWheel::symFont() const { return FSym ? FSym->Name() : QString(); }

void TWheel::setSymFont(const QString& v)
{
    if (v.isEmpty())
        return;
    UnSetObject();
    FSym = std::make_unique<TSymObject>(v);
}

int TWheel::symCSet() const { return FSym ? FSym->Charset() : 0; }
void TWheel::setSymCSet(int v)
{
    if (FSym)
        FSym->SetCharset(v);
}
QChar TWheel::symbol() const { return FSym ? FSym->Symbol() : QChar(); }
void TWheel::setSymbol(QChar v)
{
    if (FSym)
        FSym->SetSymbol(v);
}
int TWheel::symSize() const { return FSym ? FSym->Size() : 0; }
void TWheel::setSymSize(int v)
{
    if (FSym)
        FSym->SetSize(v);
}
bool TWheel::symBold() const { return FSym && FSym->Bold(); }
void TWheel::setSymBold(bool v)
{
    if (FSym)
        FSym->SetBold(v);
}
bool TWheel::symItalic() const { return FSym && FSym->Italic(); }
void TWheel::setSymItalic(bool v)
{
    if (FSym)
        FSym->SetItalic(v);
}
bool TWheel::symULine() const { return FSym && FSym->ULine(); }
void TWheel::setSymULine(bool v)
{
    if (FSym)
        FSym->SetULine(v);
}
bool TWheel::symStrike() const { return FSym && FSym->Strike(); }
void TWheel::setSymStrike(bool v)
{
    if (FSym)
        FSym->SetStrike(v);
}

QString TWheel::imageName() const { return FPic ? FPic->FileName() : QString(); }
void TWheel::setImageName(const QString& v)
{
    if (v.isEmpty())
        return;
    UnSetObject();
    FPic = std::make_unique<TPicObject>();
    FPic->SetFileName(v);
}

QString TWheel::dateForm() const { return FDat ? FDat->DateForm() : QString(); }
void TWheel::setDateForm(const QString& v)
{
    if (v.isEmpty())
        return;
    UnSetObject();
    FDat = std::make_unique<TDateObject>();
    FDat->SetDateForm(v);
}

// ---------------------------------------------------------------- TCounter

PLAT_DEFINE_CLASS(TCounter)

void TCounter::declareProperties(plat::PropertyTable<TCounter>&) {}

TCounter::TCounter(plat::Component* AOwner) : TNamedControl(AOwner) {}

TCounter::~TCounter() { fWheels.clear(); }

void TCounter::defineProperties(plat::Filer& filer)
{
    // Old files carry a barcode setting on counters; it is read and dropped.
    filer.defineProperty(QStringLiteral("BarCode"), [](plat::Reader& r) { r.skipValue(); }, nullptr, false);
}

TWheel* TCounter::getWheel(int index) const
{
    return index >= 0 && index < WheelCount() ? fWheels[size_t(index)] : nullptr;
}

TWheel* TCounter::getWheelByPos(int position) const
{
    for (TWheel* w : fWheels)
        if (w->FPosition == position)
            return w;
    return nullptr;
}

TWheel* TCounter::GetWheelByUserName(const QString& AUserName) const
{
    for (TWheel* w : fWheels)
        if (sameNameLocale(w->UserName(), AUserName))
            return w;
    return nullptr;
}

int TCounter::GetWheelPosition(const QString& AWheelName) const
{
    TWheel* w = GetWheelByUserName(AWheelName);
    return w ? w->FPosition : -1;
}

TCounter::TWheelObject TCounter::GetObject(const QString& AWheelName) const
{
    TWheelObject o;
    if (TWheel* w = GetWheelByUserName(AWheelName)) {
        o.sym = w->GetSymObj();
        o.pic = w->GetImgObj();
        o.dat = w->GetDatObj();
    }
    return o;
}

QString TCounter::GetWheelUniqueUserName(const QString& AUserName) const
{
    if (!AUserName.isEmpty() && !GetWheelByUserName(AUserName))
        return AUserName;
    QString stem = stripTrailingDigits(AUserName);
    if (stem.isEmpty())
        stem = WheelNamePrefix();
    for (int n = 1;; ++n) {
        const QString name = stem + QString::number(n);
        if (!GetWheelByUserName(name))
            return name;
    }
}

TWheel* TCounter::MakeNewWheel(const QString& AName)
{
    const QString name = GetWheelUniqueUserName(AName);
    auto* w = new TWheel(owner());
    w->FUserName = name;
    w->setParent(this);
    w->FPosition = WheelCount();
    fWheels.push_back(w);
    FAltered = true;
    return w;
}

void TCounter::UpdateWheelPositions()
{
    for (size_t i = 0; i < fWheels.size(); ++i) {
        fWheels[i]->FPosition = int32_t(i);
        fWheels[i]->FUserName = WheelNamePrefix() + QString::number(i + 1);
    }
}

bool TCounter::DestroyWheel(const QString& AName)
{
    TWheel* w = GetWheelByUserName(AName);
    if (!w)
        return false;
    fWheels.erase(std::find(fWheels.begin(), fWheels.end(), w));
    delete w;
    UpdateWheelPositions();
    FAltered = true;
    return true;
}

bool TCounter::ClearWheel(const QString& AName)
{
    TWheel* w = GetWheelByUserName(AName);
    return w ? w->Clear() : false;
}

bool TCounter::MoveWheelFromTo(int FromPos, int ToPos)
{
    if (FromPos < 0 || FromPos >= WheelCount())
        return false;
    ToPos = std::clamp(ToPos, 0, WheelCount() - 1);
    TWheel* w = fWheels[size_t(FromPos)];
    fWheels.erase(fWheels.begin() + FromPos);
    fWheels.insert(fWheels.begin() + ToPos, w);
    FAltered = true;
    UpdateWheelPositions();
    return true;
}

void TCounter::GetWheelNames(QStringList& AStringList) const
{
    AStringList.clear();
    for (TWheel* w : fWheels)
        AStringList << w->UserName();
}

QString TCounter::GetString(int64_t AValue) const
{
    QString text;
    int64_t v = AValue;
    for (TWheel* w : fWheels) {
        text += w->GetString(v);
        v /= std::max(1, w->CogCount());
    }
    return text;
}

QString TCounter::GetWheelString(const QString& AWheelName, int64_t AValue, bool fromObj) const
{
    if (AValue < 0)
        return QString();
    int64_t v = AValue;
    for (TWheel* w : fWheels) {
        if (w->UserName() == AWheelName)
            return fromObj ? w->GetGS1String(v) : w->GetString(v);
        v /= std::max(1, w->CogCount());
    }
    return QString();
}

bool TCounter::CounterCount64(int64_t& count) const
{
    count = 0;
    for (TWheel* w : fWheels) {
        const int64_t c = w->CogCount();
        if (c > 0) {
            if (count == 0)
                count = c;
            else if (count > std::numeric_limits<int64_t>::max() / c)
                return false;
            else
                count *= c;
        } else if (count == 0 && w->HasObject()) {
            count = 1;
        }
    }
    return true;
}

int32_t TCounter::CounterCount() const
{
    int64_t n = 0;
    if (!CounterCount64(n) || n > std::numeric_limits<int32_t>::max())
        throw ECounterOverflow(plat::Format(QStringLiteral("The counter \"%s\" has too many values (more than %d)"),
                                            UserName(), std::numeric_limits<int32_t>::max()));
    return int32_t(n);
}

QString TCounter::GetMaxString(plat::Canvas& aCanvas, int& pxWidth) const
{
    QString text;
    pxWidth = 0;
    for (auto it = fWheels.rbegin(); it != fWheels.rend(); ++it) {
        int w = 0;
        text += (*it)->GetMaxString(aCanvas, w);
        pxWidth += w;
    }
    return text;
}

QString TCounter::GetMinString(plat::Canvas& aCanvas, int& pxWidth) const
{
    QString text;
    pxWidth = 0;
    for (auto it = fWheels.rbegin(); it != fWheels.rend(); ++it) {
        int w = 0;
        text += (*it)->GetMinString(aCanvas, w);
        pxWidth += w;
    }
    return text;
}

int TCounter::GetMaxStringLength() const
{
    int n = 0;
    for (TWheel* w : fWheels)
        n += w->GetMaxStringLength();
    return n;
}

QString TCounter::GetWidestString() const
{
    QString text;
    for (auto it = fWheels.rbegin(); it != fWheels.rend(); ++it)
        text += (*it)->GetWidestString();
    return text;
}

int TCounter::GetGraphicWidth(int iWidth, int iHeight) const
{
    int total = 0;
    for (TWheel* w : fWheels) {
        TPicObject* pic = w->GetImgObj();
        if (!pic || !pictureSizeProvider())
            continue;
        int pw = 0, ph = 0;
        if (!pictureSizeProvider()(pic->FileName(), pw, ph) || pw <= 0 || ph <= 0)
            continue; // an empty picture has no scale
        double s = double(iHeight) / ph;
        if (pw * s > iWidth)
            s = double(iWidth) / pw;
        total += int(pw * s);
    }
    return total;
}

void TCounter::Copy(const TCounter& src)
{
    for (TWheel* w : fWheels)
        delete w;
    fWheels.clear();
    for (TWheel* sw : src.fWheels) {
        TWheel* w = MakeNewWheel(sw->UserName());
        w->Copy(*sw);
    }
    FAltered = true;
}

bool TCounter::GetAltered()
{
    if (!FAltered)
        for (TWheel* w : fWheels)
            if (w->GetAltered()) {
                FAltered = true;
                break;
            }
    return FAltered;
}

void TCounter::SetAltered(bool Value)
{
    FAltered = Value;
    if (!Value)
        for (TWheel* w : fWheels)
            w->SetAltered(false);
}

void TCounter::loaded()
{
    TNamedControl::loaded();
    std::vector<TWheel*> children;
    for (int i = 0; i < controlCount(); ++i)
        if (auto* w = dynamic_cast<TWheel*>(control(i)))
            children.push_back(w);
    fWheels.clear();
    // Ordered by position; wheels beyond a gap stay children but are not used.
    for (int pos = 0;; ++pos) {
        auto it = std::find_if(children.begin(), children.end(), [pos](TWheel* w) { return w->FPosition == pos; });
        if (it == children.end())
            break;
        fWheels.push_back(*it);
        (*it)->AttachGS1From(&GS1JobCollection(), UserName());
    }
}

// ---------------------------------------------------------------- TCounterCursor

TCounterCursor::TCounterCursor(const TCounter& counter, int64_t start) : FCounter(&counter) { seek(start); }

void TCounterCursor::seek(int64_t start)
{
    FIndex = start;
    FDigits.clear();
    int64_t v = start;
    for (TWheel* w : FCounter->Wheels()) {
        const int c = w->CogCount();
        FDigits.push_back(c > 0 ? v % c : 0);
        v /= std::max(1, c);
    }
}

QString TCounterCursor::Text() const
{
    QString text;
    const auto& wheels = FCounter->Wheels();
    for (size_t i = 0; i < wheels.size(); ++i)
        if (wheels[i]->CogCount() > 0)
            text += wheels[i]->Cogs.list().at(qsizetype(std::llabs(FDigits[i])));
    return text;
}

void TCounterCursor::Next()
{
    ++FIndex;
    if (FIndex <= 0) {
        // Counting up through negative indexes: recompute (rare).
        seek(FIndex);
        return;
    }
    const auto& wheels = FCounter->Wheels();
    for (size_t i = 0; i < wheels.size(); ++i) {
        const int c = wheels[i]->CogCount();
        if (c == 0)
            continue;
        if (++FDigits[i] < c)
            return;
        FDigits[i] = 0;
    }
}

// ---------------------------------------------------------------- TCounterSet

PLAT_DEFINE_CLASS(TCounterSet)

void TCounterSet::declareProperties(plat::PropertyTable<TCounterSet>&) {}

TCounterSet::TCounterSet(plat::Component* AOwner) : TNamedControl(AOwner) {}

TCounterSet::~TCounterSet() = default;

int TCounterSet::NumOfCounters() const
{
    int n = 0;
    for (int i = 0; i < controlCount(); ++i)
        if (dynamic_cast<TCounter*>(control(i)))
            ++n;
    return n;
}

TCounter* TCounterSet::getCounter(int index) const
{
    int n = 0;
    for (int i = 0; i < controlCount(); ++i)
        if (auto* c = plat::ClassCast<TCounter>(control(i))) {
            if (n == index)
                return c;
            ++n;
        }
    return nullptr;
}

TCounter* TCounterSet::GetCounterByUserName(const QString& AUserName) const
{
    for (int i = 0; i < controlCount(); ++i)
        if (auto* c = dynamic_cast<TCounter*>(control(i)); c && sameNameLocale(c->UserName(), AUserName))
            return c;
    return nullptr;
}

int TCounterSet::IndexOfUserName(const QString& AUserName) const
{
    const int n = NumOfCounters();
    for (int i = 0; i < n; ++i)
        if (sameNameAscii(getCounter(i)->UserName(), AUserName))
            return i;
    return -1;
}

QString TCounterSet::GetCounterUniqueUserName(const QString& AUserName) const
{
    if (!AUserName.isEmpty() && !GetCounterByUserName(AUserName))
        return AUserName;
    QString stem;
    int start = 1;
    if (AUserName.isEmpty()) {
        stem = CounterNamePrefix();
    } else {
        start = std::max(1, int(AUserName.back().unicode()) - int('0'));
        stem = stripTrailingDigits(AUserName);
    }
    for (int n = start;; ++n) {
        const QString name = stem + QString::number(n);
        if (!GetCounterByUserName(name))
            return name;
    }
}

TCounter* TCounterSet::MakeNewCounter(const QString& AName)
{
    auto* c = new TCounter(this);
    c->FUserName = GetCounterUniqueUserName(AName);
    c->setParent(this);
    FAltered = true;
    return c;
}

void TCounterSet::destroyCounter(const QString& AName)
{
    if (TCounter* c = GetCounterByUserName(AName)) {
        delete c; // frees its child wheels with it
    }
    FAltered = true;
}

void TCounterSet::destroyCounterWheel(const QString& aCounterName, const QString& AWheelName)
{
    if (TCounter* c = GetCounterByUserName(aCounterName)) {
        c->DestroyWheel(AWheelName);
        FAltered = true;
    }
}

bool TCounterSet::ClearCounterWheel(const QString& aCounterName, const QString& AWheelName)
{
    TCounter* c = GetCounterByUserName(aCounterName);
    return c && c->ClearWheel(AWheelName);
}

QString TCounterSet::GetCounterString(const QString& aCounterName, int64_t AValue) const
{
    TCounter* c = GetCounterByUserName(aCounterName);
    return c ? c->GetString(AValue) : QString();
}

QString TCounterSet::GetCounterWheelstring(const QString& aCounterName, const QString& AWheelName,
                                           int64_t AValue) const
{
    if (TCounter* c = GetCounterByUserName(aCounterName))
        return c->GetWheelString(AWheelName, AValue, false);
    // A picture path used as a counter name shows the path itself.
    if (!aCounterName.isEmpty() && QFileInfo(aCounterName).isFile())
        return aCounterName;
    return QString();
}

int32_t TCounterSet::CounterCount(const QString& aCounterName) const
{
    TCounter* c = GetCounterByUserName(aCounterName);
    return c ? c->CounterCount() : 0;
}

int32_t TCounterSet::CounterSetCount() const
{
    int32_t best = 0;
    const int n = NumOfCounters();
    for (int i = 0; i < n; ++i)
        best = std::max(best, getCounter(i)->CounterCount());
    return best;
}

void TCounterSet::GetCounterNames(QStringList& AStringList, bool AIncludeObjects, std::vector<TCounter*>* objects) const
{
    AStringList.clear();
    if (objects)
        objects->clear();
    const int n = NumOfCounters();
    for (int i = 0; i < n; ++i) {
        AStringList << getCounter(i)->UserName();
        if (AIncludeObjects && objects)
            objects->push_back(getCounter(i));
    }
}

void TCounterSet::GetWheelNames(const QString& aCounterName, QStringList& AStringList) const
{
    AStringList.clear();
    if (TCounter* c = GetCounterByUserName(aCounterName))
        c->GetWheelNames(AStringList);
}

int TCounterSet::TotalNumOfWheels() const
{
    int n = 0;
    for (int i = 0; i < NumOfCounters(); ++i)
        n += getCounter(i)->WheelCount();
    return n;
}

int TCounterSet::GetGraphicWidth(const QString& aCounterName, int iWidth, int iHeight) const
{
    TCounter* c = GetCounterByUserName(aCounterName);
    return c ? c->GetGraphicWidth(iWidth, iHeight) : 0;
}

bool TCounterSet::GetAltered()
{
    if (!FAltered)
        for (int i = 0; i < NumOfCounters(); ++i)
            if (getCounter(i)->GetAltered()) {
                FAltered = true;
                break;
            }
    return FAltered;
}

void TCounterSet::SetAltered(bool Value)
{
    FAltered = Value;
    if (!Value)
        for (int i = 0; i < NumOfCounters(); ++i)
            getCounter(i)->SetAltered(false);
}

void TCounterSet::loaded()
{
    TNamedControl::loaded();
    FUserName.clear();
}
