#pragma once
// The model of a virtual list box: a count and a text asked per row, so a
// list of any length shows at once and only visible rows cost anything.
#include <QAbstractListModel>
#include <functional>

class TVirtualListModel : public QAbstractListModel {
public:
    explicit TVirtualListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    std::function<QString(int row)> Text;

    int Count() const { return m_count; }
    // Resets the rows to aCount (the view keeps no per-row state).
    void SetCount(int aCount);
    // Repaints every row without changing the count.
    void Refresh();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_count; }
    QVariant data(const QModelIndex& index, int role) const override;

private:
    int m_count = 0;
};
