/*
 * Connects RFID label stock and the print log to the main window and the print command by filling
 * shared hook tables with small functions. The stock functions look at the global RFIDUtils at
 * every call, so they work whether or not a stock utility exists at that moment. Several of them
 * hold a reference to the window, so the tables have to be emptied before it is destroyed.
 */
#include "shell/MainStock.h"

#include "shell/Main.h"
#include "shell/PrintStockHooks.h"
#include "shell/Startup.h"

#include "printing/ui/FrmPrintLog.h"
#include "printing/RollManager.h"
#include "printing/PrintLog.h"
#include "printing/RFIDUtils.h"
#include "webupdate/ConDataPost.h"

#include <QLabel>

namespace {

// The print log's upload through the update service's form post.
class TPrintLogDataPost : public TPrintLogPost {
public:
    // Init, Add and Submit all work on the one FPost, so an upload has to go through a single
    // instance from its topic to its submission.
    void Init(const QString& topic) override { FPost.Init(topic); }
    void Add(const QString& name, const QString& value) override { FPost.Add(name, value); }
    int Submit(const QString& url, int timeout) override { return FPost.Submit(url, timeout); }

private:
    TDataPost FPost;
};

} // namespace

void InstallMainStockHooks(TformMain& main)
{
    TRFIDUtilsHooks& r = RFIDUtilsHooks();
    r.SendRFIDMessage = [&main] { main.RFIDTagRead(); };
    r.ShowMaterial = [&main](const QString& text) { main.StatusPanels[1]->setText(text); };
    TMainHooks& h = MainHooks();
    h.ReadRFIDTag = [] { return RFIDUtils && RFIDUtils->ReadTag(false); };
    h.SubmitPrintLog = [] { TPrintLogFile::Submit(); };
    TPrintLogHooks& p = PrintLogHooks();
    // Each upload gets a fresh post owned by the caller, so no field of an earlier one is carried
    // over.
    p.CreatePost = [] { return std::make_unique<TPrintLogDataPost>(); };
    p.ServerAddress = [] {
        // The temporary post only supplies the two address parts, which are joined here without
        // adding a separator.
        TDataPost post;
        return post.GetSERVER_TEXT() + post.GetSUBFOLDER_TEXT();
    };
    // The print command's stock steps and its usage record. Without the
    // stock utility every step passes and no tag is taken.
    TPrintStockHooks& s = PrintStockHooks();
    s.BeginPrinting = [] { return !RFIDUtils || RFIDUtils->BeginPrinting(); };
    s.GetCurrentTag = [] { return RFIDUtils ? RFIDUtils->GetCurrentTag() : nullptr; };
    // Without the utility the amounts are 0, and further down a message passed by reference stays
    // as the caller set it.
    s.FeedLength = [](TMaterial& tag) { return RFIDUtils ? RFIDUtils->FeedLength(&tag) : int32_t(0); };
    s.CalcRequired = [](int32_t rolls) { return RFIDUtils ? RFIDUtils->CalcRequired(rolls) : int32_t(0); };
    s.AllocateRolls = [](TMaterial& tag, int32_t rolls, int32_t required, QString& message) {
        return !RFIDUtils || RFIDUtils->AllocateRolls(&tag, rolls, required, message);
    };
    s.VerifyMaterial = [](bool inPrint, bool changeNeeded) {
        return !RFIDUtils || RFIDUtils->VerifyMaterial(inPrint, changeNeeded);
    };
    s.VerifyQuantity = [](bool inPrint) { return !RFIDUtils || RFIDUtils->VerifyQuantity(inPrint); };
    s.RollMountPrompt = [](TBox& box, const QString& materialName, bool forced, bool first) {
        return box.RollMountPrompt(materialName, forced, first);
    };
    s.Log = [](int32_t count, int32_t fixed, const QString& user, TMaterial& material, int itemType, int32_t notFixed) {
        TPrintLogFile::log(count, fixed, user, material, itemType, notFixed);
    };
    main.SetCommandHandler(QStringLiteral("actViewPrintLog"), [] { frmPrintLog()->ShowModal(); });
    main.SetCommandHandler(QStringLiteral("actFileReadGOOJ"), [&main] {
        // The job is started only from a tag file that was read successfully.
        if (RFIDUtils && RFIDUtils->ReadFile()) {
            RFIDUtils->StartJobFromTag();
            main.pnlTemplateInfoResize();
        }
    });
}

void RemoveMainStockHooks()
{
    RFIDUtilsHooks() = {};
    // Other entries of this table are installed elsewhere, such as those of the locate thread, so
    // just these two are cleared and the table is not reset as a whole.
    TMainHooks& h = MainHooks();
    h.ReadRFIDTag = nullptr;
    h.SubmitPrintLog = nullptr;
    PrintLogHooks() = {};
    PrintStockHooks() = {};
}

void registerStockWindowHooks()
{
    // Reached only through frmPrintLog(), which makes it when missing.
    SetStartupWindowFactory(QStringLiteral("TfrmPrintLog"), [] { return frmPrintLog(); }, TStartupMaking::OnFirstUse);
    InstallRFIDStockHooks();
}
