#pragma once
// The combo box fillers of the DataMatrix size and shape pickers; the
// entries carry their size or shape under the roles of barcodes/functions_ecc200.
#include "barcodes/types_ecc200.h"

#include <QString>
#include <vector>

class QComboBox;

void FillSymbolSizeCombo(QComboBox* combo, const QString& Data, std::vector<TECC200Param>& params, bool showAll,
                         bool includeAuto, bool longFormat, bool withObjects);
void FillSymbolShapeCombo(QComboBox* combo, const std::vector<TECC200Param>& params, bool withObjects);
void FillSymbolShapeSizeCombo(QComboBox* combo, bool withObjects, const QString& Data);

int FindShapeSizeItem(const QComboBox* combo, TECC200Shape shape, TECC200Size size);
void SelectComboItemByValue(QComboBox* combo, int value);
void FillPixelModeCombo(QComboBox* combo);
