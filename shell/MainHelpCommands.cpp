/*
 * Gives the Help menu commands their handlers and supplies the file names and addresses they open.
 * Web addresses pass through openAddress, which refuses what is not a web page, and then, like the
 * shipped documents, reach openHelpDocument, which calls the desktop and tells the user when
 * nothing opened. A per-user setting can replace the maker's address and the chat link, while the
 * brand picks the brochure and the order page. The RFID box works on the shared RFIDUtils object
 * and gives way to a running thermal print.
 */
#include "shell/MainHelpCommands.h"

#include "document/JobSet.h"
#include "foundation/ui/Confirm.h"
#include "foundation/Features.h"
#include "foundation/FieldDefs.h"
#include "foundation/regutils.h"
#include "platform/rtl/Format.h"
#include "platform/shell/Shell.h"
#include "printing/Material.h"
#include "printing/RFIDUtils.h"
#include "shell/Main.h"
#include "shell/MainPrint.h"
#include "shell/Splash.h"
#include "shell/Startup.h"
#include "shell/VideoMenu.h"
#include "foundation/ui/VideoViewer.h"
#include "webupdate/senddata/ProbReport.h"

#include <QAction>
#include <QFileInfo>
#include <QUrl>
#include <memory>

namespace {

QString withTrailingSlash(const QString& address)
{
    return address.endsWith(QLatin1Char('/')) ? address : address + QLatin1Char('/');
}

// Hands a file or an address to the desktop as a document: a shipped file
// is opened by the application that shows its kind, never run itself.
void openHelpDocument(const QString& pathOrUrl, bool isFile)
{
    // Shipped files are checked on disk first, so a missing one gets its own message instead of a
    // failed open. A folder of that name counts as missing too. The log keeps the full path; the
    // user sees the file name alone.
    if (isFile && !QFileInfo(pathOrUrl).isFile()) {
        LogError(0, QStringLiteral("Help document not found: ") + pathOrUrl);
        ShowInfo(QStringLiteral("The document \"%1\" could not be found.").arg(QFileInfo(pathOrUrl).fileName()));
        return;
    }
    if (!plat::OpenDocument(pathOrUrl)) {
        LogError(0, QStringLiteral("The desktop did not open ") + pathOrUrl);
        ShowInfo(QStringLiteral("No program of this desktop opened \"%1\".")
                     .arg(isFile ? QFileInfo(pathOrUrl).fileName() : pathOrUrl));
    }
}

// Addresses come from the brand and the settings: only web pages are
// opened, never a local file or program a setting might name.
void openAddress(const QString& address)
{
    // StrictMode makes QUrl reject a malformed address, where its default mode would try to repair
    // it, so a mistyped setting fails the isValid test below.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")) ||
        !plat::IsOpenableDocument(address)) {
        LogError(0, QStringLiteral("Not a web address: ") + address);
        return;
    }
    openHelpDocument(address, false);
}

void showAbout(TformMain& main)
{
    // The splash window doubles as the about box, but not while it is still loading or already on
    // screen. The steps below run either way.
    if (frmSplash && frmSplash->GetComplete() && !frmSplash->isVisible())
        frmSplash->ShowAbout();
    const TJobSet* job = CurrentJob();
    const bool patch = job && job->TemplateSet && job->isPatchPanel();
    // The same condition as the visibility rule for actEditLayout in TformMain::UpdateMenus; keep
    // the two in step. This one can show the command but does not hide it.
    if ((HasFeature(swLayout) && HasFeature(swVivor)) || patch)
        main.Action(QStringLiteral("actEditLayout"))->setVisible(true);
    main.RefreshImage();
}

void showFeedback()
{
    // The cast gives null when start-up made no such window and also when it is of another type;
    // both cases take the temporary window. That one belongs to own and dies when this function
    // returns, so DoContact must be finished with it by then.
    auto* window = dynamic_cast<TfrmProbReport*>(StartupWindow(QStringLiteral("TfrmProbReport")));
    std::unique_ptr<TfrmProbReport> own;
    if (!window) {
        own = std::make_unique<TfrmProbReport>();
        window = own.get();
    }
    window->SetMessage(QStringLiteral("I have the following feedback on the software/labels:"));
    window->DoContact(sdFeedBack);
}

} // namespace

QString BrochureFileName(TOEMVersion brand)
{
    switch (brand) {
    case oemQuessor: return QStringLiteral("Quessor Brochure.pdf");
    case oemVandrel: return QStringLiteral("Vandrel Brochure.pdf");
    default: return QStringLiteral("Orlenby Brochure.pdf");
    }
}

// Callers append a bare file name, so the trailing slash must stay. In the same way
// GetUserDataFolder has to end in a slash, since the subfolder is added straight to it.
QString HelpDocumentsFolder() { return GetUserDataFolder() + QStringLiteral("Video/News/"); }

