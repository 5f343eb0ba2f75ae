#pragma once
// Where a build's data comes from: the rules that show and enable each
// data-entry button tag (TButtonTagAuth), the tag that imports a file by its
// extension, and the import-source classes, registered by name.
#include "editing/constants_dataentry.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TBuildLayers;
class TCounter;
class TCounterSet;
class TDataStreamCollection;
class TQzBaseField;

class TButtonTagAuth {
public:
    TButtonTagAuth() = delete;
    // isJobLocked: the job information's lock flag; hasGS1Data: the wheel
    // holds GS1 data; isThermal: the job prints on the thermal printer.
    static bool isEnabled(TButtonTagEx aTag, bool isJobLocked, bool hasGS1Data, bool isThermal);
    static bool isVisible(TButtonTagEx aTag, bool isJobLocked, bool hasGS1Data, bool isThermal);
    // The tag that imports the file, by its extension (no case); false and
    // btMenu for a file that is not supported.
    static bool supportedFile(const QString& aFilename, TButtonTagEx& tag);
};

// The import sources. Nothing in the program makes them yet; they are
// registered for creation by name and doImport only collects the counters.
class TBaseDataSource {
public:
    virtual ~TBaseDataSource() = default;
    virtual QString ClassName() const { return QStringLiteral("TBaseDataSource"); }
};

class TBaseImportSource : public TBaseDataSource {
public:
    TBaseImportSource(void* Owner, int aBuildIndex, int aListIndex, int aFieldIndex, TBuildLayers* aLayers,
                      std::vector<TQzBaseField*> aFields, TDataStreamCollection* aDataStreams,
                      TCounterSet* aCounterset);
    QString ClassName() const override { return QStringLiteral("TBaseImportSource"); }

    // Collects the counters of the source's build and list that carry the
    // counter of the field at fFieldIndex.
    virtual void doImport();

    // "Build 2 Side 1 Row 3" -> "Build2List1Row3": blanks removed, the list
    // words ("Side", "Top", "Middle", "Bottom", "Label") made "List".
    static QString NormaliseCounterName(const QString& name);

    int fBuildIndex = 0;
    int fListIndex = 0;
    int fFieldIndex = 0;
    TBuildLayers* fLayers = nullptr;
    std::vector<TQzBaseField*> fFields;
    TCounterSet* fCounterSet = nullptr;
    std::vector<TCounter*> aCounterList;
    // Kept beside the list; nothing reads them yet.
    std::vector<int> fPositions, fWheelCounts;
    std::vector<int64_t> fCombinations;
    int fSelectedWheel = -1;
    int fCurrentLayer = 0;
};

class TLinkwareLiveImport : public TBaseImportSource {
public:
    using TBaseImportSource::TBaseImportSource;
    QString ClassName() const override { return QStringLiteral("TLinkwareLiveImport"); }
};

class TBaseFileImport : public TBaseImportSource {
public:
    using TBaseImportSource::TBaseImportSource;
    QString ClassName() const override { return QStringLiteral("TBaseFileImport"); }
};

class TSpreadsheetImport : public TBaseFileImport {
public:
    using TBaseFileImport::TBaseFileImport;
    QString ClassName() const override { return QStringLiteral("TSpreadsheetImport"); }
};

class TCSVImport : public TBaseFileImport {
public:
    using TBaseFileImport::TBaseFileImport;
    QString ClassName() const override { return QStringLiteral("TCSVImport"); }
};

class TGS1Import : public TBaseFileImport {
public:
    using TBaseFileImport::TBaseFileImport;
    QString ClassName() const override { return QStringLiteral("TGS1Import"); }
};

// The four leaf classes by name (no case); called by registerEditingClasses.
void RegisterImportSourceClasses();
void UnregisterImportSourceClasses();
bool ImportSourceClassRegistered(const QString& name);
// nullptr for a name that is not registered.
std::unique_ptr<TBaseImportSource> CreateImportSource(const QString& className, int aBuildIndex, int aListIndex,
                                                      int aFieldIndex, TBuildLayers* aLayers,
                                                      std::vector<TQzBaseField*> aFields,
                                                      TDataStreamCollection* aDataStreams, TCounterSet* aCounterset);
