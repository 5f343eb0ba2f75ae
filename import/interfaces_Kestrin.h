#pragma once
// The interfaces through which the data-entry window reads every import
// window: it creates the window, calls Execute, reads one list of label
// texts per line when Execute returned true, and frees the window. The
// windows own the lists; nothing here counts references.
#include "import/classCellTransforms.h"

#include <QString>

class IBaseUserInterface {
public:
    virtual ~IBaseUserInterface() = default;
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) = 0;
};

class IQzBaseMultiLineImport : public IBaseUserInterface {
public:
    // True when the entries are added to a line's data instead of replacing it.
    virtual bool getAddToStream(int index) = 0;
    virtual int OutputCount() = 0;
    // The number of cells the outputs are made of (the caller's progress total).
    virtual int TotalLineCount() = 0;
    // The label texts of line index (0-based), owned by the window.
    virtual TStringObjectList* Output(int index) = 0;
};

class IQzMultiLineImport : public IQzBaseMultiLineImport {
public:
    virtual int FileCount() = 0;
    virtual QString FileName(int index) = 0;
    virtual bool Execute() = 0;
};

class IXlsImport : public IQzMultiLineImport {
public:
    // The spreadsheet window's own entry; the same as Execute.
    virtual bool ExecuteImport() = 0;
};

// The LinkWare Live window: the base family plus its own modal entry.
// Identifier {7A80A2F4-4616-476C-8FCD-DEFAAB4B00D9}.
class IQzLinkwareImport : public IQzBaseMultiLineImport {
public:
    virtual bool Execute() = 0;
};
