#pragma once
// TfrmItemSelection: a small modal window of rows, each a caption with an
// on/off switch; ItemIndex is the first row that is on. Rows are switched
// as radio buttons unless AllowMultiSelect; AllowAllOff lets every row be
// off; without AllowCancel the window closes only with OK.
#include "foundation/ui/BaseForm.h"
#include "platform/gdi/Graphics.h"

#include <QStringList>
#include <functional>
#include <vector>

class QLabel;
class TframeItemSelect;

class TfrmItemSelection : public TBaseForm {
public:
    using TChangeEvent = std::function<void(TfrmItemSelection* Sender)>;

    TfrmItemSelection(QWidget* Owner, const QString& aTitle, const QStringList& aPrompts,
                      const std::vector<bool>& aValues, const std::vector<bool>& aEnabledRows,
                      const QString& aFalseCaption, const QString& aTrueCaption,
                      const std::vector<plat::Color>& aLineColours);

    // Shows the window modally; on OK (or another positive result) stores
    // ItemIndex in aSelectedIndex and returns true.
    static bool Execute(QWidget* Owner, const QString& aTitle, const QStringList& aPrompts,
                        const std::vector<bool>& aValues, const std::vector<bool>& aEnabledRows,
                        const QString& aFalseCaption, const QString& aTrueCaption,
                        const std::vector<plat::Color>& aLineColours, bool aAllowMultiSelect, bool aAllowCancel,
                        int& aSelectedIndex, TChangeEvent handleOnChange = {});

    plat::Panel* pnlheader;
    QLabel* lblHeader;
    plat::Panel* pnlClient;
    plat::Panel* pnlFooter;
    plat::Button* btnOK;
    QWidget* bvCancel;
    plat::Button* btnCancel;

    int Count() const { return int(fValues.size()); }
    bool GetValue(int index) const;
    // Grows the initial values when needed; rows already shown stay.
    void SetValue(int index, bool Value);
    int ItemIndex() const;
    int GetItemIndex() const { return ItemIndex(); }
    TframeItemSelect* Row(int index) const;
    int RowCount() const { return int(fFrames.size()); }

    bool AllowCancel() const { return fAllowCancel; }
    void SetAllowCancel(bool v);
    bool AllowMultiSelect() const { return fAllowMultiSelect; }
    void SetAllowMultiSelect(bool v) { fAllowMultiSelect = v; }
    bool AllowAllOff() const { return fAllowAllOff; }
    void SetAllowAllOff(bool v) { fAllowAllOff = v; }
    TChangeEvent OnChange;

    static constexpr int ClientWidth = 277;
    static constexpr int ClientHeight = 247;

protected:
    bool CloseQuery() override;

private:
    void MakeRows();
    void HandleToggleSwitchClick(TframeItemSelect* row);
    int textWidth(const QString& text) const;

    QStringList fPrompts;
    std::vector<bool> fValues;
    std::vector<TframeItemSelect*> fFrames;
    std::vector<bool> fEnabled;
    QString fToggleCaptions[2];
    bool fAllowMultiSelect = false;
    std::vector<plat::Color> fLineColours;
    bool fAllowCancel = true;
    bool fAllowAllOff = true;
    int fClientWidth = ClientWidth;
};
