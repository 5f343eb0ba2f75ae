#pragma once
// "Trim Text": removes characters from the left and right of every text of
// one line's import, with two sliders, a character preview and the line's
// rows shown live. OK keeps the counts on the line; Cancel or closing puts
// back the counts the line had on opening (the inverse tick stays).
//
//   TfrmTrimOutput dlg(owner, line, api, options, listFont);
//   dlg.ShowModal();
#include "linkware/ui/LinkwarePainting.h"

#include "foundation/ui/BaseForm.h"

#include <QSlider>

#include <array>

class QCheckBox;
class QLabel;
class QListView;
class QToolButton;
class TVirtualListModel;
namespace plat { class StringGrid; }

// A slider with a selection band along its groove (a track bar's SelStart
// and SelEnd): the trim dialog shows with it the span the other slider
// leaves.
class TSelectionSlider : public QSlider {
public:
    explicit TSelectionSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}
    int SelStart() const { return FSelStart; }
    int SelEnd() const { return FSelEnd; }
    void SetSelStart(int v);
    void SetSelEnd(int v);
    void SetSelection(int start, int end);
    // The band in widget pixels (empty without a band).
    QRect SelectionRect() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int FSelStart = 0, FSelEnd = 0;
};

class TfrmTrimOutput : public TBaseForm {
public:
    TfrmTrimOutput(QWidget* AOwner, TLinkwareImportBase* aList, TLinkwareBaseList* api,
                   TLinkwareImportOptions aOptions, const QFont& aListFont);
    ~TfrmTrimOutput() override;

    int LeftChars() const;
    void SetLeftChars(int v);
    int RightChars() const;
    void SetRightChars(int v);

    // Shows the untrimmed text character by character.
    void ShowPreview(const QString& text);
    // Whether preview column col is trimmed away.
    bool IsTrimmedColumn(int col) const;

    plat::Panel* pnlHeader;
    QLabel* imgHeader;
    QLabel* lblHeader;
    QLabel* lblLeft;
    TSelectionSlider* trackLeft;
    plat::StringGrid* gridPreview;
    TSelectionSlider* trackRight;
    QLabel* lblRight;
    QToolButton* btnShortest;
    QToolButton* btnLongest;
    QCheckBox* chkInverse;
    plat::Button* btnReset;
    QLabel* lblSummary;
    QListView* lbOutput;
    plat::Button* btnOK;
    plat::Button* btnCancel;

protected:
    bool CloseQuery() override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BeginUpdate() { ++fUpdateCount; }
    void EndUpdate() { fUpdateCount = fUpdateCount > 0 ? fUpdateCount - 1 : 0; }
    void SetMaxChars(int n);
    void SizePreviewColumns();
    void InitCaptions();
    void UpdateSummary();
    void ApplyTrim();
    void LeftChanged();
    void RightChanged();
    void InverseClicked();
    void Repaint();

    TLinkwareImportBase* fList;
    TLinkwareBaseList* fAPI;
    TLinkwareImportOptions fOptions;
    QFont fListFont;
    std::array<int, 2> fSavedChars{0, 0};
    int fUpdateCount = 0;
    TVirtualListModel* fModel;
};
