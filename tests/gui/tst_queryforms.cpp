/*
 * Drives the dialogs that export a record list, delete records, build queries, show their results,
 * locate a record and choose visible columns, checking what each hands on through its callbacks
 * and the database. Before every slot, init builds a new survey in a temporary folder with six
 * records coded 1, 2, 3, 50, 80 and 90, each named from its code and with z001 ten times the code.
 * ScriptedInteraction stands in for every message box, question and file dialog: answers are
 * queued with answer() before the call that asks, and messages, questions, dialogs and button sets
 * are recorded. writeExportTables writes the table list that the export dialog reads, and codes()
 * reads back the codes still stored.
 */
#include "Fixtures.h"
#include "ScriptedInteraction.h"
#include "app/AppPaths.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "automation/Workbook.h"
#include "common/Csv.h"
#include "common/RecordListModel.h"
#include "common/SheetList.h"
#include "common/StatFormatChoice.h"
#include "common/TButtonBox.h"
#include "common/TNumberEdit.h"
#include "entry/TKvValidEdit.h"
#include "exchange/TdlgDeleteForm.h"
#include "exchange/TdlgSaveListForm.h"
#include "query/TDataSearchCodeForm.h"
#include "query/TdlgDataSearchForm.h"
#include "query/TdlgLocateForm.h"
#include "query/TdlgQueryListForm.h"
#include "query/TdlgSearchForm.h"
#include "query/TdlgShowForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

using namespace tq;

