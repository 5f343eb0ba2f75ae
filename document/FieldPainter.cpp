/*
 * Keeps the one registered field painter and works out the factors that scale sizes for drawing.
 * Callers go through FieldPainter(), which falls back to a painter that answers false until
 * SetFieldPainter stores another. The factors are computed from the print record at each call, so
 * they follow its changes.
 */
#include "document/FieldPainter.h"

#include "foundation/PrnRec.h"
#include "foundation/Utils.h"

namespace {

// Until the design items register theirs, fields draw nothing.
class TNoFieldPainter : public IFieldPainter {
public:
    bool RenderTextItem(TQzTextField&, const TTextItemRequest&, plat::Canvas&) override { return false; }
    bool RenderBarCode(TQzBarCodeField&, plat::Canvas&) override { return false; }
    bool RenderGraphic(TQzGraphicField&, const TGraphicItemRequest&, plat::Canvas&) override { return false; }
    bool DrawShape(TQzBaseShapeField&, const TShapeItemRequest&, plat::Canvas&) override { return false; }
};

TNoFieldPainter& noPainter()
{
    static TNoFieldPainter painter;
    return painter;
}

IFieldPainter*& registered()
{
    static IFieldPainter* painter = nullptr;
    return painter;
}

} // namespace

IFieldPainter& FieldPainter() { return registered() ? *registered() : noPainter(); }

void SetFieldPainter(IFieldPainter* painter) { registered() = painter; }

double FieldViewFactor()
{
    const int32_t dpi = PrnRecDpi();
    // With ScaleY = 600 / 25400 at 600 DPI the factor is 1.0; half that scale gives 0.5.
    return dpi > 0 ? PrnRec().ScaleY * 1000.0 * 25.4 / dpi : 1.0;
}

double FieldDeviceFactor()
{
    const int screen = ScreenPixelsPerInch();
    // The cast comes first because integer division would turn 600 / 96 = 6.25 into 6.
    return screen > 0 ? double(PrnRecDpi()) / screen : 1.0;
}

double FieldSizeFactor() { return PrnRec().PrinterMode ? FieldDeviceFactor() : FieldViewFactor(); }
