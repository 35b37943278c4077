/*
 * Shows the records a query condition finds and lets them be edited, deleted and exported. open()
 * turns the condition into three things: the list query behind the grid, a dt_data query kept for
 * the Access export, and the stored condition the statistics export rebuilds from. The model is
 * attached to the RecordList and the grid's current row follows the list's current row. Editing
 * hands the whole list to a hook and then re-reads it, and deletion removes the rows marked in the
 * grid. Enter and Delete on the grid act only on a key both pressed and released there.
 */
#include "query/TdlgQueryListForm.h"

#include "app/CommandRunner.h"
#include "app/Session.h"
#include "common/CodeRangeBoxes.h"
#include "common/Error.h"
#include "common/Interaction.h"
#include "common/RecordGrid.h"
#include "common/RecordListModel.h"
#include "common/StatFormatChoice.h"
#include "common/TdlgStatFileForm.h"
#include "db/FieldCatalogue.h"
#include "exchange/ExportRows.h"
#include "exchange/ListExport.h"
#include "exchange/ListExportQuery.h"
#include "exchange/RecordDeletion.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tq::gui {

TdlgQueryListForm::TdlgQueryListForm(Session &session, Interaction &ui, Hooks hooks, QWidget *parent)
    : QDialog(parent), m_session(session), m_ui(ui), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("TdlgQueryListForm"));
    setWindowTitle(QStringLiteral("查询结果列表"));
    resize(1100, 600);
    auto *layout = new QVBoxLayout(this);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("lblCount"));
    layout->addWidget(m_count);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    // The model stays empty until open() attaches it to the list.
    m_model = new RecordListModel(this);
    setUpRecordGrid(m_grid);
    m_grid->installEventFilter(this);
    layout->addWidget(m_grid, 1);

    auto *buttons = new QHBoxLayout;
    m_tbEdit = dialogButton(QStringLiteral("修改数据信息"), QStringLiteral("tbEdit"), this);
    m_tbDelete = dialogButton(QStringLiteral("删除数据信息"), QStringLiteral("tbDelete"), this);
    m_tbDataExport = dialogButton(QStringLiteral("导出查询结果"), QStringLiteral("tbDataExport"), this);
    m_tbReturn = dialogButton(QStringLiteral("返  回"), QStringLiteral("tbReturn"), this);
    auto *menu = new QMenu(m_tbDataExport);
    m_toAccess = menu->addAction(QStringLiteral("导出详细数据为Access文件"));
    m_toExcel = menu->addAction(QStringLiteral("导出结果列表为Excel文件"));
    m_toStatFile = menu->addAction(QStringLiteral("导出详细数据为统计分析文件（SPSS、Stata、CSV）"));
    m_tbDataExport->setMenu(menu);
    // Clicking the export button opens its menu at once; the button has no action of its own.
    m_tbDataExport->setPopupMode(QToolButton::InstantPopup);
    buttons->addStretch(1);
    for (QToolButton *b : {m_tbEdit, m_tbDelete, m_tbDataExport, m_tbReturn})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    connect(m_tbEdit, &QToolButton::clicked, this, &TdlgQueryListForm::tbEditClick);
    connect(m_tbDelete, &QToolButton::clicked, this, &TdlgQueryListForm::tbDeleteClick);
    connect(m_tbReturn, &QToolButton::clicked, this, &QDialog::reject);
    connect(m_toExcel, &QAction::triggered, this, &TdlgQueryListForm::exportExcel);
    connect(m_toAccess, &QAction::triggered, this, &TdlgQueryListForm::exportAccess);
    // qOverload picks the no-argument exportStatFile, which asks for the format first.
    connect(m_toStatFile, &QAction::triggered, this, qOverload<>(&TdlgQueryListForm::exportStatFile));
    connect(m_grid, &QTableView::doubleClicked, this, &TdlgQueryListForm::tbEditClick);
    // Sorting moves the current record to another row, so the grid's selection is put back on it
    // afterwards.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        runCommand(m_ui, [&] { m_model->sortByColumn(section); });
        syncCurrentToGrid();
    });
}

TdlgQueryListForm::~TdlgQueryListForm() = default;

