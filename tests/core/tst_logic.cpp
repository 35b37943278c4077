/*
 * Tests the logic check from the rule catalogue up to whole batch runs. The tests cover each
 * rule's pass or fail on hand-built records, the rendering of rule templates into text with field
 * hints, and the resolution of code ranges. BatchCheck runs go against a fresh survey database
 * that init() opens in a temporary folder before every test. Rows go in through insert(), and
 * outcomes are read back from RecordState and from the GBK result file. The progress stubs in the
 * anonymous namespace stop, pause or fail a run partway through, wrapped by
 * InteractionWithProgress.
 */
#include "Fixtures.h"
#include "ScriptedInteraction.h"
#include "app/CommandRunner.h"
#include "app/RecordSelection.h"
#include "app/Session.h"
#include "common/AtomicFile.h"
#include "common/Error.h"
#include "common/Gbk.h"
#include "common/ProgressScope.h"
#include "db/Database.h"
#include "logic/BatchCheck.h"
#include "logic/ExplanationRenderer.h"
#include "logic/RuleCatalogue.h"

#include <QStringEncoder>
#include <QtTest>

using namespace tq;
using namespace tq::logic;

using Values = QMap<QString, qint64>;
// Registering Values as a metatype is what lets it serve as a QTest data column and be read back
// with QFETCH.
Q_DECLARE_METATYPE(Values)

namespace {

// Walks every rule field index from 0 to rulefield::Count-1 and looks up its name in the map. A
// field missing from the map reads as 0, so {"c904":5} gives 5 at c904's index and zero everywhere
// else. Keys that are not rule field names are ignored.
RuleValues valuesOf(const Values &given)
{
    RuleValues v;
    for (int f = 0; f < rulefield::Count; ++f)
        v.v[std::size_t(f)] = given.value(QString::fromLatin1(rulefield::kNames[f]), 0);
    return v;
}

// A small record that passes every rule: ten full-time cadres, all of the
// lowest education band, at a level without the county-only rule.
Values validRecord(Values extra = {})
{
    // z006 equal to z001 makes the education parts add up to the cadre total
    // (z003+z004+z005+z006=z001), and c904=5 is a level at which rule 10 does not apply.
    Values v{{"c904", 5}, {"z001", 10}, {"z006", 10}};
    // Entries in extra replace or add to the base, so validRecord({{"c904", 3}}) keeps the counts
    // but changes the level.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        v[it.key()] = it.value();
    return v;
}

// Records the total given to start and counts steps. stopRequested is not an override: the test
// polls it through the lambda handed to InteractionWithProgress. With stopAfter 4 it turns true
// once four records are done; a negative stopAfter never stops.
class ObserverStub : public Progress {
public:
    // A run may start with records already done, so steps begins from that count rather than from
    // zero.
    void start(int total, int done) override
    {
        this->total = total;
        steps = done;
    }
    void advance() override { ++steps; }
    void setCaption(const QString &) override {}
    void finish() override {}
    bool stopRequested() const { return stopAfter >= 0 && steps >= stopAfter; }
    // total stays -1 until start runs, so a test can tell whether start was called at all.
    int total = -1, steps = 0, stopAfter = -1;
};

// Asks for a pause once `pauseAt` records are done, as the pause button does.
class PausingProgress : public Progress {
public:
    // Steps start from the done count, as in ObserverStub, so pauseAt counts finished records.
    void start(int, int done) override { steps = done; }
    void advance() override
    {
        // The pause is set only on the advance that reaches pauseAt exactly; the default of -1 is
        // never reached.
        if (++steps == pauseAt)
            paused = true;
    }
    void setCaption(const QString &) override {}
    void finish() override {}
    // This is an override, so the run itself polls it; only the test's event hook clears paused
    // again.
    bool pauseRequested() const override { return paused; }
    int steps = 0, pauseAt = -1;
    bool paused = false;
};

// Fails once `failAt` records are done, as a window or a disk can fail while
// a run goes on.
class FailingProgress : public Progress {
public:
    void start(int, int) override {}
    // Throws from inside the check pass on the failAt-th record, after earlier records were
    // already processed; failAt -1 turns the failure off, as the rerun in
    // aFailureInsideThePassEndsItCleanly does.
    void advance() override
    {
        if (++steps == failAt)
            throw FileError(QStringLiteral("磁盘已满"));
    }
    void setCaption(const QString &) override {}
    void finish() override {}
    int steps = 0, failAt = -1;
};

} // namespace