QString DefaultMakerWebAddress() { return QStringLiteral("https://www.orlenby.com"); }

QString MakerWebAddress()
{
    // An empty value counts as not set, so clearing the setting brings the default back. The text
    // is not checked here; openAddress does that when the command runs.
    const QString a = ReadRegString(0, QStringLiteral("settings"), QStringLiteral("MakerWebAddress"));
    return a.isEmpty() ? DefaultMakerWebAddress() : a;
}

QString DefaultWhatsAppSupportLink() { return QStringLiteral("https://wa.me/message/ORLENBYSUPPORT"); }

QString WhatsAppSupportLink()
{
    const QString a = ReadRegString(0, QStringLiteral("settings"), QStringLiteral("WhatsAppSupport"));
    return a.isEmpty() ? DefaultWhatsAppSupportLink() : a;
}

QString OrderLabelsAddress(TOEMVersion brand, const QString& webAddress)
{
    switch (brand) {
    case oemVandrel: return webAddress;
    case oemTormaque: return withTrailingSlash(webAddress) + QStringLiteral("tormaque/tormaque_ord.htm");
    default: return withTrailingSlash(webAddress) + QStringLiteral("freeware_ord.htm");
    }
}

void ShowRFIDLabelInfo(const TformMain&)
{
    if (!HasFeature(swRFID))
        return;
    // This test comes before the first use of RFIDUtils, so a print run in progress is not
    // disturbed by a tag read.
    if (ThermalRunActive) {
        ShowInfo(QStringLiteral("Please wait for current print run to complete before attempting to read the RFID tag"),
                 QStringLiteral("Printing in Progress,"));
        return;
    }
    TMaterial* tag = RFIDUtils ? RFIDUtils->GetCurrentTag() : nullptr;
    // The order of the tests matters: a saved material already holds its data and is not read
    // again, any other current tag must be read successfully, and without a current tag no read is
    // tried.
    const bool known = tag && (tag->Source() == TMaterialSaved || RFIDUtils->ReadRFIDTag());
    if (known)
        tag = RFIDUtils->GetCurrentTag(); // a read replaces the record
    // The tag is tested again because the pointer was fetched anew after the read and may now be
    // null.
    if (!known || !tag) {
        ShowInfo(QStringLiteral("There is no RFID tag currently in front of the reader to display informtaion for"),
                 QStringLiteral("No RFID tag"));
        return;
    }
    const QString unit = tag->UnitText();
    ShowInfo(plat::Format(QStringLiteral("%s\r\nRemaining material: %n %s\r\nof %n %s\r\n\r\nBatch Code: %s"),
                          tag->OrderCode(), tag->GetUnitQty(tag->Remaining()), unit, tag->GetUnitQty(), unit,
                          tag->BatchCode()),
             QStringLiteral("Current RFID Tag Info"));
}

void InstallMainHelpCommands(TformMain& main)
{
    auto set = [&main](const char* name, std::function<void()> run) {
        main.SetCommandHandler(QLatin1String(name), std::move(run));
    };
    set("actHelpAbout", [&main] { showAbout(main); });
    set("actHelpIntro", [] {
        if (!::ShowVideo(QStringLiteral("Introduction.mp4")))
            ShowInfo(QStringLiteral("The introduction \"Introduction.mp4\" could not be opened: it is not installed, "
                                    "and no program of this desktop opened it from the web."));
    });
    set("actVidOverview", [] {
        if (!ShowVideoMenu(QStringLiteral("Main")))
            ShowInfo(QStringLiteral("Video help not currently available for this topic"));
    });
    set("actHelpWelkorWeb", [] { openAddress(ProductInfo().WebAddress); });
    set("actHelpFeedback", [] { showFeedback(); });
    set("actHelpWhatsApp", [] { openAddress(WhatsAppSupportLink()); });
    set("actHelpOrderLabels",
        [] { openAddress(OrderLabelsAddress(CurrentOEMVersion(), ProductInfo().WebAddress)); });
    set("actHelpBrochure",
        [] { openHelpDocument(HelpDocumentsFolder() + BrochureFileName(CurrentOEMVersion()), true); });
    set("actHelpContactList", [] {
        QString maker = MakerWebAddress();
        while (maker.endsWith(QLatin1Char('/')))
            maker.chop(1);
        openAddress(maker + QStringLiteral("/pages/distributors"));
    });
    set("actHelpReadme", [] { openHelpDocument(GetProgramDataFolder() + QStringLiteral("ReadMe.txt"), true); });
    set("actHelpLicence", [] { openHelpDocument(HelpDocumentsFolder() + QStringLiteral("EULA.pdf"), true); });
    set("actHelpRFIDInfo", [&main] { ShowRFIDLabelInfo(main); });
}
