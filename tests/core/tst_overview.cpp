/*
 * Tests QualityOverview, the tally a BatchCheck run fills in when one is attached: failures per
 * rule, per record and per level. It also tests how QualityOverviewWriter turns the tally into a
 * tab-separated table or a three-sheet workbook with a chart. init gives each test a fresh Session
 * on a new survey database. Tests insert organisations whose values break chosen rules, run the
 * batch check over every record through checkAll, and inspect the overview. Further tests
 * cross-check the counts against the result text file, read the workbook's package parts with
 * pugixml, and drive the command-line check command.
 */
#include "CliMain.h"
#include "Fixtures.h"
#include "ScriptedInteraction.h"
#include "SyntheticGenerator.h"
#include "app/RecordSelection.h"
#include "app/Session.h"
#include "automation/Workbook.h"
#include "automation/ZipPackage.h"
#include "common/Gbk.h"
#include "db/Database.h"
#include "logic/BatchCheck.h"
#include "logic/ExplanationRenderer.h"
#include "logic/QualityOverview.h"
#include "logic/QualityOverviewWriter.h"
#include "logic/RuleCatalogue.h"

#include <QRegularExpression>
#include <QtTest>
#include <pugixml.hpp>

using namespace tq;
using namespace tq::logic;

namespace {

using Values = QMap<QString, qint64>;

// Breaks rule 17 (b003 above b002) and nothing else of the b block.
const Values kRule17{{"b001", 1}, {"b002", 2}, {"b003", 3}, {"b004", 3}, {"b005", 2}, {"b008", 2}};

// Starts a record at level c904 with z001 and z006 at 10, and x001 at 5 below level 4. Entries of
// extra are added afterwards and replace any default with the same key.
Values record(qint64 level, Values extra = {})
{
    Values v{{"c904", level}, {"z001", 10}, {"z006", 10}};
    if (level < 4)
        v["x001"] = 5; // the county-level rule wants members of the lowest band
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        v[it.key()] = it.value();
    return v;
}

int indexOf(int ruleNo)
{
    // Rule numbers start at 1, catalogue and overview indices at 0: rule 17 is index 16.
    return ruleNo - 1;
}

// Parses the part with the given name. If no part has that name, the document stays empty and
// every query on it finds nothing, which the assertions then catch.
pugi::xml_document xmlPart(const std::vector<automation::ZipPackage::Part> &parts, const QString &name)
{
    pugi::xml_document doc;
    for (const auto &p : parts)
        if (p.name == name)
            doc.load_buffer(p.data.data(), p.data.size());
    return doc;
}

} // namespace

class TestOverview : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Replaced in init before each test, and reset in the command test before the command runs on
    // the same file.
    std::unique_ptr<Session> m_session;

    void insert(qint64 code, const QString &name, const Values &v)
    {
        // c901 is the code and c902 the name, with RecordState fixed at 0. The fields of v follow
        // in key order, and values are bound by position.
        QStringList cols{"c901", "c902", "RecordState"};
        QVariantList vals{code, name, 0};
        for (auto it = v.cbegin(); it != v.cend(); ++it) {
            cols << it.key();
            vals << it.value();
        }
        // For three columns the placeholder list is "?,?,?".
        m_session->db().exec(QStringLiteral("INSERT INTO dt_data (%1) VALUES (%2)")
                                 .arg(cols.join(','), QStringList(cols.size(), QStringLiteral("?")).join(',')),
                             vals);
    }
    // Two organisations with failures among four, at two levels:
    //   100001 level 5: rules 2 and 17     100002 level 5: clean
    //   100003 level 3: rules 10 and 17    100004 level 3: clean
    void insertFour()
    {
        Values a = record(5, kRule17);
        a["z003"] = 1; // rule 2: the education bands no longer add up to the total
        insert(100001, QStringLiteral("单位甲"), a);
        insert(100002, QStringLiteral("单位乙"), record(5));
        Values c = record(3, kRule17);
        c["x001"] = 0; // rule 10
        insert(100003, QStringLiteral("单位丙"), c);
        insert(100004, QStringLiteral("单位丁"), record(3));
    }
    // Runs one batch check over every record with a fresh overview attached, writing its reports
    // to m_dir. It returns the overview and copies the outcome out only when a pointer is given.
    QualityOverview checkAll(BatchCheck::Outcome *outcome = nullptr)
    {
        test::ScriptedInteraction ui;
        QualityOverview overview;
        BatchCheck check(*m_session, m_dir.path(), ui);
        check.setOverview(&overview);
        const auto o = check.RunBatchCheck(RecordSelection::all(), true);
        if (outcome)
            *outcome = o;
        return overview;
    }
    QString render(int ruleNo)
    {
        // Renders rule ruleNo's explanation template against the session database and field hints;
        // this is the text the overview should hold for that rule.
        ExplanationRenderer r(m_session->db(), m_session->fieldHints());
        return r.RenderExplanation(
            QString::fromUtf8(RuleCatalogue::rules()[std::size_t(indexOf(ruleNo))].explainTemplate));
    }

