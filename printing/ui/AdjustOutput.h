#pragma once
// TfrmAdjustOutput: the base window that edits four output corrections
// (left and top shift, horizontal and vertical stretch) in micrometres with
// up-down buttons, the arrow keys or typed values, shown in millimetres or
// inches.
#include "foundation/ui/BaseForm.h"

#include <QString>

#include <array>
#include <cstdint>

class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

// Four corrections in micrometres (left, top, width, height), as a fine tune.
struct TAdjustValues {
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    int32_t& at(int tag); // 1 left, 2 top, 3 horizontal, 4 vertical
    int32_t at(int tag) const;
    bool operator==(const TAdjustValues&) const = default;
};

// Edit text of a length: millimetres to 0.1 mm; inches as whole inches and
// a fraction in 32nds, reduced ("1 3/16", "-0 1/2").
QString AdjustUnitText(int32_t mu, bool inches);
// Reads the same forms back (also a plain decimal number); false when the
// text is not a length.
bool AdjustParseText(const QString& text, bool inches, int32_t& mu);

class TfrmAdjustOutput : public TBaseForm {
public:
    explicit TfrmAdjustOutput(QWidget* parent = nullptr);
    ~TfrmAdjustOutput() override;

    // The values being edited and the values saved.
    TAdjustValues Nudge, Adjustment;
    int32_t PageWidth = 210000, PageHeight = 297000;
    int maxAdjustPC = 10;

    QLabel* lblHeader;
    QLabel *lblLeft, *lblTop, *lblHorizontal, *lblVertical;
    std::array<QLineEdit*, 5> Edits{};       // by tag, 1..4
    std::array<QToolButton*, 5> UpButtons{}; // by tag
    std::array<QToolButton*, 5> DownButtons{};
    std::array<QLabel*, 5> Arrows{}; // which way the value differs from its default
    std::array<QLabel*, 5> UnitLabels{};
    QRadioButton *rbInches, *rbMillimeters;
    plat::Button *btnOk, *btnDefaults, *btnCancel;

    virtual int GetHelpIDX() const = 0;
    // False (and a message) when the edit's text is out of range.
    virtual bool Validate(int tag);
    virtual int32_t DefaultValue(int tag) const;
    // One step in the given direction (+1 right or down, -1 left or up).
    void Step(int tag, int direction);
    // A typed value of the edit, checked; a refused one gives way to the
    // value before.
    void TakeTyped(int tag);
    void RefreshEdits();
    void SetUnits(bool inches);
    void Save();
    void Cancel();
    void Defaults();
    bool Unsaved() const { return !(Nudge == Adjustment); }

protected:
    // Asked before a value may change; false refuses the change.
    virtual bool MayChange() { return true; }
    virtual void Saved() {}
    virtual void DefaultsSet() {}
    virtual void Cancelled() {}
    bool CloseQuery() override;
    bool eventFilter(QObject* o, QEvent* e) override;
    QString EditName(int tag) const;
    void DoShow() override;
    QWidget* FBody; // the rows of edits, for subclasses to add beside
};
