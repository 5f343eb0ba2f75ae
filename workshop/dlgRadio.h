#pragma once
// A choice among a few options shown as radio buttons, with a header and a
// picture: ShowRadioChoice.
#include "foundation/ui/BaseForm.h"

#include <QStringList>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;

class TdlgRadio : public TBaseForm {
public:
    explicit TdlgRadio(QWidget* parent);
    void SetItems(const QStringList& items, int selected);
    int ItemIndex() const;
    // The pictures of the dialog (64 x 64); an index beyond them shows the first.
    static int IconCount();
    void SetIcon(int index);
    int IconShown() const { return fIcon; }

    QLabel* lblHeader = nullptr;
    QLabel* imgIcon = nullptr;
    QGroupBox* rgChoice = nullptr;
    QButtonGroup* fGroup = nullptr;
    plat::Button *btnOK = nullptr, *btnCancel = nullptr;

private:
    int fIcon = 0;
};

// True when the user confirmed; chosen is set in any case (-1 for none).
bool ShowRadioChoice(QWidget* owner, const QString& header, const QString& caption, int iconIndex,
                     const QStringList& items, int startIndex, int& chosen);
