/*
 * Shows the import history of the given database, read-only. The constructor fetches up to 100000
 * entries from ImportLog::latest once and fills one table row per entry; the window offers only
 * Close. Nothing is refreshed later, so a new dialog must be built to see later imports.
 */
#include "exchange/TImportLogForm.h"

#include "exchange/ImportLog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tq::gui {

TImportLogForm::TImportLogForm(db::Database &db, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TImportLogForm"));
    setWindowTitle(QStringLiteral("导入记录"));
    const QList<exchange::ImportLog::Entry> entries = exchange::ImportLog::latest(db, 100000);
    auto *layout = new QVBoxLayout(this);
    // An empty history still gets the table below this note, with its headers and no rows.
    if (entries.isEmpty())
        layout->addWidget(new QLabel(QStringLiteral("这个数据库还没有导入过数据。"), this));
    m_table = new QTableWidget(int(entries.size()), 8, this);
    m_table->setObjectName(QStringLiteral("grdLog"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("时间"), QStringLiteral("文件"), QStringLiteral("标识"),
                                        QStringLiteral("新增"), QStringLiteral("替换"), QStringLiteral("保留"),
                                        QStringLiteral("结果"), QStringLiteral("原因")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < entries.size(); ++row) {
        const exchange::ImportLog::Entry &e = entries.at(row);
        // The cell order must match the eight header labels above; the three counts are shown as
        // plain decimal numbers.
        const QStringList cells{
            e.at,     e.file, e.label, QString::number(e.added), QString::number(e.replaced), QString::number(e.kept),
            e.result, e.why};
        for (int c = 0; c < cells.size(); ++c)
            m_table->setItem(row, c, new QTableWidgetItem(cells.at(c)));
    }
    // Columns are sized after filling so that widths follow the longest text; the last one then
    // stretches to the window edge.
    m_table->resizeColumnsToContents();
    layout->addWidget(m_table, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(820, 420);
}

} // namespace tq::gui
