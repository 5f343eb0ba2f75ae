/*
 * Delivers a text or the window's field values by one of three routes: mail, a saved file or a web
 * post. The buttons trigger actions that lead to btnDoneClick, which validates, stores the form
 * data, runs the chosen route and closes the window on success. Mail and file routes call the
 * virtual TextBody and clear FComposeError first, since a message there marks the body as failed.
 * The web route reads the enabled input controls; meanwhile a timer calls UploadWaitPoll, which
 * shares FSent and Uploader with SubmitData to animate or cancel the waiting dialog.
 */
#include "webupdate/senddata/SendData.h"

#include "foundation/ui/HelpLinks.h"

#include "foundation/ui/Confirm.h"
#include "foundation/FieldDefs.h"
#include "foundation/FileFilter.h"
#include "foundation/ProductInfo.h"
#include "foundation/regutils.h"
#include "platform/mail/Mail.h"
#include "platform/shell/Shell.h"
#include "webupdate/ConDataPost.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <QtEndian>

namespace {

TSaveDialogProc g_saveDialog;

const QString kSupportKey = QStringLiteral("Support");

// The lines of a memo as the window library counts them: none when empty,
// no extra line after a final line break.
QStringList memoLines(const QPlainTextEdit* m)
{
    QString text = m->toPlainText();
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The field name of a data control: its name without the type prefix.
QString fieldName(const QString& name)
{
    // The prefix test is case-sensitive: "mmoComment" is posted as "Comment" and "edName" would be
    // "Name"; a name with none of these prefixes stays whole.
    if (name.startsWith(QLatin1String("lbl")) || name.startsWith(QLatin1String("mmo")))
        return name.mid(3);
    if (name.startsWith(QLatin1String("ed")))
        return name.mid(2);
    return name;
}

plat::Panel* stackPanel(QWidget* parent, QBoxLayout* into)
{
    auto* p = new plat::Panel(parent);
    into->addWidget(p);
    return p;
}

} // namespace

QString ShowSaveDialog(QWidget* parent, const TSaveDialogRequest& r)
{
    const QStringList filters = QtFileFilters(r.Filter);
    QFileDialog dlg(parent, r.Title, r.Folder);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    // The caller asks about an existing file itself.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    dlg.setNameFilters(filters);
    dlg.setDefaultSuffix(r.DefaultExt);
    dlg.selectFile(r.FileName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().first();
}

void TfrmSendData::SetSaveDialog(TSaveDialogProc proc)
{
    g_saveDialog = std::move(proc);
}

QString TfrmSendData::RunSaveDialog(QWidget* parent, const TSaveDialogRequest& request)
{
    return g_saveDialog ? g_saveDialog(request) : ShowSaveDialog(parent, request);
}

TfrmSendData::TfrmSendData(QWidget* parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("frmSendData"));
    setWindowTitle(QStringLiteral("Send data"));
    actEmail = new QAction(QStringLiteral("&Email"), this);
    actHDDSave = new QAction(QStringLiteral("S&ave"), this);
    actSubmit = new QAction(QStringLiteral("&Submit"), this);
    for (QAction* a : {actEmail, actHDDSave, actSubmit})
        addAction(a);
    // The method number travels on the action, so a subclass that reconnects the actions, as
    // TfrmProbReport does, can read it back from data().
    actEmail->setData(int(smEmail));
    actHDDSave->setData(int(smHDDSave));
    actSubmit->setData(int(smSubmit));
    connect(actEmail, &QAction::triggered, this, [this] { btnDoneClick(smEmail); });
    connect(actHDDSave, &QAction::triggered, this, [this] { btnDoneClick(smHDDSave); });
    connect(actSubmit, &QAction::triggered, this, [this] { btnDoneClick(smSubmit); });
    BuildPanels();
}

TfrmSendData::~TfrmSendData() = default;

void TfrmSendData::BuildPanels()
{
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(8, 8, 8, 8);
    v->setSpacing(6);
    // The fixed-size constraint ties the window to the layout's size hint, so showing or hiding a
    // panel changes the window's height and the user cannot resize it.
    v->setSizeConstraint(QLayout::SetFixedSize);

    pnlHeader = stackPanel(this, v);
    lblHeader = new QLabel(pnlHeader);
    QFont big = lblHeader->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    lblHeader->setFont(big);
    (new QHBoxLayout(pnlHeader))->addWidget(lblHeader);
    pnlHeader->layout()->setContentsMargins(0, 0, 0, 4);

    pnlData = stackPanel(this, v);

    // Builds one row of help text and button, and hands the new widgets back through the reference
    // parameters. The button triggers the action instead of calling btnDoneClick, so reconnecting
    // the action redirects the button too. The click handler copies the act pointer, because it
    // outlives this call.
    auto actionRow = [&](plat::Panel*& panel, QLabel*& help, const QString& text, plat::Button*& btn, QAction* act) {
        panel = stackPanel(this, v);
        panel->setFrameShape(QFrame::StyledPanel);
        auto* h = new QHBoxLayout(panel);
        help = new QLabel(text, panel);
        help->setWordWrap(true);
        help->setMinimumWidth(300);
        btn = new plat::Button(act->text(), panel);
        btn->setMinimumWidth(100);
        btn->OnClick = [act] { act->trigger(); };
        h->addWidget(help, 1);
        h->addWidget(btn);
    };
    actionRow(pnlSubmit, lblSubmitHelp, QStringLiteral("Use your internet connection to automatically submit this data"),
              btnSubmit, actSubmit);
    actionRow(pnlSave, lblSaveHelp, QString(), btnSave, actHDDSave);
    actionRow(pnlOptions, lblOptions, QStringLiteral("Options:"), btnEmail, actEmail);
    btnSubmit->setDefault(true);

    pnlWebLink = stackPanel(this, v);
    lblWebLink = new QLabel(pnlWebLink);
    lblWebLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(lblWebLink, &QLabel::linkActivated, this, [](const QString& link) { plat::OpenDocument(link); });
    (new QHBoxLayout(pnlWebLink))->addWidget(lblWebLink, 0, Qt::AlignCenter);
    pnlSave->hide();
    ShowAddresses();
}

void TfrmSendData::ShowAddresses()
{
    lblSaveHelp->setText(QStringLiteral("Save this data to a text file, then attach the file to an e-mail to ")
                         + SupportEmail());
    const QString web = SupportWebAddress();
    // Escaping keeps a quote or ampersand in the configured address from breaking the markup. The
    // two-argument arg fills both places in one pass, so a "%2" inside the address is left alone.
    lblWebLink->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(web.toHtmlEscaped(), web.toHtmlEscaped()));
}