// Each private slot is one test. QtTest calls init() before every one of them, so each test gets a
// new, empty survey database.
class TestLogic : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Session> m_session;

    // Reads the hint straight from dt_fieldlist rather than through the session's hints.
    // explanationsRender can then compare rendered text with what is stored and see whether a
    // cached hint was refreshed.
    QString hint(const QString &field)
    {
        return m_session->db()
            .scalar(QStringLiteral("SELECT Hint FROM dt_fieldlist WHERE FieldName=?"), {field})
            .toString();
    }
    // The code goes to c901, the name to c902 and the state to RecordState. Each map entry then
    // adds one column and one value in the same order, with one "?" per column, so placeholders
    // and values stay aligned. Values{{"c904",5}} gives "INSERT INTO dt_data
    // (c901,c902,RecordState,c904) VALUES (?,?,?,?)".
    void insert(qint64 code, const QString &name, const Values &v, int state = 0)
    {
        QStringList cols{"c901", "c902", "RecordState"};
        QVariantList vals{code, name, state};
        for (auto it = v.cbegin(); it != v.cend(); ++it) {
            cols << it.key();
            vals << it.value();
        }
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i)
            marks << QStringLiteral("?");
        m_session->db().exec(
            QStringLiteral("INSERT INTO dt_data (%1) VALUES (%2)").arg(cols.join(','), marks.join(',')), vals);
    }
    int stateOf(qint64 code)
    {
        return m_session->db().scalar(QStringLiteral("SELECT RecordState FROM dt_data WHERE c901=?"), {code}).toInt();
    }
    // Returns an empty array when the file cannot be opened, so a missing result file shows up as
    // a mismatch in the comparison that follows.
    QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void init() { test::openNewSurvey(m_session, m_dir, QStringLiteral("check.mdb")); }

    // Checks that entry i carries rule number i+1 for rules 1 to 123. It then spot-checks the rule
    // text of rule 16 and the explanation templates of rules 104 and 1, including the space after
    // the operator in rule 104.
    void catalogueIsComplete()
    {
        const auto &rules = RuleCatalogue::rules();
        for (int i = 0; i < 123; ++i)
            QCOMPARE(rules[std::size_t(i)].no, i + 1);
        QCOMPARE(QString::fromUtf8(rules[15].ruleText), QStringLiteral("(b001=1) or (b001<>1  and b002=0)"));
        QCOMPARE(QString::fromUtf8(rules[103].explainTemplate), QStringLiteral("c006[<=] c005"));
        QCOMPARE(QString::fromUtf8(rules[0].explainTemplate), QStringLiteral("z002[<=]z001"));
    }

    // Each row pairs a record with the exact, ascending list of rule numbers expected to fail; an
    // empty list means the record must pass every rule.
    void rulesFailWhereTheyShould_data()
    {
        QTest::addColumn<Values>("record");
        QTest::addColumn<QList<int>>("failing");
        QTest::newRow("valid record") << validRecord() << QList<int>{};
        // An empty map leaves c904 at 0 as well, so rule 10 applies; the level-4 row shows the
        // same empty record failing only rule 3.
        QTest::newRow("all empty, level 0") << Values{} << QList<int>{3, 10};
        QTest::newRow("all empty, level 4 skips rule 10") << Values{{"c904", 4}} << QList<int>{3};
        QTest::newRow("county level needs cadres in x001") << validRecord({{"c904", 3}}) << QList<int>{10};
        QTest::newRow("x001 within the cadres") << validRecord({{"c904", 3}, {"x001", 10}}) << QList<int>{};
        // z009=2 with z011=5 fails rule 8, so a value of 2 takes the same branch as no.
        QTest::newRow("yes/no 2 counts as no (rule 8)") << validRecord({{"z009", 2}, {"z011", 5}}) << QList<int>{8};
        // These pairs pin each rule's boundary one unit apart. For rule 7 with z011=6, z012=4
        // passes and 5 fails. For rule 86 with s004=6, s005=3 passes and 4 fails.
        QTest::newRow("rule 7 accepts the full total")
            << validRecord({{"z009", 1}, {"z011", 6}, {"z012", 4}}) << QList<int>{};
        QTest::newRow("rule 7 rejects more than the total")
            << validRecord({{"z009", 1}, {"z011", 6}, {"z012", 5}}) << QList<int>{7};
        QTest::newRow("rule 86 rejects the full total")
            << validRecord({{"s002", 1}, {"s003", 1}, {"s004", 6}, {"s005", 4}}) << QList<int>{86};
        QTest::newRow("rule 86 accepts less")
            << validRecord({{"s002", 1}, {"s003", 1}, {"s004", 6}, {"s005", 3}}) << QList<int>{};
        QTest::newRow("rule 9: no classes but trainees")
            << validRecord({{"z009", 1}, {"z011", 1}, {"z014", 5}}) << QList<int>{9};
        QTest::newRow("rule 9: classes and more trainees")
            << validRecord({{"z009", 1}, {"z013", 3}, {"z014", 5}, {"z011", 1}}) << QList<int>{};
        QTest::newRow("rule 9: none at all without women's committee") << validRecord({{"z009", 2}}) << QList<int>{};
        QTest::newRow("rule 77: a gap") << validRecord({{"h003", 1}, {"h005", 2}}) << QList<int>{77};
        QTest::newRow("rule 77: rising") << validRecord({{"h003", 1}, {"h004", 2}, {"h005", 3}}) << QList<int>{};
        QTest::newRow("rules 2 and 17")
            << validRecord({{"z003", 1}, {"b001", 1}, {"b002", 1}, {"b003", 2}, {"b005", 1}, {"b008", 1}})
            << QList<int>{2, 17};
        QTest::newRow("gate closed, count given (16)")
            << validRecord({{"b001", 2}, {"b002", 3}, {"b005", 3}, {"b008", 3}}) << QList<int>{16};
        // Each part exceeds 32 bits, and 4 × 99999999999999 = 399999999999996. Rule 2's sum
        // therefore matches z001 only if it is added up in 64 bits.
        QTest::newRow("sums beyond 32 bits") << Values{{"c904", 5},
                                                       {"z001", 399999999999996LL},
                                                       {"z003", 99999999999999LL},
                                                       {"z004", 99999999999999LL},
                                                       {"z005", 99999999999999LL},
                                                       {"z006", 99999999999999LL}}
                                             << QList<int>{};
        // Sums that leave the 64-bit range stick at its end instead of wrapping
        // round: a huge total is not read as a negative one (rule 3) ...
        constexpr qint64 kMax = std::numeric_limits<qint64>::max();
        // z006 equal to z001 keeps rule 2's sum exact, while z001 plus z007 would pass the 64-bit
        // maximum.
        QTest::newRow("sums at the 64-bit limit stay large")
            << Values{{"c904", 5}, {"z001", kMax}, {"z006", kMax}, {"z007", kMax}} << QList<int>{};
        // ... and parts too large for any total do not come round to 0 (rule 2).
        QTest::newRow("sums beyond the 64-bit limit do not wrap to the total")
            << Values{{"c904", 5}, {"z003", kMax}, {"z004", kMax}, {"z006", 2}} << QList<int>{2, 3};
        // Negative counts are compared as signed numbers, so a cadre total of -1 falls below zero
        // in every rule that tests against it.
        QTest::newRow("negative cadres: below every zero")
            << Values{{"c904", 5}, {"z001", -1}, {"z006", -1}} << QList<int>{1, 3, 6, 58, 72};
    }
    // Evaluates every rule in catalogue order against the record and keeps the numbers of those
    // that fail. Catalogue order is number order, so the list comes out ascending and must equal
    // failing exactly. An unexpected extra failure breaks the test as surely as a missing one.
    void rulesFailWhereTheyShould()
    {
        QFETCH(Values, record);
        QFETCH(QList<int>, failing);
        QList<int> got;
        for (const Rule &r : RuleCatalogue::rules()) {
            if (r.fails(valuesOf(record)))
                got << r.no;
        }
        QCOMPARE(got, failing);
    }

    void explanationsRender()
    {
        ExplanationRenderer r(m_session->db(), m_session->fieldHints());
        // Wraps the stored hint in brackets, the form the renderer gives a field name it
        // recognises.
        const auto h = [&](const char *f) {
            return QLatin1Char('[') + hint(QString::fromLatin1(f)) + QLatin1Char(']');
        };
        // A bracketed operator is replaced by a phrase, while the field names on either side
        // become their bracketed hints.
        QCOMPARE(r.RenderExplanation(QStringLiteral("z002[<=]z001")),
                 h("z002") + QStringLiteral("不能大于") + h("z001"));
        QCOMPARE(r.RenderExplanation(QStringLiteral("如果c904<4，那么x001[>]0并且x001[<=]z001+z007")),
                 QStringLiteral("如果") + h("c904") + QStringLiteral("<4，那么") + h("x001") +
                     QStringLiteral("必须大于0并且") + h("x001") + QStringLiteral("不能大于") + h("z001") +
                     QStringLiteral("+") + h("z007"));
        // An operator outside brackets stays as written; only the field names are replaced.
        QCOMPARE(r.RenderExplanation(QStringLiteral("x007<=x002")), h("x007") + QStringLiteral("<=") + h("x002"));
        QCOMPARE(r.RenderExplanation(QStringLiteral("如果不是j010，那么j011[<>]1")),
                 QStringLiteral("如果不是") + h("j010") + QStringLiteral("，那么") + h("j011") + QStringLiteral("<>1"));
        // Field names already in brackets resolve the same way as bare ones.
        QCOMPARE(r.RenderExplanation(QStringLiteral("[f029]、[f030]、[f031]与[f032]的和[=][f028]")),
                 h("f029") + QStringLiteral("、") + h("f030") + QStringLiteral("、") + h("f031") +
                     QStringLiteral("与") + h("f032") + QStringLiteral("的和必须等于") + h("f028"));
        // capitals find their field; unknown words pass through without brackets
        QCOMPARE(r.RenderExplanation(QStringLiteral("如果L004=0，那么L005[=]0")),
                 QStringLiteral("如果") + h("l004") + QStringLiteral("=0，那么") + h("l005") +
                     QStringLiteral("必须等于0"));
        // A bracketed word that is not a field loses its brackets and passes through as text; an
        // empty token renders as empty.
        QCOMPARE(r.RenderToken(QStringLiteral("[abc]")), QStringLiteral("abc"));
        QCOMPARE(r.RenderToken(QString()), QString());
        // The space after the bracketed operator in rule 104's template survives into the output.
        QCOMPARE(r.RenderExplanation(QStringLiteral("c006[<=] c005")),
                 h("c006") + QStringLiteral("不能大于 ") + h("c005"));

        // the hints are read once; a reset reads them again from the database
        m_session->db().exec(QStringLiteral("UPDATE dt_fieldlist SET Hint='改过' WHERE FieldName='z002'"));
        // The renderer was built before the update and still shows the old hint. After
        // ResetFieldHints the same renderer r, not a new one, shows the changed hint.
        QVERIFY(r.RenderToken(QStringLiteral("z002")) != QStringLiteral("[改过]"));
        m_session->ResetFieldHints();
        QCOMPARE(r.RenderToken(QStringLiteral("z002")), QStringLiteral("[改过]"));
    }

    // Record 100001 breaks the education sum (z003=1 on top of z006=10) and b003<=b002 (3 > 2);
    // record 100002 passes. The expected file has the title line, the time line and two blank
    // lines. Each failing record then gets a header with code and name and 80 dashes, followed by
    // a rule line, an explanation line and a blank for each broken rule. Last come 49 equals signs
    // and the two totals.
    void resultFileBytes()
    {
        m_session->setLabel(QStringLiteral("测试库"));
        insert(
            100001, QStringLiteral("单位甲"),
            validRecord({{"z003", 1}, {"b001", 1}, {"b002", 2}, {"b003", 3}, {"b004", 3}, {"b005", 2}, {"b008", 2}}));
        insert(100002, QStringLiteral("单位乙"), validRecord());
        test::ScriptedInteraction ui;
        BatchCheck check(*m_session, m_dir.path(), ui);
        // A fixed clock makes the time line in the file predictable.
        check.setClock([] { return QDateTime(QDate(2026, 12, 10), QTime(9, 5)); });
        const auto outcome = check.RunBatchCheck(RecordSelection::all(), true);
        QCOMPARE(outcome.kind, BatchCheck::Outcome::Failures);
        // The result file name is built from the label; cleanRunsAndOddLabels shows how empty and
        // awkward labels are handled.
        QCOMPARE(outcome.resultFile, m_dir.filePath(QStringLiteral("2009基层以上-测试库-逻辑检查结果.txt")));

        const QStringList expected{
            QStringLiteral("#2009基层以上调查表逻辑检查结果"),
            QStringLiteral("#检查时间：2026年12月10日 09:05"),
            QString(),
            QString(),
            QStringLiteral("100001  单位甲的数据有错误"),
            QString(80, QLatin1Char('-')),
            QStringLiteral("  判断规则：z003+z004+z005+z006=z001"),
            QStringLiteral(
                "  规则说明：[研究生(人)]、[大学本科(人)]、[大专(人)]、[高中(中专、中技）及以下(人)]的和必须等于"
                "[本级工会专职工会干部(人)]"),
            QString(),
            QStringLiteral("  判断规则：b003<=b002"),
            QStringLiteral("  规则说明：[建档困难职工中特困职工(户)]不能大于[帮扶中心建档困难职工(户)]"),
            QString(),
            QString(49, QLatin1Char('=')),
            QStringLiteral("共有1个单位的数据存在逻辑错误！"),
            QStringLiteral("共有2个逻辑错误项！"),
        };
        QStringEncoder gbk("GBK");
        QByteArray expectedBytes;
        // Every expected line, the last one included, is GBK-encoded and ends in CRLF.
        for (const QString &line : expected)
            expectedBytes += QByteArray(gbk.encode(line)) + "\r\n";
        const QByteArray bytes = readFile(outcome.resultFile);
        QCOMPARE(bytes, expectedBytes);
        // The file must not begin with a UTF-8 byte order mark.
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        // A failing record is marked 2 and a passing one 1. The result file is offered for viewing
        // once, and no message box is shown.
        QCOMPARE(stateOf(100001), 2);
        QCOMPARE(stateOf(100002), 1);
        QCOMPARE(ui.viewed, QStringList{outcome.resultFile});
        QVERIFY(ui.messages.isEmpty());
    }

    void cleanRunsAndOddLabels_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("fileName");
        // An empty label leaves two dashes side by side, while '/' and ':' in a label each become
        // '_' so the label cannot split the path.
        QTest::newRow("empty label") << QString() << "2009基层以上--逻辑检查结果.txt";
        QTest::newRow("slash and colon") << "省/市:总工会"
                                         << "2009基层以上-省_市_总工会-逻辑检查结果.txt";
    }
    void cleanRunsAndOddLabels()
    {
        QFETCH(QString, label);
        QFETCH(QString, fileName);
        m_session->setLabel(label);
        insert(5, QStringLiteral("甲"), validRecord(), 0);
        test::ScriptedInteraction ui;
        BatchCheck check(*m_session, m_dir.path(), ui);
        // Code 6 does not exist; a selected code with no row is skipped without error.
        const auto outcome = check.RunBatchCheck(RecordSelection::codes({5, 6}), true);
        QCOMPARE(outcome.kind, BatchCheck::Outcome::Clean);
        QCOMPARE(QFileInfo(outcome.resultFile).fileName(), fileName);
        QCOMPARE(ui.messages, QStringList{QStringLiteral("恭喜你，所检查的数据没有逻辑错误")});
        // A clean run writes only the four heading lines seen at the top of resultFileBytes'
        // expected file, shows its message and opens nothing.
        QCOMPARE(readFile(outcome.resultFile).count("\r\n"), 4);
        QVERIFY(ui.viewed.isEmpty());
        QCOMPARE(stateOf(5), 1); // a temporarily saved record that passes becomes 1
    }

    // Each row gives the requested bounds, whether resolve accepts them, the resolved bounds, and
    // whether the high bound was raised. A zero low or a zero high is refused. A negative low
    // becomes 1. A reversed pair 50..20 becomes the single code 50, with the raise reported.
    void rangesAreResolved_data()
    {
        QTest::addColumn<qint64>("low");
        QTest::addColumn<qint64>("high");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<bool>("raised");
        QTest::newRow("zero lower bound") << qint64(0) << qint64(100) << false << qint64(0) << qint64(0) << false;
        QTest::newRow("blank upper bound") << qint64(5) << qint64(0) << false << qint64(0) << qint64(0) << false;
        QTest::newRow("negative lower bound") << qint64(-5) << qint64(3) << true << qint64(1) << qint64(3) << false;
        QTest::newRow("reversed") << qint64(50) << qint64(20) << true << qint64(50) << qint64(50) << true;
    }
    void rangesAreResolved()
    {
        QFETCH(qint64, low);
        QFETCH(qint64, high);
        QFETCH(bool, accepted);
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        QFETCH(bool, raised);
        const auto r = CodeRange::resolve(low, high);
        QCOMPARE(r.has_value(), accepted);
        // Resolved bounds are only compared when the range was accepted.
        if (r) {
            QCOMPARE(r->low, from);
            QCOMPARE(r->high, to);
            QCOMPARE(r->highRaised, raised);
        }
    }

    // Ten records with only c904 set all fail rule 3. Because stopRequested turns true after the
    // fourth record, the outcome is Stopped with four checked. The total of 10 shows start was
    // still told the full count. The result file holds the four failures but no closing separator
    // or totals. Only those four rows change state; the other six stay at 0.
    void stoppingHalfWayLeavesTheRest()
    {
        for (int c = 1; c <= 10; ++c)
            insert(c, QStringLiteral("单位%1").arg(c), Values{{"c904", 5}}, 0); // each fails rule 3
        test::ScriptedInteraction scripted;
        ObserverStub observer;
        observer.stopAfter = 4;
        InteractionWithProgress ui(scripted, observer, [&] { return observer.stopRequested(); });
        BatchCheck check(*m_session, m_dir.path(), ui);
        const auto outcome = check.RunBatchCheck(RecordSelection::all(), true);
        QCOMPARE(outcome.kind, BatchCheck::Outcome::Stopped);
        QCOMPARE(observer.total, 10);
        QCOMPARE(outcome.checked, 4);
        const QByteArray bytes = readFile(outcome.resultFile);
        QVERIFY(!bytes.contains(QByteArray(49, '=')));
        QCOMPARE(bytes.count("的数据有错误"), 0); // GBK bytes are not UTF-8 ones
        QCOMPARE(Gbk::decode(bytes).count(QStringLiteral("的数据有错误")), 4);
        QVERIFY(scripted.messages.isEmpty());
        QVERIFY(scripted.viewed.isEmpty());
        QCOMPARE(m_session->db().scalar(QStringLiteral("SELECT count(*) FROM dt_data WHERE RecordState=2")).toInt(), 4);
        QCOMPARE(m_session->db().scalar(QStringLiteral("SELECT count(*) FROM dt_data WHERE RecordState=0")).toInt(), 6);
    }

    // A pause holds the run where it is: nothing is checked while it lasts.
    // Then the run goes on to the end, or a stop asked for during the pause
    // ends it there.
    void pauseHoldsTheRun_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("pause, then continue") << false;
        QTest::newRow("pause, then stop") << true;
    }
    void pauseHoldsTheRun()
    {
        QFETCH(bool, stop);
        for (int c = 1; c <= 10; ++c)
            insert(c, QStringLiteral("单位%1").arg(c), Values{{"c904", 5}}, 0); // each fails rule 3
        test::ScriptedInteraction scripted;
        PausingProgress progress;
        progress.pauseAt = 4;
        bool stopRequested = false;
        int pausedPumps = 0;
        int stepsAtRelease = -1;
        // The hook runs each time the run pumps events. While paused it counts pumps, and on the
        // third it releases the pause, either by clearing paused or by asking for a stop.
        scripted.onEvents = [&] {
            if (!progress.paused || ++pausedPumps < 3)
                return;
            stepsAtRelease = progress.steps;
            if (stop)
                stopRequested = true;
            else
                progress.paused = false;
        };
        InteractionWithProgress ui(scripted, progress, [&] { return stopRequested; });
        BatchCheck check(*m_session, m_dir.path(), ui);
        const auto outcome = check.RunBatchCheck(RecordSelection::all(), true);
        // Exactly three paused pumps show that the run kept pumping while paused and, in the stop
        // case, ended without pumping again; stepsAtRelease of 4 shows no record was checked
        // during the pause.
        QCOMPARE(pausedPumps, 3);
        QCOMPARE(stepsAtRelease, 4);
        const QString text = Gbk::decode(readFile(outcome.resultFile));
        const int failed =
            m_session->db().scalar(QStringLiteral("SELECT count(*) FROM dt_data WHERE RecordState=2")).toInt();
        if (stop) {
            QCOMPARE(outcome.kind, BatchCheck::Outcome::Stopped);
            QCOMPARE(outcome.checked, 4);
            QCOMPARE(failed, 4);
            QCOMPARE(text.count(QStringLiteral("的数据有错误")), 4);
            QVERIFY(!text.contains(QStringLiteral("共有")));
            QVERIFY(scripted.viewed.isEmpty());
        } else {
            QCOMPARE(outcome.kind, BatchCheck::Outcome::Failures);
            QCOMPARE(outcome.checked, 10);
            QCOMPARE(failed, 10);
            QCOMPARE(text.count(QStringLiteral("的数据有错误")), 10);
            QVERIFY(text.contains(QStringLiteral("共有10个单位的数据存在逻辑错误！")));
            QCOMPARE(scripted.viewed, QStringList{outcome.resultFile});
        }
        // One advance per checked record, in both the continued and the stopped runs.
        QCOMPARE(progress.steps, int(outcome.checked));
        QVERIFY(scripted.messages.isEmpty());
    }

    // Each part provokes a failure before any record state is written. First, a result folder that
    // does not exist gives a FileError naming the path. Second, a dt_data without z003 gives a
    // DbError naming the missing column. In both cases record 1 stays at 0.
    void failuresEndTheRunCleanly()
    {
        insert(1, QStringLiteral("甲"), Values{{"c904", 5}});
        test::ScriptedInteraction ui;
        // a result file that cannot be written names its path; nothing is marked
        BatchCheck nowhere(*m_session, m_dir.filePath(QStringLiteral("no/such/folder")), ui);
        try {
            nowhere.RunBatchCheck(RecordSelection::all(), true);
            QFAIL("the run should have failed");
        } catch (const FileError &e) {
            QVERIFY(e.text().contains(QStringLiteral("no/such/folder")));
        }
        QCOMPARE(stateOf(1), 0);
        // a table without one of the rule fields is a database error naming it
        m_session->db().exec(QStringLiteral("ALTER TABLE dt_data DROP COLUMN z003"));
        BatchCheck check(*m_session, m_dir.path(), ui);
        try {
            check.RunBatchCheck(RecordSelection::all(), true);
            QFAIL("the run should have failed");
        } catch (const db::DbError &e) {
            QCOMPARE(e.text(), QStringLiteral("数据表中没有字段 z003"));
        }
        QCOMPARE(stateOf(1), 0);
    }

    // A national database is checked in pieces; every record is checked
    // once, in the order the database gives: stored order for all records,
    // code order for a range or a set of codes. Stored order is not code
    // order here, and the last records sit far beyond the others.
    void largeRunsCheckEveryRecordOnceInOrder_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("all") << int(RecordSelection::Kind::All);
        QTest::newRow("range") << int(RecordSelection::Kind::Range);
        QTest::newRow("codes") << int(RecordSelection::Kind::Codes);
    }
    void largeRunsCheckEveryRecordOnceInOrder()
    {
        QFETCH(int, kind);
        // The recursive query gives row i the code n+1-i, so stored order runs from the highest
        // code down, and the last 100 rows get rowids far above the rest. Odd codes get
        // z001=z006=10 and pass; even codes get 0 and fail rule 3. For example, i=1 gives code
        // 20000, which fails.
        constexpr int n = 20000;
        // rowid i holds code n + 1 - i; even codes fail rule 3
        m_session->db().exec(
            QStringLiteral("WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < %1) "
                           "INSERT INTO dt_data (rowid, c901, c902, c904, z001, z006, RecordState) "
                           "SELECT CASE WHEN i > %1 - 100 THEN 1099511627776 + i ELSE i END, %1 + 1 - i, '单位' || (%1 "
                           "+ 1 - i), 5, "
                           "(%1 + 1 - i) % 2 * 10, (%1 + 1 - i) % 2 * 10, 0 FROM r")
                .arg(n));
        QList<qint64> all;
        for (qint64 c = n; c >= 1; --c)
            all << c;
        // The code list is given highest first, yet the codes selection still yields code order,
        // as the expected list shows.
        const RecordSelection selection = kind == int(RecordSelection::Kind::All)     ? RecordSelection::all()
                                          : kind == int(RecordSelection::Kind::Range) ? RecordSelection::range(1, n)
                                                                                      : RecordSelection::codes(all);
        test::ScriptedInteraction ui;
        BatchCheck check(*m_session, m_dir.path(), ui);
        const auto outcome = check.RunBatchCheck(selection, true);
        QCOMPARE(outcome.checked, n);
        QCOMPARE(outcome.failedRecords, n / 2);
        QCOMPARE(m_session->db().scalar(QStringLiteral("SELECT count(*) FROM dt_data WHERE RecordState=1")).toInt(),
                 n / 2);
        QCOMPARE(m_session->db().scalar(QStringLiteral("SELECT count(*) FROM dt_data WHERE RecordState=2")).toInt(),
                 n / 2);

        QList<qint64> listed;
        // Captures the code at the start of each record header and requires the name to be the
        // same number after the fixed prefix. The \r before $ is there because lines end in CRLF
        // and a multiline $ matches just before the \n.
        static const QRegularExpression header(QStringLiteral("^(\\d+)  单位\\1的数据有错误\r$"),
                                               QRegularExpression::MultilineOption);
        const QString text = Gbk::decode(readFile(outcome.resultFile));
        for (auto it = header.globalMatch(text); it.hasNext();)
            listed << it.next().captured(1).toLongLong();
        QList<qint64> expected;
        for (int c = 2; c <= n; c += 2)
            expected << c;
        // Only the all-records run lists failures in stored order, which here is descending code
        // order.
        if (kind == int(RecordSelection::Kind::All))
            std::reverse(expected.begin(), expected.end());
        QCOMPARE(listed, expected);
    }

    // A failure inside the pass ends the run with that failure, not with the
    // engine's report of it. The piece of the run it came in is taken back
    // whole (here the whole run), the result file keeps what it had, and the
    // next run goes through.
    void aFailureInsideThePassEndsItCleanly()
    {
        // Ten records that each fail rule 3; FailingProgress throws on the fourth.
        for (int c = 1; c <= 10; ++c)
            insert(c, QStringLiteral("单位%1").arg(c), Values{{"c904", 5}}, 0);
        test::ScriptedInteraction scripted;
        FailingProgress progress;
        progress.failAt = 4;
        InteractionWithProgress ui(scripted, progress, [] { return false; });
        BatchCheck check(*m_session, m_dir.path(), ui);
        // An earlier result file is put in place first, so the test can show that the failed run
        // leaves it exactly as it was.
        AtomicFile::writeFile(check.resultFilePath(), "earlier\r\n");
        try {
            check.RunBatchCheck(RecordSelection::all(), true);
            QFAIL("the run should have failed");
        } catch (const FileError &e) {
            // The caught error is the one thrown from the progress object, with its own text
            // unchanged.
            QCOMPARE(e.text(), QStringLiteral("磁盘已满"));
        }
        QCOMPARE(readFile(check.resultFilePath()), QByteArray("earlier\r\n"));
        // Hidden files are listed too, so no temporary file of any kind may be left behind by the
        // failed write.
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden))
            QVERIFY2(!AtomicFile::isTemporaryName(name), qPrintable(name));
        QCOMPARE(m_session->db().scalar(QStringLiteral("SELECT count(*) FROM dt_data WHERE RecordState=0")).toInt(),
                 10);

        // With the failure turned off, the same BatchCheck runs again over all ten records and
        // marks each one as failed.
        progress.failAt = -1;
        const auto outcome = check.RunBatchCheck(RecordSelection::all(), true);
        QCOMPARE(outcome.checked, 10);
        QCOMPARE(m_session->db().scalar(QStringLiteral("SELECT count(*) FROM dt_data WHERE RecordState=2")).toInt(),
                 10);
    }

    // A code stored as a fraction (a file made elsewhere) is marked on its own
    // row, not on the record whose whole-number code it rounds to.
    void statesLandOnTheRowThatWasChecked()
    {
        // Turning off CHECK constraints allows a fractional c901 to be stored. It then sits beside
        // 100001, the whole-number code it would round to.
        m_session->db().exec(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
        insert(100001, QStringLiteral("甲"), validRecord(), 0);
        m_session->db().exec(QStringLiteral("INSERT INTO dt_data (c901, c902, c904, RecordState) VALUES (?, ?, 5, 0)"),
                             {100001.5, QStringLiteral("乙")}); // fails rule 3
        test::ScriptedInteraction ui;
        BatchCheck check(*m_session, m_dir.path(), ui);
        const auto outcome = check.RunBatchCheck(RecordSelection::all(), true);
        QCOMPARE(outcome.failedRecords, 1);
        // 100001 passes and is marked 1, while 100001.5 fails and is marked 2, so each state
        // landed on its own row.
        QCOMPARE(m_session->db()
                     .scalar(QStringLiteral("SELECT group_concat(c901 || ':' || RecordState, ' ') FROM "
                                            "(SELECT * FROM dt_data ORDER BY c901)"))
                     .toString(),
                 QStringLiteral("100001:1 100001.5:2"));
        // The record header shows the fractional code as stored.
        QVERIFY(Gbk::decode(readFile(outcome.resultFile)).contains(QStringLiteral("\r\n100001.5  乙的数据有错误\r\n")));
    }

    // A label of 200 Chinese characters (the most the label prompt asks for)
    // is cut so that the result file's name fits in a folder entry.
    void longLabelsStillGiveAResultFile()
    {
        // A label of 200 copies of one character.
        const QString label(200, QChar(0x5de5));
        m_session->setLabel(label);
        insert(1, QStringLiteral("甲"), Values{{"c904", 5}});
        test::ScriptedInteraction ui;
        BatchCheck check(*m_session, m_dir.path(), ui);
        const auto outcome = check.RunBatchCheck(RecordSelection::all(), true);
        QCOMPARE(outcome.kind, BatchCheck::Outcome::Failures);
        // Only the first 71 characters of the label survive into the file name; the fixed prefix
        // and suffix are kept whole.
        QCOMPARE(QFileInfo(outcome.resultFile).fileName(),
                 QStringLiteral("2009基层以上-") + label.left(71) + QStringLiteral("-逻辑检查结果.txt"));
        QVERIFY(QFile::exists(outcome.resultFile));
        QCOMPARE(ui.viewed, QStringList{outcome.resultFile});
    }

    // While another copy of the program holds the database, a check waits for
    // it, then gives up naming the file, and leaves the result file that the
    // other copy may be about to replace exactly as it is.
    void aSecondRunLeavesTheFirstRunsFileAlone()
    {
        insert(1, QStringLiteral("甲"), Values{{"c904", 5}});
        test::ScriptedInteraction ui;
        BatchCheck check(*m_session, m_dir.path(), ui);
        {
            // The earlier result file is written directly, as a first run would have left it.
            QFile first(check.resultFilePath());
            QVERIFY(first.open(QIODevice::WriteOnly));
            first.write("the first run's result file\r\n");
        }
        db::Database other = db::Database::open(m_session->path());
        // A second connection keeps a transaction open for the rest of the test, and the run waits
        // on it before giving up.
        db::Transaction held(other);
        // the command shows the text as it stands: nothing for the publisher to hear of
        QVERIFY(!runCommand(ui, [&] { check.RunBatchCheck(RecordSelection::all(), true); }));
        QCOMPARE(ui.messages, QStringList{QStringLiteral("数据库文件正被其他程序使用：") +
                                          QDir::toNativeSeparators(m_session->path())});
        QCOMPARE(readFile(check.resultFilePath()), QByteArray("the first run's result file\r\n"));
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden))
            QVERIFY2(!AtomicFile::isTemporaryName(name), qPrintable(name));
        QCOMPARE(stateOf(1), 0);
        QVERIFY(ui.viewed.isEmpty());
    }

    // The selection's statements keep their meaning with every code bound.
    void selectionStatementsListTheCodes()
    {
        const RecordSelection one = RecordSelection::codes({7});
        // A single code becomes one equality with one bound value.
        QCOMPARE(one.select(), QStringLiteral("select * from dt_data where c901=?"));
        QCOMPARE(one.params(), QVariantList{7});
        const RecordSelection three = RecordSelection::codes({3, 1, 2});
        for (int c : {1, 2, 3, 4})
            insert(c, QStringLiteral("单位%1").arg(c), validRecord());
        const auto codesOf = [&](const RecordSelection &sel) {
            // The two-argument select names the table and the column to read; the appended order
            // by makes the compared lists independent of stored order.
            db::Statement st = m_session->db().prepare(sel.select(QStringLiteral("dt_data"), QStringLiteral("c901")) +
                                                       QStringLiteral(" order by c901"));
            st.bindAll(sel.params());
            QList<qint64> got;
            while (st.step())
                got << st.intValue(0);
            return got;
        };
        // Codes given as 3, 1, 2 match rows 1 to 3, and the range 2..4 includes both ends.
        QCOMPARE(codesOf(three), (QList<qint64>{1, 2, 3}));
        QCOMPARE(codesOf(RecordSelection::range(2, 4)), (QList<qint64>{2, 3, 4}));
        QCOMPARE(codesOf(RecordSelection::all()), (QList<qint64>{1, 2, 3, 4}));
        QVERIFY(RecordSelection::codes({}).isEmpty());
        // a whole national list is still one bound value
        QList<qint64> many;
        for (int c = 1; c <= 40000; ++c)
            many << c;
        // 40000 codes still travel as a single bound parameter, and only the four inserted codes
        // match.
        QCOMPARE(RecordSelection::codes(many).params().size(), 1);
        QCOMPARE(codesOf(RecordSelection::codes(many)).size(), 4);
    }
};

// Runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestLogic)
#include "tst_logic.moc"
