/*
 * Exports the chosen tables' fields for all records, for a unit-code range, or for one custom
 * grouping item, either as a workbook or as a statistics-program file. The first show reads the
 * table list and the grouping items. Only when saving does exportQuery turn the radio buttons and
 * the ticked list entries into a ListQuery, which tbSaveClick hands to StatFileExport or
 * ListExport. setBusy disables the controls for the length of a save.
 */
#include "exchange/TdlgSaveListForm.h"

#include "app/AppPaths.h"
#include "app/CommandRunner.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "common/CodeRangeBoxes.h"
#include "common/Error.h"
#include "common/Interaction.h"
#include "common/StatFormatChoice.h"
#include "db/FieldCatalogue.h"
#include "exchange/ExportRows.h"
#include "exchange/ListExport.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tq::gui {

namespace {
// Shown on the group button while no grouping item is chosen, and as its only text when the
// database has none.
const QString kNoGroup = QStringLiteral("     选择自定义分组");
}

TdlgSaveListForm::TdlgSaveListForm(Session &session, Settings &settings, Interaction &ui, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_session(session), m_settings(settings), m_ui(ui)
{
    setObjectName(QStringLiteral("TdlgSaveListForm"));
    setWindowTitle(QStringLiteral("选择导出数据的方式"));
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    m_tables = new QListWidget(this);
    m_tables->setObjectName(QStringLiteral("TableList"));
    m_tables->setMinimumSize(330, 250);
    left->addWidget(m_tables, 1);

    auto *box = new QGroupBox(QStringLiteral("导出的内容"), this);
    auto *grid = new QGridLayout(box);
    m_all = new QRadioButton(QStringLiteral("所有的数据"), box);
    m_all->setObjectName(QStringLiteral("AllRecord"));
    m_range = new QRadioButton(QStringLiteral("指定单位编号的范围"), box);
    m_range->setObjectName(QStringLiteral("Range"));
    m_group = new QRadioButton(box);
    m_group->setObjectName(QStringLiteral("radioGroup"));
    m_all->setChecked(true);
    grid->addWidget(m_all, 0, 0, 1, 2);
    grid->addWidget(m_range, 1, 0, 1, 2);
    CodeRangeBoxes boxes = CodeRangeBoxes::create(box, m_range);
    m_low = boxes.low;
    m_high = boxes.high;
    grid->addLayout(boxes.row, 2, 0, 1, 2);
    m_tbGroup = new QToolButton(box);
    m_tbGroup->setObjectName(QStringLiteral("tbGroup"));
    m_tbGroup->setText(kNoGroup);
    m_tbGroup->setPopupMode(QToolButton::InstantPopup);
    m_tbGroup->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_tbGroup->setMinimumWidth(220);
    m_groupMenu = new QMenu(m_tbGroup);
    m_tbGroup->setMenu(m_groupMenu);
    grid->addWidget(m_group, 3, 0);
    grid->addWidget(m_tbGroup, 3, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    left->addWidget(box);
    // The workbook, or a file for statistics programs with its codebook.
    m_formatChoice = new StatFormatChoice(true, this);
    left->addWidget(m_formatChoice);
    m_checkBox1 = new QCheckBox(QStringLiteral("只导出显示的部分"), this);
    m_checkBox1->setObjectName(QStringLiteral("CheckBox1"));
    // Hidden but still read and stored: its tick comes from the setting here and is written back
    // by tbReturnClick.
    m_checkBox1->hide();
    m_checkBox1->setChecked(m_settings.get(SettingKeys::ExportShownOnly));
    layout->addLayout(left, 1);

    auto *buttons = new QVBoxLayout;
    m_tbSave = dialogButton(QStringLiteral("导  出"), QStringLiteral("tbSave"), this);
    m_tbReturn = dialogButton(QStringLiteral("返  回"), QStringLiteral("tbReturn"), this);
    buttons->addWidget(m_tbSave);
    buttons->addWidget(m_tbReturn);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(m_tbSave, &QToolButton::clicked, this, &TdlgSaveListForm::tbSaveClick);
    connect(m_tbReturn, &QToolButton::clicked, this, &TdlgSaveListForm::tbReturnClick);
}

void TdlgSaveListForm::showEvent(QShowEvent *event)
{
    // Only the first show loads the lists; later shows keep the ticks and the chosen group as the
    // user left them.
    if (!m_shown)
        FormShow();
    QDialog::showEvent(event);
}

void TdlgSaveListForm::FormShow()
{
    m_shown = true;
    // Without its file (the user is told which) the built-in list is offered.
    SheetList entries = exchange::ListExportQuery::builtInTables();
    // On success the file's list replaces the built-in one entirely.
    runCommand(m_ui, [&] { entries = SheetList::read(AppPaths::inProgramDir(QStringLiteral("exporttable.tq"))); });
    m_tables->clear();
    for (const SheetListEntry &e : entries.entries()) {
        auto *item = new QListWidgetItem(e.text, m_tables);
        // Entries that are not selectable get no checkbox, and exportQuery ignores them whatever
        // state they were given.
        Qt::ItemFlags flags = Qt::ItemIsEnabled;
        if (e.selectable)
            flags |= Qt::ItemIsUserCheckable | Qt::ItemIsSelectable;
        item->setFlags(flags);
        // Greyed entries display as partly ticked, which exportQuery does not count as chosen.
        item->setCheckState(e.state == SheetListEntry::Ticked   ? Qt::Checked
                            : e.state == SheetListEntry::Greyed ? Qt::PartiallyChecked
                                                                : Qt::Unchecked);
    }

    // Cleared before loading, so a failed load leaves no group offered and nothing chosen.
    m_items.clear();
    m_chosen.reset();
    m_groupMenu->clear();
    runCommand(m_ui, [&] { m_items = exchange::loadGroupItems(m_session.db()); });
    const bool any = !m_items.empty();
    m_tbGroup->setEnabled(any);
    m_group->setEnabled(any);
    m_tbGroup->setText(kNoGroup);
    if (any) {
        // The first item is preselected, but the group radio stays unchecked, so "all" still
        // applies until the user picks.
        m_chosen = m_items.front();
        m_tbGroup->setText(m_chosen->title);
    }
    for (const summary::GroupItem &item : m_items) {
        QString caption = item.title;
        // A single & in a menu text marks a shortcut letter, so it is doubled to show literally;
        // working on a copy leaves the item's own title unchanged.
        QAction *a = m_groupMenu->addAction(caption.replace(u'&', QLatin1String("&&")));
        const qint64 id = item.id;
        // Only the id is captured; chooseGroup looks the item up again.
        connect(a, &QAction::triggered, this, [this, id] { chooseGroup(id); });
    }
}

void TdlgSaveListForm::chooseGroup(qint64 id)
{
    // The item as the database holds it now.
    runCommand(m_ui, [&] {
        // An id no longer in the database matches nothing and leaves the current choice and the
        // radio buttons as they were.
        for (const summary::GroupItem &item : exchange::loadGroupItems(m_session.db())) {
            if (item.id == id) {
                m_chosen = item;
                m_tbGroup->setText(item.title);
                m_group->setChecked(true);
            }
        }
    });
}

void TdlgSaveListForm::setBusy(bool busy)
{
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_all, m_range, m_group, m_low, m_high, m_formatChoice, m_tbSave, m_tbReturn})
        w->setEnabled(!busy);
    // After a save, the group controls stay off when no grouping item exists.
    m_tbGroup->setEnabled(!busy && !m_items.empty());
    m_group->setEnabled(!busy && !m_items.empty());
}

