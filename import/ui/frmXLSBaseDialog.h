#pragma once
// Base of the spreadsheet importer's modal dialogs: a header band that the
// import window tints with the colour of the line being edited. Dialogs with
// labels on the band override SetHeaderColor to give them HeaderTextColor().
#include "foundation/ui/BaseForm.h"
#include "import/typesXLSImport.h"

class QLabel;
class QVBoxLayout;

class TfrmXLSBaseDialog : public TBaseForm {
public:
    explicit TfrmXLSBaseDialog(QWidget* aOwner = nullptr);

    plat::Panel* pnlHeader;

    TColor HeaderColor() const { return m_headerColor; }
    virtual void SetHeaderColor(TColor aColor);
    // White on a dark band, black otherwise.
    TColor HeaderTextColor() const { return fHeaderTextColor; }

protected:
    // Sets a label's text colour (header labels follow the band).
    static void SetLabelColor(QWidget* aLabel, TColor aColor);
    // The dialog's layout: a column that sizes the window, the band on top.
    QVBoxLayout* NewRootLayout();
    // A bold heading on the band, aLarger points above the dialog's font.
    QLabel* NewHeaderLabel(const QString& aText, int aLarger);
    // A button of the dialogs' size that ends the dialog with aResult.
    static plat::Button* NewDialogButton(const QString& aCaption, plat::ModalResult aResult);
    // The buttons at the bottom right.
    static void AddButtonRow(QVBoxLayout* aRoot, std::initializer_list<QWidget*> aButtons);
    TColor fHeaderTextColor = plat::clWindowText;

private:
    TColor m_headerColor = plat::clBtnFace;
};
