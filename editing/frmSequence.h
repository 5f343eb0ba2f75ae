#pragma once
// TfrmSequence ("Sequence"): a number or letter sequence from a start to an
// end value with step, repeat, prefix, suffix and front fill, previewed with
// the number of values it makes. The caller seeds `data`, sets the options,
// shows the window modally and reads `data` and AddToStream after OK.
// OK refuses more than 500000 values and asks before a large run or before
// overwriting TargetDataCount existing lines.
#include "foundation/ui/BaseForm.h"
#include "platform/gdi/Graphics.h"

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class TQzToggleButton;
class TSeqData;

class TfrmSequence : public TBaseForm {
public:
    explicit TfrmSequence(QWidget* AOwner = nullptr);
    ~TfrmSequence() override;

    static constexpr int64_t MaxValues = 500000;

    std::unique_ptr<TSeqData> data;  // edited; read after OK
    std::unique_ptr<TSeqData> oData; // as it was when shown (Cancel, Reset)
    bool LockChanges = false;
    int TargetDataCount = 0;
    bool fShowCogged = false;

    plat::Panel* pnlTop;
    QLabel* lblHeader;
    plat::Panel* pnlSequence;
    QLineEdit* edStart;
    QLineEdit* edEnd;
    QLineEdit* edPrefix;
    QLineEdit* edSuffix;
    plat::Panel* pnlRules;
    // The step and repeat edits each come with their up-down: one spin box.
    QSpinBox* edStepby;
    QSpinBox* udStepby;
    QSpinBox* edRept;
    QSpinBox* udRept;
    plat::Panel* pnlFrontFill;
    QCheckBox* cbxFrontFill;
    QCheckBox* cbxCogged;
    plat::Panel* pnlAddToStream;
    TQzToggleButton* chkAddToStream;
    plat::Panel* pnlOutput;
    QLabel* lblFrom;
    QLabel* lblTo;
    QLabel* lblOutput;
    plat::Panel* pnlButtons;
    plat::Button* btnOK;
    plat::Button* btnReset;
    plat::Button* btnCancel;
    plat::Button* btnTutorial;

    bool ShowAddToStream() const;
    // Hiding the choice also switches it off.
    void SetShowAddToStream(bool v);
    bool AddToStream() const;
    bool ShowCogged() const { return fShowCogged; }
    void SetShowCogged(bool v) { fShowCogged = v; }
    plat::Color HeaderColor() const { return FHeaderColor; }
    void SetHeaderColor(plat::Color aColor);
    // Shows or hides the front-fill choice; whether it was shown before.
    bool FillOption(bool onoff);

    void LoadControls();
    void RefreshPreview();
    void Reset();
    // The number of values the settings make (0 when they make none).
    int64_t ValueCount() const;

protected:
    void DoShow() override;
    bool CloseQuery() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void StartEndChanged();
    plat::Color FHeaderColor = plat::clWindow;
};