QPlainTextEdit* TfrmSendData::AddCommentMemo(int minHeight)
{
    auto* v = qobject_cast<QVBoxLayout*>(pnlData->layout());
    if (!v) {
        v = new QVBoxLayout(pnlData);
        v->setContentsMargins(0, 0, 0, 0);
    }
    auto* m = new QPlainTextEdit(pnlData);
    m->setObjectName(QStringLiteral("mmoComment"));
    m->setMinimumSize(440, minHeight);
    m->setTabChangesFocus(true);
    plat::SetTabOrder(m, 0);
    v->addWidget(m);
    return m;
}

QString TfrmSendData::CompanyPrefix()
{
    return CurrentOEMVersion() == oemTormaque ? QString() : ProductInfo().CompanyShortName + QLatin1Char(' ');
}

QString TfrmSendData::ReleaseText()
{
    return QStringLiteral(" Release ") + ProductInfo().FileVersion;
}

QString TfrmSendData::SupportEmail()
{
    return ReadRegString(0, kSupportKey, QStringLiteral("EmailAddress"), QString(ProductInfo().SupportEmail));
}

QString TfrmSendData::SupportWebAddress()
{
    // A build whose version block names no web address ("No Data") links
    // to the maker's site rather than to that placeholder.
    QString fallback = ProductInfo().WebAddress;
    if (fallback.isEmpty() || fallback == QLatin1String("No Data"))
        fallback = QStringLiteral("https://www.orlenby.com");
    return ReadRegString(0, kSupportKey, QStringLiteral("WebAddress"), QString(fallback));
}

