/*
 * Turns button tags into imports or build commands. The editor's route checks that its text is
 * empty or an existing file; the wheel panel's route checks that the tag is enabled for the
 * current job and wheel. Both store the text in fDragInfo and hand most tags to RunTag, which
 * calls the import interface or the current build layer. A dropped file gets its tag from its name
 * and then takes the editor's route. fDragInfo has to be set before RunTag, because the paste
 * import reads its input from there.
 */
#include "editing/DataEntryActions.h"

#include "document/CNTSet.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "editing/DataEntryClasses.h"
#include "editing/classDataSources.h"

#include <QFileInfo>

namespace {

bool existingFile(const QString& name) { return !name.isEmpty() && QFileInfo(name).isFile(); }

} // namespace

TImportDialogSettings ImportDialogFor(TButtonTagEx tag)
{
    const QString csvFilter = QStringLiteral("Comma Separated (*.csv)|*.csv|ASCII Text (*.txt)|*.txt");
    TImportDialogSettings s;
    switch (tag) {
    case btImpCSV:
    case btImpOEMCSV:
        s = {QStringLiteral("Import a CSV File"), csvFilter, QStringLiteral("csv")};
        break;
    case btImpAEM:
        s = {QStringLiteral("Import a CSV File"), csvFilter, QStringLiteral("csv")};
        s.AEMOption = true;
        break;
    case btImpGS1CSV:
        s = {QStringLiteral("Import a CSV File Containing GS1 Data"), QStringLiteral("Comma Separated GS1 File (*.csv)|*.csv"),
             QStringLiteral("csv")};
        s.HasHeaderLine = true;
        break;
    case btImpIDS:
        s = {QStringLiteral("Import Fluke Cable ID Files"), QStringLiteral("Fluke cable ID files (*.ids)|*.IDS"),
             QStringLiteral("ids")};
        break;
    // Other tags keep the default settings, with an empty title, filter and extension.
    default:
        break;
    }
    return s;
}

QString LinkwareLogoutQuestion(const QString& user) { return QStringLiteral("Logout of Linkware Live account %1 ?").arg(user); }

QString LinkwareLogoutHeader() { return QStringLiteral("Linkware\u2122 Live"); }

QString LinkwareLoggedOutReport(const QString& user)
{
    return QStringLiteral("User %1 has been logged out of Linkware Live").arg(user);
}

bool TDataEntryActions::RunTag(TButtonTagEx tag)
{
    TBuild* layer = fLayers ? fLayers->CurrentLayer() : nullptr;
    // True says that the tag belongs to an import, also when no import interface was given and
    // nothing runs.
    auto import = [this](void (IDataEntryImports::*run)()) {
        if (fImports)
            (fImports->*run)();
        return true;
    };
    switch (tag) {
    case btImpIDS:
        return import(&IDataEntryImports::actSegImpIDSExecute);
    case btImpCSV:
    case btImpOEMCSV:
        return import(&IDataEntryImports::actSegImpCSVExecute);
    case btImpGS1CSV:
        return import(&IDataEntryImports::actSegImpGS1Execute);
    case btImpXLS:
        return import(&IDataEntryImports::actSegImpXLSExecute);
    case btLWImp:
        return import(&IDataEntryImports::actSegImpLinkwareLiveLabelsExecute);
    case btLWAssets:
        return import(&IDataEntryImports::actSegImpLinkwareLiveAssetsExecute);
    case btLWLogout:
        return import(&IDataEntryImports::actSegLinkwareLogoutExecute);
    case btImpAEM:
        return import(&IDataEntryImports::ImportAEMCSV);
    case btImpPaste:
        if (layer)
            layer->ImportFile(fDragInfo);
        return true;
    case btSeq:
        // The build commands need a current layer and report false without one; the layer in turn
        // reports false when no panel is selected.
        return layer && layer->Sequence();
    case btRepeat:
        return layer && layer->RepeatText();
    case btESym:
        return layer && layer->ESymbol();
    case btSym:
        return layer && layer->Symbol();
    default:
        return false;
    }
}

void TDataEntryActions::PerformDataEntryAction(QObject* /*Sender*/, TButtonTagEx tag, bool& handled,
                                               const QString& text)
{
    // Refused before anything is stored, so fDragInfo keeps the text of the previous command.
    if (!text.isEmpty() && !existingFile(text)) {
        handled = false;
        return;
    }
    fDragInfo = text;
    handled = true;
    // The menu tag only says "find out from the file": supportedFile replaces it with the tag of a
    // real import. Should it still be the menu tag afterwards, the switch below ends in its
    // default and reports unhandled.
    if (tag == btImpMnu) {
        handled = TButtonTagAuth::supportedFile(text, tag);
        if (!handled)
            return;
    }
    switch (tag) {
    case btImpIDS:
    case btImpCSV:
    case btImpOEMCSV:
    case btImpGS1CSV:
    case btImpXLS:
    case btLWImp:
    case btLWAssets:
    case btLWLogout:
    case btImpPaste:
    case btSeq:
    case btRepeat:
    case btESym:
    case btSym:
    case btImpAEM:
        RunTag(tag);
        break;
    default:
        handled = false;
        break;
    }
}

void TDataEntryActions::PerformWheelPanelAction(QObject* wheelPanel, TButtonTagEx tag, bool& handled,
                                                const QString& text)
{
    TJobSet* job = CurrentJob();
    // Without a job or its info the job counts as unlocked, and without a job as not thermal.
    const bool locked = job && job->JobInfo && job->JobInfo->FLock;
    const bool thermal = job && job->GetThermal();
    auto* panel = dynamic_cast<TWheelPanel*>(wheelPanel);
    const bool gs1 = panel && panel->Wheel() && panel->Wheel()->HasGS1Data();
    // A disabled tag leaves both handled and fDragInfo as they were.
    if (!TButtonTagAuth::isEnabled(tag, locked, gs1, thermal))
        return;
    fDragInfo = text;
    handled = false;
    switch (tag) {
    case btImpMnu:
        if (!text.isEmpty())
            handled = DropFile(text);
        break;
    case btImpIDS:
    case btImpCSV:
    case btImpGS1CSV:
    case btImpXLS:
    case btLWImp:
    case btLWAssets:
    case btLWLogout:
    case btImpPaste:
        RunTag(tag);
        break;
    // From a wheel panel these two run the plain CSV import; ImportAEMCSV is reached through
    // PerformDataEntryAction.
    case btImpOEMCSV:
    case btImpAEM:
        RunTag(btImpCSV);
        break;
    default:
        break;
    }
}

bool TDataEntryActions::DropFile(const QString& fileName)
{
    if (!existingFile(fileName))
        return false;
    fDragInfo = fileName;
    TButtonTagEx tag;
    // A file that resolves to no more than the menu tag has no import of its own, so it is turned
    // down here.
    if (!TButtonTagAuth::supportedFile(fileName, tag) || tag == btImpMnu)
        return false;
    bool handled = false;
    PerformDataEntryAction(nullptr, tag, handled, fileName);
    return handled;
}
