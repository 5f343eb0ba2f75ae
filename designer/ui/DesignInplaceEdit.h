#pragma once
// The borderless edit field laid over a text item so that its text is typed
// on the canvas. Every change goes to the selected text items at once; keys
// that leave the text (Tab, Esc, page and line keys, arrows at the ends) go
// to the design box; Esc gives the item its text back; the field keeps
// itself as wide as its text and the box shows "Press [Enter] to save"
// under it.
#include "designer/DesignBox.h"

#include <QLineEdit>

class TDesignBoxWidget;
class TDesignFont;

class TDesignInplaceEdit : public QLineEdit, public IDesignInplaceEdit {
    Q_OBJECT
public:
    explicit TDesignInplaceEdit(TDesignBoxWidget* box);
    ~TDesignInplaceEdit() override;

    static QString HintText() { return QStringLiteral("Press [Enter] to save"); }

    // ---- the model's view of the editor ----
    TDesignBoxItemBaseText* DesignItem() const override { return FDesignItem; }
    QString Text() const override { return text(); }
    // Shows a text without writing it back to the items.
    void SetText(const QString& t) override;
    void AttachItem(TDesignBoxItemBaseText* item) override;
    // Loads the item's text (recorded as the text to restore) and alignment.
    void UpdateContents() override;
    // Points at 100 %; the editor shows them at the box's zoom.
    void SetFontSize(int32_t points) override;
    void Hide() override;

    // The editor's font from a design font at the box's zoom.
    void ApplyFont(const TDesignFont& font);
    // One text line: the height of "Hg" plus six border heights.
    int32_t LineHeight() const;
    // Places the editor over rect (viewport pixels); an empty rect hides it.
    void Move(const QRect& rect);
    void UpdateLoc(const QRect& rect);
    bool PosEqual(const QRect& rect) const { return geometry() == rect; }
    void SetFocus();
    bool Visible() const { return isVisible(); }
    // Caret after the last character, nothing selected.
    void Deselect();
    // The item takes back its recorded text, and the editor shows it.
    void RevertText();
    void ShowItem();
    // Widens the editor to its text (by the item's alignment) and places the hint.
    void UpdateWidthAndHint();
    bool ImmediateUpdate() const { return fImmediateUpdate; }
    void SetImmediateUpdate(bool v) { fImmediateUpdate = v; }
    bool UpdatingContents() const { return fUpdatingContents; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void place(const QRect& rect, bool forceRepaint);
    // Hands a key to the box's key handling.
    void toBox(QKeyEvent* event);
    bool caretAtLeftEnd() const;
    bool caretAtRightEnd() const;
    void followTextRect();

    TDesignBoxWidget* FDesignBox;
    TDesignBoxItemBaseText* FDesignItem = nullptr;
    bool fUpdatingContents = false;
    bool fImmediateUpdate = true;
    int32_t fPoints = 0;
};
