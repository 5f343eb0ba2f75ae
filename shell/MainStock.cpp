#include "shell/MainStock.h"

#include "shell/Main.h"
#include "shell/Startup.h"

#include "printing/FrmPrintLog.h"
#include "printing/PrintLog.h"
#include "printing/RFIDUtils.h"
#include "webupdate/ConDataPost.h"

#include <QLabel>

namespace {

// The print log's upload through the update service's form post.
class TPrintLogDataPost : public TPrintLogPost {
public:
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
    p.CreatePost = [] { return std::make_unique<TPrintLogDataPost>(); };
    p.ServerAddress = [] {
        TDataPost post;
        return post.GetSERVER_TEXT() + post.GetSUBFOLDER_TEXT();
    };
    main.SetCommandHandler(QStringLiteral("actViewPrintLog"), [] { frmPrintLog()->ShowModal(); });
    main.SetCommandHandler(QStringLiteral("actFileReadGOOJ"), [&main] {
        if (RFIDUtils && RFIDUtils->ReadFile()) {
            RFIDUtils->StartJobFromTag();
            main.pnlTemplateInfoResize();
        }
    });
}

void RemoveMainStockHooks()
{
    RFIDUtilsHooks() = {};
    TMainHooks& h = MainHooks();
    h.ReadRFIDTag = nullptr;
    h.SubmitPrintLog = nullptr;
    PrintLogHooks() = {};
}

void registerStockWindowHooks()
{
    SetStartupWindowFactory(QStringLiteral("TfrmPrintLog"), [] { return frmPrintLog(); });
    InstallRFIDStockHooks();
}
