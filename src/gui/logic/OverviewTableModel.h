#pragma once

#include <QAbstractTableModel>
#include <functional>
#include <vector>

namespace tq::gui {

// A read-only table over rows that live elsewhere (the counts of a quality
// overview): each column says how to read a row's value. Numbers stay numbers
// so that a title click sorts them as such; the sort only reorders the view
// of the rows, sourceRow() tells which row is shown where.
class OverviewTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Kind { Text, Number, Percent };
    struct Column {
        QString title;
        Kind kind = Kind::Text;
        std::function<QVariant(int row)> value;
    };

    explicit OverviewTableModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    void setRows(std::vector<Column> columns, int rowCount);
    int sourceRow(int shownRow) const { return m_order[std::size_t(shownRow)]; }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_order.size()); }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_columns.size());
    }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Equal values keep their order, so a second sort refines the first.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    std::vector<Column> m_columns;
    std::vector<int> m_order;
};

} // namespace tq::gui
