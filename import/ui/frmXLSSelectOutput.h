#pragma once
// "Copy or Move Selections between Lines": picks a source and a destination
// line, checks the choice, asks before overwriting and hands the copy or
// move to the caller's callback, which does the work.
#include "import/ui/frmXLSBaseDialog.h"

#include "foundation/QzEventTypes.h"

#include <vector>

class QLabel;
class QListWidget;
class TStringObjectList;

class TfrmXLSSelectOutput : public TfrmXLSBaseDialog {
public:
    // aOutputStreams: each line's entries, in line order (not owned).
    TfrmXLSSelectOutput(QWidget* AOwner, const std::vector<TStringObjectList*>& aOutputStreams);
    void SetHeaderColor(TColor aColor) override;

    TMoveCopyEvent OnMoveCopy;
    int CurrentIndex() const { return fCurrentIndex; }
    void SetCurrentIndex(int v);
    int FromIndex() const { return fFromIndex; }
    int ToIndex() const { return fToIndex; }
    void SetFromIndex(int v);
    void SetToIndex(int v);
    // Throws plat::Exception for an invalid choice (the buttons prevent it).
    void MoveCopy(TStreamOperation aOperation);
    QString Message() const;
    bool WarningShown() const;

    QLabel* lblHeader;
    QLabel* lblSubHeader;
    QListWidget* lstFrom;
    QListWidget* lstTo;
    QWidget* shpFrom;
    QWidget* shpTo;
    QWidget* imgArrow;
    plat::Button* btnMove;
    plat::Button* btnCopy;
    QLabel* imgWarning;
    QLabel* lblMessage;
    plat::Button* btnClose;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TLineRowDelegate;
    bool ValidLine(int i) const { return i >= 0 && i < int(fOutputStreams.size()); }
    int LineCount(int i) const;
    QString RowText(int i) const;
    void EvaluateStatus();
    void ShowChoice(QListWidget* aList, QWidget* aBox, int v);
    void ShowMessage(const QString& aText);

    std::vector<TStringObjectList*> fOutputStreams;
    TStringObjectList* fCurrentStream = nullptr;
    bool fAllowNew = false;
    int fFromIndex = -1;
    int fToIndex = -1;
    int fCurrentIndex = -1;
};

void SelectOutputDialog(QWidget* AOwner, const std::vector<TStringObjectList*>& aOutputStreams, int aCurrentIndex,
                        TMoveCopyEvent aOnMoveCopy);
