#include "barcodes/BarCodes.h"

#include "barcodes/BarData.h"
#include "barcodes/BarData2D.h"

void registerBarcodeClasses() {
    registerBarData1DClasses();
    // Two-dimensional symbologies register their classes below.
    registerBarData2DClasses();
}
