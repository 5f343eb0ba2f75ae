#pragma once
// TRFIDUtils: the stock accounting of RFID-tagged label stock. It reads the
// tag of the box on the printer (or mounts a VozeRuv), offers to start a
// job from it, works out what a run needs, chooses the rolls, and during a
// run checks before every page that the material is still there and still
// enough, asking for the next roll or a new box. It keeps no state: the
// mounted material record, its box and PrintAbort hold every decision.
//
// Prompts that wait for the user to change material install a poller as
// the shared dialog's auto-confirm event: the dialog closes by itself when
// the reader sees the awaited card.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class TMaterial;
class TThermalMaterial;
class TfrmMaterialSel;

// What the stock accounting asks of the main window and the job commands;
// an empty entry does nothing.
struct TRFIDUtilsHooks {
    // The main window's RFID message (WM_APP+104), handled at once.
    std::function<void()> SendRFIDMessage;
    // Status-bar panel 1 shows the mounted material.
    std::function<void(const QString& text)> ShowMaterial;
    // The new-job wizard starting from the mounted material.
    std::function<void()> NewJobFromTag;
    // Closes the open job (may refuse); then the open-job command.
    std::function<bool()> CloseJob;
    std::function<void()> OpenJob;
    // The VozeRuv file dialog: starts in folder; true with a file chosen and
    // the folder the user ended in. Empty: the desktop's file dialog.
    std::function<bool(const QString& folder, QString& fileName, QString& folderChosen)> OpenVozeRuvDialog;
    // Runs the material selection window modally; its modal result. Empty:
    // ShowModal.
    std::function<int(TfrmMaterialSel& window)> RunMaterialSel;
};
TRFIDUtilsHooks& RFIDUtilsHooks();

// Comparison of the card on the reader with a material record.
enum TTagCompare : int32_t { tcSameTag = 0, tcSameMaterial = 1, tcOtherMaterial = 2, tcNoTag = 3 };

class TRFIDUtils {
public:
    // Makes the global reader with the RFID switch on, frees it with it off.
    TRFIDUtils();
    ~TRFIDUtils();
    TRFIDUtils(const TRFIDUtils&) = delete;
    TRFIDUtils& operator=(const TRFIDUtils&) = delete;

    bool ReadTag(bool startJob);
    bool ReadRFIDTag();
    // Mounts a VozeRuv: built with the windows (printing/ui/RFIDUtilsUi.cpp),
    // as it offers the saved ones in a window and opens the file dialog.
    bool ReadFile();
    bool StartJobFromTag();
    // Millimetres of material per printed page.
    int32_t FeedLength(TMaterial* tag);
    // Material units per page.
    int32_t FeedAmount(TMaterial* tag);
    // Units lost per lead-in page.
    int32_t WasteLength(TMaterial* tag);
    // Units the rest of the run needs, roll changes included.
    int32_t CalcRequired(int32_t rolls);
    bool AllocateRolls(TMaterial* tag, int32_t rolls, int32_t required, QString& message);
    // The active thermal printer's material, else the options window's.
    TMaterial* GetCurrentTag();
    int32_t CompareMountedTag(TMaterial* material);
    bool BeginPrinting();
    bool VerifyMaterial(bool inPrint, bool changeNeeded);
    bool VerifyQuantity(bool inPrint);

    // Auto-confirm pollers: the modal result to close with, 0 to go on.
    int DetectChange();
    int DetectReqChange();
    int DetectRemount();

    // Counts an operation in progress for its lifetime: its dialogs pump
    // messages, and a command update in that time must not free the utility.
    struct TBusy {
        TBusy();
        ~TBusy();
        TBusy(const TBusy&) = delete;
        TBusy& operator=(const TBusy&) = delete;
    };
    // The record names a card on the reader and describes real stock.
    static bool NamesPresentCard(TMaterial* t);

    // The options window's thermal options get an empty tag record.
    static void ClearRFIDTag();
    // VerifyMaterial for the material a driver counts (in print, no change).
    bool VerifyMaterialOf(TThermalMaterial& material);

private:
    bool VerifyMaterialFor(const std::shared_ptr<TMaterial>& tag, bool inPrint, bool changeNeeded);
    std::shared_ptr<TMaterial> CurrentTag();
    void SetCurrentTag(std::shared_ptr<TMaterial> tag);
    bool EndPrintJobAndWait(TMaterial* tag, bool& reopen);
    void ReopenPrintJob();
    bool SwitchBoxPrompt(TMaterial* tag, int32_t state);
    QString PutSomeText(TMaterial* tag);
    void SetPollInterval(int ms);
};

// The process-wide stock accounting (nothing until made).
extern TRFIDUtils* RFIDUtils;
// Frees the old one and makes it again (the main window's command update);
// the reader stays while the RFID switch does.
void RecreateRFIDUtils();
void FreeRFIDUtils();
// Fills the thermal options' VerifyMaterial hook and the command line's
// VozeRuv import.
void InstallRFIDStockHooks();
