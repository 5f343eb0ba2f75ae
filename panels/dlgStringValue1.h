#pragma once
// A small modal dialog that asks for one line of text: a header, a caption
// above a one-line edit box, OK (default button) and Cancel. The favourites
// name a design with it.
#include "foundation/ui/BaseForm.h"

class QLabel;
class QLineEdit;

class TdlgStringValue : public TBaseForm {
public:
    // The window caption is aFormCaption, or the application title when empty.
    TdlgStringValue(QWidget* AOwner, const QString& aHeader, const QString& aFieldCaption,
                    const QString& aDefaultValue, const QString& aFormCaption = QString());

    QString Header() const;
    void SetHeader(const QString& v);
    QString FieldCaption() const;
    void SetFieldCaption(const QString& v);
    QString StringValue() const;
    void SetStringValue(const QString& v);

    QLabel* lblHeader = nullptr;
    QLabel* lblCaption = nullptr;
    QLineEdit* edtValue = nullptr;
    plat::Button* btnOK = nullptr;
    plat::Button* btnCancel = nullptr;
};

// The texts the favourites pass.
inline const QString FavouriteNameHeader = QStringLiteral("Save Favourite Panel & Label Design");
inline const QString FavouriteNameCaption =
    QStringLiteral("Enter a name for this panel & label design, or accept default name");
