#pragma once
// The small dialogs of the list managers: sort order, step and repeat,
// start position and list length. Each is made once and shown modally: the
// caller seeds the public fields, shows it and reads the fields after OK.
// Invalid numbers are answered with the text and " is not a valid Value.";
// the edit goes back to the stored value and the dialog stays open.
#include "document/LabSet.h"
#include "foundation/ui/BaseForm.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class TListController;

// "Sort": two groups of directions kept on different axes.
class TFormSORT : public TBaseForm {
public:
    explicit TFormSORT(QWidget* owner = nullptr);

    enum TSortDir { sdLeftToRight, sdRightToLeft, sdTopToBottom, sdBottomToTop };
    QGroupBox* rgFirst;
    QGroupBox* rgSecond;
    QRadioButton* First[4];
    QRadioButton* Second[4];
    plat::Button* btnOK;
    plat::Button* btnCancel;

    int FirstIndex() const;
    int SecondIndex() const;
    void SetFirstIndex(int i);
    void SetSecondIndex(int i);
    // "LRTB" ... "BTLR" for the two groups; empty for a pair on one axis.
    QString SortCode() const;
    static QString SortCode(int first, int second);

private:
    void directionChosen(bool inFirst, int index);
    bool FSetting = false;
};

// "Step/Repeat": two unsigned whole numbers.
class TFormSTEPRPT : public TBaseForm {
public:
    explicit TFormSTEPRPT(QWidget* owner = nullptr);

    int32_t STEPVALUE = 1, REPEATVALUE = 1;
    QLineEdit* EditSTEP;
    QLineEdit* EditREPEAT;
    plat::Button* btnOK;
    plat::Button* btnCancel;

protected:
    void DoShow() override;
    bool CloseQuery() override;
};

// "Start position": where a list starts (zero-based label) and whether it
// starts at the first free label, line or page instead.
class TFormStartPos : public TBaseForm {
public:
    explicit TFormStartPos(QWidget* owner = nullptr);

    bool AutoOffset = false;
    int32_t Offset = 0;
    TOFFsetType OffsetTo = OS_Label;
    plat::Panel* pnlName;
    QLabel* lblName;
    QCheckBox* cbAutoOffset;
    QGroupBox* rgAutoOffset;
    QRadioButton* rbLabel;
    QRadioButton* rbLine;
    QRadioButton* rbPage;
    QLineEdit* EditStart;
    plat::Button* btnOK;
    plat::Button* btnCancel;

    void SetListName(const QString& name);

protected:
    void DoShow() override;
    bool CloseQuery() override;

private:
    void autoOffsetClicked();
};

// "List length": a fixed number of labels, or automatic.
class TFormListLength : public TBaseForm {
public:
    explicit TFormListLength(QWidget* owner = nullptr);

    bool AutoVolume = true;
    int32_t Volume = 0;
    QCheckBox* cbAutomatic;
    QLineEdit* EditLength;
    plat::Button* btnOK;
    plat::Button* btnCancel;

protected:
    void DoShow() override;
    bool CloseQuery() override;
};

// What a list name typed in the list managers is.
enum class TListNameKind { lnFree, lnExisting, lnRefused };
// Asks for a list name from the proposal in name until the name is free,
// or exists and Yes answers question; a refused name (kindOf shows its own
// message) is asked again, No asks again. False when cancelled. Renaming
// asks "Enter new name" / "Rename list" and refuses every existing name.
bool AskListName(QString& name, const QString& question,
                 const std::function<TListNameKind(const QString& name)>& kindOf, bool renaming = false);
// The sort dialog's order code after OK; empty when cancelled or on one axis.
QString AskSortCode();
// The step/repeat dialog seeded from the last list; after OK every list
// takes both values. False when cancelled.
bool EditStepRepeat(const std::vector<TListController*>& lists);

// The shared dialogs (made on first use, kept to the end).
TFormSORT* FormSORT();
TFormSTEPRPT* FormSTEPRPT();
TFormStartPos* FormStartPos();
TFormListLength* FormListLength();
void FreeListManDialogs();
