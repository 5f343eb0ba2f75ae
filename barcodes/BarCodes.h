#pragma once
// Registration of the barcode library's classes with the class registries.

// Registers every barcode class (TBarcode and the one-dimensional types,
// then the two-dimensional ones) and the GS1 classes (TMod10,
// TGS1JobCollection). Programs and tests call it once at start-up; calling
// it again is harmless.
void registerBarcodeClasses();
