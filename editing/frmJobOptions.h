#pragma once
// "Job Options": the job header text, the header's text alignment and
// where a build starts (first free label, line or page). The caller sets
// Header, Alignment and OffsetTo, shows it and reads them after OK; moving
// the start slider sets the start of every list of the list data at once.
// EditAlignment shows only the alignment.
#include "document/LabSet.h"
#include "foundation/ui/QzOK.h"

#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QSlider;

// Where the alignment is kept between runs (the shell's program options);
// each show takes it and OK writes it back. Without one the window keeps
// its own.
using TAlignmentStore = std::function<QString&()>;
void SetJobOptionsAlignmentStore(TAlignmentStore store);

class TfrmJobOptions : public TfrmQzOK {
public:
    explicit TfrmJobOptions(QWidget* parent = nullptr);

    plat::Panel* pnlJobHeader;
    QLineEdit* edJobHeader;
    plat::Panel* pnlAlign;
    QSlider* selAlign;
    QLabel* lblAlign[3];
    plat::Panel* pnlStartAt;
    QSlider* selStartAt;
    QLabel* lblStartAt[3];

    QString Header() const;
    void SetHeader(const QString& text);
    // "Left", "Centre" or "Right"; writing "Right" or "Left" (any case)
    // selects that end, any other text the middle.
    QString Alignment() const;
    void SetAlignment(const QString& text);
    TOFFsetType OffsetTo() const;
    void SetOffsetTo(TOFFsetType v);

    // Shows only the alignment panel, modally; the modal result.
    int EditAlignment();
    // The header is edited elsewhere: answers Cancel and shows nothing.
    int EditHeader();

protected:
    void DoShow() override;
    bool CloseQuery() override;

private:
    void alignChanged();
    void startChanged();
};