QString TfrmSendData::EmailTo()
{
    return SupportEmail();
}

QString TfrmSendData::SaveName()
{
    return CompanyPrefix() + SoftwareTitleText() + QLatin1Char(' ') + lblHeader->text() + SaveExtension();
}

QString TfrmSendData::DeliveryText()
{
    return QStringLiteral("Send, copy or pass the file on") + QStringLiteral(" to the intended recipient");
}

void TfrmSendData::DoShow()
{
    TBaseForm::DoShow();
    FormShow();
    CentreOnOwner(); // over the window that asked, once its height is known
}

void TfrmSendData::FormShow()
{
    FSaveMethod = smNone;
    // The addresses are settings: they may have changed since the last show.
    ShowAddresses();
    loadFormData();
    pnlSave->hide();
    FitHeight();
}

void TfrmSendData::FitHeight()
{
    // Panels shown or hidden just before leave the layout stale; activating it first lets
    // adjustSize work from the new size hint.
    if (layout())
        layout()->activate();
    adjustSize();
}

void TfrmSendData::btnDoneClick(int method)
{
    // FSaved first holds the validation result and then the delivery result, so saveFormData and
    // delivery are skipped when validation fails. The method is recorded either way.
    FSaved = Validate();
    FSaveMethod = method;
    if (FSaved) {
        saveFormData();
        switch (method) {
        case smEmail: FSaved = SendByMail(); break;
        case smHDDSave: FSaved = SaveToDrive(); break;
        case smSubmit: FSaved = SubmitData(); break;
        default: FSaved = false;
        }
    }
    if (FSaved) {
        SetModalResult(plat::mrOk);
        if (!isModal())
            hide();
    } else if (method == smSubmit) {
        // The other methods have told the user already (or were cancelled).
        ShowInfo(QStringLiteral("Form submission failed. Please try again or save to desktop then e-mail to ") + EmailTo(),
                 SavedDataHeader, SavedDataCaption);
    }
}

bool TfrmSendData::SendByMail()
{
    const QString subject = CompanyPrefix() + ProductInfo().ApplicationTitle + QLatin1Char(' ') + ReleaseText()
                            + QLatin1Char(' ') + lblHeader->text();
    // A message left by an earlier attempt would otherwise stop this one. TextBody runs before
    // Attach, so a text that cannot be composed ends here with no mail and no attachment.
    FComposeError.clear();
    const QString body = TextBody();
    if (!FComposeError.isEmpty()) {
        ShowInfo(FComposeError, SavedDataHeader, SavedDataCaption);
        return false;
    }
    const bool sent = SendMapiMail(EmailTo(), subject, body, Attach()); // logs the message it sends
    if (isVisible()) {
        raise();
        activateWindow();
    }
    if (sent)
        ShowInfo(QStringLiteral("A message has been placed in your email outbox.\r\nPlease make sure that it is sent."),
                 SavedDataHeader, SavedDataCaption);
    else if (!plat::MailProgramAvailable())
        ShowInfo(QStringLiteral("Unable to send mail: no e-mail program was found (") + plat::MailProgram()
                     + QStringLiteral(" is not installed)\r\nPlease select another sending method"),
                 SavedDataHeader, SavedDataCaption);
    else
        ShowInfo(QStringLiteral("Unable to send mail using MAPI\r\nPlease select another sending method"), SavedDataHeader,
                 SavedDataCaption);
    return sent;
}

