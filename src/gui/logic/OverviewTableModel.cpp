/*
 * Implements a sortable read-only table whose cells are read through each column's value function.
 * m_order maps a shown row to a source row: setRows resets it to the identity, and sort rearranges
 * it while moving persistent indices with their rows. data and sourceRow both go through that
 * mapping.
 */
#include "logic/OverviewTableModel.h"

#include <algorithm>
#include <numeric>

namespace tq::gui {

void OverviewTableModel::setRows(std::vector<Column> columns, int rowCount)
{
    beginResetModel();
    m_columns = std::move(columns);
    // A negative row count gives an empty table.
    m_order.resize(std::size_t(std::max(rowCount, 0)));
    // This is the identity order: shown row n is source row n until the first sort.
    std::iota(m_order.begin(), m_order.end(), 0);
    endResetModel();
}

QVariant OverviewTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const Column &c = m_columns[std::size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole: {
        const QVariant v = c.value(sourceRow(index.row()));
        if (c.kind == Kind::Percent)
            return QString::number(v.toDouble() * 100, 'f', 2) + u'%';
        return v;
    }
    case Qt::ToolTipRole:
        return c.kind == Kind::Text ? c.value(sourceRow(index.row())) : QVariant();
    case Qt::TextAlignmentRole:
        // Text lines up left; numbers and percents line up right.
        return int((c.kind == Kind::Text ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant OverviewTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns[std::size_t(section)].title;
    return {};
}

void OverviewTableModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount())
        return;
    const Column &c = m_columns[std::size_t(column)];
    // The keys are read once: a list of every organisation is long.
    std::vector<QVariant> keys(m_order.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        keys[i] = c.value(int(i));
    const bool numbers = c.kind != Kind::Text;
    const auto less = [&](int a, int b) {
        const QVariant &x = keys[std::size_t(a)], &y = keys[std::size_t(b)];
        if (numbers)
            return x.toDouble() < y.toDouble();
        return QString::localeAwareCompare(x.toString(), y.toString()) < 0;
    };
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indices (the current row, the marks) follow their rows.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> sources;
    sources.reserve(std::size_t(before.size()));
    for (const QModelIndex &i : before)
        sources.push_back(sourceRow(i.row()));
    if (order == Qt::AscendingOrder)
        std::stable_sort(m_order.begin(), m_order.end(), less);
    else
        std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) { return less(b, a); });
    std::vector<int> shownAt(m_order.size());
    for (std::size_t i = 0; i < m_order.size(); ++i)
        shownAt[std::size_t(m_order[i])] = int(i);
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after << index(shownAt[std::size_t(sources[std::size_t(i)])], before[i].column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace tq::gui
