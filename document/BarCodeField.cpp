#include "document/BarCodeField.h"

#include "barcodes/BarData2D.h"
#include "document/FieldPainter.h"
#include "document/NamedControlHelper.h"
#include "foundation/Features.h"
#include "foundation/FieldDefs.h"
#include "foundation/PrnRec.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rtl.h"

namespace {

TBarCode2D* asQR(TBarcode* b) { return b && b->BarCodeType() == bcCode2D ? dynamic_cast<TBarCode2D*>(b) : nullptr; }
TBarCodeDataMatrix* asMatrix(TBarcode* b) { return dynamic_cast<TBarCodeDataMatrix*>(b); }
TBarCodeWithHeight* withHeight(TBarcode* b) { return dynamic_cast<TBarCodeWithHeight*>(b); }

std::unique_ptr<TBarcode> makeBarcode(int type)
{
    if (type < 0 || type >= BarCodeTypeCountValue)
        throw plat::Exception(QStringLiteral("Unknown barcode class - %1 - unable to create bar code").arg(type));
    std::unique_ptr<TBarcode> b = TBarcode::CreateTyped(bcFontType(type));
    b->SetCaption(QString());
    return b;
}

} // namespace

PLAT_DEFINE_CLASS(TQzBarCodeField)

void TQzBarCodeField::declareProperties(plat::PropertyTable<TQzBarCodeField>& p)
{
    using B = TQzBarCodeField;
    p.reference("BarCode", &B::BarCode,
                [](B& f, plat::Component* c) { f.SetBarCode(dynamic_cast<TBarcode*>(c)); });
    p.enumeration("BarCodeType", &B::GetBarCodeType, [](B& f, bcFontType t) { f.SetBarCodeType(t); },
                  {"bcNone", "bcCode128", "bcCode25", "bcCode39", "bcCodeEAN13", "bcCodeEAN8", "bcCode2D",
                   "bcDataMatrix", "bcGS1DataMatrix", "bcGS1Code128"});
    p.boolean("BarCodeText", &B::BarCodeText, &B::SetBarCodeText);
    p.integer("BarCodeIndent", &B::BarCodeIndent, &B::SetBarCodeIndent);
    p.enumeration("BarCode2DEC", &B::BarCode2DEC, &B::SetBarCode2DEC, {"ecoL", "ecoM", "ecoQ", "ecoH"}).def(ecoL);
    p.integer("BarCode2DEN", &B::BarCode2DEN, &B::SetBarCode2DEN).def(0);
    p.enumeration("BarCodeShape", &B::BarCodeShape, &B::SetBarCodeShape,
                  {"shape_Square", "shape_Rectangle", "shape_auto"})
        .def(shape_auto);
    p.enumeration("BarCodeSize", &B::BarCodeSize, &B::SetBarCodeSize,
                  {"ecc200_autosize", "ecc200_8x18",   "ecc200_8x32",   "ecc200_12x26",   "ecc200_12x36",
                   "ecc200_16x36",    "ecc200_16x48",  "ecc200_10x10",  "ecc200_12x12",   "ecc200_14x14",
                   "ecc200_16x16",    "ecc200_18x18",  "ecc200_20x20",  "ecc200_22x22",   "ecc200_24x24",
                   "ecc200_26x26",    "ecc200_32x32",  "ecc200_36x36",  "ecc200_40x40",   "ecc200_44x44",
                   "ecc200_48x48",    "ecc200_52x52",  "ecc200_64x64",  "ecc200_72x72",   "ecc200_80x80",
                   "ecc200_88x88",    "ecc200_96x96",  "ecc200_104x104", "ecc200_120x120", "ecc200_132x132",
                   "ecc200_144x144"})
        .def(ecc200_autosize);
    p.enumeration("BarCodeAlignment", &B::BarCodeAlignment, &B::SetBarCodeAlignment, {"bcaLeft", "bcaRight", "bcaCentre"})
        .def(bcaCentre);
    p.enumeration("PixelMode", &B::PixelMode, &B::SetPixelMode, {"pmStandard", "pmDotPeen"});
}

TQzBarCodeField::TQzBarCodeField(plat::Component* AOwner) : TQzTextField(AOwner)
{
    try {
        FBarCode = makeBarcode(bcCode128);
    } catch (const plat::Exception&) {
        FBarCode = std::make_unique<TBarcode>(); // barcode classes not registered: a barcode without symbol
    }
}

TQzBarCodeField::~TQzBarCodeField() = default;

void TQzBarCodeField::RecreateBarCode(int Value)
{
    // The new barcode is made first: a type that cannot be made keeps the old.
    FBarCode = makeBarcode(Value);
}

void TQzBarCodeField::SetBarCodeType(int Value)
{
    if (!FBarCode || Value != int(FBarCode->BarCodeType()))
        RecreateBarCode(Value);
}

void TQzBarCodeField::SetBarCode(const TBarcode* Value)
{
    if (!Value || Value == FBarCode.get())
        return;
    RecreateBarCode(Value->BarCodeType());
    FBarCode->Assign(*Value);
}

bcFontType TQzBarCodeField::GetBarCodeType() const { return FBarCode ? FBarCode->BarCodeType() : bcNone; }

bool TQzBarCodeField::BarCodeText() const { return FBarCode->TextBelow(); }
void TQzBarCodeField::SetBarCodeText(bool v) { FBarCode->SetTextBelow(v); }
int32_t TQzBarCodeField::BarCodeIndent() const { return FBarCode->IndentPercent(); }
void TQzBarCodeField::SetBarCodeIndent(int32_t v) { FBarCode->SetIndentPercent(v); }

