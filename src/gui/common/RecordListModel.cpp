/*
 * Adapts a `RecordList` to Qt's table model. Columns come from the field catalogue or a ready
 * vector. `bindColumns` maps each column's field to the list's result column, redone whenever the
 * columns, the list or the rows change, always inside a reset so views query everything again.
 * Sorting goes through `ListSortState`, which tracks the clicked column and order and supplies the
 * header titles. `data` reads text from the list by row and bound result column.
 */
#include "common/RecordListModel.h"

#include "app/RecordList.h"

#include <QBrush>
#include <QColor>

namespace tq::gui {

RecordListModel::RecordListModel(QObject *parent) : QAbstractTableModel(parent)
{
}

QColor RecordListModel::oddRowColour()
{
    return QColor(249, 251, 231);
}
QColor RecordListModel::evenRowColour()
{
    return QColor(219, 219, 241);
}
QColor RecordListModel::sortedTitleColour()
{
    return QColor(0, 255, 0);
}

void RecordListModel::setColumns(const db::FieldCatalogue &catalogue)
{
    std::vector<Column> cols;
    cols.reserve(std::size_t(catalogue.size()));
    for (const db::CatalogueField &f : catalogue.fields()) {
        Column c;
        c.field = f.showName;
        c.hint = f.hint;
        c.width = f.fieldWidth;
        // The name is compared without case, so "recordstate" also counts as the state column.
        c.centred = f.showName.compare(QLatin1String("RecordState"), Qt::CaseInsensitive) == 0;
        // The state column is always shown, also where an older chooser
        // cleared its mark in the catalogue.
        c.visible = f.visible || c.centred;
        cols.push_back(std::move(c));
    }
    setColumns(std::move(cols));
}

void RecordListModel::setColumns(std::vector<Column> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    // The sort state refers to column positions of the old set, so it is cleared with it.
    m_sort.reset();
    bindColumns();
    endResetModel();
}

void RecordListModel::attach(RecordList *list)
{
    beginResetModel();
    m_list = list;
    bindColumns();
    endResetModel();
}

void RecordListModel::reload()
{
    beginResetModel();
    bindColumns();
    endResetModel();
}

void RecordListModel::bindColumns()
{
    // -1 when no list is attached or the list has no such column; such a column shows empty cells
    // and cannot be sorted.
    for (Column &c : m_columns)
        c.resultColumn = m_list ? m_list->columnIndex(c.field) : -1;
}

void RecordListModel::sortByColumn(int column)
{
    if (!m_list || !m_list->isOpen() || column < 0 || column >= columnCount())
        return;
    // The previously sorted column is remembered so that its title can be repainted once the mark
    // moves to the new one.
    const int previous = m_sort.sortedColumn();
    const Qt::SortOrder order = m_sort.click(column);
    if (m_columns[std::size_t(column)].resultColumn < 0)
        return;
    // Sorting reorders rows without changing their count, so a layout change, not a reset, tells
    // the views.
    emit layoutAboutToBeChanged();
    m_list->sort({m_columns[std::size_t(column)].field, order});
    emit layoutChanged();
    emit headerDataChanged(Qt::Horizontal, column, column);
    // For example, moving the sort from column 2 to column 5 repaints the titles of both; a second
    // click on column 5 repaints only that one.
    if (previous >= 0 && previous != column)
        emit headerDataChanged(Qt::Horizontal, previous, previous);
}

int RecordListModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat, so any valid parent has no rows.
    return parent.isValid() || !m_list ? 0 : m_list->rowCount();
}

int RecordListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RecordListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_list)
        return {};
    const Column &c = m_columns[std::size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        return c.resultColumn >= 0 ? m_list->text(index.row(), c.resultColumn) : QString();
    case Qt::TextAlignmentRole:
        return int((c.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        // Row numbers count from 1: the first row is an odd one.
        return QBrush(index.row() % 2 == 0 ? oddRowColour() : evenRowColour());
    default:
        return {};
    }
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections out of range fall back to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const Column &c = m_columns[std::size_t(section)];
    switch (role) {
    case Qt::DisplayRole:
        return m_sort.title(section, c.hint);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::BackgroundRole:
        // Only the sorted column's title gets a background; the others keep the style's default.
        if (section == m_sort.sortedColumn())
            return QBrush(sortedTitleColour());
        return {};
    default:
        return {};
    }
}

} // namespace tq::gui
