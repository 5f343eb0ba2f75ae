#pragma once
// The data-entry window's two dispatch routines of button tags and its drop
// of a file: the routes by which the design editors, the build layers and a
// dropped file start the imports and the build commands. The imports are
// the data-entry window's (IDataEntryImports); the build commands run on
// the current build layer.
#include "editing/constants_dataentry.h"

#include <QString>

class QObject;
class TBuildLayers;
class TWheelPanel;

// What the data-entry window imports. Each runs its dialog and engine.
class IDataEntryImports {
public:
    virtual ~IDataEntryImports() = default;
    virtual void actSegImpIDSExecute() = 0;                 // Fluke cable ID files
    virtual void actSegImpCSVExecute() = 0;                 // CSV or text
    virtual void actSegImpGS1Execute() = 0;                 // CSV with GS1 data
    virtual void actSegImpXLSExecute() = 0;                 // spreadsheets, CSV, import macros
    virtual void actSegImpLinkwareLiveLabelsExecute() = 0;  // LinkWare Live cable data
    virtual void actSegImpLinkwareLiveAssetsExecute() = 0;  // LinkWare Live assets
    virtual void actSegLinkwareLogoutExecute() = 0;         // LinkWare Live log-out
    virtual void ImportAEMCSV() = 0;                        // CSV with the AEM option
};

// The open dialog of a file import: title, filter ("Text (*.x)|*.x" pairs)
// and default extension; empty for a tag that opens none.
struct TImportDialogSettings {
    QString Title, Filter, DefaultExt;
    bool HasHeaderLine = false; // GS1 CSV files start with one
    bool AEMOption = false;     // csvAEMImport for the time of the import
};
TImportDialogSettings ImportDialogFor(TButtonTagEx tag);
// The LinkWare Live log-out question and report ("%1" the user).
QString LinkwareLogoutQuestion(const QString& user);
QString LinkwareLogoutHeader();
QString LinkwareLoggedOutReport(const QString& user);

class TDataEntryActions {
public:
    TDataEntryActions(IDataEntryImports* imports, TBuildLayers* layers) : fImports(imports), fLayers(layers) {}

    void SetLayers(TBuildLayers* layers) { fLayers = layers; }
    TBuildLayers* Layers() const { return fLayers; }
    // The last file or text a command was given.
    const QString& DragInfo() const { return fDragInfo; }

    // The handler of the editor's OnDataEntryAction (and of dropped files).
    void PerformDataEntryAction(QObject* Sender, TButtonTagEx tag, bool& handled, const QString& text);
    // The handler of the build layers' OnPerformAction.
    void PerformWheelPanelAction(QObject* wheelPanel, TButtonTagEx tag, bool& handled, const QString& text);
    // True when a supported file was imported.
    bool DropFile(const QString& fileName);

private:
    // The tag's import or build command; false for a tag that has none here.
    bool RunTag(TButtonTagEx tag);

    IDataEntryImports* fImports;
    TBuildLayers* fLayers;
    QString fDragInfo;
};
