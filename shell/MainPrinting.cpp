// The main window's part in thermal printing: its two printer ports and the
// background search for the thermal printer (printing/PrinterIDThread).
#include "shell/MainPrinting.h"
#include "shell/AppSettings.h"
#include "shell/Main.h"
#include "shell/MainStock.h"
#include "shell/Startup.h"

#include "editing/LabMan.h"
#include "editing/PrnOpts.h"
#include "foundation/regutils.h"
#include "printing/ui/FormOptions.h"
#include "printing/ui/GraphicFineTune.h"
#include "printing/PrintShellHooks.h"

#include "document/JobSet.h"
#include "foundation/ui/Confirm.h"
#include "printing/PrinterIDThread.h"
#include "printing/options/PrintServices.h"

#include <QLabel>

void TformMain::SetPort(const QString& port) { FPort = port; }

void TformMain::SetPort2(const QString& port) { FPort2 = port; }

void TformMain::FireUpLocateThread() { StartLocateThread(); }

// A job that prints on the thermal printer, no port known yet, and the
// background detection on.
void TformMain::locateWhenNeeded()
{
    TJobSet* job = CurrentJob();
    if (!job || !job->Thermal() || !FPort.isEmpty())
        return;
    if (PrintServices().ReadString(QStringLiteral("settings\\Options"), QStringLiteral("PrinterAutoLocate"),
                                   QStringLiteral("1")).toInt() == 0)
        return;
    FireUpLocateThread();
}

void TformMain::installPrintingHooks()
{
    TLocateHooks& l = LocateHooks();
    l.SetPort = [this](const QString& port) { SetPort(port); };
    l.SetPort2 = [this](const QString& port) { SetPort2(port); };
    l.ShowStatus = [this](const QString& text) { StatusPanels[2]->setText(text); };
    l.ConfirmYesNo = [](const QString& prompt, const QString& header, const QString& caption) {
        return ConfirmYesNo(prompt, header, caption);
    };
    TPrintShellHooks& p = PrintShellHooks();
    p.MainPort = [this] { return FPort; };
    p.MainPort2 = [this] { return FPort2; };
    p.UnitsCode = [] { return int(UnitsCode()); };
    p.SetUnitsCode = [](int code) {
        UnitsCode() = uint8_t(code == 0 ? 0 : 2);
        WriteRegString(0, QStringLiteral("settings"), QStringLiteral("Units"), UnitsName());
    };
    p.RedrawMain = [] { ProcRedrawMainImage(); };
    // The options window's "Show and Print Lines" box is the main window's
    // command; the label manager's colour command follows the colour box.
    p.ShowLinesChecked = [this] { return MainActionChecked(QStringLiteral("actSetShowLines")); };
    p.SetShowLines = [this](bool on) {
        Action(QStringLiteral("actSetShowLines"))->setChecked(on);
        ViewToggled(QStringLiteral("actSetShowLines"));
        RefreshImage();
    };
    p.SetLabelManagerColour = [](bool on) {
        if (TFormLabMan* labMan = FormLabManIfMade()) {
            labMan->actSetColour->setCheckable(true);
            labMan->actSetColour->setChecked(on);
        }
    };
    TMainHooks& h = MainHooks();
    h.LocateThreadRunning = [] { return LocateThreadRunning(); };
    h.TerminateLocateThread = [] { TerminateLocateThread(); };
    for (const char* command : {"actFileFineTune", "actFileTFineTune"})
        SetCommandHandler(QString::fromLatin1(command), [] { ::ShowGraphicFineTune(); });
    InstallMainStockHooks(*this);
}

bool ShowGraphicFineTune()
{
    TfrmGraphicFineTune* form = frmGraphicFineTune();
    if (!form)
        form = dynamic_cast<TfrmGraphicFineTune*>(StartupWindow(QStringLiteral("TfrmGraphicFineTune")));
    if (!form)
        form = new TfrmGraphicFineTune(formMain());
    if (form->isVisible())
        return false;
    const bool busy = PrintBusy.exchange(false);
    const int result = form->ShowModal();
    PrintBusy = busy;
    return result == plat::mrOk;
}

// The window's entries go first, then the thread is freed once it has
// stopped (deleting a running thread would end the program).
void TformMain::removePrintingHooks()
{
    TLocateHooks& l = LocateHooks();
    l.SetPort = nullptr;
    l.SetPort2 = nullptr;
    l.ShowStatus = nullptr;
    l.ConfirmYesNo = nullptr;
    TMainHooks& h = MainHooks();
    h.LocateThreadRunning = nullptr;
    h.TerminateLocateThread = nullptr;
    RemoveMainStockHooks();
    ResetPrintShellHooks();
    FreeLocateThread();
}

void registerPrintingWindowHooks()
{
    // Made on first use; its hooks and settings are installed now.
    InstallOptionsWindow(&OptionsWindowMade);
    // Made by the fine tune command's first call (ShowGraphicFineTune).
    SetStartupWindowFactory(QStringLiteral("TfrmGraphicFineTune"), [] { return new TfrmGraphicFineTune; },
                            TStartupMaking::OnFirstUse);
    registerStockWindowHooks();
}
