#include "barcodes/BarCodes.h"

#include "barcodes/BarData.h"

void registerBarcodeClasses() {
    registerBarData1DClasses();
    // Two-dimensional symbologies register their classes below.
}
