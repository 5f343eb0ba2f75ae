#pragma once
// "Field editor": the live property window of one label field or template
// brick. It shows position, size, rotation and the few properties of the
// item's kind and writes every change to the item at once (no OK or Cancel).
// Fields and bricks reach it as their IItemEditor: they hand themselves to
// SetField whenever they change and none when they go; loading or closing a
// job detaches it. It also owns the font and colour dialogs the label editor
// uses, the font seeded with the job's default font.
#include "document/DocumentHooks.h"
#include "foundation/ui/QzOK.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Graphics.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>

class QCheckBox;
class QLineEdit;
class TOnOff;
class TQzBaseField;
class TQzGraphicField;
class TQzLineField;
class TQzTextField;
class TTemplateBrick;

// The property editor's font dialog: Font seeds it and holds the choice.
struct TPropFontDialog {
    plat::Font Font;
    // The shared field font dialog (RunFieldFontDialog); false: cancelled.
    bool Execute(QWidget* parent);
};

// The property editor's colour dialog: Color seeds it and holds the choice.
struct TPropColorDialog {
    plat::Color Color = plat::clBlack;
    // Qt's colour dialog, or the hook tests set; false: cancelled.
    bool Execute(QWidget* parent);
    using THook = std::function<bool(QWidget* parent, plat::Color& color)>;
    static THook& Hook();
};

class TfrmFieldEdit : public TfrmQzOK, public IItemEditor {
public:
    explicit TfrmFieldEdit(QWidget* parent = nullptr);
    ~TfrmFieldEdit() override;

    // Shows the item (a field, or a cut or user template; any other brick
    // counts as none) and refreshes the window; none detaches it. The item
    // points back at the window until another one is set.
    void SetField(TDocItem item) override;
    TDocItem Field() const { return FField; }

    // The edited item as the named kind (nullptr when it is not one).
    TQzBaseField* GetBaseField() const;
    TQzTextField* GetTextField() const;
    TQzLineField* GetLineField() const;
    TQzGraphicField* GetGraphicField() const;
    TTemplateBrick* GetTemplate() const;

    plat::Panel* pnlFixed;
    QLineEdit* edFixed;
    plat::Panel* pnlPosition;
    QLineEdit* edLeft;
    QLineEdit* edTop;
    QLineEdit* edWidth;
    QLineEdit* edHeight;
    plat::Panel* pnlRotation;
    plat::Button* btnRotate; // caption and tag: the rotation in degrees
    plat::Panel* pnlStretch;
    QCheckBox* cbxStretch;
    plat::Panel* pnlCharRotation;
    QLineEdit* edCharRotate;
    plat::Panel* pnlLine;
    QLineEdit* edLineLength;
    QLineEdit* edLineWidth;
    plat::Panel* pnlUnits;
    TOnOff* selUnits; // off inches, on millimetres

    TPropFontDialog FontDialogPROP;
    TPropColorDialog ColorDialogPROP;
    // The main window changed the job's default font.
    void TakeDefaultFont(const plat::Font& font) { FontDialogPROP.Font = font; }

    // After every write: the label editor redraws its image when it is
    // shown and answers true; otherwise (or unset) the main window's page
    // is refreshed.
    std::function<bool()> RefreshLabelEditor;
    // Raised after every write (the label editor refreshes its details).
    std::function<void()> OnModify;

    // Header, panels, units and values from the item.
    void Refresh();
    // Steps the rotation 0, 90, 180, 270 and writes it.
    void btnRotateClick();

protected:
    void DoShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ValuesFromField();
    void ValuesToField();
    // A box, the stretch box or the rotation changed (sender: the box).
    void controlChanged(QWidget* sender);
    // The units selector moved (or Refresh set it).
    void unitsChanged();
    void setRotationShown(int32_t degrees);
    void setBox(QLineEdit* box, const QString& text);
    void setMeasure(QLineEdit* box, int32_t mu);
    // A measurement box whose text the user changed since it was filled.
    bool edited(const QLineEdit* box) const;
    void fitHeight();
    QList<QLineEdit*> measureBoxes() const;

    TDocItem FField;
    bool FUpdating = false;
    uint8_t FBoxUnits; // the units code the measurement boxes are written in
    // What each box was last filled with or written from.
    QHash<const QLineEdit*, QString> FShown;
};

// The program's field editor (made on first use, lives to the end).
TfrmFieldEdit* frmFieldEdit();
// The field editor when it was made, else none.
TfrmFieldEdit* frmFieldEditIfMade();
void FreeFrmFieldEdit();
