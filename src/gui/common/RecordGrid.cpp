/*
 * Prepares a table view for record lists and binds a `RecordListModel` to it. `setUpRecordGrid`
 * sets the view's fixed behaviour once. `showRecordModel` can be called again after each column
 * change to reapply widths and visibility, but it hooks the current-row signal only when the model
 * is new to the grid.
 */
#include "common/RecordGrid.h"

#include "app/RecordList.h"
#include "common/RecordListModel.h"

#include <QHeaderView>
#include <QTableView>

namespace tq::gui {

void setUpRecordGrid(QTableView *grid)
{
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Whole rows are selected, so a Tab that moved the current cell showed
    // nothing; Tab leaves the list instead.
    grid->setTabKeyNavigation(false);
    grid->setWordWrap(false);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are fixed at the font height plus 8 pixels; with a 16-pixel font, every row is 24
    // pixels high.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setHighlightSections(false);
    grid->horizontalHeader()->setSectionsClickable(true);
}

void showRecordModel(QTableView *grid, RecordListModel *model, RecordList &list, QObject *owner)
{
    // `setModel` replaces the selection model, so the connection is made after it. Skipping this
    // on later calls keeps the connections from piling up. `list` is captured by reference and
    // must outlive `owner`.
    if (grid->model() != model) {
        grid->setModel(model);
        QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, owner,
                         [&list](const QModelIndex &current) {
                             // The current index is invalid while nothing is current, for example
                             // after a model reset.
                             if (current.isValid())
                                 list.setCurrentRow(current.row());
                         });
    }
    const auto &cols = model->columns();
    for (int c = 0; c < int(cols.size()); ++c) {
        grid->setColumnHidden(c, !cols[std::size_t(c)].visible);
        grid->setColumnWidth(c, cols[std::size_t(c)].width);
    }
}

} // namespace tq::gui
