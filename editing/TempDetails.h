#pragma once
// "Template Details": a template's identity (application, description,
// order code, keying code, remarks, guide system) and its paper size and
// orientation in the user's display units. The caller sets the boxes and
// PaperMuWidth/PaperMuHeight, shows it modally and reads them after OK.
#include "foundation/ui/BaseForm.h"

#include <QStringList>
#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class TfrmTempDetails : public TBaseForm {
public:
    explicit TfrmTempDetails(QWidget* owner = nullptr);

    bool Updating = false;
    int32_t PaperMuWidth = 210000, PaperMuHeight = 297000;

    QLineEdit* edApp;
    QLineEdit* edTyp;
    QLineEdit* edOrd;
    QComboBox* cboKey;
    QLineEdit* edRemarks;
    QLineEdit* edGuide;
    QComboBox* cboPaper;
    QRadioButton* btnPortrait;
    QRadioButton* btnLandscape;
    QLineEdit* EditWidth;
    QLineEdit* EditHeight;
    QLabel* lblWidthUnits;
    QLabel* lblHeightUnits;
    plat::Button* btnOK;
    plat::Button* btnCancel;

    // The key rows: brand, a dash and an identifier range (setting
    // "settings\TemplateKeys" when present).
    static QStringList KeyRows();
    // "210 x 297 mm." for the pair, short side first for portrait.
    static QString SizeText(int32_t a, int32_t b, bool portrait);

protected:
    void DoShow() override;
    bool CloseQuery() override;

private:
    void sizeEdited();
    void orientationClicked();
    void paperChanged();
    void showSize();
    void rebuildPaperList();
    int32_t boxValue(QLineEdit* box, int32_t stored) const;
};
