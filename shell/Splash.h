#pragma once
// TfrmSplash: the frameless, partly transparent window that greets the user
// at start-up and later serves as the about box. Its panel of text lines is
// drawn once into a bitmap that scrolls upward into a framed box under the
// product picture while the window fades in; the greeting lines scroll out
// at the top by the time the scroll ends. Creating it runs the session
// set-up that gives the program its identity.
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

class QTimer;

// One line of the panel; both texts empty: a spacer of Size pixels.
struct TInfoData {
    QString Text1;      // regular
    QString Text2;      // bold, after Text1
    int Alignment = 2;  // 0 left, 1 right, 2 centre
    uint32_t Colour = 0; // 0x00BBGGRR
    int Size = 8;       // points
};

// "Good morning" (hour up to 11), "Good afternoon" (12 to 18), "Good evening".
QString SplashGreeting(int hour);
// Breaks text into lines of at most charsPerLine characters ("\r\n" between
// them) at the last blank that fits; a longer word is cut with "-" at the
// end of its line. Existing line breaks stay.
QString WrapSplashText(const QString& text, int charsPerLine);
// The date the program was built, as the panel shows it.
QString ReleaseDateText();

class TfrmSplash : public QWidget {
public:
    explicit TfrmSplash(QWidget* parent = nullptr) : TfrmSplash(parent, true) {}
    ~TfrmSplash() override;

    virtual void InitSession();
    virtual void ShowGreeting();

    // Shows the window as the about box (no greeting, hides on deactivation).
    void ShowAbout();
    void ToBack();
    void ToFront();
    // Waits, keeping events flowing, until GetComplete, then hides.
    void HideComplete();
    bool GetComplete() const;
    const TInfoData* GetText(int index) const;
    void SetText(int index, const TInfoData& line);
    int LineCount() const { return int(FTextData.size()); }
    void AddInfoText(const QString& text1, const QString& text2, int alignment, uint32_t colour, int size);

    bool SplashMode() const { return FSplashMode; }
    bool Closing() const { return FClosing; }
    int Pos() const { return FPos; }
    int Offs() const { return FOffs; }
    int Alpha() const { return FAlpha; }
    QRect AboutRect() const { return FAboutRect; }
    const QImage& PlotArea() const { return bmPlotArea; }
    QTimer* FadeTimer() const { return tmrFadeIn; }
    // The text the right-click copies.
    static QString SoftwareInformation();

protected:
    // runSession: the session set-up runs (a subclass without one says no;
    // a constructor cannot reach the override).
    TfrmSplash(QWidget* parent, bool runSession);
    void setVisible(bool visible) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    virtual void AfterShow() {}

    void BuildPanel();
    void BuildLines();
    void FadeTick();
    void HideAsApplication();

    std::vector<TInfoData> FTextData;
    QImage bmPlotArea;
    QImage imgSplash;
    bool FSplashMode = true;
    bool FClosing = false;
    bool FHidingAsApplication = false;
    bool FRestyling = false; // ToBack/ToFront re-show the window, not a new showing
    int FAlignment = 2;
    int FPos = 0;
    int FOffs = 0;
    int FAlpha = 0;
    QRect FPictureRect, FAboutRect, FBorderRect, FOEMFlashRect;
    uint32_t FOEMFlashColour = 0;
    QTimer* tmrFadeIn;
};

// The splash of this run (nullptr before start-up made it or after it went).
extern QPointer<TfrmSplash> frmSplash;

// Sets the start-up's splash hooks, the main window's splash and exit window
// hooks and the dialogs' splash hooks.
void InstallSplashWindows();
