/*
 * Feeds a list view row by row from the Text callback, within the bounds of m_count.
 */
#include "import/VirtualListModel.h"

void TVirtualListModel::SetCount(int aCount)
{
    beginResetModel();
    m_count = std::max(aCount, 0);
    endResetModel();
}

void TVirtualListModel::Refresh()
{
    // With no rows, index(m_count - 1) would be invalid, hence the test.
    if (m_count > 0)
        emit dataChanged(index(0), index(m_count - 1));
}

QVariant TVirtualListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_count)
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return Text ? Text(index.row()) : QString();
    return QVariant();
}
