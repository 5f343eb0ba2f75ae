#pragma once
// The template bridge's printing side: the job's text, barcode, picture and
// shape fields draw through the same design items the designers show, so a
// printed label matches its design. Each drawing makes a temporary item with
// no box, sets it up from the field, renders it into the field's device
// rectangle at scale 1.0 and frees it.
#include "document/FieldPainter.h"

class TDesignBoxBaseItem;

class TDesignFieldPainter : public IFieldPainter {
public:
    bool RenderTextItem(TQzTextField& field, const TTextItemRequest& request, plat::Canvas& canvas) override;
    bool RenderBarCode(TQzBarCodeField& field, plat::Canvas& canvas) override;
    bool RenderGraphic(TQzGraphicField& field, const TGraphicItemRequest& request, plat::Canvas& canvas) override;
    bool DrawShape(TQzBaseShapeField& field, const TShapeItemRequest& request, plat::Canvas& canvas) override;
};

// Makes the design items the job's field painter (registerDesignItemsClasses
// calls it; idempotent).
void InstallDesignFieldPainter();

// The shape style of a shape field on its item: the field's pen (a pen that
// is not solid keeps its width: it is marked static), its width scaled by
// factor (at least 1), the field's brush and the angle where the item turns.
void ApplyFieldShapeStyle(TDesignBoxBaseItem& item, const plat::Pen& pen, const plat::Brush& brush, double factor,
                          int angle);
