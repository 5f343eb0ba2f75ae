#pragma once
// TfrmSendData ("Send data"): delivers a composed text to the maker's
// support by e-mail (the user's mail client), as a saved text file, or as a
// form post of the window's data controls to the update service. The save
// panel shows once a web post failed. Subclasses fill the data panel and
// compose the text.
//
// Saving writes UTF-16 little-endian text without a byte-order mark to a
// temporary file that replaces the old one only once it is complete.
#include "foundation/ui/BaseForm.h"

#include <QString>
#include <functional>
#include <memory>

class QAction;
class QPlainTextEdit;
class QLabel;
class TDataPost;

// What a save dialog is asked; the chosen path comes back, empty when the
// user cancelled.
struct TSaveDialogRequest {
    QString Folder;
    QString FileName;
    QString DefaultExt; // without its dot
    QString Filter;     // "Text|*.txt" pairs as the program writes them
    QString Title;
};
using TSaveDialogProc = std::function<QString(const TSaveDialogRequest&)>;
// A Qt save dialog with the request's start folder, name and filter.
QString ShowSaveDialog(QWidget* parent, const TSaveDialogRequest& request);

// The delivery methods (the actions' tags).
enum TSendMethod : int { smEmail = 0, smHDDSave = 3, smSubmit = 4, smNone = 255 };

class TfrmSendData : public TBaseForm {
public:
    explicit TfrmSendData(QWidget* parent = nullptr);
    ~TfrmSendData() override;

    plat::Panel* pnlHeader;
    QLabel* lblHeader;
    plat::Panel* pnlData;
    plat::Panel* pnlSubmit;
    QLabel* lblSubmitHelp;
    plat::Button* btnSubmit;
    plat::Panel* pnlSave;
    QLabel* lblSaveHelp;
    plat::Button* btnSave;
    plat::Panel* pnlOptions;
    QLabel* lblOptions;
    plat::Button* btnEmail;
    plat::Panel* pnlWebLink;
    QLabel* lblWebLink;
    QAction* actEmail;
    QAction* actHDDSave;
    QAction* actSubmit;

    int FSaveMethod = smNone;
    bool FSaved = false;
    bool FSent = false;
    std::unique_ptr<TDataPost> Uploader;
    QString SavedDataCaption;
    QString SavedDataHeader;

    virtual void loadFormData() {}
    virtual void saveFormData() {}
    // The text to deliver; empty with the reason in FComposeError when it
    // cannot be composed.
    virtual QString TextBody() { return QString(); }
    virtual QString SaveName();
    virtual QString SaveExtension() { return QStringLiteral(".txt"); }
    virtual bool SaveFile(const QString& FileName);
    virtual QString EmailTo();
    virtual bool Validate() { return true; }
    virtual bool SubmitData();
    virtual QString DeliveryText();
    virtual QString Attach() { return QString(); }
    virtual void AddExtraData() {}

    // The three actions: validate, then deliver by the sender's method;
    // success closes the window with OK.
    void btnDoneClick(int method);
    bool SendByMail();
    bool SaveToDrive();
    void SaveFileCompleted(const QString& FileName, bool CompletedOK, const QString& error = QString());
    // The body as SaveFile writes it (UTF-16 LE, no mark, replaced whole).
    static bool WriteBodyFile(const QString& FileName, const QString& body, QString* error = nullptr);
    // Polled by the waiting dialog of a web post: a result ends it.
    int UploadWaitPoll();
    void FormShow();
    // Hidden panels take no room: the window's height follows the shown ones.
    void FitHeight();

    // "Company " (not for the Tormaque brand): the prefix of names and subjects.
    static QString CompanyPrefix();
    // " Release " and the program's version.
    static QString ReleaseText();
    // The support address and web address (settings "Support": "EmailAddress",
    // "WebAddress"; the product's by default).
    static QString SupportEmail();
    static QString SupportWebAddress();

    // The save dialog (tests replace it; empty restores Qt's).
    static void SetSaveDialog(TSaveDialogProc proc);
    static QString RunSaveDialog(QWidget* parent, const TSaveDialogRequest& request);

    // Why TextBody came back empty.
    QString FComposeError;

protected:
    void DoShow() override;
    // The comment memo of the data panel (field "Comment", first in tab order).
    QPlainTextEdit* AddCommentMemo(int minHeight);
    // The post of SubmitData goes here (the support address's service by default).
    QString FSubmitURL = QStringLiteral("ClientSubmit.php");
    QString FWaitPrompt;

private:
    void BuildPanels();
    void ShowAddresses();
};
