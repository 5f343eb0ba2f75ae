// The data-entry window's LinkWare Live side: the login it keeps, signing
// in and out, and the import through the LinkWare Live window of linkware/.
#include "document/JobSet.h"
#include "document/NamedControlHelper.h"
#include "document/TextField.h"
#include "document/ListData.h"
#include "barcodes/classGS1Data.h"
#include "editing/DataEntry.h"
#include "editing/DataEntryClasses.h"
#include "foundation/ui/Confirm.h"
#include "foundation/ProductInfo.h"
#include "import/interfaces_Kestrin.h"
#include "linkware/classLinkwareLiveAPI.h"
#include "linkware/ui/frmLinkwareAPIMain1.h"
#include "linkware/ui/frmLinkwareLogin1.h"
#include "platform/gdi/Font.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "foundation/ui/Ui.h"

namespace {

// Connects the data-entry window to the LinkWare Live import through a registered factory. An
// import signs in first, gathers targets, fonts and GS1 lines into one request, runs the window
// the factory builds and hands its result to FillFromImport. Sign-in, import and logout share the
// one login object in fLinkwareLogin, which outlives each import window.
// RegisterLinkwareDataEntryImport has to run before an import, otherwise the factory lookup comes
// back empty and the user is told the import is not available.
const QString kLinkwareHeader = QString::fromUtf8("Linkware\u2122 Live");

class TLinkwareImportWindow : public IDataEntryImportWindow {
public:
    // A DataType of 1 opens the window for equipment; any other value, such as 0 or 2, opens it
    // for labels.
    explicit TLinkwareImportWindow(const TDataEntryImportRequest& r)
        : fWindow(std::make_unique<TfrmLinkwareAPIMain>(
              r.Owner, r.Login, r.DataType == 1 ? lwEquipment : lwLabels, r.TargetCount, r.CurrentTarget, r.LineFonts,
              r.ValueCounts, r.GS1Lines, r.ClientRect, r.LineWord, r.UseBuildColours))
    {
    }
    bool Execute() override { return fWindow->Execute(); }
    // The result is the window itself, so the reference is valid only as long as this adapter
    // lives.
    IQzBaseMultiLineImport& Result() override { return *fWindow; }
    int ActivePersonaIndex() override { return fWindow->ActivePersonaIndex(); }

private:
    std::unique_ptr<TfrmLinkwareAPIMain> fWindow;
};

// The persona setting is per user name; a sign-in the answer named no user
// for falls back to the name typed.
QString SignedInUserName(const TLinkwareAPILogin& login)
{
    return login.username.isEmpty() ? LinkwareSavedUserName() : login.username;
}

} // namespace

void RegisterLinkwareDataEntryImport()
{
    RegisterDataEntryImport(ikLinkwareLive,
                            [](const TDataEntryImportRequest& r) { return std::make_unique<TLinkwareImportWindow>(r); });
}

void TfrmDataEntry::SetLinkwareSignedIn(bool signedIn)
{
    // The build layer and the build form are told independently, since either can be absent.
    if (FBuildLayers && FBuildLayers->CurrentLayer())
        FBuildLayers->CurrentLayer()->SetLinkwareLoggedIn(signedIn);
    if (frmBuild)
        frmBuild->SetLinkwareLoggedIn(signedIn);
}

bool TfrmDataEntry::LinkwareSignIn()
{
    // Created on first use with the saved user ID and an empty password, then kept, so later calls
    // work on the same login. The last callback shows a status text and code to the user.
    if (!fLinkwareLogin)
        fLinkwareLogin = std::make_unique<TLinkwareAPILogin>(
            fSavedLinkwareUserID, QString(), TApiEvent(), [](TLinkwareAPIBaseClass* r) {
                ShowInfo(plat::Format(QStringLiteral("%s (%d)"), r->StatusText(), r->StatusCode()), kLinkwareHeader,
                         ProductInfo().ApplicationTitle);
            });
    if (fLinkwareLogin->isLoggedIn(true))
        return true;
    // An OK from the dialog is not enough: the login itself must also report being signed in.
    // Otherwise the display is set to signed out and the caller stops.
    if (ExecuteLinkwareLogin(this, *fLinkwareLogin) != plat::mrOk || !fLinkwareLogin->isLoggedIn(false)) {
        SetLinkwareSignedIn(false);
        return false;
    }
    SetLinkwareSignedIn(true);
    return true;
}

