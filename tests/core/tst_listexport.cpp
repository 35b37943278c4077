/*
 * Tests the list operations on a survey database of three records. These are saving a query as an
 * xlsx workbook or as a table in a database file, building list queries from ticked tables and
 * content filters, and deleting marked or ranged records. Before each test, init opens a fresh
 * database with codes 3, 1 and 7 and a blank test::ScriptedInteraction. That interaction supplies
 * the dialog answers the operations ask for and records their dialogs, questions, messages and
 * progress. The exports run on StatementRows or ListQuery objects built by listOf, and each result
 * is read back from the written file or from the database.
 */
#include "Fixtures.h"
#include "ScriptedInteraction.h"
#include "app/CommandRunner.h"
#include "app/RecordList.h"
#include "app/RecordSelection.h"
#include "automation/Workbook.h"
#include "automation/XlsxStreamWriter.h"
#include "db/Database.h"
#include "db/FieldCatalogue.h"
#include "db/ResultSet.h"
#include "exchange/ExportRows.h"
#include "exchange/ListExport.h"
#include "exchange/ListExportQuery.h"
#include "exchange/RecordDeletion.h"
#include "summary/SummaryDefinitions.h"

#include <QStandardPaths>
#include <QtTest>

using namespace tq;
using namespace tq::exchange;

// The shared list operations: workbooks, database files, deletion of marked rows.
class TestListExport : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Replaced in init before each test. It is first reset to a default Database, so its earlier
    // connection is closed before the file is removed.
    db::Database m_db;
    // Answers are queued before the call that asks for them; the recorded dialogs, questions and
    // messages are compared afterwards.
    test::ScriptedInteraction m_ui;

    QString file(const QString &name) const { return m_dir.filePath(name); }
    // Returns the c901 codes of a table, sorted and joined by commas, for example "1,3,7". The
    // table name goes into the SQL text as given, so a name with other characters must be passed
    // already quoted.
    QString codes(db::Database &db, const QString &table = QStringLiteral("dt_data"))
    {
        return db
            .scalar(QStringLiteral("SELECT group_concat(c901, ',') FROM (SELECT c901 FROM ") + table +
                    QStringLiteral(" ORDER BY c901)"))
            .toString();
    }
    // Builds the list query over the fixed columns plus the fields of the tables whose indexes are
    // given; an empty list gives the fixed columns only.
    ListQuery listOf(const QList<int> &tables)
    {
        const db::FieldCatalogue cat = db::FieldCatalogue::load(m_db);
        return ListExportQuery::build(
            ListExportQuery::fieldsOf(cat, m_db.columnNames(QStringLiteral("dt_data")), tables));
    }
    // An export run as the windows run it, its failure told in the list
    // exports' words. The file written, empty when none was.
    QString exportRun(const std::function<QString(ListExport &)> &work)
    {
        ListExport exporter(m_ui);
        QString path;
        // path is assigned only if work returns. When work throws, path stays empty and runCommand
        // reports the failure in the exporter's wording.
        runCommand(
            m_ui, [&] { path = work(exporter); }, exporter.failureWording());
        return path;
    }

