/*
 * Tests the summary feature against a small fixture database, in four parts. SummaryDefinitions
 * supplies each sheet's column count and parameterised group-item statements. SummaryFigures
 * computes figures both by exact per-sheet statements and by a one-pass method, and the tests
 * require the two to agree. SummaryWorkbook writes the ticked sheets from a template into a
 * workbook, which is handed to the scripted interaction for viewing. SheetList covers the built-in
 * sheet list, the mapping from ticks to sheets and its GBK file form. initTestCase builds the
 * shared fixture once into m_db, and the later slots only read it.
 */
#include "Fixtures.h"
#include "ScriptedInteraction.h"
#include "automation/Workbook.h"
#include "common/Error.h"
#include "common/Gbk.h"
#include "common/SheetList.h"
#include "db/Database.h"
#include "summary/SummaryDefinitions.h"
#include "summary/SummaryFigures.h"
#include "summary/SummaryWorkbook.h"

#include <QtTest>

using namespace tq;
using namespace tq::summary;

namespace {

// "name|key|v1,v2,..." with empty text for an empty cell.
QStringList render(const SummaryTable &table)
{
    // Each row becomes one line of the form name|key|values.
    QStringList out;
    for (const SummaryRow &row : table) {
        QStringList values;
        // An invalid variant, such as a null sum, renders as empty text. Sheet 2 has nine value
        // columns, so a row with no figures renders as "无记录||,,,,,,,," with eight commas.
        for (const QVariant &v : row.values)
            values << (v.isValid() ? v.toString() : QString());
        // The key is emptied the same way when it is invalid, as it is for the unused level and
        // for a level the sheet's filter leaves out.
        out << row.name + u'|' + (row.key.isValid() ? row.key.toString() : QString()) + u'|' + values.join(u',');
    }
    return out;
}

QString builtTemplate()
{
    // The template is looked up in the test binary's directory. runToFile uses it by default, and
    // captionUnderATitleInRowTwo saves an edited copy of it.
    return QDir(tq::test::binDir()).filePath(QStringLiteral("2009基层以上汇总表.xltx"));
}

} // namespace

// Every slot shares m_dir and m_db, so the slots that write files name them inside m_dir, and no
// slot alters m_db.
class TestSummary : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Built once by initTestCase. handComputedFigures' expected rows are traced from exactly this
    // data.
    db::Database m_db;

    // Five levels whose ids do not follow their sequence, one of them unused;
    // records on every side of each sheet's filter; three groupings, one of
    // them without items and one overlapping the others.
    db::Database buildFixture(const QString &name)
    {
        // Starts from the survey database that test::newSurveyDatabase makes under m_dir, then
        // replaces its level codes.
        db::Database db = db::Database::open(test::newSurveyDatabase(m_dir, name));
        // Level ids 1,2,3,0,7 get sequences 2,3,1,0,4, and no record has level 7. c904 also takes
        // -1 and NULL, which reach no level. Group 1's items bound c901: 空组 (5000 to 6000) catches
        // nothing, group 2 has no items, and group 3's item spans the others. The doubled quotes
        // store the title O'Neil's.
        db.execScript(QStringLiteral(
            "DELETE FROM CT_LevelCode;"
            "INSERT INTO CT_LevelCode (ID, Name, Sequence) VALUES (1,'省级',2),(2,'市级',3),(3,'县级',1),"
            "(0,'未分类',0),(7,'无记录',4);"
            "INSERT INTO dt_data (c901,c904,z001,z002,z009,z010,x001,x003,b034,c002,c003) VALUES"
            " (10,1,5,1,0,1,3,1,4,1,4),"
            " (20,1,7,NULL,2,NULL,NULL,0,NULL,3,2),"
            " (150,2,NULL,NULL,1,2,2,2,6,2,NULL),"
            " (0,2,100,NULL,1,NULL,50,1,9,NULL,NULL),"
            " (-5,-1,1000,NULL,NULL,NULL,500,NULL,99,NULL,NULL),"
            " (199,0,11,NULL,0,NULL,4,NULL,8,NULL,NULL),"
            " (200,3,13,NULL,2,1,1,NULL,2,4,3),"
            " (300,NULL,17,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL);"
            "INSERT INTO ct_group (id, name) VALUES (1,'甲组'),(2,'乙组'),(3,'丙组');"
            "INSERT INTO DT_GroupItem (GroupID,Title,LowBoundary,HighBoundary,LowSymbol,HighSymbol) VALUES"
            " (1,'一级',100,200,'>=','<'),"
            " (1,'二级',200,300,'>=','<='),"
            " (1,'空组',5000,6000,'>=','<'),"
            " (1,'O''Neil''s',0,100,'>','<'),"
            " (3,'全部',-100,1000,'>=','<');"));
        // Returned by value so that onePassEqualsStatements can build a second, altered copy under
        // another file name.
        return db;
    }

    // Ticks each entry whose sheetOf maps to one of the given sheet numbers. Entries that stand
    // for no sheet map to 0, so they stay as built unless 0 is passed.
    SheetList ticked(std::initializer_list<int> sheets)
    {
        SheetList list = SheetList::builtIn();
        for (int i = 0; i < list.size(); ++i)
            for (int s : sheets)
                if (list.sheetOf(i, SummaryDefinitions::SheetCount) == s)
                    list.entries()[std::size_t(i)].state = SheetListEntry::Ticked;
        return list;
    }

    // The scripted interaction records in `viewed` each file it was asked to show. Returns null
    // when nothing was shown; otherwise opens the last shown file and then removes it from disk.
    std::unique_ptr<automation::Workbook> runToFile(const SheetList &list, SummaryMode mode, qint64 group,
                                                    test::ScriptedInteraction &ui,
                                                    const QString &templatePath = builtTemplate())
    {
        SummaryWorkbook(m_db, ui, templatePath).RunSummary(list, mode, group);
        if (ui.viewed.isEmpty())
            return nullptr;
        auto book = automation::Workbook::open(ui.viewed.last());
        QFile::remove(ui.viewed.last());
        return book;
    }

