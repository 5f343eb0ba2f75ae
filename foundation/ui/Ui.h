#pragma once
// The few behaviours of the original window library that the layout and
// dialog code computes with, over Qt Widgets:
//  - Tag, tab order and alignment as properties of any widget (tab order -1
//    marks a control that cannot take the focus, as labels);
//  - ArrangeAligned: top/bottom/left/right/client alignment of a
//    container's visible children, in that order of kinds;
//  - modal results: a Button with a modal result ends its Form's modal loop
//    with that result, once the form's close query agrees.
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <functional>

namespace plat {

enum Align { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

enum ModalResult : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
    mrAll = 8, mrNoToAll = 9, mrYesToAll = 10, mrClose = 11
};

int Tag(const QWidget* w);
void SetTag(QWidget* w, int tag);
// Tab order among siblings; -1 for controls without one.
int TabOrder(const QWidget* w);
void SetTabOrder(QWidget* w, int order);
Align GetAlign(const QWidget* w);
void SetAlign(QWidget* w, Align a);
// Lays out the aligned visible children of parent inside its client area.
void ArrangeAligned(QWidget* parent);
// The available screen area (the primary screen).
QRect ScreenRect();

// A container that keeps its aligned children arranged.
class Panel : public QFrame {
public:
    explicit Panel(QWidget* parent = nullptr);
    void SetColor(const QColor& c);

protected:
    void resizeEvent(QResizeEvent* e) override;
};

// A push button with a modal result and image indexes into a shared list.
class Button : public QPushButton {
public:
    explicit Button(const QString& caption = QString(), QWidget* parent = nullptr);
    ModalResult GetModalResult() const { return m_modalResult; }
    void SetModalResult(ModalResult r) { m_modalResult = r; }
    int ImageIndex() const { return m_imageIndex; }
    int DisabledImageIndex() const { return m_disabledImageIndex; }
    // Sets the index and the icon from the provider (see SetImageProvider).
    void SetImageIndex(int index);
    void SetDisabledImageIndex(int index);
    bool IsCancel() const { return m_cancel; }
    void SetCancel(bool c) { m_cancel = c; }
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool w) { m_wordWrap = w; }
    QSize sizeHint() const override;
    // Runs on a click before the modal result takes effect.
    std::function<void()> OnClick;

    // Gives pictures for image indexes (the shared button images).
    using ImageProvider = QIcon (*)(int imageIndex, int disabledIndex);
    static void SetImageProvider(ImageProvider provider);

private:
    void refreshIcon();
    ModalResult m_modalResult = mrNone;
    int m_imageIndex = -1;
    int m_disabledImageIndex = -1;
    bool m_cancel = false;
    bool m_wordWrap = false;
};

// A label that names the control it describes.
class Label : public QLabel {
public:
    explicit Label(const QString& text = QString(), QWidget* parent = nullptr);
    QWidget* FocusControl() const { return m_focus; }
    void SetFocusControl(QWidget* w) { m_focus = w; setBuddy(w); }

private:
    QWidget* m_focus = nullptr;
};

// A dialog whose modal loop ends through modal results and a close query.
class Form : public QDialog {
public:
    explicit Form(QWidget* parent = nullptr);
    // Shows modally; returns the modal result.
    int ShowModal();
    int GetModalResult() const { return m_modalResult; }
    // Ends the modal loop with r when CloseQuery allows it.
    void SetModalResult(int r);

protected:
    // False refuses to close (the window stays).
    virtual bool CloseQuery() { return true; }
    // From a close query that agrees: the result the window closes with
    // instead of the one asked for.
    void OverrideModalResult(int r) { m_modalResult = r; }
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    int m_modalResult = mrNone;
    // Set while the close box's reject() runs: CloseQuery has answered.
    bool m_closeQueried = false;
};

} // namespace plat
