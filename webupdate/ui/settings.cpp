/*
 * Places the controls by hand, without Qt layouts, and carries values between a
 * TConnectionSettings and the controls. LoadSettings fills the controls and keeps a copy in plain
 * fields; btnCancelClick writes that copy back, and done saves what the controls hold by then. A
 * change of the proxy type or the login box runs through ApplyEnabling. The height is BaseHeight
 * plus the service note when it shows, so BaseHeight and LayoutControls have to agree on the rows.
 */
#include "webupdate/ui/settings.h"

#include "foundation/Utils.h"
#include "foundation/ui/DialogButtons.h"
#include "webupdate/ConDataTransfer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>

namespace {

constexpr int kMargin = 8;
constexpr int kRowHeight = 23;
constexpr int kGap = 6;
constexpr int kServiceNote = 34;

int px(int v)
{
    return ScaleForDpi(v);
}

} // namespace

TfrmUpdateSettings::TfrmUpdateSettings(QWidget* parent) : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("Update Settings"));

    lblWarning = new QLabel(QStringLiteral("WARNING: Only change these settings if you KNOW that you are using a proxy "
                                           "server to connect to the Internet on your local network."),
                            this);
    lblWarning->setWordWrap(true);
    QFont bold = lblWarning->font();
    bold.setBold(true);
    lblWarning->setFont(bold);
    QPalette warn = lblWarning->palette();
    warn.setColor(QPalette::WindowText, Qt::red);
    lblWarning->setPalette(warn);
    // Shown only while the service address in use is refused.
    lblService = new QLabel(this);
    lblService->setObjectName(QStringLiteral("lblService"));
    lblService->setWordWrap(true);
    lblService->setPalette(warn);
    lblService->hide();

    // The buddy makes Alt with the label's marked letter move the focus to the field, so the field
    // has to exist before its label.
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };

    cboLog = new QComboBox(this);
    // The list index is what Values stores as LogLevel, so the order of the entries gives the
    // saved numbers their meaning. The same holds for cboPtype and ProxyType.
    cboLog->addItems({QStringLiteral("None"), QStringLiteral("Highlights"), QStringLiteral("Detailed"),
                      QStringLiteral("Everything")});
    cboLog->setToolTip(QStringLiteral("Select the level of log window detail required"));
    lblLog = label(QStringLiteral("&Logging:"), cboLog);

    cboPtype = new QComboBox(this);
    cboPtype->addItems({QStringLiteral("None"), QStringLiteral("HTTP"), QStringLiteral("Socks 4"),
                        QStringLiteral("Socks 4a"), QStringLiteral("Socks 5")});
    cboPtype->setToolTip(QStringLiteral("Select the type of proxy server in use on your network"));
    lblPtype = label(QStringLiteral("&Proxy type:"), cboPtype);

    ProxyServer = new QLineEdit(this);
    ProxyServer->setToolTip(QStringLiteral("Enter the address or name of the proxy server here"));
    lblServer = label(QStringLiteral("Proxy &Server:"), ProxyServer);

    ProxyPort = new QLineEdit(QStringLiteral("1080"), this);
    ProxyPort->setToolTip(QStringLiteral("Enter the port number for the socks proxy server here"));
    lblPort = label(QStringLiteral("P&ort:"), ProxyPort);

    cbxProxyAuth = new QCheckBox(QStringLiteral("&Authenticated"), this);
    cbxProxyAuth->setToolTip(QStringLiteral("Does your proxy server require login authentication?"));

    ProxyUser = new QLineEdit(this);
    ProxyUser->setToolTip(QStringLiteral("Enter the proxy server account username (if any)"));
    lblUser = label(QStringLiteral("User &name:"), ProxyUser);

    ProxyPass = new QLineEdit(this);
    ProxyPass->setEchoMode(QLineEdit::Password);
    ProxyPass->setToolTip(QStringLiteral("Enter the proxy server account password (if any)"));
    lblPass = label(QStringLiteral("Pass&word:"), ProxyPass);

    pnlButtons = new plat::Panel(this);
    NewOkCancelButtons(pnlButtons, btnOk, btnCancel,
                       {.cancelCaption = QStringLiteral("Cancel"), .okName = nullptr, .cancelName = nullptr});
    btnCancel->OnClick = [this] { btnCancelClick(); };
    // Their order left to right is the order of their first places.
    btnOk->setGeometry(px(10), px(5), px(100), px(32));
    btnCancel->setGeometry(px(200), px(5), px(100), px(32));

    setTabOrder(cboLog, cboPtype);
    setTabOrder(cboPtype, ProxyServer);
    setTabOrder(ProxyServer, ProxyPort);
    setTabOrder(ProxyPort, cbxProxyAuth);
    setTabOrder(cbxProxyAuth, ProxyUser);
    setTabOrder(ProxyUser, ProxyPass);
    setTabOrder(ProxyPass, btnOk);
    setTabOrder(btnOk, btnCancel);

    // Connected only after the controls exist: filling cboPtype already changes its index, and
    // ApplyEnabling would then touch labels and edits not yet created.
    connect(cboPtype, &QComboBox::currentIndexChanged, this, [this] { cbxChangeProxy(); });
    connect(cbxProxyAuth, &QCheckBox::toggled, this, [this] { cbxProxyAuthClick(); });

    // The window keeps its height; the width grows from the widest row.
    const int height = BaseHeight();
    const int logPanel = px(kMargin) + lblLog->sizeHint().width() + px(4) + px(110);
    const int minWidth = logPanel + lblPtype->sizeHint().width() + px(110) + px(16);
    setMinimumWidth(std::max(minWidth, px(400)));
    setFixedHeight(height);
    resize(std::max(minWidth, px(420)), height);
    LayoutControls();
    LoadSettings();
}