// The windows of the list export, deletion and the queries: what their
// boxes and buttons hand to the core.
class TestQueryForms : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Recreated in each init by openNewSurvey, so no slot sees another slot's data.
    std::unique_ptr<Session> m_session;
    // Replaced in init, so queued answers and recorded messages never carry over between slots.
    test::ScriptedInteraction m_ui;

    // The codes still in dt_data, ascending and comma-joined; an empty table gives an empty
    // string.
    QString codes()
    {
        return m_session->db()
            .scalar(QStringLiteral("SELECT group_concat(c901, ',') FROM (SELECT c901 FROM dt_data ORDER BY c901)"))
            .toString();
    }
    // Twelve entries named by table number; the indices are 0-based, so index 11 ticks table 12.
    void writeExportTables(const QList<int> &ticked)
    {
        SheetList entries;
        for (int i = 0; i < 12; ++i)
            entries.entries().push_back({QStringLiteral("表%1").arg(i + 1), true,
                                         ticked.contains(i) ? SheetListEntry::Ticked : SheetListEntry::Unticked});
        // Written where AppPaths points, the program folder set in initTestCase.
        QFile f(AppPaths::inProgramDir(QStringLiteral("exporttable.tq")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(entries.toBytes());
    }

private slots:
    void initTestCase()
    {
        // Test mode keeps QStandardPaths out of the user's real folders.
        QStandardPaths::setTestModeEnabled(true);
        AppPaths::setProgramDir(m_dir.path());
    }

    void init()
    {
        // No table-list file by default; tests that need one write it themselves.
        QFile::remove(AppPaths::inProgramDir(QStringLiteral("exporttable.tq")));
        test::openNewSurvey(m_session, m_dir, QStringLiteral("f.mdb"));
        // z001 is ten times the code (code 80 gets 800), and every record starts with state 1.
        for (int c : {1, 2, 3, 50, 80, 90})
            m_session->db().exec(
                QStringLiteral("INSERT INTO dt_data (c901, c902, z001, RecordState) VALUES (?, '单位' || ?, ?, 1)"),
                {c, c, c * 10});
        m_ui = test::ScriptedInteraction();
    }

    // --- list export

    void saveListFields_data()
    {
        // Rows give the tables ticked, the expected column count and the last column: the 7 fixed
        // columns alone; table 12 adds 21 (28); table 1 adds 14 more (42). Table fields are quoted
        // and fixed ones are not.
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("last");
        QTest::newRow("no table: the fixed columns") << QList<int>{} << 7 << "RecordState";
        QTest::newRow("table 12 once") << QList<int>{11} << 28 << "\"c021\"";
        QTest::newRow("tables 1 and 12") << QList<int>{0, 11} << 42 << "\"c021\"";
    }
    void saveListFields()
    {
        QFETCH(QList<int>, ticked);
        QFETCH(int, columns);
        QFETCH(QString, last);
        writeExportTables(ticked);
        Settings settings(m_dir.filePath(QStringLiteral("s.ini")));
        gui::TdlgSaveListForm dlg(*m_session, settings, m_ui);
        dlg.FormShow();
        QCOMPARE(dlg.tableList()->count(), 12);
        QVERIFY(dlg.allChoice()->isChecked());
        const auto query = dlg.exportQuery();
        QVERIFY(query);
        // The select list lies between the leading keyword and the first " from "; mid(7) drops
        // the seven characters of "select ".
        const QString list = query->sql.section(QStringLiteral(" from "), 0, 0).mid(7);
        QCOMPARE(list.split(u',').size(), columns);
        QCOMPARE(list.split(u',').last(), last);
        // This pattern must be absent: the fixed columns followed straight away by a quoted field
        // starting c90.
        QVERIFY(!list.contains(QStringLiteral("c901,c902,c903,c904,c905,c906,RecordState,\"c90")));
        QVERIFY(m_ui.messages.isEmpty());
    }

    void saveListRanges_data()
    {
        QTest::addColumn<QString>("low");
        QTest::addColumn<QString>("high");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("highAfter");
        QTest::addColumn<QString>("message");
        // Rows give the bounds typed, the rows the query should count (-1 for no query), the high
        // bound shown afterwards and the message expected.
        QTest::newRow("zero refused") << "0"
                                      << "50" << -1 << "50"
                                      << "请输入单位编号的范围";
        QTest::newRow("blank refused") << "3"
                                       << "" << -1 << ""
                                       << "请输入单位编号的范围";
        // -5 is raised to 1, so 1 to 50 covers codes 1, 2, 3 and 50: four rows.
        QTest::newRow("-5 starts at 1") << "-5"
                                        << "50" << 4 << "50"
                                        << "";
        // A high bound below the low one is raised to the low one, which leaves only code 80.
        QTest::newRow("80 to 50 is 80 alone") << "80"
                                              << "50" << 1 << "80"
                                              << "";
    }
    void saveListRanges()
    {
        QFETCH(QString, low);
        QFETCH(QString, high);
        QFETCH(int, rows);
        QFETCH(QString, highAfter);
        QFETCH(QString, message);
        writeExportTables({});
        Settings settings(m_dir.filePath(QStringLiteral("s.ini")));
        gui::TdlgSaveListForm dlg(*m_session, settings, m_ui);
        dlg.FormShow();
        dlg.lowEdit()->setText(low);
        dlg.highEdit()->setText(high);
        QVERIFY(dlg.rangeChoice()->isChecked()); // typing a bound chooses the range
        const auto query = dlg.exportQuery();
        // A refused range yields no query, together with the message checked below.
        QCOMPARE(bool(query), rows >= 0);
        // Wrapped in a count with its own parameters, so only the number of matching records is
        // compared.
        if (query)
            QCOMPARE(m_session->db()
                         .scalar(QStringLiteral("SELECT count(*) FROM (") + query->sql + u')', query->params)
                         .toInt(),
                     rows);
        QCOMPARE(dlg.highEdit()->text(), highAfter);
        QCOMPARE(m_ui.messages, message.isEmpty() ? QStringList() : QStringList{message});
    }

    // The table list's file is read, not written; a missing one is reported
    // and the built-in list offered. Groupings and the hidden check box.
    void saveListDialog()
    {
        Settings settings(m_dir.filePath(QStringLiteral("s.ini")));
        {
            gui::TdlgSaveListForm dlg(*m_session, settings, m_ui);
            dlg.FormShow();
            // No exporttable.tq exists, so exactly one message names it and the built-in list is
            // used.
            QCOMPARE(m_ui.messages.size(), 1);
            QVERIFY(m_ui.messages.first().contains(QStringLiteral("exporttable.tq")));
            QCOMPARE(dlg.tableList()->item(8)->text(), QStringLiteral("表九 工会经费审查和财务工作1"));
            QVERIFY(!dlg.groupButton()->isEnabled()); // no grouping in the database
            QVERIFY(!dlg.groupChoice()->isEnabled());
            // The shown-only box is hidden, yet its state is still saved on return.
            QVERIFY(!dlg.shownOnly()->isVisibleTo(&dlg));
            dlg.shownOnly()->setChecked(true);
            dlg.tbReturnClick();
        }
        // The ticked hidden box was stored as CheckBox1 = 1 in the data section when the dialog
        // returned.
        QCOMPARE(settings.readInteger(Settings::DataKey, QStringLiteral("CheckBox1"), -1), 1);
        // Returning did not write the missing table list.
        QVERIFY(!QFile::exists(AppPaths::inProgramDir(QStringLiteral("exporttable.tq"))));

        writeExportTables({0});
        // Group 7 is 2 <= code < 50 and group 8 is 50 <= code <= 90; both belong to grouping 1.
        m_session->db().exec(QStringLiteral("INSERT INTO DT_GroupItem (id, GroupID, Title, LowBoundary, HighBoundary, "
                                            "LowSymbol, HighSymbol) VALUES (7, 1, '一组', 2, 50, '>=', '<'), "
                                            "(8, 1, '二组', 50, 90, '>=', '<=')"));
        m_ui = test::ScriptedInteraction();
        gui::TdlgSaveListForm dlg(*m_session, settings, m_ui);
        dlg.FormShow();
        QVERIFY(m_ui.messages.isEmpty());
        QVERIFY(dlg.groupButton()->isEnabled());
        QCOMPARE(dlg.groupButton()->text(), QStringLiteral("一组"));
        // Choosing group 8 also switches the dialog to the group choice and relabels the button.
        dlg.chooseGroup(8);
        QVERIFY(dlg.groupChoice()->isChecked());
        QCOMPARE(dlg.groupButton()->text(), QStringLiteral("二组"));

        // The whole way to the workbook: label + "数据列表", the group's records.
        m_ui.answer(m_dir.filePath(QStringLiteral("list.xlsx")));
        // The file name was queued before the save dialog asks for it, and the save button is
        // enabled again afterwards.
        dlg.tbSaveClick();
        QCOMPARE(m_ui.messages.size(), 1);
        QVERIFY(m_ui.messages.first().startsWith(QStringLiteral("Excel文件已经正确导出到：'")));
        QVERIFY(dlg.saveButton()->isEnabled());
        auto book = automation::Workbook::open(m_dir.filePath(QStringLiteral("list.xlsx")));
        automation::Worksheet &sheet = book->sheet(1);
        QCOMPARE(sheet.name(), QStringLiteral("默认数据库数据列表"));
        // Data starts on row 5: group 8 holds 50, 80 and 90, so rows 5 to 7 are filled and row 8
        // is blank.
        QCOMPARE(sheet.text(5, 1), QStringLiteral("50"));
        QCOMPARE(sheet.text(7, 1), QStringLiteral("90"));
        QVERIFY(sheet.isBlank(8, 1));
        // Row 3 holds field names, and column 8, the first after the seven fixed columns, is z001
        // of table 1.
        QCOMPARE(sheet.text(3, 8), QStringLiteral("z001"));
    }

    // --- deletion

    void deleteRanges_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("low");
        QTest::addColumn<QString>("high");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("highAfter");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("refreshes");
        // Rows give the answer to the warning, the bounds, the codes left, the high bound
        // afterwards, the message and the number of refreshes.
        QTest::newRow("declined") << false << "1"
                                  << "90"
                                  << "1,2,3,50,80,90"
                                  << "90"
                                  << "" << 0;
        // The warning comes before the range is checked, so even a refused range is asked about
        // first.
        QTest::newRow("zero refused after the warning") << true << "0"
                                                        << "50"
                                                        << "1,2,3,50,80,90"
                                                        << "50"
                                                        << "请输入删除的范围" << 0;
        // -5 is raised to 1, so 1 to 2 removes codes 1 and 2.
        QTest::newRow("-5 starts at 1") << true << "-5"
                                        << "2"
                                        << "3,50,80,90"
                                        << "2"
                                        << "" << 1;
        // 80 to 50 becomes 80 to 80 and removes only code 80.
        QTest::newRow("80 to 50 is 80 alone") << true << "80"
                                              << "50"
                                              << "1,2,3,50,90"
                                              << "80"
                                              << "" << 1;
    }
    void deleteRanges()
    {
        QFETCH(bool, confirmed);
        QFETCH(QString, low);
        QFETCH(QString, high);
        QFETCH(QString, left);
        QFETCH(QString, highAfter);
        QFETCH(QString, message);
        QFETCH(int, refreshes);
        int refreshed = 0;
        // The first callback handles the marked-rows choice and is left empty here; the second
        // counts refreshes.
        gui::TdlgDeleteForm dlg(*m_session, m_ui, {{}, [&] { ++refreshed; }});
        // The dialog opens on the marked-rows choice; typing a bound switches it to the range.
        QVERIFY(dlg.selectedChoice()->isChecked());
        dlg.lowEdit()->setText(low);
        dlg.highEdit()->setText(high);
        QVERIFY(dlg.rangeChoice()->isChecked());
        // Queued before the click, so the single question gets this answer.
        m_ui.answer(confirmed);
        dlg.tbDeleteClick();
        QCOMPARE(m_ui.questions, QStringList{QStringLiteral("警告信息|删除操作将不可恢复，您确认继续么？")});
        QCOMPARE(codes(), left);
        QCOMPARE(dlg.highEdit()->text(), highAfter);
        QCOMPARE(m_ui.messages, message.isEmpty() ? QStringList() : QStringList{message});
        // One refresh follows each deletion that ran, and none when the question was declined or
        // the range refused.
        QCOMPARE(refreshed, refreshes);
    }

    void deleteAllAndSelected()
    {
        int selected = 0, refreshed = 0;
        gui::TdlgDeleteForm dlg(*m_session, m_ui, {[&] { ++selected; }, [&] { ++refreshed; }});
        // With the marked-rows choice, the click hands over to the first callback and asks nothing
        // itself.
        dlg.tbDeleteClick();
        QCOMPARE(selected, 1);
        QVERIFY(m_ui.questions.isEmpty()); // the marked rows are asked about one by one instead
        dlg.allChoice()->setChecked(true);
        m_ui.answer(true);
        // All records go after one question; both clicks refreshed, so the count is 2.
        dlg.tbDeleteClick();
        QCOMPARE(codes(), QString());
        QCOMPARE(refreshed, 2);
    }

    // --- queries

    void indicatorDialog()
    {
        QList<query::SqlCondition> shown;
        int refreshed = 0;
        gui::TdlgDataSearchForm dlg(*m_session, m_ui,
                                    {[&](const query::SqlCondition &c) { shown << c; }, [&] { ++refreshed; }});
        // Tag -1 means no operator has been chosen yet.
        QCOMPARE(dlg.lc1()->tag(), -1);
        dlg.tbSumClick();
        QCOMPARE(m_ui.messages, QStringList{QStringLiteral("请选择指标")});
        dlg.dataField()->setText(QStringLiteral("z001"));
        dlg.number2()->setText(QStringLiteral("30"));
        dlg.tbSumClick(); // a number without its operator
        QCOMPARE(m_ui.messages.last(), QStringLiteral("请至少输入一个条件"));
        QVERIFY(shown.isEmpty());
        // Tag 4 with the text >= is the operator for number2.
        dlg.lc3()->setTag(4);
        dlg.lc3()->setText(QStringLiteral(">="));
        dlg.tbSumClick();
        QCOMPARE(shown.size(), 1);
        // The field is quoted and the value bound as a parameter rather than written into the
        // clause.
        QCOMPARE(shown.first().clause, QStringLiteral("where \"z001\">=?"));
        QCOMPARE(shown.first().params, QVariantList{30});
        QCOMPARE(shown.first().field, QStringLiteral("z001"));
        // Showing the result also triggered one refresh.
        QCOMPARE(refreshed, 1);

        // the result list shows the indicator asked about
        gui::TdlgQueryListForm list(*m_session, m_ui, {});
        // The list adds the condition's field to its columns.
        list.open(shown.first());
        QStringList fields;
        for (const auto &c : list.model()->columns())
            fields << c.field;
        QVERIFY2(fields.contains(QStringLiteral("z001")), qPrintable(fields.join(u',')));
    }

    // The indicator picker tells why a list stays empty rather than offering
    // nothing without a word.
    void indicatorPicker_data()
    {
        QTest::addColumn<QString>("drop");
        QTest::addColumn<QString>("named");
        QTest::addColumn<int>("tables");
        // Rows give the SQL dropped first, the object the error must name and the expected table
        // count.
        QTest::newRow("both lists") << ""
                                    << "" << 12;
        // Without ct_sheetName the table grid stays empty and a single error message names it.
        QTest::newRow("no table list") << "DROP TABLE ct_sheetName"
                                       << "ct_sheetName" << 0;
        // Without view_datasearch the tables still load; the error comes from the missing
        // indicator list.
        QTest::newRow("no indicator list") << "DROP VIEW view_datasearch"
                                           << "view_datasearch" << 12;
    }
    void indicatorPicker()
    {
        QFETCH(QString, drop);
        QFETCH(QString, named);
        QFETCH(int, tables);
        if (!drop.isEmpty())
            m_session->db().exec(drop);
        gui::TDataSearchCodeForm picker(*m_session, m_ui);
        picker.show();
        QCOMPARE(picker.tables()->rowCount(), tables);
        // No table is chosen until showTable is called.
        QCOMPARE(picker.tableNumber(), 0);
        if (named.isEmpty()) {
            QVERIFY(m_ui.messages.isEmpty());
            // Table 1 fills the indicator grid, with the code in column 0 and its caption in
            // column 1.
            picker.showTable(1);
            QVERIFY(picker.indicators()->rowCount() > 0);
            // each code with the caption it is known by
            QVERIFY(!picker.indicators()->item(0, 1)->text().isEmpty());
        } else {
            QCOMPARE(m_ui.messages.size(), 1);
            QVERIFY2(m_ui.messages.first().startsWith(QStringLiteral("运行中发生错误：")) &&
                         m_ui.messages.first().contains(named),
                     qPrintable(m_ui.messages.first()));
        }
        picker.close();
    }

    void codeRangeDialog()
    {
        QList<query::SqlCondition> shown;
        // The code-range dialog needs no session; its conditions are on c901.
        gui::TdlgSearchForm dlg(m_ui, {[&](const query::SqlCondition &c) { shown << c; }, {}});
        QCOMPARE(dlg.lc1()->text(), QStringLiteral("="));
        QCOMPARE(dlg.lc2()->text(), QStringLiteral("和"));
        QCOMPARE(dlg.lc3()->tag(), 1);
        dlg.tbSumClick();
        QCOMPARE(m_ui.messages, QStringList{QStringLiteral("请至少输入一个条件")});
        dlg.number1()->setText(QStringLiteral("3"));
        dlg.number2()->setText(QStringLiteral("80"));
        // Tag 4 gives >= for number1, tag 2 on lc2 joins with OR, and tag 2 on lc3 gives > for
        // number2, as the clause below shows.
        dlg.lc1()->setTag(4);
        dlg.lc2()->setTag(2);
        dlg.lc3()->setTag(2);
        dlg.tbSumClick();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().clause, QStringLiteral("where c901>=? OR c901>?"));
        QCOMPARE(shown.first().params, (QVariantList{3, 80}));
    }

    void resultList()
    {
        int edits = 0;
        gui::TdlgQueryListForm dlg(*m_session, m_ui, {[&](RecordList &) { ++edits; }});
        // Codes 3, 50, 80 and 90 meet c901 >= 3, so the count is 4.
        dlg.open({QStringLiteral("where c901>=?"), {3}});
        QCOMPARE(dlg.countLabel()->text(), QStringLiteral("符合条件的数据总数：4"));
        // The detail query selects every column, ordered by code ascending.
        QCOMPARE(dlg.detailQuery().sql, QStringLiteral("SELECT * from dt_data where c901>=? order by c901 asc"));
        // the visible catalogue fields in the order of their names, the first marked sorted
        gui::RecordListModel *model = dlg.model();
        QStringList fields;
        for (const auto &c : model->columns())
            fields << c.field;
        QCOMPARE(fields.join(u','), QStringLiteral("c901,c902,CityName,LevelName,c905,c906,RecordState"));
        // The sort mark follows the title of the sorted column.
        QCOMPARE(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("本级工会编码▲"));
        QCOMPARE(model->headerData(0, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color(),
                 gui::RecordListModel::sortedTitleColour());
        // Row index 1, the second row, takes the even-row colour.
        QCOMPARE(model->data(model->index(1, 0), Qt::BackgroundRole).value<QBrush>().color(),
                 gui::RecordListModel::evenRowColour());
        // the first title click sorts descending
        model->sortByColumn(0);
        // Descending puts 90 first; the order is now 90, 80, 50, 3.
        QCOMPARE(model->data(model->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("90"));

        // With rows present, editing calls the callback with the list.
        dlg.tbEditClick();
        QCOMPARE(edits, 1);

        // three marked rows, "全都是"
        dlg.grid()->selectionModel()->clearSelection();
        // Rows 0, 2 and 3 of the descending order are codes 90, 50 and 3.
        for (int r : {0, 2, 3})
            dlg.grid()->selectionModel()->select(model->index(r, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Yes-to-all answers the first question for every marked row, so only one question is
        // asked, offering Yes-to-all and No.
        m_ui.answer(int(Interaction::AnswerYesToAll));
        dlg.tbDeleteClick();
        QCOMPARE(m_ui.buttonSets, QList<int>{Interaction::ButtonYesToAll | Interaction::ButtonNo});
        // Codes 1 and 2 were never in the result, and 80 was not marked.
        QCOMPARE(codes(), QStringLiteral("1,2,80"));
        // Only 80 still meets c901 >= 3.
        QCOMPARE(dlg.countLabel()->text(), QStringLiteral("符合条件的数据总数：1"));

        // the list to a workbook: the grid's columns, titles without the sort mark
        m_ui.answer(m_dir.filePath(QStringLiteral("result")));
        // The name was queued without an extension, and the workbook is written as result.xlsx.
        dlg.exportExcel();
        auto book = automation::Workbook::open(m_dir.filePath(QStringLiteral("result.xlsx")));
        automation::Worksheet &sheet = book->sheet(1);
        QCOMPARE(sheet.name(), QStringLiteral("Tallowmere查询结果"));
        // Row 3 holds the titles without the sort mark; column 7 is the state column.
        QCOMPARE(sheet.text(3, 1), QStringLiteral("本级工会编码"));
        QCOMPARE(sheet.text(3, 7), QStringLiteral("状态"));
        // Data starts on row 5, and after the deletion 80 is the only record.
        QCOMPARE(sheet.text(5, 1), QStringLiteral("80"));

        // nothing found: the count is 0 and editing does nothing
        gui::TdlgQueryListForm none(*m_session, m_ui, {[&](RecordList &) { ++edits; }});
        none.open({QStringLiteral("where c901=?"), {999}});
        QCOMPARE(none.countLabel()->text(), QStringLiteral("符合条件的数据总数：0"));
        // With nothing found, editing does not call the callback, so edits stays 1.
        none.tbEditClick();
        QCOMPARE(edits, 1);
    }

    // The files for statistics programs: chosen in the list dialog with the
    // codebook tick, or from the result list for the records it found.
    void statFileTargets()
    {
        writeExportTables({0});
        Settings settings(m_dir.filePath(QStringLiteral("s.ini")));
        gui::TdlgSaveListForm dlg(*m_session, settings, m_ui);
        dlg.FormShow();
        gui::StatFormatChoice *choice = dlg.formatChoice();
        QVERIFY(!choice->format()); // the workbook, as ever
        QVERIFY(!choice->codebookBox()->isEnabled());
        // Index 3 of the format box is CSV; choosing a statistics format enables the codebook
        // tick.
        choice->formatBox()->setCurrentIndex(3);
        QCOMPARE(choice->format(), exchange::StatFormat::Csv);
        // The file is not to be written in GBK.
        QVERIFY(!choice->gbk());
        QVERIFY(choice->codebookBox()->isEnabled());
        choice->codebookBox()->setChecked(true);
        // Queued without an extension: the data goes to stat.csv, and the codebook workbook is
        // named after it with a suffix.
        m_ui.answer(m_dir.filePath(QStringLiteral("stat")));
        dlg.tbSaveClick();
        QCOMPARE(m_ui.dialogs.last(), QStringLiteral("导出文件存放为|CSV 文件(*.csv)"));
        QVERIFY2(m_ui.messages.last().startsWith(QStringLiteral("CSV文件已经正确导出到：'")),
                 qPrintable(m_ui.messages.last()));
        QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("stat-变量说明.xlsx"))));
        // A header row plus the six records makes 7.
        QCOMPARE(Csv::readFile(m_dir.filePath(QStringLiteral("stat.csv"))).size(), 7);

        gui::TdlgQueryListForm list(*m_session, m_ui, {});
        // c901 >= 50 finds 50, 80 and 90.
        list.open({QStringLiteral("where c901>=?"), {50}});
        m_ui.answer(m_dir.filePath(QStringLiteral("found")));
        // Writes a CSV of the found records with both flags false; the header plus three records
        // gives 4 rows.
        list.exportStatFile(exchange::StatFormat::Csv, false, false);
        const QList<QStringList> rows = Csv::readFile(m_dir.filePath(QStringLiteral("found.csv")));
        QCOMPARE(rows.size(), 4);
        QVERIFY(rows.first().contains(QStringLiteral("c021"))); // every table's fields
        QCOMPARE(rows.at(1).first(), QStringLiteral("50"));
        QCOMPARE(rows.at(3).first(), QStringLiteral("90"));
    }

    void locate()
    {
        // A list of code and name over view_data in ascending order; the dialog moves its current
        // record.
        RecordList list(ListQuery(QStringLiteral("SELECT c901, c902 FROM view_data ORDER BY c901")));
        list.open(m_session->db());
        int moved = 0;
        Preferences prefs;
        // The last argument is called once for each successful move.
        gui::TdlgLocateForm dlg(*m_session, m_ui, prefs, list, [&] { ++moved; });
        QVERIFY(dlg.byCode()->isChecked());
        QVERIFY(dlg.nameBox()->ForbidChars().contains(u'\''));
        dlg.show();
        dlg.codeBox()->setFocus();
        // No record has code 4, so the search reports that nothing was found.
        QTest::keyClicks(dlg.codeBox(), QStringLiteral("4"));
        dlg.tbSumClick();
        QCOMPARE(m_ui.messages, QStringList{QStringLiteral("没有找到满足条件的数据")});
        QVERIFY(dlg.isVisible()); // stays for another try
        dlg.nameBox()->setText(QStringLiteral("单位"));
        // end(false) moves the cursor to the end without selecting, so the typed 8 is appended.
        dlg.nameBox()->end(false);
        QTest::keyClicks(dlg.nameBox(), QStringLiteral("8"));
        // Typing in the name box switches the choice to by-name.
        QVERIFY(dlg.byName()->isChecked());
        QTest::keyClick(dlg.nameBox(), Qt::Key_Return); // Enter locates as the button does
        // Each name is the same text followed by the code, so only record 80's name carries the
        // typed text.
        QCOMPARE(*list.currentCode(), qint64(80));
        QCOMPARE(moved, 1);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }

    void columnChooser()
    {
        int rebuilt = 0;
        gui::TdlgShowForm dlg(*m_session, m_ui, [&] { ++rebuilt; });
        // One tab per page, 14 in all, with the cover first.
        QCOMPARE(dlg.pages()->count(), 14);
        QCOMPARE(dlg.pages()->tabText(0), QStringLiteral("封面"));
        QCOMPARE(dlg.pages()->tabText(5), QStringLiteral("表4-续"));
        QCheckBox *c902 = dlg.box(QStringLiteral("c902"));
        QVERIFY(c902 && c902->isChecked());
        QCOMPARE(c902->text(), QStringLiteral("c902--本级工会名称"));
        QCOMPARE(c902->geometry(), QRect(442, 6, 438, 35)); // the second box of a page, right column
        // The third box starts the second row at y 36, 30 below the first row.
        QCOMPARE(dlg.box(QStringLiteral("c903"))->geometry().topLeft(), QPoint(4, 36));
        QCheckBox *z001 = dlg.box(QStringLiteral("z001"));
        QVERIFY(!z001->isChecked());
        z001->setChecked(true);
        c902->setChecked(false);
        // Saving writes each box's state to Visible in dt_fieldlist, reports success and calls the
        // rebuild callback once.
        dlg.tbSaveClick();
        QCOMPARE(m_ui.messages, QStringList{QStringLiteral("保存成功")});
        QCOMPARE(rebuilt, 1);
        // The save button is disabled after a save.
        QVERIFY(!dlg.saveButton()->isEnabled());
        db::Database &db = m_session->db();
        QCOMPARE(db.scalar(QStringLiteral("SELECT Visible FROM dt_fieldlist WHERE FieldName='z001'")).toInt(), 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT Visible FROM dt_fieldlist WHERE FieldName='c902'")).toInt(), 0);
        // c901 was not touched and stays visible.
        QCOMPARE(db.scalar(QStringLiteral("SELECT Visible FROM dt_fieldlist WHERE FieldName='c901'")).toInt(), 1);
        // the state column is not the chooser's to hide
        QCOMPARE(db.scalar(QStringLiteral("SELECT Visible FROM dt_fieldlist WHERE FieldName='RecordState'")).toInt(),
                 1);
    }
};

QTEST_MAIN(TestQueryForms)
#include "tst_queryforms.moc"