void TdlgQueryListForm::buildColumns(const db::FieldCatalogue &catalogue)
{
    // The visible catalogue fields in the order of their names.
    std::vector<const db::CatalogueField *> fields;
    for (const db::CatalogueField &f : catalogue.fields()) {
        if (f.visible)
            fields.push_back(&f);
    }
    // A stable sort keeps the catalogue's own order among names that differ only in letter case.
    // The sort goes by fieldName, while each column takes its showName.
    std::stable_sort(fields.begin(), fields.end(), [](const db::CatalogueField *a, const db::CatalogueField *b) {
        return a->fieldName.compare(b->fieldName, Qt::CaseInsensitive) < 0;
    });
    std::vector<RecordListModel::Column> columns;
    for (const db::CatalogueField *f : fields) {
        RecordListModel::Column c;
        c.field = f->showName;
        c.hint = f->hint;
        c.width = f->fieldWidth;
        // Only the RecordState column is centred.
        c.centred = f->showName.compare(QLatin1String("RecordState"), Qt::CaseInsensitive) == 0;
        columns.push_back(std::move(c));
    }
    m_model->setColumns(std::move(columns));
    // The list opens in code order: the first title is marked as the sorted one.
    if (!fields.empty())
        m_model->sortState().markSorted(0, 1);
}

void TdlgQueryListForm::open(const query::SqlCondition &condition)
{
    // A trailing space lets "order by" follow the clause. With an empty clause the detail query is
    // just "SELECT * from dt_data order by c901 asc".
    const QString clause = condition.clause.isEmpty() ? QString() : condition.clause + u' ';
    db::FieldCatalogue catalogue = db::FieldCatalogue::load(m_session.db());
    // The indicator asked about is shown, whether the list shows it or not.
    if (!condition.field.isEmpty())
        catalogue.showField(condition.field);
    // The rows of view_data the condition finds, with the columns the list
    // shows: the editor walks them by code and the export writes the shown
    // columns; reading the other two hundred would only cost time.
    m_list.setQuery(RecordList::surveyListQuery(m_session.db(), catalogue, condition.clause, condition.params));
    // This query serves only the Access export, which writes every dt_data column of the found
    // records.
    m_detail = ListQuery(QStringLiteral("SELECT * from dt_data ") + clause + QStringLiteral("order by c901 asc"),
                         condition.params);
    // Kept so the statistics export can rebuild its own query from the same clause and parameters.
    m_condition = condition;
    buildColumns(catalogue);
    // The list is opened before the model attaches to it, and the model is attached before the
    // grid shows it.
    m_list.open(m_session.db());
    m_model->attach(&m_list);
    showRecordModel(m_grid, m_model, m_list, this);
    refresh();
}

void TdlgQueryListForm::refresh()
{
    m_count->setText(QStringLiteral("符合条件的数据总数：") + QString::number(m_list.rowCount()));
    syncCurrentToGrid();
}

void TdlgQueryListForm::syncCurrentToGrid()
{
    // No current row, or a grid not yet given its model, leaves the selection as it is.
    if (m_list.currentRow() < 0 || !m_grid->selectionModel())
        return;
    const QModelIndex at = m_model->index(m_list.currentRow(), 0);
    // ClearAndSelect drops any other marked rows and selects only the current one.
    m_grid->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_grid->scrollTo(at);
}

void TdlgQueryListForm::showCurrentKeepingMarks()
{
    if (m_list.currentRow() < 0 || !m_grid->selectionModel())
        return;
    const QModelIndex at = m_model->index(m_list.currentRow(), 0);
    // NoUpdate moves only the current index, so the rows the user marked stay marked.
    m_grid->selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
    m_grid->scrollTo(at);
}

QList<qint64> TdlgQueryListForm::markedCodes() const
{
    QList<qint64> codes;
    // Before a model is shown there is no selection, so no codes are returned.
    if (!m_grid->selectionModel())
        return codes;
    // In the order the rows were marked.
    for (const QModelIndex &i : m_grid->selectionModel()->selectedRows())
        codes << m_list.codeAt(i.row());
    return codes;
}

void TdlgQueryListForm::tbEditClick()
{
    // Nothing happens without an open, non-empty list and an edit hook.
    if (!m_list.isOpen() || m_list.isEmpty() || !m_hooks.editRecords)
        return;
    m_hooks.editRecords(m_list);
    // Edits may change which rows match or what they show, so the list is queried again. If that
    // fails the error is reported, and the model and count are still refreshed.
    runCommand(m_ui, [&] { m_list.requery(m_session.db()); });
    m_model->reload();
    refresh();
}