TfrmUpdateSettings::~TfrmUpdateSettings() = default;

void TfrmUpdateSettings::LayoutControls()
{
    const int w = width();
    const int right = w - 2; // lists and edits on the right stay 2 pixels in
    const int m = px(kMargin), rh = px(kRowHeight), gap = px(kGap);
    const int leftLabel = std::max({lblLog->sizeHint().width(), lblServer->sizeHint().width(),
                                    lblUser->sizeHint().width()});
    const int rightLabel = std::max({lblPtype->sizeHint().width(), lblPort->sizeHint().width(),
                                     lblPass->sizeHint().width()});
    const int rightField = px(110);
    // At 100% scaling, with a width of 420 and label columns of 80 and 65, fieldLeft is 92,
    // rightFieldLeft 308 and rightLabelLeft 239. The server and user edits take what lies between:
    // 239 - 6 - 92 = 141.
    const int fieldLeft = m + leftLabel + px(4);
    const int rightFieldLeft = right - rightField;
    const int rightLabelLeft = rightFieldLeft - px(4) - rightLabel;

    lblWarning->setGeometry(m, m, w - 2 * m, px(40));
    int y = m + px(40) + px(4);
    // isHidden reports only an explicit hide. isVisible would also be false before the window
    // itself shows, and the layout done from the constructor would leave the note out.
    if (!lblService->isHidden()) {
        // As many lines as the note needs at this width; the window grows by them.
        const int note = std::max(px(kServiceNote), lblService->heightForWidth(w - 2 * m));
        lblService->setGeometry(m, y, w - 2 * m, note);
        y += note + px(4);
        // Setting the height can send a resize event that enters this method again; the test ends
        // that after one round, as the height then matches.
        if (height() != BaseHeight() + note + px(4))
            setFixedHeight(BaseHeight() + note + px(4));
    }
    lblLog->setGeometry(m, y, leftLabel, rh);
    cboLog->setGeometry(fieldLeft, y, px(110), rh);
    lblPtype->setGeometry(rightLabelLeft, y, rightLabel, rh);
    cboPtype->setGeometry(rightFieldLeft, y, rightField, rh);
    y += rh + gap;
    lblServer->setGeometry(m, y, leftLabel, rh);
    ProxyServer->setGeometry(fieldLeft, y, std::max(px(40), rightLabelLeft - gap - fieldLeft), rh);
    lblPort->setGeometry(rightLabelLeft, y, rightLabel, rh);
    ProxyPort->setGeometry(rightFieldLeft, y, rightField, rh);
    y += rh + gap;
    cbxProxyAuth->setGeometry(fieldLeft, y, cbxProxyAuth->sizeHint().width(), rh);
    y += rh + gap;
    lblUser->setGeometry(m, y, leftLabel, rh);
    ProxyUser->setGeometry(fieldLeft, y, std::max(px(40), rightLabelLeft - gap - fieldLeft), rh);
    lblPass->setGeometry(rightLabelLeft, y, rightLabel, rh);
    ProxyPass->setGeometry(rightFieldLeft, y, rightField, rh);
    y += rh + gap + px(4);
    // At 100% scaling and without the note y is now 172: 52 below the warning, three rows of 29
    // and a last one of 33. That leaves 214 - 172 = 42 for the buttons.
    pnlButtons->setGeometry(0, y, w, height() - y);
    SpaceActionButtonsInPanel(pnlButtons);
    pnlButtons->setGeometry(0, y, w, height() - y);
}

void TfrmUpdateSettings::resizeEvent(QResizeEvent* e)
{
    TBaseForm::resizeEvent(e);
    LayoutControls();
}

int TfrmUpdateSettings::GetProxyType() const
{
    // A box without a selection has index -1, which counts as the first entry.
    return cboPtype ? std::max(0, cboPtype->currentIndex()) : 0;
}

