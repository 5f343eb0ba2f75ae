#pragma once
// "Copy between fields": the job's data fields as sources (with the
// entries of the copied job data) and as destinations, each row with its
// values; Copy and Copy to All ask first, since a copy overwrites data and
// cannot be undone. The counters' data is copied by the caller's event; an
// entry of the copied job data is copied here.
#include "foundation/QzEventTypes.h"
#include "foundation/ui/BaseForm.h"
#include "workshop/model/WorkshopCopyData.h"

#include <functional>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class TCounter;
class TCounterSet;

class TfrmWorkshopCopyData : public TBaseForm {
public:
    using TAfterCopyCounter = std::function<void(QObject* sender, TCounter* counter)>;

    explicit TfrmWorkshopCopyData(QWidget* parent);
    ~TfrmWorkshopCopyData() override;

    // True when the dialog ended with at least one copy made.
    static bool Execute(QWidget* owner, TCounterSet* counterSet, int sourceIndex, int destinationIndex,
                        TMoveCopyEvent moveCopy, TAfterCopyCounter afterCopy);

    TCounterSet* CounterSet() const { return fCounterSet; }
    void SetCounterSet(TCounterSet* set);
    // The chosen rows (-1 for none).
    int DataFrom() const { return fDataFrom; }
    int DataTo() const { return fDataTo; }
    // Select the row holding the counter of a counter index (-1: none).
    void SetDataFromCounter(int counterIndex);
    void SetDataToCounter(int counterIndex);
    void ChooseFrom(int row);
    void ChooseTo(int row);
    TMoveCopyEvent OnMoveCopy;
    TAfterCopyCounter AfterCopyCounter;
    int CopiesMade() const { return fCopies; }

    const std::vector<workshop::TCopyDataRow>& SourceRows() const { return fSources; }
    const std::vector<workshop::TCopyDataRow>& DestinationRows() const { return fDestinations; }
    QString Message() const;

    void btnCopyClick();
    void btnCopyToAllClick();

    QLabel *lblHeader = nullptr, *lblHint = nullptr, *lblMessage = nullptr, *lblFooter = nullptr;
    QListWidget *lstFrom = nullptr, *lstTo = nullptr;
    QPushButton *btnCopy = nullptr, *btnCopyToAll = nullptr, *btnClose = nullptr;

protected:
    bool CloseQuery() override;

private:
    void fillLists();
    void updateButtons();
    void copied(const QString& to);
    int counterIndex(const TCounter* c) const;
    const workshop::TCopyDataRow* from() const;
    const workshop::TCopyDataRow* to() const;

    TCounterSet* fCounterSet = nullptr;
    std::vector<workshop::TCopyDataRow> fSources, fDestinations;
    int fDataFrom = -1, fDataTo = -1;
    int fCopies = 0;
    bool fFilling = false;
};