std::optional<ListQuery> TdlgSaveListForm::exportQuery()
{
    QList<int> tables;
    for (int i = 0; i < m_tables->count(); ++i) {
        const QListWidgetItem *item = m_tables->item(i);
        // A table counts only if its entry is checkable and fully ticked, and its position in the
        // list is the index passed on. Ticks on the first and fourth entries give tables {0, 3}.
        if ((item->flags() & Qt::ItemIsUserCheckable) && item->checkState() == Qt::Checked)
            tables << i;
    }
    exchange::ListContent content;
    if (m_range->isChecked()) {
        const auto range = CodeRangeBoxes::resolve(m_low, m_high);
        if (!range) {
            m_ui.message(exchange::ListExportQuery::noRangeMessage());
            return std::nullopt;
        }
        content.addRange(*range);
    } else if (m_group->isChecked() && m_chosen) {
        content.addGroup(*m_chosen);
    }
    db::Database &db = m_session.db();
    // The field catalogue and the column names of dt_data are read afresh on every export.
    const db::FieldCatalogue catalogue = db::FieldCatalogue::load(db);
    return exchange::ListExportQuery::build(
        exchange::ListExportQuery::fieldsOf(catalogue, db.columnNames(QStringLiteral("dt_data")), tables), content);
}

void TdlgSaveListForm::tbSaveClick()
{
    setBusy(true);
    exchange::ListExport exporter(m_ui);
    runCommand(
        m_ui,
        [&] {
            const std::optional<ListQuery> query = exportQuery();
            // A chosen statistics format takes precedence; without one the rows go to a workbook
            // with all their columns. A missing range gives no query, so nothing is written.
            if (query && m_formatChoice->format()) {
                exchange::StatFileExport(m_ui).save(
                    m_session.db(), *query, exchange::ListExportQuery::titleFor(m_session.label()),
                    *m_formatChoice->format(), m_formatChoice->gbk(), m_formatChoice->codebook());
            } else if (query) {
                exchange::StatementRows rows(m_session.db(), *query);
                exporter.SaveQueryAsExcel(rows, exchange::ListExportQuery::titleFor(m_session.label()),
                                          exchange::ListExport::allColumns(rows));
            }
        },
        exporter.failureWording());
    // Runs once runCommand returns, giving the controls back.
    setBusy(false);
}

void TdlgSaveListForm::tbReturnClick()
{
    // The hidden checkbox's tick is saved on the way out, then the dialog closes as accepted.
    m_settings.set(SettingKeys::ExportShownOnly, m_checkBox1->isChecked());
    accept();
}

} // namespace tq::gui
