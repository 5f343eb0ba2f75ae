#pragma once
// The zoom dialog of the designers: a fixed or custom percentage, fit to
// window, fit to width, or one choice the caller names. TdlgDesignBoxScale
// is filled by the caller, executed, and read back after OK; the window it
// shows is TfrmDesignBoxScale.
#include "designer/DesignBoxTypes.h"

#include <QDialog>
#include <QString>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

enum class TScaleDialogOption { optShowResetButton, optShowHelpCaptionButton };
using TScaleDialogOptions = TSet<TScaleDialogOption>;
QV_ENUM_NAMES(TScaleDialogOption, "optShowResetButton", "optShowHelpCaptionButton")

class TfrmDesignBoxScale : public QDialog {
    Q_OBJECT
public:
    // The fixed choices, largest first.
    static const std::vector<int>& Percentages();

    explicit TfrmDesignBoxScale(QWidget* parent = nullptr);

    double Scale() const { return fScale; }
    // Checks the choice of the rounded percentage (or "Custom") and shows it
    // in the edit box; the same scale changes nothing.
    void SetScale(double s);
    bool FitToWindow() const { return fFitToWindow; }
    void SetFitToWindow(bool v);
    bool FitToWidth() const { return fFitToWidth; }
    void SetFitToWidth(bool v);
    bool CustomOption() const { return fCustomOption; }
    void SetCustomOption(bool v);
    void SetOptions(TScaleDialogOptions options);
    void SetCustomOptionCaption(const QString& caption);
    void SetCustomOptionVisible(bool visible);

    // The controls, for the callers' tests and screenshots.
    QRadioButton* PercentChoice(int percent) const;
    QRadioButton* rbCustom = nullptr;
    QLineEdit* edCustom = nullptr;
    QRadioButton* rbFitToWindow = nullptr;
    QRadioButton* rbFitToWidth = nullptr;
    QRadioButton* rbCustomOption = nullptr;
    QPushButton* btnReset = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void choiceClicked(QRadioButton* choice);
    void customEdited(const QString& text);
    void resetClicked();
    void check(QRadioButton* choice);

    std::vector<QRadioButton*> fPercentChoices;
    double fScale = 0;
    bool fFitToWindow = false;
    bool fFitToWidth = false;
    bool fCustomOption = false;
    // Raised while the window sets its own controls.
    bool fUpdating = false;
};

class TdlgDesignBoxScale {
public:
    explicit TdlgDesignBoxScale(QWidget* owner = nullptr) : fOwner(owner) {}

    // Shows the window modally; true after OK (or "100%"), and only then are
    // Scale, FitToWindow, FitToWidth and CustomOption taken from it.
    bool Execute();

    double Scale() const { return fScale; }
    void SetScale(double v) { fScale = v; }
    bool FitToWindow() const { return fFitToWindow; }
    void SetFitToWindow(bool v) { fFitToWindow = v; }
    TScaleDialogOptions Options() const { return fOptions; }
    void SetOptions(TScaleDialogOptions v) { fOptions = v; }
    const QString& Title() const { return fTitle; }
    void SetTitle(const QString& v) { fTitle = v; }
    bool FitToWidth() const { return fFitToWidth; }
    void SetFitToWidth(bool v) { fFitToWidth = v; }
    const QString& CustomOptionCaption() const { return FCustomOptionCaption; }
    void SetCustomOptionCaption(const QString& v) { FCustomOptionCaption = v; }
    bool CustomOptionVisible() const { return FCustomOptionVisible; }
    void SetCustomOptionVisible(bool v) { FCustomOptionVisible = v; }
    bool CustomOption() const { return FCustomOption; }
    void SetCustomOption(bool v) { FCustomOption = v; }

private:
    QWidget* fOwner;
    double fScale = 1.0;
    bool fFitToWindow = false;
    TScaleDialogOptions fOptions;
    QString fTitle;
    bool fFitToWidth = false;
    QString FCustomOptionCaption = QStringLiteral("Custom Option");
    bool FCustomOptionVisible = false;
    bool FCustomOption = false;
};