void TfrmUpdateSettings::SetProxyType(int value)
{
    // A value outside the list leaves the selection as it was; with five entries, 0 to 4 are
    // taken.
    if (cboPtype && value >= 0 && value < cboPtype->count())
        cboPtype->setCurrentIndex(value);
}

int TfrmUpdateSettings::BaseHeight()
{
    // Before scaling this is 8 + 40 + 4 * 29 + 8 + 42 = 214: margin, warning, four rows, two gaps
    // of 4 and the button panel. A row added in LayoutControls needs its share here.
    return px(kMargin + 40 + 4 * (kRowHeight + kGap) + 8 + 42);
}

void TfrmUpdateSettings::ShowServiceRefusal()
{
    const QString refusal = TDataTransfer::ServiceAddressRefusal();
    lblService->setText(refusal.isEmpty() ? QString()
                                          : refusal + QStringLiteral(". Updates and problem reports are off until "
                                                                     "the address is corrected."));
    // Has to come before LayoutControls, which tests this flag to decide whether the note gets a
    // place.
    lblService->setHidden(refusal.isEmpty());
    // Takes back the growth of an earlier refusal; growing is left to LayoutControls, which works
    // out the wrapped height.
    if (refusal.isEmpty())
        setFixedHeight(BaseHeight());
    LayoutControls();
}

void TfrmUpdateSettings::LoadSettings()
{
    ShowServiceRefusal();
    const TConnectionSettings s = TConnectionSettings::Load();
    SetProxyType(s.ProxyType);
    cbxProxyAuth->setChecked(s.ProxyAuth);
    ProxyServer->setText(s.ProxyServer);
    ProxyPort->setText(s.ProxyPort);
    ProxyUser->setText(s.ProxyUser);
    ProxyPass->setText(s.ProxyPass);
    if (s.LogLevel >= 0 && s.LogLevel < cboLog->count())
        cboLog->setCurrentIndex(s.LogLevel);

    // Type and level are read back from the boxes, not from s, so a stored number that the lists
    // do not have stays out of this copy.
    ProxyAuth = s.ProxyAuth;
    ProxyServerText = s.ProxyServer;
    ProxyPortText = s.ProxyPort;
    ProxyUserText = s.ProxyUser;
    ProxyPassText = s.ProxyPass;
    FProxyType = GetProxyType();
    LogLevel = cboLog->currentIndex();
    // The boxes signal only real changes, so loading equal values would not set the enabling
    // without this call.
    ApplyEnabling();
}

TConnectionSettings TfrmUpdateSettings::Values() const
{
    TConnectionSettings s;
    // Disabled fields are read as well, so the server and login texts are kept while no proxy is
    // chosen.
    s.ProxyType = GetProxyType();
    s.ProxyAuth = cbxProxyAuth->isChecked();
    s.ProxyServer = ProxyServer->text();
    s.ProxyPort = ProxyPort->text();
    s.ProxyUser = ProxyUser->text();
    s.ProxyPass = ProxyPass->text();
    s.LogLevel = std::max(0, cboLog->currentIndex());
    return s;
}

void TfrmUpdateSettings::SaveSettings()
{
    Values().Save();
}

void TfrmUpdateSettings::ApplyEnabling()
{
    const bool proxy = GetProxyType() != ptNone;
    for (QWidget* w : std::initializer_list<QWidget*>{lblServer, ProxyServer, lblPort, ProxyPort, cbxProxyAuth})
        w->setEnabled(proxy);
    // Relies on the loop above having set lblServer: the login fields need both a proxy type and
    // the ticked box.
    const bool login = cbxProxyAuth->isChecked() && lblServer->isEnabled();
    for (QWidget* w : std::initializer_list<QWidget*>{lblUser, ProxyUser, lblPass, ProxyPass})
        w->setEnabled(login);
}

void TfrmUpdateSettings::cbxChangeProxy()
{
    ApplyEnabling();
}

void TfrmUpdateSettings::cbxProxyAuthClick()
{
    ApplyEnabling();
}

void TfrmUpdateSettings::btnCancelClick()
{
    // These setters can run ApplyEnabling on a half restored state; the call at the end settles
    // it.
    cbxProxyAuth->setChecked(ProxyAuth);
    ProxyServer->setText(ProxyServerText);
    ProxyPort->setText(ProxyPortText);
    ProxyUser->setText(ProxyUserText);
    ProxyPass->setText(ProxyPassText);
    SetProxyType(FProxyType);
    cboLog->setCurrentIndex(LogLevel);
    ApplyEnabling();
}

void TfrmUpdateSettings::DoShow()
{
    TBaseForm::DoShow();
    // This also renews the copy for Cancel, which then goes back to the values of this showing,
    // not of an earlier one.
    LoadSettings();
}

void TfrmUpdateSettings::done(int r)
{
    // Runs for any result code, so a cancel relies on the loaded values being back in the controls
    // before this point.
    SaveSettings();
    TBaseForm::done(r);
}