bool TfrmSendData::SaveToDrive()
{
    // The stored folder comes first, and the desktop stands in when none is stored. A folder that
    // no longer exists, such as one on a removed drive, gives way to the home folder.
    QString folder = ReadRegString(0, QStringLiteral("Files"), QStringLiteral("LastDriveSavePath"));
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    TSaveDialogRequest r;
    r.Folder = folder;
    r.FileName = SaveName();
    r.DefaultExt = SaveExtension().mid(1);
    r.Filter = QStringLiteral("Text files|*") + SaveExtension();
    r.Title = windowTitle();
    const QString chosen = RunSaveDialog(this, r);
    if (chosen.isEmpty())
        return false;
    return SaveFile(chosen);
}

bool TfrmSendData::SaveFile(const QString& FileName)
{
    FComposeError.clear();
    // The text is composed before the overwrite question, so a text that cannot be composed is
    // reported without asking about the old file.
    const QString body = TextBody();
    if (!FComposeError.isEmpty()) {
        SaveFileCompleted(FileName, false, FComposeError);
        return false;
    }
    // The Qt dialog has its own overwrite question switched off, so this one protects an existing
    // file. Refusing counts as a failed save and keeps the window open.
    if (QFileInfo::exists(FileName)
        && !ConfirmYesNo(QStringLiteral("Overwrite existing file?"), QStringLiteral("File already exists"))) {
        SaveFileCompleted(FileName, false, QStringLiteral("File overwrite not accepted"));
        return false;
    }
    QString error;
    const bool ok = WriteBodyFile(FileName, body, &error);
    SaveFileCompleted(FileName, ok, error);
    return ok;
}

bool TfrmSendData::WriteBodyFile(const QString& FileName, const QString& body, QString* error)
{
    // UTF-16 little-endian, no byte-order mark; the old file stays until
    // the new one is complete.
    QByteArray bytes(body.size() * 2, Qt::Uninitialized);
    // A QChar holds one 16-bit unit and takes two bytes: "Ab" becomes 41 00 62 00, and a character
    // outside the basic plane takes four. The explicit conversion gives the same order on a
    // big-endian machine.
    for (qsizetype i = 0; i < body.size(); ++i)
        qToLittleEndian<quint16>(body.at(i).unicode(), bytes.data() + 2 * i);
    QSaveFile f(FileName);
    // The chain stops at the first failure. After a short write commit is not reached, and
    // QSaveFile discards its temporary file when it goes out of scope, leaving the old file as it
    // was.
    const bool ok = f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
    if (!ok && error)
        *error = f.errorString();
    return ok;
}

void TfrmSendData::SaveFileCompleted(const QString& FileName, bool CompletedOK, const QString& error)
{
    const QString header = SavedDataHeader.isEmpty() ? QStringLiteral("Information saved to file") : SavedDataHeader;
    const QString caption = SavedDataCaption.isEmpty() ? windowTitle() : SavedDataCaption;
    if (CompletedOK)
        ShowInfo(QStringLiteral("Your data has been saved to file as:\r\n") + FileName + QStringLiteral("\r\n\r\n")
                     + QStringLiteral("You must now manually handle its delivery.") + QStringLiteral("\r\n\r\n")
                     + DeliveryText() + QLatin1Char('.'),
                 header, caption);
    else
        ShowInfo(FileName + (error.isEmpty() ? QString() : QStringLiteral("\r\n") + error), header,
                 QStringLiteral("Unable to save file"));
}