std::vector<QFont> TfrmDataEntry::LinkwareLineFonts() const
{
    std::vector<QFont> fonts;
    if (!frmBuild)
        return fonts;
    // ListIndex counts from 0 while the list numbers in field names count from 1, so index 0
    // selects the fields of list 1.
    const int list = CurrentListDataList().ListIndex + 1;
    const plat::Font& jobFont = TJobSet::Font();
    for (int i = 0; i < frmBuild->FieldCount(); ++i) {
        TQzBaseField* f = frmBuild->getField(i);
        if (!f || TNamedControlHelper::ListNumberOfName(f->CounterName()) != list)
            continue;
        // A field that is not a text field still gets an entry, with the job's font, so the result
        // holds one font per field of the list.
        const auto* text = dynamic_cast<TQzTextField*>(f);
        const plat::Font& font = text ? text->GetFont() : jobFont;
        fonts.emplace_back(font.Name, font.Size());
    }
    return fonts;
}

void TfrmDataEntry::LinkwareLiveImport(int dataType)
{
    const TDataEntryImportFactory factory = DataEntryImportFactoryFor(ikLinkwareLive);
    if (!factory) {
        ShowInfo(QStringLiteral("The LinkWare Live import is not available"), kLinkwareHeader);
        return;
    }
    if (!frmBuild)
        return;
    try {
        if (!LinkwareSignIn())
            return;
        TImportTargets targets = GetImportTargets();
        if (targets.Targets.empty())
            return;
        const std::vector<QFont> fonts = LinkwareLineFonts();
        // Fonts and targets are gathered separately, so their counts must agree before they go
        // into the request: 3 targets with 2 fonts ends the import here.
        if (fonts.size() != targets.Targets.size()) {
            ShowInfo(QStringLiteral("Incorrect number of fonts"), kLinkwareHeader, ProductInfo().ApplicationTitle);
            return;
        }
        SetImportColourCoding();
        const TBuildFormParams p = frmBuild->Params();
        TDataEntryImportRequest r;
        r.Kind = ikLinkwareLive;
        r.Owner = this;
        // The request only borrows the login; ownership stays with fLinkwareLogin.
        r.Login = fLinkwareLogin.get();
        r.DataType = dataType;
        r.CurrentTarget = targets.CurrentTarget;
        r.TargetCount = int(targets.Targets.size());
        // Counts are added in target order, so entry i belongs to target i.
        for (const TImportTarget& t : targets.Targets)
            r.ValueCounts.push_back(t.ValueCount);
        r.LineFonts = fonts;
        r.GS1Lines = GS1JobCollection().LinesWithGS1Data(frmBuild->CurrentBuild());
        // The rectangle is in screen coordinates: a client area of 800 by 600 whose corner lies at
        // (100, 50) on screen gives that corner with the same size.
        r.ClientRect = QRect(mapToGlobal(QPoint(0, 0)), size());
        r.LineWord = ImportLineWord(p);
        r.UseBuildColours = HasBuildFormParam(p, bfUseBuildColours);
        std::unique_ptr<IDataEntryImportWindow> w = factory(r);
        if (!w)
            return;
        // Data is filled in only when the window reports success, but the persona below is kept
        // either way.
        if (w->Execute()) {
            FillFromImport(w->Result(), targets, nullptr, false, targets.CurrentWheel);
            RequestUpdate(6);
        }
        // The persona the user ended with is the next sign-in's.
        if (const int persona = w->ActivePersonaIndex(); persona >= 0) {
            // Index 0 counts as a real persona; only a negative one is skipped. The choice goes
            // both to the live login and to the stored setting.
            fLinkwareLogin->SetActivePersonaIndex(persona);
            SaveLinkwarePersonaIndexSetting(SignedInUserName(*fLinkwareLogin), persona);
        }
    } catch (const plat::Exception& e) {
        // No answer from the service: said, and nothing imported.
        ShowInfo(e.Message(), kLinkwareHeader, ProductInfo().ApplicationTitle);
    }
}

void TfrmDataEntry::actSegLinkwareLogoutExecute()
{
    if (!fLinkwareLogin || !fLinkwareLogin->isLoggedIn(false))
        return;
    // The name is read before Logout so that the closing message can still show it, whatever
    // Logout does to the login.
    const QString user = SignedInUserName(*fLinkwareLogin);
    if (!ConfirmYesNo(plat::Format(QStringLiteral("Logout of Linkware Live account %s ?"), user), kLinkwareHeader,
                      ProductInfo().ApplicationTitle, true))
        return;
    fLinkwareLogin->Logout();
    TLinkwareCache::InvalidateCache(true);
    SetLinkwareSignedIn(false);
    ShowInfo(plat::Format(QStringLiteral("User %s has been logged out of Linkware Live"), user), kLinkwareHeader,
             ProductInfo().ApplicationTitle);
}
