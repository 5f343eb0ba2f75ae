#pragma once
// TdlgConfirm: a confirmation dialog with a header band, a prompt, an icon,
// any row of standard buttons (own captions optional), a default button and
// an optional "Don't ask me again" box. One dialog per call.
//
// While the shared message dialogs answer automatically (an automation set
// with SetDialogAutomation, or no display), a call does not show the
// dialog: the shared confirmation window takes its caption, header, prompt,
// its default button (as OK) and its Escape button (as Cancel), each with
// its own modal result, and answers as every other message does.
//
// Icons (64 x 64) by index: 0 information, 1 question, 2 warning, 3 error,
// 4 done; an index outside the list shows icon 0.
#include "foundation/ui/BaseForm.h"

#include <QStringList>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;

// The standard dialog buttons, in the platform's order.
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose };
using TMsgDlgButtons = std::vector<TMsgDlgBtn>;

class TdlgConfirm : public TBaseForm {
public:
    explicit TdlgConfirm(QWidget* AOwner = nullptr);

    plat::Panel* pnlTop;
    QLabel* lblHeader;
    QLabel* imgIcon;
    QLabel* lblPrompt;
    QCheckBox* chkNeverAsk;
    plat::Panel* pnlBase;

    static constexpr int IconCount = 5;
    static constexpr int IconSize = 64;
    // The picture of an icon on the given background.
    static QImage IconPicture(int IconIndex, const QColor& background);
    void SetIcon(int IconIndex);
    // One button per kind, left to right in array order; a caption at the
    // same position replaces the kind's own.
    void SetButtons(const TMsgDlgButtons& Buttons, const QStringList& Captions, TMsgDlgBtn DefaultButton);
    // The buttons in array order; the default and the Escape button (the
    // first with the Cancel or No result), nullptr when there is none.
    const std::vector<plat::Button*>& Buttons() const { return FButtons; }
    plat::Button* DefaultButton() const { return FDefault; }
    plat::Button* EscapeButton() const;

    static QString KindCaption(TMsgDlgBtn kind);
    static QString KindName(TMsgDlgBtn kind); // "Yes", "NoToAll", ...
    static int KindResult(TMsgDlgBtn kind);   // mrNone for mbHelp

protected:
    void DoShow() override;

private:
    std::vector<plat::Button*> FButtons;
    plat::Button* FDefault = nullptr;
};

// The dialog of a call, made as ShowConfirmDialog makes it (for callers
// and tests that show it themselves).
std::unique_ptr<TdlgConfirm> NewConfirmDialog(QWidget* AOwner, bool CheckState, const QString& Prompt,
                                              const QString& Header, const TMsgDlgButtons& Buttons,
                                              const QStringList& Captions, TMsgDlgBtn DefaultButton, int IconIndex,
                                              const QString& Caption, bool ShowCheckBox);
// Shows it modally, or answers as the shared dialogs do (see above).
int RunConfirmDialog(TdlgConfirm& dialog);

// The modal result. CheckState gives the check box's first state and
// receives its last.
int ShowConfirmDialog(QWidget* AOwner, bool& CheckState, const QString& Prompt, const QString& Header,
                      const TMsgDlgButtons& Buttons, const QStringList& Captions, TMsgDlgBtn DefaultButton,
                      int IconIndex = 0, const QString& Caption = QString(), bool ShowCheckBox = false);
int ConfirmDialog(QWidget* AOwner, const QString& Prompt, const QString& Header, const TMsgDlgButtons& Buttons,
                  const QStringList& Captions, TMsgDlgBtn DefaultButton, int IconIndex = 0,
                  const QString& Caption = QString());
// One button of the kind, captioned ButtonCaption unless that is empty.
void ConfirmDialogOneButton(QWidget* AOwner, const QString& Prompt, const QString& Header, TMsgDlgBtn Button,
                            const QString& ButtonCaption = QString(), int IconIndex = 0,
                            const QString& Caption = QString());