bool TfrmSendData::SubmitData()
{
    // Read once, so the wait cursor and waiting dialog set up here are matched by their removal
    // below even if the window is hidden meanwhile. A hidden window posts without either.
    const bool visible = isVisible();
    if (visible)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    Uploader = std::make_unique<TDataPost>();
    Uploader->Init(objectName());

    // The data controls in tab order, the first enabled one of each place.
    const QList<QWidget*> controls = findChildren<QWidget*>();
    // Each position is looked up among the children by tab order. Break ends the search once a
    // control has been posted; continue passes over labels, panels, disabled controls and
    // read-only memos, so they do not use up a position that a real input shares.
    for (int pos = 0; pos < controls.size(); ++pos) {
        for (QWidget* w : controls) {
            if (!w->isEnabled() || plat::TabOrder(w) != pos)
                continue;
            const QString name = fieldName(w->objectName());
            if (auto* e = qobject_cast<QLineEdit*>(w)) {
                Uploader->Add(name, e->text());
            } else if (auto* c = qobject_cast<QComboBox*>(w)) {
                Uploader->Add(name, c->currentText());
            } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
                if (m->isReadOnly())
                    continue;
                const QStringList lines = memoLines(m);
                // A comment memo with the lines "a" and "b" is posted as Comment1 = a, Comment2 =
                // b and then Comment = 2, the line count. An empty memo sends just the count, 0.
                for (int i = 0; i < lines.size(); ++i)
                    Uploader->Add(name + QString::number(i + 1), lines[i]);
                Uploader->Add(name, int(lines.size()));
            } else if (auto* d = qobject_cast<QDateEdit*>(w)) {
                Uploader->Add(name, d->date().toString(QStringLiteral("dd-MM-yyyy")));
            } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
                Uploader->Add(name, b->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
            } else {
                continue;
            }
            break;
        }
    }
    AddExtraData();
    FSent = false;
    QTimer poll;
    if (visible) {
        FWaitPrompt = QStringLiteral("Please wait...");
        ShowOperationInProgress(FWaitPrompt, SavedDataHeader.isEmpty() ? lblHeader->text() : SavedDataHeader,
                                QStringLiteral("Uploading information"));
        poll.setInterval(250);
        // The timer belongs to this thread and can fire only while Submit lets events be
        // processed. A tick with a result passes it on to the waiting dialog; mrNone leaves the
        // dialog open.
        connect(&poll, &QTimer::timeout, this, [this] {
            if (TfrmConfirm* f = OperationInProgressForm()) {
                const int mr = UploadWaitPoll();
                if (mr != plat::mrNone)
                    f->EndWith(mr);
            }
        });
        poll.start();
    }
    // Starts as a failure, and a thrown error sets the same code, so just a returned 200 counts as
    // delivered.
    int result = 404;
    try {
        result = Uploader->Submit(FSubmitURL, 5);
    } catch (const std::exception& e) {
        LogError(404, QString::fromLocal8Bit(e.what()));
        result = 404;
    }
    // FSent is set before the dialog is taken down, so a modal result it gets from then on is no
    // longer read as the user's cancel.
    FSent = true;
    poll.stop();
    if (visible)
        HideOperationInProgress();
    Uploader.reset();
    if (visible)
        QApplication::restoreOverrideCursor();
    if (result != 200) {
        pnlSave->show();
        FitHeight();
    }
    return result == 200;
}

// Called from the timer in SubmitData. mrNone means keep waiting; mrCancel or mrOk goes to the
// dialog's EndWith. A cancel merely asks the uploader to stop, and SubmitData clears up once
// Submit returns.
int TfrmSendData::UploadWaitPoll()
{
    TfrmConfirm* f = OperationInProgressForm();
    if (!FSent && f && f->GetModalResult() != plat::mrNone) {
        // The user cancelled the waiting dialog.
        if (Uploader)
            Uploader->SetAbort(true);
        return plat::mrCancel;
    }
    if (FSent)
        return plat::mrOk;
    // Counts the trailing dots so that they can cycle: "Please wait..." has three, so the ticks
    // show four, five, one, two and so on. The size test keeps an empty prompt, or one made wholly
    // of dots, in range.
    qsizetype dots = 0;
    while (dots < FWaitPrompt.size() && FWaitPrompt.at(FWaitPrompt.size() - 1 - dots) == QLatin1Char('.'))
        ++dots;
    FWaitPrompt.chop(dots);
    FWaitPrompt += QString(dots >= 5 ? 1 : dots + 1, QLatin1Char('.'));
    if (f)
        f->SetPrompt(FWaitPrompt);
    return plat::mrNone;
}