private slots:
    // Test mode points QStandardPaths at test locations, so the runs do not use the user's own
    // standard folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        m_db = db::Database();
        QFile::remove(file(QStringLiteral("s.mdb")));
        m_db = db::Database::open(test::newSurveyDatabase(m_dir, QStringLiteral("s.mdb")));
        // Code 1 has no c905 and a z001 large enough to need thousands separators. Code 7's name
        // starts with a blank and holds &, < and >. No row sets c906.
        const QVariantList rows[] = {{3, QStringLiteral("甲工会"), 110101, 5, QStringLiteral("张三"), 12, 1},
                                     {1, QStringLiteral("O'Neil工会"), 110102, 5, QString(), 1234567, 2},
                                     {7, QStringLiteral(" 丙&<丁>工会"), 110105, 6, QStringLiteral("李四"), 0, 0}};
        for (const QVariantList &r : rows)
            m_db.exec(QStringLiteral("INSERT INTO dt_data (c901, c902, c903, c904, c905, z001, RecordState) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                      r);
        // Drops answers and records left over from the previous test.
        m_ui = test::ScriptedInteraction();
    }

    // Rows 2, 3 and 5 on, the formats by column type and fitted widths, read
    // back from the saved file.
    void workbookLayout()
    {
        // Table index 0 adds its fields, among them z001, after the fixed columns.
        StatementRows rows(m_db, listOf({0}));
        QList<ExportColumn> columns = ListExport::allColumns(rows);
        columns[1].caption = QStringLiteral("名称");
        // Leaving c905 out moves every later column one place to the left in the sheet.
        columns[4].exported = false; // c905 stays out
        m_ui.answer(file(QStringLiteral("list")));
        // The answer has no extension, so .xlsx is appended to give the returned path.
        const QString path = ListExport(m_ui).SaveQueryAsExcel(rows, QStringLiteral("默认数据库数据列表"), columns);
        QCOMPARE(path, file(QStringLiteral("list.xlsx")));
        QCOMPARE(m_ui.dialogs, QStringList{QStringLiteral("导出文件存放为|Excel 文件(*.xlsx)")});
        QCOMPARE(m_ui.messages,
                 QStringList{QStringLiteral("Excel文件已经正确导出到：'") + QDir::toNativeSeparators(path)});
        // done counts the three rows written.
        QCOMPARE(m_ui.recordedProgress.caption, QStringLiteral("数据导出...100%"));
        QCOMPARE(m_ui.recordedProgress.done, 3);
        QVERIFY(m_ui.recordedProgress.finishes >= 1);

        auto book = automation::Workbook::open(path);
        QCOMPARE(book->sheetCount(), 1);
        automation::Worksheet &s = book->sheet(1);
        QCOMPARE(s.name(), QStringLiteral("默认数据库数据列表"));
        // Row 1 stays empty, row 2 holds the bold 12-point date label with the date stored as
        // text, row 3 holds the captions, and row 4 is empty again.
        QVERIFY(s.isBlank(1, 1));
        QCOMPARE(s.text(2, 1), QStringLiteral("导出日期:"));
        QVERIFY(s.isBold(2, 1));
        QCOMPARE(s.fontSize(2, 1), 12.0);
        QCOMPARE(s.numberFormat(2, 2), QStringLiteral("@"));
        QVERIFY(!s.text(2, 2).isEmpty());
        QCOMPARE(s.text(3, 1), QStringLiteral("c901"));
        QCOMPARE(s.text(3, 2), QStringLiteral("名称"));
        QCOMPARE(s.text(3, 5), QStringLiteral("c906")); // the column after the one left out
        QCOMPARE(s.text(3, 7), QStringLiteral("z001"));
        QVERIFY(s.isBlank(4, 1));
        // rows in query order from row 5, numbers as numbers, texts as typed
        QCOMPARE(s.value(5, 1), QVariant(1.0));
        QCOMPARE(s.text(5, 2), QStringLiteral("O'Neil工会"));
        QCOMPARE(s.value(6, 7), QVariant(12.0));
        QCOMPARE(s.text(7, 1), QStringLiteral("7"));
        QCOMPARE(s.text(7, 2), QStringLiteral(" 丙&<丁>工会")); // kept as typed, blank and all
        // an empty cell (c906) leaves the cells after it in their columns
        QVERIFY(s.isBlank(5, 5));
        QCOMPARE(s.text(5, 6), QStringLiteral("2"));
        QVERIFY(s.isBlank(8, 1));
        // Codes use format 0, texts the text format, and z001 a thousands format with a trailing
        // blank, which is why the widest value is measured as "1,234,567 ".
        QCOMPARE(s.numberFormat(5, 1), QStringLiteral("0")); // a code, without separators
        QCOMPARE(s.numberFormat(5, 2), QStringLiteral("@"));
        QCOMPARE(s.numberFormat(5, 7), QStringLiteral("#,##0_ "));
        // fitted: "1,234,567 " is ten digit widths, plus the margin
        QCOMPARE(s.columnWidth(7), 11.5);
        QVERIFY(s.columnWidth(2) >= 10); // the Chinese names count double
    }

    void workbookRefusals()
    {
        // With no rows the export refuses before any file dialog is shown, and it returns an empty
        // path.
        m_db.exec(QStringLiteral("DELETE FROM dt_data"));
        StatementRows empty(m_db, listOf({}));
        QVERIFY(ListExport(m_ui).SaveQueryAsExcel(empty, QStringLiteral("t"), ListExport::allColumns(empty)).isEmpty());
        QCOMPARE(m_ui.messages, QStringList{ListExport::excelEmptyMessage()});
        QVERIFY(m_ui.dialogs.isEmpty());
        QCOMPARE(ListExport::excelEmptyMessage(), QStringLiteral("SaveQueryAsExcel出错:数据表为空，不能导出！"));

        // A file that cannot be written: the list-export error message, no file.
        init();
        StatementRows rows(m_db, listOf({}));
        // The folder does not exist, so creating the file fails once the answer is given.
        m_ui.answer(file(QStringLiteral("no/such/folder/x.xlsx")));
        QVERIFY(exportRun([&](ListExport &e) {
                    return e.SaveQueryAsExcel(rows, QStringLiteral("t"), ListExport::allColumns(rows));
                }).isEmpty());
        QCOMPARE(m_ui.messages.size(), 1);
        // The message is framed by the list exports' failure wording, which exportRun passes to
        // runCommand.
        QVERIFY(m_ui.messages.first().startsWith(QStringLiteral("运行中发生错误：")));
        QVERIFY(m_ui.messages.first().endsWith(QStringLiteral(",请与系统管理员或软件发行者联系。")));
    }

    void sheetNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::newRow("as it is") << "默认数据库数据列表"
                                  << "默认数据库数据列表";
        // Slash, colon, both brackets, asterisk and question mark each become an underscore.
        QTest::newRow("forbidden characters") << "a/b:c[1]*?"
                                              << "a_b_c_1___";
        // Names are cut to 31 characters.
        QTest::newRow("too long") << QString(40, u'省') << QString(31, u'省');
        QTest::newRow("quotes at the ends") << "'x'"
                                            << "x";
        // Stripping the apostrophes leaves nothing, so Sheet1 is used in their place.
        QTest::newRow("nothing left") << "''"
                                      << "Sheet1";
    }
    void sheetNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QCOMPARE(automation::XlsxStreamWriter::sheetNameFor(title), name);
        // Every produced name must also pass the writer's own check.
        automation::XlsxStreamWriter::checkSheetName(name);
    }

    void extensions_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        // .xlsx is added unless the name already ends in it, and the ending is compared with case.
        QTest::newRow("appended") << "/d/list"
                                  << "/d/list.xlsx";
        QTest::newRow("kept") << "/d/list.xlsx"
                              << "/d/list.xlsx";
        QTest::newRow("compared with case") << "/d/list.XLSX"
                                            << "/d/list.XLSX.xlsx";
        // A name only five characters long, no longer than the extension, comes back unchanged.
        QTest::newRow("short name left alone") << "abcde"
                                               << "abcde";
    }
    void extensions()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QCOMPARE(ListExport::withExtension(chosen, QStringLiteral(".xlsx")), written);
    }

    // A new file gets the table with the column types; an apostrophe is
    // stored as typed; a missing number becomes 0 and a missing text empty.
    void databaseNewFile()
    {
        const ListQuery q = listOf({0});
        m_ui.answer(file(QStringLiteral("out")));
        // The answer out gets .mdb appended, giving the returned path.
        const QString path = ListExport(m_ui).SaveQueryAsAccess(m_db, q, QStringLiteral("Tallowmere查询结果"));
        QCOMPARE(path, file(QStringLiteral("out.mdb")));
        QCOMPARE(m_ui.dialogs, QStringList{QStringLiteral("导出文件存放为|Access文件(*.mdb)")});
        QCOMPARE(m_ui.messages, QStringList{QStringLiteral("Access文件已经正确导出到：'") +
                                            QDir::toNativeSeparators(path) + QStringLiteral("'！")});
        QCOMPARE(m_ui.recordedProgress.caption, QStringLiteral("数据导出...100%"));

        db::Database out = db::Database::open(path);
        // The table name has non-ASCII characters, so codes receives it in double quotes.
        QCOMPARE(codes(out, QStringLiteral("\"Tallowmere查询结果\"")), QStringLiteral("1,3,7"));
        QCOMPARE(out.scalar(QStringLiteral("SELECT c902 FROM \"Tallowmere查询结果\" WHERE c901 = 1")).toString(),
                 QStringLiteral("O'Neil工会"));
        // Code 1 was stored without c905 and z002; the export wrote an empty text and 0 in their
        // place.
        QCOMPARE(out.scalar(QStringLiteral("SELECT c905 FROM \"Tallowmere查询结果\" WHERE c901 = 1")),
                 QVariant(QString()));
        QCOMPARE(out.scalar(QStringLiteral("SELECT z002 FROM \"Tallowmere查询结果\" WHERE c901 = 1")),
                 QVariant(qint64(0)));
        QCOMPARE(out.scalar(QStringLiteral("SELECT type FROM pragma_table_info('Tallowmere查询结果') "
                                           "WHERE name = 'c902'"))
                     .toString(),
                 QStringLiteral("TEXT"));
        QCOMPARE(out.scalar(QStringLiteral("SELECT type FROM pragma_table_info('Tallowmere查询结果') "
                                           "WHERE name = 'z001'"))
                     .toString(),
                 QStringLiteral("INTEGER"));
        // nothing but the file itself is left in the folder
        QCOMPARE(QDir(m_dir.path())
                     .entryList({QStringLiteral("*.tmp"), QStringLiteral(".out*")}, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    // An existing file keeps its other tables; the table is dropped and
    // created again. A failure part-way leaves the older table as it was.
    void databaseExistingFile()
    {
        const QString path = file(QStringLiteral("old.mdb"));
        QFile::remove(path);
        db::Database::createEmpty(path);
        {
            // The file already holds an unrelated table and a result table whose name differs only
            // in case, with an extra column and code 99.
            db::Database old = db::Database::open(path);
            old.exec(QStringLiteral("CREATE TABLE keep (x)"));
            old.exec(QStringLiteral("CREATE TABLE \"tallowmere查询结果\" (c901 INTEGER, extra TEXT)"));
            old.exec(QStringLiteral("INSERT INTO \"tallowmere查询结果\" VALUES (99, 'old')"));
        }
        m_ui.answer(path);
        // The export drops that table and creates it again, so code 99 and the extra column are
        // gone while keep remains.
        QCOMPARE(ListExport(m_ui).SaveQueryAsAccess(m_db, listOf({}), QStringLiteral("Tallowmere查询结果")), path);
        {
            db::Database out = db::Database::open(path);
            QCOMPARE(codes(out, QStringLiteral("\"Tallowmere查询结果\"")), QStringLiteral("1,3,7"));
            QVERIFY(out.hasTable(QStringLiteral("keep")));
            QVERIFY(!out.columnNames(QStringLiteral("Tallowmere查询结果")).contains(QStringLiteral("extra")));
        }

        // The engine fails in the middle of the rows: the earlier export stays.
        m_ui = test::ScriptedInteraction();
        m_ui.answer(path);
        // For code 1, 1 - 9223372036854775807 - 2 is the smallest 64-bit integer, and SQLite's abs
        // raises an integer overflow error for it. For codes 3 and 7 the result fits.
        const ListQuery failing(
            QStringLiteral("SELECT c901, abs(c901 - 9223372036854775807 - 2) AS x FROM dt_data")); // fails on code 1
        QVERIFY(exportRun([&](ListExport &e) {
                    return e.SaveQueryAsAccess(m_db, failing, QStringLiteral("Tallowmere查询结果"));
                }).isEmpty());
        QCOMPARE(m_ui.messages.size(), 2); // the error, then the statement
        QVERIFY(m_ui.messages.at(0).startsWith(QStringLiteral("运行中发生错误：")));
        QVERIFY(m_ui.messages.at(1).startsWith(QStringLiteral("INSERT INTO")));
        // Codes 1, 3 and 7 are those of the first export, so the failed run did not replace the
        // table.
        db::Database out = db::Database::open(path);
        QCOMPARE(codes(out, QStringLiteral("\"Tallowmere查询结果\"")), QStringLiteral("1,3,7"));
        QVERIFY(m_db.columnNames(QStringLiteral("dt_data")).contains(QStringLiteral("c901"))); // detached, usable
    }

    void databaseRefusals()
    {
        // an empty query asks for no file
        QVERIFY(ListExport(m_ui)
                    .SaveQueryAsAccess(m_db, ListQuery(QStringLiteral("SELECT * FROM dt_data WHERE c901 < 0")),
                                       QStringLiteral("t"))
                    .isEmpty());
        QCOMPARE(m_ui.messages, QStringList{QStringLiteral("SaveQueryAsAccess:：出错:数据表为空，不能导出！")});
        QVERIFY(m_ui.dialogs.isEmpty());

        // a file that is no database is left untouched, with one message
        const QString foreign = file(QStringLiteral("notes.mdb"));
        {
            QFile f(foreign);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Text that is not a database must come back byte for byte after the failed export.
            f.write("just some text, not a database at all");
        }
        m_ui = test::ScriptedInteraction();
        m_ui.answer(foreign);
        QVERIFY(exportRun([&](ListExport &e) {
                    return e.SaveQueryAsAccess(m_db, listOf({}), QStringLiteral("t"));
                }).isEmpty());
        QCOMPARE(m_ui.messages.size(), 1);
        QVERIFY(m_ui.messages.first().startsWith(QStringLiteral("运行中发生错误：")));
        QFile f(foreign);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("just some text, not a database at all"));

        // the open survey database itself is refused
        m_ui = test::ScriptedInteraction();
        // The open survey database's own path is refused, and no table named t appears in it.
        m_ui.answer(m_db.path());
        QVERIFY(exportRun([&](ListExport &e) {
                    return e.SaveQueryAsAccess(m_db, listOf({}), QStringLiteral("t"));
                }).isEmpty());
        QVERIFY(!m_db.hasTable(QStringLiteral("t")));
    }

    // The list dialog's field part: the fixed columns, then the fields of the
    // ticked tables; table 12's fields do not bring the cover columns twice.
    void listFields_data()
    {
        // Indexes are zero-based, so 11 stands for table 12, and 1 and 2 for tables 2 and 3.
        QTest::addColumn<QList<int>>("tables");
        QTest::addColumn<QString>("columns");
        QTest::newRow("no table") << QList<int>{} << "c901,c902,c903,c904,c905,c906,RecordState";
        QTest::newRow("table 12") << QList<int>{11}
                                  << "c901,c902,c903,c904,c905,c906,RecordState,c001,c002,c003,c004,c005,c006,c007,"
                                     "c008,c009,c010,c011,c012,c013,c014,c015,c016,c017,c018,c019,c020,c021";
        QTest::newRow("tables 2 and 3") << QList<int>{1, 2}
                                        << "c901,c902,c903,c904,c905,c906,RecordState,x001,x002,x003,x004,x005,"
                                           "x006,x007,x008,x009,p001,p002,p003,p004,p005,p006,p007,p008";
    }
    void listFields()
    {
        QFETCH(QList<int>, tables);
        QFETCH(QString, columns);
        // The names are read from the result columns of the statement as run, so the check covers
        // the SQL itself, not only the field list.
        const db::ResultSet rs = db::ResultSet::run(m_db, listOf(tables).sql);
        QStringList names;
        for (int c = 0; c < rs.columnCount(); ++c)
            names << rs.columnName(c);
        QCOMPARE(names.join(u','), columns);
    }

    void listContent()
    {
        ListContent range;
        // The range -5 to 3 takes codes 1 and 3 of the three; a negative low bound is accepted.
        range.addRange(*CodeRange::resolve(-5, 3));
        StatementRows rows(m_db, ListExportQuery::build({}, range));
        QCOMPARE(rows.rowCount(), 2);

        summary::GroupItem group;
        group.lowBoundary = 1;
        group.highBoundary = 7;
        group.lowSymbol = QStringLiteral(">");
        group.highSymbol = QStringLiteral("<=");
        ListContent byGroup;
        byGroup.addGroup(group);
        // The bounds become ? parameters and only the symbols go into the SQL text; > 1 and <= 7
        // take codes 3 and 7.
        QCOMPARE(ListExportQuery::build({}, byGroup).sql,
                 QStringLiteral("select c901,c902,c903,c904,c905,c906,RecordState from dt_data where c901>? and "
                                "c901<=? order by c901"));
        QCOMPARE(StatementRows::countRows(m_db, ListExportQuery::build({}, byGroup)), 2);
        // A symbol that is not a comparison operator is refused when the group is added.
        group.highSymbol = QStringLiteral("<1 or 1=1 --");
        QVERIFY_THROWS_EXCEPTION(Error, byGroup.addGroup(group));

        ListContent compared;
        const QStringList columns = m_db.columnNames(QStringLiteral("dt_data"));
        // The column is matched against the table's columns regardless of case; z001 >= 12 holds
        // for code 3 (12) and code 1 (1234567).
        compared.addComparison(QStringLiteral("Z001"), QStringLiteral(">="), 12, columns);
        QCOMPARE(StatementRows::countRows(m_db, ListExportQuery::build({}, compared)), 2);
        QVERIFY_THROWS_EXCEPTION(Error,
                                 compared.addComparison(QStringLiteral("z999"), QStringLiteral("="), 1, columns));
        // An unknown column is refused, and so is the operator <>.
        QVERIFY_THROWS_EXCEPTION(Error,
                                 compared.addComparison(QStringLiteral("z001"), QStringLiteral("<>"), 1, columns));
    }

    // One current row, one marked row, three marked rows answered in turn.
    void deleteMarked_data()
    {
        QTest::addColumn<QList<qint64>>("marked");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QString>("left");
        QTest::addColumn<qint64>("current");
        // A question about one row offers Yes and No; a question about several marked rows offers
        // Yes to All and No.
        const int yesNo = Interaction::ButtonYes | Interaction::ButtonNo;
        const int allNo = Interaction::ButtonYesToAll | Interaction::ButtonNo;
        // With nothing marked, the current row, code 3, is deleted, and the current row moves on
        // to code 7.
        QTest::newRow("current row, yes")
            << QList<qint64>{} << QList<int>{Interaction::AnswerYes} << yesNo << "1,7" << qint64(7);
        QTest::newRow("current row, no") << QList<qint64>{} << QList<int>{Interaction::AnswerNo} << yesNo << "1,3,7"
                                         << qint64(3);
        // Deleting the marked code 7 leaves the current row at code 3.
        QTest::newRow("one marked") << QList<qint64>{7} << QList<int>{Interaction::AnswerYes} << yesNo << "1,3"
                                    << qint64(3);
        // Yes to All deletes all three, and no current row is left, read as -1.
        QTest::newRow("three, yes to all")
            << QList<qint64>{7, 1, 3} << QList<int>{Interaction::AnswerYesToAll} << allNo << "" << qint64(-1);
        // No ends the run after the first question and nothing is deleted; the current row is then
        // code 7, the first marked.
        QTest::newRow("three, no") << QList<qint64>{7, 1, 3} << QList<int>{Interaction::AnswerNo} << allNo << "1,3,7"
                                   << qint64(7);
        // Cancel keeps code 7 and the next row is asked about; Yes to All then deletes 1 and 3
        // without further questions.
        QTest::newRow("three, closed then yes to all")
            << QList<qint64>{7, 1, 3} << QList<int>{Interaction::AnswerCancel, Interaction::AnswerYesToAll} << allNo
            << "7" << qint64(7);
    }
    void deleteMarked()
    {
        QFETCH(QList<qint64>, marked);
        QFETCH(QList<int>, answers);
        QFETCH(int, buttons);
        QFETCH(QString, left);
        QFETCH(qint64, current);
        // The list reads view_data ordered by code, so its rows are 1, 3 and 7.
        RecordList list(ListQuery(QStringLiteral("SELECT * FROM view_data ORDER BY c901 ASC")));
        list.open(m_db);
        list.setCurrentCode(3);
        for (int a : answers)
            m_ui.answer(a);
        int rereads = 0;
        // The callback counts the calls that ask for the list to be read again.
        RecordDeletion(m_db, m_ui)
            .DeleteSelectedRecords(list, marked, QStringLiteral("dt_data"), QStringLiteral("c901"),
                                   [&](bool reread) { rereads += reread ? 1 : 0; });
        QCOMPARE(codes(m_db), left);
        QCOMPARE(m_ui.questions.size(), answers.size());
        QCOMPARE(m_ui.questions.first(), QStringLiteral("您确定要删除当前所选择的记录吗?"));
        QCOMPARE(m_ui.buttonSets.first(), buttons);
        // the list was read again after a deletion and shows what is left
        QCOMPARE(list.rowCount(), left.isEmpty() ? 0 : int(left.split(u',').size()));
        // The list is read again exactly when some record was deleted.
        QCOMPARE(rereads > 0, list.rowCount() < 3);
        // value_or(-1) turns a missing current code into the -1 of the data rows.
        QCOMPARE(list.currentCode().value_or(-1), current);
    }

    void deleteRanges()
    {
        RecordDeletion del(m_db, m_ui);
        // Codes -5 to 2 hold only code 1; the return value is the number of records deleted.
        QCOMPARE(del.deleteRange(*CodeRange::resolve(-5, 2)), 1);
        QCOMPARE(codes(m_db), QStringLiteral("3,7"));
        // Bounds given high first still cover 5 to 7, which here holds only code 7.
        QCOMPARE(del.deleteRange(*CodeRange::resolve(7, 5)), 1);
        QCOMPARE(codes(m_db), QStringLiteral("3"));
        // deleteAll removes the one record left and returns 1.
        QCOMPARE(del.deleteAll(), 1);
        QCOMPARE(codes(m_db), QString());
    }
};

QTEST_MAIN(TestListExport)
#include "tst_listexport.moc"