private slots:
    void init()
    {
        // Replacing the session drops the previous one. o.mdb is removed so newSurveyDatabase
        // builds it afresh.
        m_session = std::make_unique<Session>();
        QFile::remove(m_dir.filePath(QStringLiteral("o.mdb")));
        m_session->openDatabase(tq::test::newSurveyDatabase(m_dir, QStringLiteral("o.mdb")));
    }

    void countsByRuleRecordAndLevel()
    {
        insertFour();
        BatchCheck::Outcome outcome;
        const QualityOverview o = checkAll(&outcome);
        QVERIFY(o.isComplete());
        QCOMPARE(o.checked(), 4);
        QCOMPARE(o.failedRecords(), 2);
        // Four records are checked, and the two failing ones break two rules each, giving four
        // failures.
        QCOMPARE(o.failures(), 4);
        QCOMPARE(outcome.failures, 4);

        // Most records first, a tie in rule order.
        const auto &rules = o.rules();
        QCOMPARE(rules.size(), std::size_t(3));
        QCOMPARE((QList<int>{rules[0].no, rules[1].no, rules[2].no}), (QList<int>{17, 2, 10}));
        QCOMPARE((QList<qint64>{rules[0].records, rules[1].records, rules[2].records}), (QList<qint64>{2, 1, 1}));
        // The share is records over checked: 2 of 4 gives 0.5.
        QCOMPARE(rules[0].share, 0.5);
        QCOMPARE(rules[0].ruleText, QStringLiteral("b003<=b002"));
        QCOMPARE(rules[0].explanation, render(17));
        QVERIFY(rules[0].explanation.contains(u'['));
        // Each rule's field is the first field named in its text, b003 in "b003<=b002".
        QCOMPARE((QStringList{rules[0].field, rules[1].field, rules[2].field}), (QStringList{"b003", "z003", "x001"}));

        // codesFailing takes a zero-based index and lists the codes of the records that broke the
        // rule.
        QCOMPARE(o.codesFailing(indexOf(17)), (QList<qint64>{100001, 100003}));
        QCOMPARE(o.codesFailing(indexOf(10)), QList<qint64>{100003});
        QVERIFY(o.codesFailing(indexOf(1)).isEmpty());

        // Only failing records are listed, here in code order, each with its level and failure
        // count.
        QCOMPARE(o.records().size(), std::size_t(2));
        QCOMPARE(o.records()[0].code, QStringLiteral("100001"));
        QCOMPARE(o.records()[0].name, QStringLiteral("单位甲"));
        QCOMPARE(o.records()[0].level, 5);
        QCOMPARE(o.records()[0].failures, 2);
        QCOMPARE(o.records()[1].code, QStringLiteral("100003"));
        QCOMPARE(o.records()[1].failures, 2);

        // In the order of the level table, with its names.
        QCOMPARE(o.levels().size(), std::size_t(2));
        const auto &county = o.levels()[0];
        QCOMPARE(county.level, 3);
        QCOMPARE(county.name, QStringLiteral("县（市、区、旗）总工会"));
        // At county level 3, two records are checked and one fails, with two failures.
        QCOMPARE((QList<qint64>{county.checked, county.failedRecords, county.failures}), (QList<qint64>{2, 1, 2}));
        QCOMPARE(o.levels()[1].level, 5);
        QCOMPARE(o.levels()[1].name, QStringLiteral("地市级产业工会"));

        // Shares are printed with four decimals, rows in the same order as rules().
        QCOMPARE(QualityOverviewWriter::tsv(o), QByteArray("rule\trecords\tshare\n"
                                                           "17\t2\t0.5000\n"
                                                           "2\t1\t0.2500\n"
                                                           "10\t1\t0.2500\n"));
    }

    // Every rule broken a known number of times by the synthetic generator
    // (which may break a further rule on the way): the overview counts what
    // the result file lists, rule by rule, record by record and by level.
    void countsAgreeWithTheResultFile()
    {
        const QString rulesFile = QDir(test::dataDir()).filePath(QStringLiteral("logic_rules.tsv"));
        db::Database &db = m_session->db();
        synth::Options valid;
        // 200 records come from a first generator run. Then, for each rule, 1 + no % 3 records are
        // made to break it: rule 1 gets 2 records, rule 2 gets 3, rule 3 gets 1.
        valid.count = 200;
        valid.firstCode = 100001;
        synth::generate(db, valid, rulesFile);
        const int ruleCount = int(kRuleCount);
        for (int no = 1; no <= ruleCount; ++no) {
            synth::Options broken;
            broken.count = 1 + no % 3;
            broken.seed = quint32(500 + no);
            // Each rule's batch starts ten codes after the last, and no batch has more than three
            // records, so codes never collide.
            broken.firstCode = 300000 + no * 10;
            broken.failShare = 1.0;
            broken.failRules = {no};
            synth::generate(db, broken, rulesFile);
        }
        BatchCheck::Outcome outcome;
        const QualityOverview o = checkAll(&outcome);
        QCOMPARE(o.checked(), outcome.checked);
        QCOMPARE(o.failedRecords(), outcome.failedRecords);
        QCOMPARE(o.failures(), outcome.failures);
        for (int no = 1; no <= ruleCount; ++no)
            QVERIFY2(o.recordsFailing(indexOf(no)) >= 1 + no % 3, qPrintable(QString::number(no)));
        // Every rule has at least one failing record, so all rules are listed, sorted by record
        // count descending.
        QCOMPARE(o.rules().size(), std::size_t(ruleCount));
        for (std::size_t i = 1; i < o.rules().size(); ++i)
            QVERIFY(o.rules()[i - 1].records >= o.rules()[i].records);

        // What the file lists: failures per rule text (halves of one
        // requirement share a text) and per record.
        QFile f(outcome.resultFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file is decoded with Gbk::decode and split at CRLF.
        const QStringList lines = Gbk::decode(f.readAll()).split(QStringLiteral("\r\n"));
        // A header line starts with the record code followed by two spaces. Each rule line after
        // it counts once for its rule text and once for the current record.
        const QRegularExpression header(QStringLiteral("^(\\d+)  .*的数据有错误$"));
        QHash<QString, qint64> byText, byRecord;
        QString current;
        for (const QString &line : lines) {
            if (const auto m = header.match(line); m.hasMatch())
                current = m.captured(1);
            else if (line.startsWith(QStringLiteral("  判断规则："))) {
                // The prefix is two spaces plus five characters, so mid(7) leaves just the rule
                // text.
                ++byText[line.mid(7)];
                ++byRecord[current];
            }
        }
        QHash<QString, qint64> countedByText;
        for (int i = 0; i < ruleCount; ++i)
            countedByText[QString::fromUtf8(RuleCatalogue::rules()[std::size_t(i)].ruleText)] += o.recordsFailing(i);
        // Zero counts are dropped because the file has no line for a text no record broke.
        countedByText.removeIf([](const auto &e) { return e.value() == 0; });
        QCOMPARE(countedByText, byText);
        QHash<QString, qint64> countedByRecord;
        for (const auto &r : o.records())
            countedByRecord[r.code] = r.failures;
        QCOMPARE(countedByRecord, byRecord);

        // By level: the records the database holds at each level, and the
        // failures the file lists for them.
        QHash<QString, qint64> levelOf;
        db::Statement st = db.prepare(QStringLiteral("SELECT c901, c904 FROM dt_data"));
        QHash<qint64, qint64> checkedAt, failuresAt;
        while (st.step()) {
            levelOf[QString::number(st.intValue(0))] = st.intValue(1);
            ++checkedAt[st.intValue(1)];
        }
        for (auto it = byRecord.cbegin(); it != byRecord.cend(); ++it)
            failuresAt[levelOf.value(it.key())] += it.value();
        // Also requires that the overview lists no level absent from the data.
        QCOMPARE(qsizetype(o.levels().size()), checkedAt.size());
        for (const auto &l : o.levels()) {
            QCOMPARE(l.checked, checkedAt.value(l.level));
            QCOMPARE(l.failures, failuresAt.value(l.level));
        }

        // The chart of the workbook takes the fifteen rules broken most.
        const QString path = m_dir.filePath(QStringLiteral("all.xlsx"));
        QualityOverviewWriter::writeWorkbook(o, path);
        const auto chart = xmlPart(automation::ZipPackage::read(path), QStringLiteral("xl/charts/chart1.xml"));
        const pugi::xml_node ser = chart.select_node("//c:ser").node();
        QCOMPARE(QString::fromUtf8(ser.select_node("c:cat//c:f").node().text().get()),
                 QStringLiteral("'规则'!$A$2:$A$16"));
        QCOMPARE(ser.select_node("c:val//c:ptCount").node().attribute("val").as_int(), 15);
        QCOMPARE(ser.select_node("c:val//c:pt[@idx='0']/c:v").node().text().as_llong(), o.rules()[0].records);
    }

    void workbookHasThreeSheetsAndAChart()
    {
        insertFour();
        const QualityOverview o = checkAll();
        const QString path = m_dir.filePath(QStringLiteral("概览.xlsx"));
        QualityOverviewWriter::write(o, path);

        const auto book = automation::Workbook::open(path);
        // Sheets are numbered from 1, and cells are addressed by row then column from 1, with row
        // 1 holding headers.
        QCOMPARE(book->sheetCount(), 3);
        automation::Worksheet &rules = book->sheet(1);
        QCOMPARE(rules.name(), QStringLiteral("规则"));
        QCOMPARE(rules.text(1, 4), QStringLiteral("错误单位数"));
        QCOMPARE(rules.value(2, 1).toInt(), 17);
        QCOMPARE(rules.text(2, 2), QStringLiteral("b003<=b002"));
        QCOMPARE(rules.text(2, 3), render(17));
        QCOMPARE(rules.value(2, 4).toInt(), 2);
        QCOMPARE(rules.value(2, 5).toDouble(), 0.5);
        QCOMPARE(rules.value(4, 1).toInt(), 10);
        // Three failing rules fill rows 2 to 4, so row 5 is empty.
        QVERIFY(rules.text(5, 1).isEmpty());
        automation::Worksheet &records = book->sheet(2);
        QCOMPARE(records.name(), QStringLiteral("单位"));
        QCOMPARE(records.value(2, 1).toLongLong(), 100001);
        QCOMPARE(records.text(2, 2), QStringLiteral("单位甲"));
        QCOMPARE(records.value(2, 3).toInt(), 5);
        QCOMPARE(records.text(2, 4), QStringLiteral("地市级产业工会"));
        QCOMPARE(records.value(2, 5).toInt(), 2);
        QCOMPARE(records.value(3, 1).toLongLong(), 100003);
        automation::Worksheet &levels = book->sheet(3);
        QCOMPARE(levels.name(), QStringLiteral("级别"));
        QCOMPARE(levels.value(2, 1).toInt(), 3);
        QCOMPARE(levels.text(2, 2), QStringLiteral("县（市、区、旗）总工会"));
        QCOMPARE(levels.value(2, 3).toInt(), 2);
        // Column 6 of the level sheet here equals 1 failing record out of 2 checked at level 3.
        QCOMPARE(levels.value(2, 6).toDouble(), 0.5);

        // The chart over the rules sheet, through the drawing that anchors it.
        const auto parts = automation::ZipPackage::read(path);
        // Only the rules sheet has a drawing. The chain runs from sheet1's rId1, through its rels,
        // to drawing1.xml, whose chart r:id resolves through the drawing's rels to chart1.xml.
        const auto sheet = xmlPart(parts, QStringLiteral("xl/worksheets/sheet1.xml"));
        QCOMPARE(QString::fromUtf8(sheet.select_node("/worksheet/drawing").node().attribute("r:id").value()),
                 QStringLiteral("rId1"));
        QVERIFY(!xmlPart(parts, QStringLiteral("xl/worksheets/sheet2.xml")).select_node("/worksheet/drawing"));
        const auto sheetRels = xmlPart(parts, QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels"));
        QCOMPARE(
            QString::fromUtf8(sheetRels.select_node("//Relationship[@Id='rId1']").node().attribute("Target").value()),
            QStringLiteral("../drawings/drawing1.xml"));
        const auto drawing = xmlPart(parts, QStringLiteral("xl/drawings/drawing1.xml"));
        const pugi::xml_node anchor = drawing.select_node("/xdr:wsDr/xdr:twoCellAnchor").node();
        QVERIFY(anchor);
        // Drawing columns are zero-based, so the chart starts in column G, right of the five
        // filled columns A to E.
        QCOMPARE(anchor.select_node("xdr:from/xdr:col").node().text().as_int(), 6);
        const char *chartId = anchor.select_node(".//c:chart").node().attribute("r:id").value();
        const auto drawingRels = xmlPart(parts, QStringLiteral("xl/drawings/_rels/drawing1.xml.rels"));
        const QString query = QStringLiteral("//Relationship[@Id='%1']").arg(QString::fromUtf8(chartId));
        QCOMPARE(
            QString::fromUtf8(drawingRels.select_node(query.toUtf8().constData()).node().attribute("Target").value()),
            QStringLiteral("../charts/chart1.xml"));
        const auto chart = xmlPart(parts, QStringLiteral("xl/charts/chart1.xml"));
        QCOMPARE(QString::fromUtf8(chart.select_node("//c:barChart/c:barDir").node().attribute("val").value()),
                 QStringLiteral("bar"));
        const pugi::xml_node ser = chart.select_node("//c:ser").node();
        QCOMPARE(QString::fromUtf8(ser.select_node("c:cat//c:f").node().text().get()),
                 QStringLiteral("'规则'!$A$2:$A$4"));
        QCOMPARE(QString::fromUtf8(ser.select_node("c:val//c:f").node().text().get()),
                 QStringLiteral("'规则'!$D$2:$D$4"));
        QStringList cached;
        for (const auto &pt : ser.select_nodes("c:val//c:pt/c:v"))
            cached << QString::fromUtf8(pt.node().text().get());
        QCOMPARE(cached, (QStringList{"2", "1", "1"}));
        const auto types = xmlPart(parts, QStringLiteral("[Content_Types].xml"));
        // The chart, the drawing and the third sheet each need an override entry in the content
        // types part.
        QVERIFY(types.select_node("//Override[@PartName='/xl/charts/chart1.xml']"));
        QVERIFY(types.select_node("//Override[@PartName='/xl/drawings/drawing1.xml']"));
        QVERIFY(types.select_node("//Override[@PartName='/xl/worksheets/sheet3.xml']"));
    }

    // The check dialog keeps one overview for all its runs.
    void eachRunStartsAfreshAndAStopLeavesItIncomplete()
    {
        insertFour();
        test::ScriptedInteraction ui;
        QualityOverview overview;
        BatchCheck check(*m_session, m_dir.path(), ui);
        check.setOverview(&overview);
        check.RunBatchCheck(RecordSelection::all(), true);
        check.RunBatchCheck(RecordSelection::all(), true);
        // After two runs the counts equal those of one run, so each run clears the overview
        // instead of adding to it.
        QCOMPARE(overview.checked(), 4);
        QCOMPARE(overview.rules()[0].records, 2);
        QCOMPARE(overview.codesFailing(indexOf(17)).size(), 2);

        // Stops at the next event pump the check makes, so the third run ends early and the
        // overview holds only what was checked so far.
        ui.stopAfter = ui.eventPumps + 1;
        const auto outcome = check.RunBatchCheck(RecordSelection::all(), true);
        QCOMPARE(outcome.kind, BatchCheck::Outcome::Stopped);
        QVERIFY(!overview.isComplete());
        QCOMPARE(overview.checked(), outcome.checked);
    }

    void firstFieldOfARule_data()
    {
        QTest::addColumn<QString>("ruleText");
        QTest::addColumn<QString>("field");
        // The result is the first token of the form one letter and three digits, lower-cased. c904
        // is passed over when another field follows but returned when it stands alone, and "ab001"
        // and "z0012" do not match.
        QTest::newRow("plain") << "z002<=z001"
                               << "z002";
        QTest::newRow("bracketed") << "(b001=1) or (b001<>1  and b002=0)"
                                   << "b001";
        QTest::newRow("level code passed over") << "c904<4 and x001>0 and x001<= z001 + z007"
                                                << "x001";
        QTest::newRow("level code alone") << "c904<4"
                                          << "c904";
        QTest::newRow("capitals") << "L001=1"
                                  << "l001";
        QTest::newRow("not a field") << "ab001 + z0012 = 0"
                                     << "";
    }
    void firstFieldOfARule()
    {
        QFETCH(QString, ruleText);
        QFETCH(QString, field);
        QCOMPARE(QualityOverview::firstField(ruleText), field);
    }

    void checkCommandWritesTheOverview_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("exitCode");
        // Both accepted extensions, matched regardless of case as o.XLSX shows, end with 1 on this
        // data; any other extension ends with 2.
        QTest::newRow("table") << "o.tsv" << 1;
        QTest::newRow("workbook") << "o.XLSX" << 1;
        QTest::newRow("other extension") << "o.csv" << 2;
    }
    void checkCommandWritesTheOverview()
    {
        QFETCH(QString, file);
        QFETCH(int, exitCode);
        insertFour();
        const QString db = m_session->path();
        // The session is dropped before the command opens the same database file.
        m_session.reset();
        QTemporaryDir out;
        const QString path = out.filePath(file);
        QString printed, errors;
        QTextStream o(&printed), e(&errors);
        QCOMPARE(cli::run({"check", "--db", db, "--report-folder", out.path(), "--overview", path}, o, e), exitCode);
        if (exitCode == 2) {
            QVERIFY(errors.contains(QStringLiteral(".xlsx or .tsv")));
            QVERIFY(QDir(out.path()).isEmpty()); // refused before anything was checked
            return;
        }
        QVERIFY(printed.contains(QStringLiteral("overview: ") + QDir::toNativeSeparators(path)));
        // The printed output ends with the result file's path, which carries the fixed suffix.
        QVERIFY(printed.trimmed().endsWith(QStringLiteral("-逻辑检查结果.txt")));
        if (file.endsWith(QStringLiteral(".tsv"))) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("rule\trecords\tshare\n17\t2\t0.5000\n2\t1\t0.2500\n10\t1\t0.2500\n"));
        } else {
            QCOMPARE(automation::Workbook::open(path)->sheetCount(), 3);
        }
    }
};

QTEST_GUILESS_MAIN(TestOverview)
#include "tst_overview.moc"
