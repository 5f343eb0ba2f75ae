#include "barcodes/BarCodes.h"

#include "barcodes/BarData.h"
#include "barcodes/BarData2D.h"
#include "barcodes/classGS1Data.h"

void registerBarcodeClasses() {
    registerBarData1DClasses();
    registerGS1Classes();
    // Two-dimensional symbologies register their classes below.
    registerBarData2DClasses();
}