void TdlgQueryListForm::tbDeleteClick()
{
    const QList<qint64> marked = markedCodes();
    runCommand(m_ui, [&] {
        exchange::RecordDeletion(m_session.db(), m_ui)
            .DeleteSelectedRecords(m_list, marked, QStringLiteral("dt_data"), QStringLiteral("c901"),
                                   [this](bool reread) {
                                       if (reread) {
                                           m_model->reload();
                                           syncCurrentToGrid();
                                       } else {
                                           showCurrentKeepingMarks();
                                       }
                                   });
    });
    // The count is refreshed whether or not anything was deleted.
    refresh();
}

void TdlgQueryListForm::exportExcel()
{
    if (!m_list.isOpen())
        return;
    // The columns of the grid, captioned as their titles without the sort mark.
    QList<exchange::ExportColumn> columns;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        QString caption = m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // For example, a title shown as "代码▲" is exported as "代码".
        if (caption.endsWith(QStringLiteral("▲")) || caption.endsWith(QStringLiteral("▼")))
            caption.chop(1);
        // A column the list has not read (no such column in view_data) stays out.
        const auto &column = m_model->columns()[std::size_t(c)];
        columns.append({column.field, caption, column.resultColumn >= 0});
    }
    exchange::ListExport exporter(m_ui);
    runCommand(
        m_ui,
        [&] {
            exchange::RecordListRows rows(m_session.db(), m_list);
            exporter.SaveQueryAsExcel(rows, exportTitle(), columns);
        },
        exporter.failureWording());
}

void TdlgQueryListForm::exportAccess()
{
    exchange::ListExport exporter(m_ui);
    runCommand(
        m_ui, [&] { exporter.SaveQueryAsAccess(m_session.db(), m_detail, exportTitle()); }, exporter.failureWording());
}

void TdlgQueryListForm::exportStatFile()
{
    TdlgStatFileForm dlg(this);
    // The export runs only when the dialog is accepted and a format was chosen.
    if (dlg.exec() == QDialog::Accepted && dlg.choice()->format())
        exportStatFile(*dlg.choice()->format(), dlg.choice()->gbk(), dlg.choice()->codebook());
}

void TdlgQueryListForm::exportStatFile(exchange::StatFormat format, bool gbk, bool codebook)
{
    exchange::ListExport exporter(m_ui);
    runCommand(
        m_ui,
        [&] {
            // The columns of the list export with all twelve tables ticked, for
            // the records the query found.
            db::Database &db = m_session.db();
            QList<int> tables;
            // Every table index from 0 to one less than the number of table letters is ticked.
            for (int t = 0; t < exchange::ListExportQuery::tableLetters().size(); ++t)
                tables << t;
            exchange::ListContent content;
            // A leading "where " (six characters) is stripped and the rest is wrapped in
            // parentheses. For example, "where c901>5" becomes "(c901>5)" and keeps its
            // parameters. An empty clause adds no condition, so every record is exported.
            if (QString clause = m_condition.clause.trimmed(); !clause.isEmpty()) {
                if (clause.startsWith(QLatin1String("where "), Qt::CaseInsensitive))
                    clause = clause.mid(6);
                content.conditions << u'(' + clause + u')';
                content.params = m_condition.params;
            }
            const ListQuery query = exchange::ListExportQuery::build(
                exchange::ListExportQuery::fieldsOf(db::FieldCatalogue::load(db),
                                                    db.columnNames(QStringLiteral("dt_data")), tables),
                content);
            exchange::StatFileExport(m_ui).save(db, query, exportTitle(), format, gbk, codebook);
        },
        exporter.failureWording());
}

bool TdlgQueryListForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto *key = static_cast<QKeyEvent *>(event);
        // A key acts on its release, and only when it was pressed here too.
        if (event->type() == QEvent::KeyPress) {
            // Auto-repeated presses are ignored, so holding a key still acts only once, on
            // release.
            if (!key->isAutoRepeat())
                m_pressed = key->key();
        } else if (!key->isAutoRepeat()) {
            // A key pressed elsewhere and released here finds a different or zero m_pressed and
            // does nothing. m_pressed is cleared on every real release.
            const bool pressedHere = m_pressed == key->key();
            m_pressed = 0;
            // Only Return, Enter and Delete with no modifiers are consumed; any other key, and
            // every other event, goes on to the grid.
            if (pressedHere && key->modifiers() == Qt::NoModifier) {
                if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                    tbEditClick();
                    return true;
                }
                if (key->key() == Qt::Key_Delete) {
                    tbDeleteClick();
                    return true;
                }
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tq::gui
