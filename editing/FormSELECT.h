#pragma once
// TFormSELECT: the choice of a target data field (series) to copy or move
// data into. The candidates are every counter of a list except the current
// one; OK over a counter that holds values asks before it is overwritten.
#include "foundation/ui/BaseForm.h"

#include <QComboBox>
#include <QStringList>
#include <functional>
#include <vector>

class QLabel;
class TCounter;

// A combo box whose items (and its closed face) are painted by a callback.
class TOwnerDrawCombo : public QComboBox {
public:
    using TDrawItem = std::function<void(QPainter& p, int index, const QRect& rect, bool selected)>;
    explicit TOwnerDrawCombo(QWidget* parent = nullptr);
    TDrawItem OnDrawItem;
    int ItemHeight = 20;

protected:
    void paintEvent(QPaintEvent* e) override;
};

class TFormSELECT : public TBaseForm {
public:
    explicit TFormSELECT(QWidget* AOwner = nullptr);

    plat::Panel* pnlHeader;
    QLabel* lblHeader;
    QLabel* LabelSELECT;
    TOwnerDrawCombo* cmbCounterNames;
    plat::Button* btnOK;
    plat::Button* btnCancel;

    // Move rather than copy: header and prompt follow.
    void SetMode(bool aIsMove);
    bool IsMove() const { return fIsMove; }
    void SetLabel(const QString& aCaption);
    // allCounterNames[i] names counters[i]; the current one is left out
    // (compared without case). OK is enabled only when a candidate is left.
    void SetCounterNames(const QString& aCurrentCounterName, const QStringList& allCounterNames,
                         const std::vector<TCounter*>& counters);
    TCounter* SelectedCounter() const { return fSelectedCounter; }
    QString SelectedName() const;

    // The texts an item is drawn with: the name with "Row" read as "Data
    // field", and "(n labels - v0,v1,v2,…)".
    static QString ItemCaption(const TCounter& counter);
    static QString ItemDetail(const TCounter& counter);

protected:
    bool CloseQuery() override;

private:
    void drawItem(QPainter& p, int index, const QRect& rect, bool selected);
    TCounter* counterAt(int index) const;

    TCounter* fSelectedCounter = nullptr;
    bool fIsMove = false;
};