TErrorCorrectionOrdinal TQzBarCodeField::BarCode2DEC() const
{
    const TBarCode2D* q = asQR(FBarCode.get());
    return q ? q->GetErrorCorrectionLevel() : ecoL;
}

void TQzBarCodeField::SetBarCode2DEC(TErrorCorrectionOrdinal v)
{
    if (TBarCode2D* q = asQR(FBarCode.get()))
        q->SetErrorCorrectionLevel(v);
}

int32_t TQzBarCodeField::BarCode2DEN() const
{
    const TBarCode2D* q = asQR(FBarCode.get());
    return q ? q->GetEncoding() : 0;
}

void TQzBarCodeField::SetBarCode2DEN(int32_t v)
{
    if (TBarCode2D* q = asQR(FBarCode.get()))
        q->SetEncoding(v);
}

TECC200Shape TQzBarCodeField::BarCodeShape() const
{
    const TBarCodeDataMatrix* m = asMatrix(FBarCode.get());
    return m ? m->Shape() : shape_auto;
}

void TQzBarCodeField::SetBarCodeShape(TECC200Shape v)
{
    if (TBarCodeDataMatrix* m = asMatrix(FBarCode.get()))
        m->SetShape(v);
}

TECC200Size TQzBarCodeField::BarCodeSize() const
{
    const TBarCodeDataMatrix* m = asMatrix(FBarCode.get());
    return m ? m->Size() : ecc200_autosize;
}

void TQzBarCodeField::SetBarCodeSize(TECC200Size v)
{
    if (TBarCodeDataMatrix* m = asMatrix(FBarCode.get()))
        m->SetSize(v);
}

TBarCodeAlignment TQzBarCodeField::BarCodeAlignment() const
{
    const TBarCodeWithHeight* h = withHeight(FBarCode.get());
    return h ? h->Alignment() : bcaCentre;
}

void TQzBarCodeField::SetBarCodeAlignment(TBarCodeAlignment v)
{
    if (TBarCodeWithHeight* h = withHeight(FBarCode.get()))
        h->SetAlignment(v);
}

TPixelMode TQzBarCodeField::PixelMode() const
{
    const TBarCodeWithHeight* h = withHeight(FBarCode.get());
    return h ? h->PixelMode() : pmStandard;
}

void TQzBarCodeField::SetPixelMode(TPixelMode v)
{
    if (TBarCodeWithHeight* h = withHeight(FBarCode.get()))
        h->SetPixelMode(v);
}

QString TQzBarCodeField::GetText() const { return FTextCache.empty() ? QString() : FTextCache.front().Text; }

QString TQzBarCodeField::GetBarCodeData() const
{
    if (FTextCache.empty())
        return QString();
    const TRenderEntry& e = FTextCache.front();
    return e.GS1.isEmpty() ? e.Text : e.GS1;
}

bool TQzBarCodeField::UsesFixedItem() const { return CounterName().isEmpty() || CounterHasImage(); }

int TQzBarCodeField::ItemIdentity() const
{
    try {
        return TNamedControlHelper::BuildNumber(*this) * 100 + TNamedControlHelper::ListNumber(*this) * 10
               + TNamedControlHelper::FieldNumber(*this);
    } catch (const plat::Exception&) {
        return 0; // a field outside a named build has no identity
    }
}

void TQzBarCodeField::GetProperties(QStringList& list) const
{
    TQzTextField::GetProperties(list);
    list << QStringLiteral("BarCodeType,PT_INTEGER,%1,NONE").arg(int(GetBarCodeType()));
}

bool TQzBarCodeField::SetProperty(const QString& AString)
{
    if (GetPropertyName(AString).toUpper() != QLatin1String("BARCODETYPE"))
        return TQzTextField::SetProperty(AString);
    int32_t n = 0;
    if (!plat::TryStrToInt(GetPropertyPart(AString, 3), n))
        return false;
    try {
        RecreateBarCode(n);
    } catch (const plat::Exception&) {
        return false; // the old barcode stays
    }
    return true;
}

void TQzBarCodeField::PrepareRenderList(TRenderList& list) const
{
    const bcFontType type = GetBarCodeType();
    if (!HasFeature(swBarcode) || type == bcGS1DataMatrix || type == bcGS1Code128)
        return;
    QString joined;
    for (const TRenderEntry& e : list)
        if (!e.HasObject())
            joined += e.Text;
    TRenderList kept;
    for (size_t i = 0; i < list.size(); ++i)
        if (i == 0 || list[i].HasObject())
            kept.push_back(std::move(list[i]));
    if (kept.empty() || kept.front().HasObject())
        kept.insert(kept.begin(), TRenderEntry());
    kept.front().Text = joined;
    list = std::move(kept);
}

bool TQzBarCodeField::Render(TRenderList& list)
{
    FTextCache.clear();
    for (const TRenderEntry& e : list)
        FTextCache.push_back(e.TextCopy());
    return RenderDesign();
}

bool TQzBarCodeField::RenderDesign()
{
    TPrnRec& pr = PrnRec();
    return pr.Canvas && FieldPainter().RenderBarCode(*this, *pr.Canvas);
}

void TQzBarCodeField::Dump(const QString&, bool) {}

QString TQzBarCodeField::FieldDescription() const
{
    return TBarcode::BarCodeName(GetBarCodeType()) + QLatin1Char(' ') + UserName();
}

void TQzBarCodeField::assignTo(plat::Persistent& Dest) const
{
    TQzTextField::assignTo(Dest);
    if (auto* d = dynamic_cast<TQzBarCodeField*>(&Dest); d && d != this) {
        try {
            d->SetBarCodeType(GetBarCodeType());
        } catch (const plat::Exception&) {
            return; // keeps its own barcode
        }
        d->FBarCode->Assign(*FBarCode);
    }
}