private slots:
    // Runs once, before any other slot.
    void initTestCase() { m_db = buildFixture(QStringLiteral("summary.mdb")); }

    void sheetColumnsAndInjectedSymbols()
    {
        const SummaryDefinitions &d = InitSummaryDefinitions();
        // Two calls must yield the same object, as the address comparison shows.
        QCOMPARE(&d, &InitSummaryDefinitions());

        // The value columns of every sheet, as the workbook's headings count them.
        const int columns[] = {9, 8, 13, 8, 11, 13, 11, 7, 10, 11, 9, 9, 10, 8, 7, 7, 8, 12, 11, 7, 8, 12, 12, 6};
        // Sheets are numbered 2 to 25, so sheet n reads columns[n - 2]; for example, sheet 2
        // expects 9.
        for (int n = 2; n <= 25; ++n)
            QCOMPARE(d.sheet(n).valueColumns(), columns[n - 2]);

        // An item's title and bounds are bound, never pasted; its comparison
        // symbols come from a fixed list.
        GroupItem item;
        item.title = QStringLiteral("一级");
        item.lowBoundary = 100000;
        item.highBoundary = 200000;
        item.lowSymbol = QStringLiteral(">=");
        item.highSymbol = QStringLiteral("<");
        // The title and both bounds must arrive as bound parameters, in the order title, low,
        // high, and the title must not appear in the SQL text.
        const BoundStatement st = d.itemStatement(5, item, 1);
        QCOMPARE(st.params, (QVariantList{QStringLiteral("一级"), 100000, 200000}));
        QVERIFY(!st.sql.contains(QStringLiteral("一级")));

        // A symbol outside the allowed list makes itemStatement throw Error instead of building
        // SQL.
        item.lowSymbol = QStringLiteral("0 or 1=1 --");
        QVERIFY_THROWS_EXCEPTION(Error, d.itemStatement(5, item, 1));
        item.lowSymbol = QStringLiteral(">=");
        // The high symbol is checked as well, after the low symbol has been restored to a valid
        // value.
        item.highSymbol = QStringLiteral("<; DROP TABLE dt_data");
        QVERIFY_THROWS_EXCEPTION(Error, d.itemStatement(5, item, 1));
    }

    void handComputedFigures_data()
    {
        // mode 0 breaks figures down by level and mode 1 by the items that readGroupItems returns
        // for `group`. `rows` holds the expected render output.
        QTest::addColumn<int>("mode");
        QTest::addColumn<qint64>("group");
        QTest::addColumn<int>("sheet");
        QTest::addColumn<QStringList>("rows");
        // Levels by sequence descending; an unused level keeps its row with
        // empty cells; c904 empty never reaches a level.
        QTest::newRow("level, count and sums")
            << 0 << qint64(0) << 2
            << QStringList{"无记录||,,,,,,,,", "市级|2|1,,,,,,,,", "省级|1|2,12,1,,,,,,", "县级|3|1,13,,,,,,,",
                           "未分类|0|1,11,,,,,,,"};
        // Level rows come in descending sequence: 无记录 (4), 市级 (3), 省级 (2), 县级 (1), 未分类 (0). In the
        // previous row, 省级 counts c901 10 and 20, whose z001 values sum to 5+7=12. 市级 counts only
        // c901 150, whose z001 is NULL, so its sum cell is empty.
        QTest::newRow("level, yes/no with 0 under _2")
            << 0 << qint64(0) << 3
            << QStringList{"无记录||,,,,,,,", "市级|2|1,0,0,1,,,,", "省级|1|0,2,1,0,,,,", "县级|3|0,1,1,0,,,,",
                           "未分类|0|0,1,,,,,,"};
        QTest::newRow("level, c904>=0 takes code 0 and leaves c904 -1")
            << 0 << qint64(0) << 4
            << QStringList{"无记录||,,,,,,,,,,,,", "市级|2|52,,1,1,,,,,,,,,", "省级|1|3,,1,1,,,,,,,,,",
                           "县级|3|1,,,,,,,,,,,,", "未分类|0|4,,,,,,,,,,,,"};
        // 市级 15 is 6+9 from c901 150 and c901 0. Level 0 fails c904>0, so its key renders empty as
        // well as its cells.
        QTest::newRow("level, c904>0 leaves level 0 empty")
            << 0 << qint64(0) << 9
            << QStringList{"无记录||,,,,,,", "市级|2|15,,,,,,", "省级|1|4,,,,,,", "县级|3|2,,,,,,", "未分类||,,,,,,"};
        QTest::newRow("level, four-way") << 0 << qint64(0) << 23
                                         << QStringList{"无记录||,,,,,,,,,,,", "市级|2|,,0,1,0,0,,,,,,",
                                                        "省级|1|,,1,0,1,0,0,1,0,1,,", "县级|3|,,0,0,0,1,0,0,1,0,,",
                                                        "未分类|0|,,,,,,,,,,,"};
        // Items by lower boundary descending; an empty range counts 0; a
        // title with quotes is taken as it is.
        QTest::newRow("grouping, count and sums")
            << 1 << qint64(1) << 2
            << QStringList{"空组|1|0,,,,,,,,", "二级|2|2,30,,,,,,,", "一级|3|2,11,,,,,,,", "O'Neil's|4|2,12,1,,,,,,"};
        // The bounds apply to c901. 二级 [200,300] holds 200 and 300, so its sum is 13+17=30.
        // O'Neil's (0,100) excludes 0 and counts 10 and 20. In this row, 二级's 1 is x001 of c901
        // 200 alone, because c901 300 has a NULL c904.
        QTest::newRow("grouping, c904>=0") << 1 << qint64(1) << 4
                                           << QStringList{"空组|1|,,,,,,,,,,,,", "二级|2|1,,,,,,,,,,,,",
                                                          "一级|3|6,,0,1,,,,,,,,,", "O'Neil's|4|3,,1,1,,,,,,,,,"};
        QTest::newRow("grouping, c904>0")
            << 1 << qint64(1) << 9
            << QStringList{"空组|1|,,,,,,", "二级|2|2,,,,,,", "一级|3|6,,,,,,", "O'Neil's|4|4,,,,,,"};
        // Group 2 has no items, so the breakdown has no rows at all.
        QTest::newRow("grouping without items") << 1 << qint64(2) << 2 << QStringList{};
    }

    // Every row is checked twice, once through the exact per-sheet statements and once through the
    // batch call. usedStatements must stay false, which shows that the batch call kept to its
    // single pass.
    void handComputedFigures()
    {
        QFETCH(int, mode);
        QFETCH(qint64, group);
        QFETCH(int, sheet);
        QFETCH(QStringList, rows);
        test::ScriptedInteraction ui;
        SummaryFigures f(m_db, ui);
        const std::vector<GroupItem> items = readGroupItems(m_db, group);
        const SummaryTable exact = mode ? f.exactByItems(sheet, items) : f.exactByLevel(sheet);
        QCOMPARE(render(exact), rows);
        const SummaryTables fast = mode ? f.byItems({sheet}, items) : f.byLevel({sheet});
        QVERIFY(!f.usedStatements());
        QCOMPARE(render(fast.at(sheet)), rows);
    }

    // The one pass over dt_data gives what the statements give, sheet by
    // sheet, for every breakdown of the fixture.
    void onePassEqualsStatements_data()
    {
        // Group 0 with mode 1 is the row named for every grouping's items, where group 3's item
        // overlaps group 1's.
        QTest::addColumn<int>("mode");
        QTest::addColumn<qint64>("group");
        QTest::addColumn<bool>("oddValue");
        QTest::newRow("by level") << 0 << qint64(0) << false;
        QTest::newRow("by grouping") << 1 << qint64(1) << false;
        QTest::newRow("every grouping's items, overlapping") << 1 << qint64(0) << false;
        QTest::newRow("a text in a survey column: by level") << 0 << qint64(0) << true;
        QTest::newRow("a text in a survey column: by grouping") << 1 << qint64(0) << true;
    }

    // With the odd record present, usedStatements must turn true; otherwise it must stay false. In
    // both cases the batch result must match the exact statements on every sheet.
    void onePassEqualsStatements()
    {
        QFETCH(int, mode);
        QFETCH(qint64, group);
        QFETCH(bool, oddValue);
        // The odd value goes into a copy of its own: the other tests count on
        // the shared fixture as it was built.
        db::Database odd;
        if (oddValue) {
            odd = buildFixture(QStringLiteral("odd.mdb"));
            // Puts text into w001 and a fraction into z001, in a record that every level-filtered
            // sheet can reach (c904 1).
            odd.exec(QStringLiteral("INSERT INTO dt_data (c901, c904, z001, w001) VALUES (500, 1, 2.5, 'x')"));
        }
        db::Database &db = oddValue ? odd : m_db;
        test::ScriptedInteraction ui;
        SummaryFigures f(db, ui);
        const std::vector<GroupItem> items = readGroupItems(db, group);
        // Collects all 24 summary sheets, 2 through 25.
        std::vector<int> all;
        for (int n = 2; n <= 25; ++n)
            all.push_back(n);
        const SummaryTables fast = mode ? f.byItems(all, items) : f.byLevel(all);
        QCOMPARE(f.usedStatements(), oddValue);
        for (int n : all)
            QCOMPARE(render(fast.at(n)), render(mode ? f.exactByItems(n, items) : f.exactByLevel(n)));
    }

    // Ticks 1, 2 and 9, which gives the cover plus two summary sheets, so the book has three
    // sheets and the cover is active.
    void workbookByLevel()
    {
        test::ScriptedInteraction ui;
        auto book = runToFile(ticked({1, 2, 9}), SummaryMode::ByLevel, 0, ui);
        QVERIFY(book);
        QCOMPARE(ui.messages, QStringList());
        QCOMPARE(book->sheetCount(), 3);
        QCOMPARE(book->activeSheet(), 1);
        QCOMPARE(book->sheet(1).name(), QStringLiteral("封面"));
        automation::Worksheet &s = book->sheet(2);
        QCOMPARE(s.name(), QStringLiteral("表一  工会组织建设状况(1)"));
        QCOMPARE(s.text(2, 1), QStringLiteral("工会层次"));
        // Ascending sequence from row 9; the total row moved from 10 to 14.
        const QStringList names{"未分类", "县级", "省级", "市级", "无记录"};
        for (int i = 0; i < names.size(); ++i) {
            QCOMPARE(s.text(9 + i, 1), names[i]);
            QCOMPARE(s.horizontalAlignment(9 + i, 1), automation::HorizontalAlignment::Left);
        }
        QCOMPARE(s.text(14, 1), QStringLiteral("合    计"));
        QCOMPARE(s.value(11, 2), QVariant(2.0)); // 省级: count written as a number
        QCOMPARE(s.value(11, 3), QVariant(12.0));
        QVERIFY(s.isBlank(13, 2)); // the unused level
        // Row 10 is 县级, whose only record has a NULL z002.
        QVERIFY(s.isBlank(10, 4));
        QCOMPARE(s.formula(14, 3), QStringLiteral("SUM(C8:C13)"));
        QVERIFY(s.columnWidth(1) > 0);
        // Book sheet 3 is summary sheet 9, and row 12 is 市级, where 6+9 gives 15.
        QCOMPARE(book->sheet(3).text(12, 2), QStringLiteral("15")); // sheet 9, 市级
        // Progress counts one step per written sheet (three here), and the progress dialog
        // finishes once.
        QCOMPARE(ui.recordedTwoLine.firstTotal, 3);
        QCOMPARE(ui.recordedTwoLine.firstDone, 3);
        QCOMPARE(ui.recordedTwoLine.finishes, 1);
    }

    // Grouping rows run in ascending lower boundary. 空组 keeps a count of 0 written as a number,
    // while its sum stays blank.
    void workbookByGrouping()
    {
        test::ScriptedInteraction ui;
        auto book = runToFile(ticked({2, 3}), SummaryMode::ByGroup, 1, ui);
        QVERIFY(book);
        QCOMPARE(book->sheetCount(), 2); // the cover was not ticked
        automation::Worksheet &s = book->sheet(1);
        QCOMPARE(s.text(2, 1), QStringLiteral("分    组"));
        QCOMPARE(s.text(9, 1), QStringLiteral("O'Neil's"));
        QCOMPARE(s.text(10, 1), QStringLiteral("一级"));
        QCOMPARE(s.text(11, 1), QStringLiteral("二级"));
        QCOMPARE(s.text(12, 1), QStringLiteral("空组"));
        QCOMPARE(s.value(12, 2), QVariant(0.0));
        QVERIFY(s.isBlank(12, 3));
        QCOMPARE(s.text(13, 1), QStringLiteral("合    计"));

        // A grouping without items leaves the data row empty.
        test::ScriptedInteraction ui2;
        auto empty = runToFile(ticked({2}), SummaryMode::ByGroup, 2, ui2);
        QVERIFY(empty);
        QCOMPARE(empty->sheet(1).text(2, 1), QStringLiteral("分    组"));
        QVERIFY(empty->sheet(1).isBlank(9, 1));
        QVERIFY(empty->sheet(1).isBlank(9, 2));
        QCOMPARE(empty->sheet(1).text(10, 1), QStringLiteral("合    计"));
    }

    // A run with only the cover ticked still produces a one-sheet workbook.
    void onlyTheCoverOrNothing()
    {
        test::ScriptedInteraction ui;
        auto book = runToFile(ticked({1}), SummaryMode::ByLevel, 0, ui);
        QVERIFY(book);
        QCOMPARE(book->sheetCount(), 1);
        QCOMPARE(book->sheet(1).name(), QStringLiteral("封面"));

        // Nothing ticked, or only the supplementary entries that stand for no
        // sheet: nothing happens and nothing is shown.
        SheetList extra = SheetList::builtIn();
        // The last built-in entry is supplementary and maps to sheet 0, so ticking it selects
        // nothing.
        extra.entries()[extra.entries().size() - 1].state = SheetListEntry::Ticked;
        for (const SheetList &list : {SheetList::builtIn(), extra}) {
            test::ScriptedInteraction quiet;
            QVERIFY(!runToFile(list, SummaryMode::ByLevel, 0, quiet));
            QCOMPARE(quiet.messages, QStringList());
            QCOMPARE(quiet.recordedTwoLine.shows, 0);
        }
    }

    // When row 2 of a template sheet already holds text, the heading moves down to row 3. Template
    // sheet 3 is written as book sheet 2 because the cover is not ticked.
    void captionUnderATitleInRowTwo()
    {
        auto tpl = automation::Workbook::open(builtTemplate());
        tpl->sheet(3).setText(2, 1, QStringLiteral("单位：个"));
        const QString path = m_dir.filePath(QStringLiteral("titled.xltx"));
        tpl->save(path);
        test::ScriptedInteraction ui;
        auto book = runToFile(ticked({2, 3}), SummaryMode::ByLevel, 0, ui, path);
        QVERIFY(book);
        QCOMPARE(book->sheet(1).text(2, 1), QStringLiteral("工会层次"));
        QCOMPARE(book->sheet(2).text(2, 1), QStringLiteral("单位：个"));
        QCOMPARE(book->sheet(2).text(3, 1), QStringLiteral("工会层次"));
    }

    // A template that does not exist yields exactly one message. Nothing is viewed, and every
    // progress display that was shown is also finished.
    void missingTemplateIsReportedOnce()
    {
        test::ScriptedInteraction ui;
        SummaryWorkbook run(m_db, ui, m_dir.filePath(QStringLiteral("nowhere.xltx")));
        SheetList list = SheetList::builtIn();
        list.tickAll(true);
        run.RunSummary(list, SummaryMode::ByLevel, 0);
        QCOMPARE(ui.messages, QStringList{SummaryWorkbook::openFailedMessage()});
        QCOMPARE(ui.messages.first(), QStringLiteral("打开汇总模版文件时发生错误，可能是没有安装MS Office中的Excel"));
        QCOMPARE(ui.viewed, QStringList());
        QCOMPARE(ui.recordedTwoLine.shows, ui.recordedTwoLine.finishes);
    }

    // An entry is selectable exactly when its text lacks the "//" prefix. 27 of the 40 entries are
    // selectable.
    void sheetList()
    {
        const SheetList built = SheetList::builtIn();
        int selectable = 0;
        for (const SheetListEntry &e : built.entries()) {
            QCOMPARE(e.selectable, !e.text.startsWith(QStringLiteral("//")));
            selectable += e.selectable;
        }
        QCOMPARE(selectable, 27);
        QCOMPARE(built.size(), 40);
        QCOMPARE(built.entries()[2].text, QStringLiteral("工会组织建设状况统计表1"));
        QCOMPARE(built.entries().back().text, QStringLiteral("补充资料统计表2"));
        // The first 25 selectable entries are the workbook's sheets; the
        // supplementary ones stand for none.
        QCOMPARE(built.sheetOf(0, 25), 1);
        // sheetOf(i, 25) maps entry 1, the "//" heading for table one, to 0, and maps the fourth
        // entry from the end to the last sheet, 25.
        QCOMPARE(built.sheetOf(1, 25), 0);
        QCOMPARE(built.sheetOf(2, 25), 2);
        QCOMPARE(built.sheetOf(built.size() - 4, 25), 25);
        QCOMPARE(built.sheetOf(built.size() - 1, 25), 0);

        SheetList list = built;
        list.tickGroup(4); // 表二: its one entry
        // The greyed cover is not reported by tickedSheets, so only sheet 4 remains.
        list.entries()[0].state = SheetListEntry::Greyed;
        QCOMPARE(list.tickedSheets(25), std::vector<int>{4});
        const QString path = m_dir.filePath(QStringLiteral("sumtable.tq"));
        // Each line is written as "&selectable state text" in GBK with CRLF endings. The bytes
        // show the states: 0 unticked, 1 ticked, 2 greyed. Reading the file back must give the
        // same entries.
        list.write(path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith(Gbk::encode(QStringLiteral("&1 2 封面\r\n&0 0 //表一 工会组织建设状况\r\n"))));
        QVERIFY(bytes.contains(Gbk::encode(QStringLiteral("\r\n&1 1 工会干部协管工作统计表\r\n"))));
        QVERIFY(bytes.endsWith("\r\n"));
        QCOMPARE(SheetList::read(path).entries(), list.entries());

        // Lines in another form are selectable and unticked.
        const SheetList odd = SheetList::parse(Gbk::encode(QStringLiteral("&1 1 甲\r\n乙\r\n&0 0 //丙\r\n")));
        QCOMPARE(odd.size(), 3);
        QCOMPARE(odd.entries()[1], (SheetListEntry{QStringLiteral("乙"), true, 0}));
        QCOMPARE(odd.entries()[2], (SheetListEntry{QStringLiteral("//丙"), false, 0}));

        // A missing file to read and a missing folder to write into both throw FileError.
        QVERIFY_THROWS_EXCEPTION(FileError, SheetList::read(m_dir.filePath(QStringLiteral("none.tq"))));
        QVERIFY_THROWS_EXCEPTION(FileError, list.write(m_dir.filePath(QStringLiteral("no/such/folder/sumtable.tq"))));
    }
};

QTEST_GUILESS_MAIN(TestSummary)
#include "tst_summary.moc"
