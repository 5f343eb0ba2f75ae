#pragma once
// What the data-entry window reads of the CSV and GS1 import window after
// Execute answered true, besides the lines of IQzMultiLineImport. The
// window owns everything it hands out; the caller takes over the element
// strings it wants with TakeGS1Data and the window frees the rest.
#include "import/interfaces_Kestrin.h"

#include <memory>

class TGS1BarCode;
class TGS1BuildData;
class TQzBaseField;

class IQzCSVGS1Import : public IQzMultiLineImport {
public:
    // The header switch's final state (the caller remembers it unless AEM).
    virtual bool AreHeadersPresent() = 0;
    // The GS1 line's symbol settings; nullptr without a GS1 line.
    virtual TGS1BarCode* BarCode() = 0;
    // Passes the element string of entry `entry` of line `line` to the caller;
    // nullptr for a text entry or one taken already.
    virtual std::unique_ptr<TGS1BuildData> TakeGS1Data(int line, int entry) = 0;
};

// The static text (caption) field of each import line.
class IQzMultiLineFields {
public:
    virtual ~IQzMultiLineFields() = default;
    virtual int LineCount() = 0;
    // Owned by the window; nullptr when index is out of range.
    virtual TQzBaseField* LineFields(int index) = 0;
};
