#pragma once
// TframeRibbonBackstagePane: the designer's file pane, laid over the client
// area by the ribbon's File button. A column of large commands (save, save
// as, print, close, export the design, PNG or JPEG) and, for thermal jobs,
// what the RFID tag of the mounted roll says. It does no file work: it
// tells the designer what was chosen through its three events.
#include <QFrame>

#include <functional>

class QCommandLinkButton;
class QLabel;
class QPushButton;
class QToolButton;

class TframeRibbonBackstagePane : public QFrame {
public:
    explicit TframeRibbonBackstagePane(QWidget* parent = nullptr);

    QString Header() const;
    void SetHeader(const QString& text);
    bool isThermal = false;
    std::function<void(QObject* sender)> OnPrintJob, onBackStageClose;
    // kind 0 save as, 1 save, 2 export design, 3 JPEG image, 4 PNG image.
    std::function<void(QObject* sender, int kind)> onSave;

    // Prepares the pane each time it is shown.
    void updateControls();
    void UpdateRFIDPanel();
    // Whether a print run is in progress; empty: the print-busy flag.
    static std::function<bool()>& PrintRunActive();

    QToolButton* btnBack = nullptr;
    QLabel* lblHeader = nullptr;
    QCommandLinkButton *btnSave = nullptr, *btnSaveAs = nullptr, *btnPrint = nullptr, *btnClose = nullptr,
                       *btnExportDesign = nullptr;
    QPushButton *btnPNG = nullptr, *btnJPEG = nullptr;
    QWidget* pnlExport = nullptr;
    QFrame *bvlFile = nullptr, *bvlClose = nullptr, *bvlExport = nullptr;
    // The three RFID panels; at most one shows.
    QWidget *pnlRFIDInfo = nullptr, *pnlPrinting = nullptr, *pnlNoTag = nullptr;
    QLabel *lblRFIDHeader = nullptr, *lblOrderCaption = nullptr, *lblBatchCaption = nullptr,
           *lblQuantityCaption = nullptr, *lblRemainingCaption = nullptr;
    QLabel *lblOrderCode = nullptr, *lblBatchCode = nullptr, *lblQuantity = nullptr, *lblRemaining = nullptr;
    QLabel *lblPrintingTitle = nullptr, *lblPrintingNotice = nullptr, *lblNoTagTitle = nullptr,
           *lblNoTagNotice = nullptr;

private:
    void closeAction();
    void save(int kind, bool close);
};
