// The synthetic records are checked by SQL straight from the rule list, not by
// the generator's own evaluator, so that a fault in either shows up.

#include "Fixtures.h"
#include "SyntheticGenerator.h"
#include "db/Database.h"
#include "db/FieldCatalogue.h"
#include "entry/BoxRules.h"
#include "entry/LevelRules.h"
#include "entry/PageLayout.h"
#include "entry/RecordValues.h"

#include <QtTest>

using tq::db::Database;
using tq::synth::Options;

namespace {

// `no` is the rule number and `failsWhen` is an SQL condition that is true for the records
// breaking the rule.
struct RuleLine {
    int no = 0;
    QString failsWhen;
};

// The same file is handed to the generator, so both sides read one rule list.
QString rulesFile()
{
    return QDir(tq::test::dataDir()).filePath(QStringLiteral("logic_rules.tsv"));
}

// Reads tab-separated lines and skips blank ones and lines starting with "#". Column 0 holds the
// number and column 1 the condition. An unreadable file stops the whole test run through qFatal.
QList<RuleLine> ruleLines()
{
    QFile f(rulesFile());
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("cannot read the rule list");
    QList<RuleLine> out;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList cols = line.split(u'\t');
        out.append({cols.at(0).toInt(), cols.at(1)});
    }
    return out;
}

// Runs the generator; a refusal fails the test with the generator's own text.
tq::synth::Summary run(Database &db, const Options &o)
{
    // A generation exception is turned into a test failure that carries its message. The summary
    // of -1s that is returned matches no expected count.
    try {
        return tq::synth::generate(db, o, rulesFile());
    } catch (const std::exception &e) {
        QTest::qFail(e.what(), __FILE__, __LINE__);
        return {-1, -1};
    }
}

qint64 countWhere(Database &db, const QString &where)
{
    // `where` is pasted verbatim into the query, so callers pass conditions taken from the rule
    // list or built from catalogue field names.
    return db.scalar(QStringLiteral("SELECT count(*) FROM dt_data WHERE ") + where).toLongLong();
}

struct CatalogueField {
    QString name;
    int queryType = 0;
    bool restricted = false; // the catalogue gives a level rule
    // Built by testing levels 1 to 10 against the parsed rule; for example, "in [7,8]" gives
    // "7,8".
    QString levels;          // "1,2,3": the levels of records the rule admits, as the editor reads it
};

// Reads the fields on pages 1 and up, that is, the survey fields, with each one's query type and
// level rule.
QList<CatalogueField> surveyFields(Database &db)
{
    QList<CatalogueField> out;
    tq::db::Statement st =
        db.prepare(QStringLiteral("SELECT FieldName, QueryType, Rule FROM dt_fieldlist WHERE PageID >= 1"));
    while (st.step()) {
        CatalogueField f{st.textValue(0), int(st.intValue(1)), false, {}};
        const QString rule = st.textValue(2).trimmed();
        if (!rule.isEmpty()) {
            f.restricted = true;
            const tq::entry::LevelRule parsed = tq::entry::LevelRule::parse(rule);
            QStringList levels;
            for (int level = 1; level <= 10; ++level) {
                if (parsed.holds(level))
                    levels << QString::number(level);
            }
            f.levels = levels.join(u',');
        }
        out.append(f);
    }
    return out;
}

// Fields that do not apply to the record's level must be 0.
void verifyLevelRestrictions(Database &db)
{
    for (const CatalogueField &f : surveyFields(db)) {
        if (!f.restricted)
            continue;
        // For levels "7,8", this counts the records where the field is non-zero and c904 is
        // neither 7 nor 8.
        const qint64 n = countWhere(db, QStringLiteral("%1 <> 0 AND c904 NOT IN (%2)").arg(f.name, f.levels));
        QVERIFY2(n == 0,
                 qPrintable(QStringLiteral("%1 set outside levels %2 in %3 records").arg(f.name, f.levels).arg(n)));
    }
}

// Fields behind a gate answered other than 1 must be 0.
void verifyGates(Database &db)
{
    // Each gate is a field and the range of fields it opens. {'c', 9, 10, 21} means c009 gates
    // c010 through c021.
    const struct {
        char table;
        int gate, first, last;
    } gates[] = {{'b', 1, 2, 8}, {'c', 1, 2, 8}, {'c', 9, 10, 21}};
    for (const auto &g : gates) {
        auto field = [&](int i) {
            // Pads the number to three digits, so 2 becomes "002".
            return QStringLiteral("%1%2").arg(QLatin1Char(g.table)).arg(i, 3, 10, QLatin1Char('0'));
        };
        QStringList open;
        for (int i = g.first; i <= g.last; ++i)
            open << field(i) + QStringLiteral(" <> 0");
        const qint64 n =
            countWhere(db, QStringLiteral("%1 <> 1 AND (%2)").arg(field(g.gate), open.join(QStringLiteral(" OR "))));
        QVERIFY2(
            n == 0,
            qPrintable(QStringLiteral("%1 closed but fields behind it set in %2 records").arg(field(g.gate)).arg(n)));
    }
}

// The record editor's values, with its boxes: the cover's and those of the
// table pages.
tq::entry::RecordValues editorValues(Database &db)
{
    // Numeric boxes are c901, c903, c904 and every layout page's fields. The text boxes are c902,
    // c905 and c906.
    QStringList numbers{QStringLiteral("c901"), QStringLiteral("c903"), QStringLiteral("c904")};
    const tq::entry::PageLayout layout = tq::entry::PageLayout::standard();
    for (const tq::entry::LayoutPage &p : layout.pages())
        numbers += p.fieldNames();
    tq::entry::RecordValues values;
    values.setBoxes(numbers, {QStringLiteral("c902"), QStringLiteral("c905"), QStringLiteral("c906")});
    values.bind(tq::db::FieldCatalogue::load(db), tq::entry::BoxRules::standard());
    return values;
}

// Orders rows by c901 and joins each row's cells with "|", so two runs can be compared line by
// line.
QStringList dump(Database &db)
{
    QStringList rows;
    tq::db::Statement st = db.prepare(QStringLiteral("SELECT * FROM dt_data ORDER BY c901"));
    while (st.step()) {
        QStringList cells;
        for (int c = 0; c < st.columnCount(); ++c)
            cells << st.textValue(c);
        rows << cells.join(u'|');
    }
    return rows;
}

} // namespace

class TestSynth : public QObject {
    Q_OBJECT

private slots:
    void validRecordsKeepEveryRule();
    void brokenRecordsFailTheirRule();
    void everyRuleCanBeBroken();
    void sameSeedSameData();
    void levelRulesReadAsInTheEditor_data();
    void levelRulesReadAsInTheEditor();
    void rejectsBadRequests_data();
    void rejectsBadRequests();
};

void TestSynth::validRecordsKeepEveryRule()
{
    QTemporaryDir dir;
    Database db = Database::open(tq::test::newSurveyDatabase(dir));
    Options o;
    // Codes 500001 through 502000, with nothing broken.
    o.count = 2000;
    o.seed = 11;
    o.firstCode = 500001;
    const tq::synth::Summary s = run(db, o);
    QCOMPARE(s.written, 2000);
    QCOMPARE(s.broken, 0);

    // No record may match any rule's failure condition.
    for (const RuleLine &r : ruleLines()) {
        const qint64 n = countWhere(db, r.failsWhen);
        QVERIFY2(n == 0, qPrintable(QStringLiteral("rule %1 fails in %2 records").arg(r.no).arg(n)));
    }
    verifyLevelRestrictions(db);
    verifyGates(db);

    // Every column of every record is filled.
    for (const QString &c : db.columnNames(QStringLiteral("dt_data")))
        QVERIFY2(countWhere(db, c + QStringLiteral(" IS NULL")) == 0, qPrintable(c));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(DISTINCT c901) FROM dt_data")).toInt(), 2000);
    QCOMPARE(db.scalar(QStringLiteral("SELECT min(c901) FROM dt_data")).toInt(), 500001);
    QCOMPARE(db.scalar(QStringLiteral("SELECT max(c901) FROM dt_data")).toInt(), 502000);
    // With nothing broken, every record is marked 1.
    QCOMPARE(countWhere(db, QStringLiteral("RecordState <> 1")), 0);

    // The seat is a division of the level's kind: province, prefecture or county.
    QCOMPARE(countWhere(db, QStringLiteral("c904 NOT BETWEEN 1 AND 10 OR NOT EXISTS (SELECT 1 FROM CT_CityName t "
                                           "WHERE t.ID = c903 AND CASE WHEN c904 IN (1, 4) THEN t.Code2 = 0 "
                                           "WHEN c904 IN (2, 5) THEN t.Code2 <> 0 AND t.Code3 = 0 "
                                           "ELSE t.Code3 <> 0 END)")),
             0);
    // Many county-level and township unions, few provinces; all levels occur.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(DISTINCT c904) FROM dt_data")).toInt(), 10);
    // More than half of the 2000 records are at levels 3, 7, 9 or 10, and fewer than 40 are at
    // level 1.
    QVERIFY(countWhere(db, QStringLiteral("c904 IN (3, 7, 9, 10)")) > 1000);
    QVERIFY(countWhere(db, QStringLiteral("c904 = 1")) < 40);
    // Bigger organisations have more cadres.
    QVERIFY(db.scalar(QStringLiteral("SELECT avg(z001) FROM dt_data WHERE c904 = 1")).toDouble() >
            5 * db.scalar(QStringLiteral("SELECT avg(z001) FROM dt_data WHERE c904 = 7")).toDouble());

    // Every survey field is used somewhere, values stay in range, codes are codes.
    for (const CatalogueField &f : surveyFields(db)) {
        // Every survey field is non-zero in some record.
        QVERIFY2(countWhere(db, f.name + QStringLiteral(" <> 0")) > 0, qPrintable(f.name + " is never set"));
        // Values must lie between 0 and 999999999.
        QVERIFY2(countWhere(db, QStringLiteral("%1 < 0 OR %1 > 999999999").arg(f.name)) == 0, qPrintable(f.name));
        // Fields of query type 3 hold only 0, 1 or 2.
        if (f.queryType == 3)
            QVERIFY2(countWhere(db, f.name + QStringLiteral(" NOT IN (0, 1, 2)")) == 0, qPrintable(f.name));
    }
    QCOMPARE(countWhere(db, QStringLiteral("c002 NOT BETWEEN 0 AND 4 OR c003 NOT BETWEEN 0 AND 4")), 0);
    // The top value 4 of c002 also occurs.
    QVERIFY(countWhere(db, QStringLiteral("c002 = 4")) > 0);

    // Either an area code (0 plus two or three digits), a dash and seven or eight digits, or 11
    // digits starting with 1.
    static const QRegularExpression phone(QStringLiteral("^(0\\d{2,3}-\\d{7,8}|1\\d{10})$"));
    // The stats column must hold 32 uppercase hexadecimal digits.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-F]{32}$"));
    tq::db::Statement st = db.prepare(QStringLiteral("SELECT c901, c902, c905, c906, stats FROM dt_data"));
    while (st.step()) {
        const QString code = st.textValue(0), name = st.textValue(1), person = st.textValue(2);
        const QString tel = st.textValue(3);
        for (const QString &t : {name, person, tel}) {
            QVERIFY2(!t.isEmpty() && t == t.trimmed(), qPrintable(code));
            // Name, person and phone must be non-empty, carry no surrounding blanks and contain no
            // quote marks or backticks.
            QVERIFY2(!t.contains(u'\'') && !t.contains(u'"') && !t.contains(u'`'), qPrintable(code));
        }
        // The name's GBK byte length must be at most 60, and the name must contain 工会.
        QVERIFY2(tq::synth::gbkLength(name) <= 60 && name.contains(QStringLiteral("工会")), qPrintable(code + name));
        // The length is counted in QChar units, so two or three characters.
        QVERIFY2(person.size() >= 2 && person.size() <= 3, qPrintable(code + person));
        QVERIFY2(phone.match(tel).hasMatch(), qPrintable(code + tel));
        QVERIFY2(hex.match(st.textValue(4)).hasMatch(), qPrintable(code));
    }
}

void TestSynth::brokenRecordsFailTheirRule()
{
    QTemporaryDir dir;
    Database db = Database::open(tq::test::newSurveyDatabase(dir));
    Options o;
    o.count = 1000;
    o.seed = 3;
    o.failShare = 0.3;
    o.failRules = {2, 17};
    const tq::synth::Summary s = run(db, o);
    QCOMPARE(s.written, 1000);
    // A share of 0.3 of 1000 records means 300 broken records, and all of them are marked with
    // state 2.
    QCOMPARE(s.broken, 300);
    QCOMPARE(countWhere(db, QStringLiteral("RecordState = 2")), 300);
    QCOMPARE(countWhere(db, QStringLiteral("RecordState NOT IN (1, 2)")), 0);

    QString rule2, rule17;
    for (const RuleLine &r : ruleLines()) {
        if (r.no == 2)
            rule2 = r.failsWhen;
        if (r.no == 17)
            rule17 = r.failsWhen;
        // Records marked valid must match no rule's failure condition.
        const qint64 n = countWhere(db, QStringLiteral("RecordState = 1 AND (%1)").arg(r.failsWhen));
        QVERIFY2(n == 0, qPrintable(QStringLiteral("rule %1 fails in %2 valid records").arg(r.no).arg(n)));
    }
    // Every broken record fails rule 2 or rule 17, and each of the two rules is broken in more
    // than 50 records.
    QCOMPARE(countWhere(db, QStringLiteral("RecordState = 2 AND NOT ((%1) OR (%2))").arg(rule2, rule17)), 0);
    QVERIFY(countWhere(db, QStringLiteral("RecordState = 2 AND (%1)").arg(rule2)) > 50);
    QVERIFY(countWhere(db, QStringLiteral("RecordState = 2 AND (%1)").arg(rule17)) > 50);

    // Without states every record is left "not yet checked".
    o.firstCode = 200001;
    // The second batch goes into the same database, so it starts at 200001 to keep its codes
    // apart. It still breaks 300 records but marks every one with state 0.
    o.markStates = false;
    QCOMPARE(run(db, o).broken, 300);
    QCOMPARE(countWhere(db, QStringLiteral("c901 >= 200001 AND RecordState <> 0")), 0);
}

// Each rule, chosen alone, really fails in the written records, and the records
// breaking it still keep the level restrictions (they get a level the rule's
// fields apply to).
void TestSynth::everyRuleCanBeBroken()
{
    QTemporaryDir dir;
    Database db = Database::open(tq::test::newSurveyDatabase(dir));
    const QList<RuleLine> rules = ruleLines();
    // The rule list must hold 123 rules.
    QCOMPARE(rules.size(), 123);
    for (const RuleLine &r : rules) {
        Options o;
        o.count = 4;
        o.seed = quint32(r.no);
        // Each rule gets 4 codes inside a block of 10, so the batches never overlap. Rule 10 gets
        // 100100 to 100103, and rule 113 gets 101130 to 101133.
        o.firstCode = 100000 + 10 * r.no;
        o.failShare = 1.0;
        o.failRules = {r.no};
        QCOMPARE(run(db, o).broken, 4);
        // Counts the batch's records that do not match the rule's failure condition; the test
        // expects none.
        const qint64 n = countWhere(db, QStringLiteral("c901 BETWEEN %1 AND %2 AND NOT (%3)")
                                            .arg(o.firstCode)
                                            .arg(o.firstCode + 3)
                                            .arg(r.failsWhen));
        QVERIFY2(n == 0, qPrintable(QStringLiteral("rule %1 holds in %2 records meant to break it").arg(r.no).arg(n)));
    }
    // Rule 10 binds only levels below 4; rules over park fields only level 8.
    QCOMPARE(countWhere(db, QStringLiteral("c901 BETWEEN 100100 AND 100103 AND c904 >= 4")), 0);
    // Checks the batch of rule 113 at codes 101130 to 101133.
    QCOMPARE(countWhere(db, QStringLiteral("c901 BETWEEN 101130 AND 101133 AND c904 <> 8")), 0);

    verifyLevelRestrictions(db);
}

void TestSynth::sameSeedSameData()
{
    QTemporaryDir dir;
    Options o;
    o.count = 300;
    o.seed = 5;
    o.failShare = 0.2;
    QStringList runs[3];
    for (int i = 0; i < 3; ++i) {
        // Each run gets its own database file in the shared temporary directory.
        Database db = Database::open(tq::test::newSurveyDatabase(dir, QStringLiteral("run%1.db").arg(i)));
        // This overrides the seed set above: runs 0 and 1 use 5 and must match exactly, while run
        // 2 uses 6 and must differ.
        o.seed = i < 2 ? 5 : 6;
        QCOMPARE(run(db, o).written, 300);
        runs[i] = dump(db);
    }
    QCOMPARE(runs[0].size(), 300);
    QCOMPARE(runs[1], runs[0]);
    QVERIFY(runs[2] != runs[0]);
}

void TestSynth::levelRulesReadAsInTheEditor_data()
{
    QTest::addColumn<QString>("rule");
    // Covers spellings the rule parser must take: lists with commas or blanks, an unclosed list,
    // comparison operators with or without spaces, padding, a number too large for 32 bits, a bare
    // number and an unknown operator.
    QTest::newRow("list") << "in [7,8]";
    QTest::newRow("list with blanks") << "in [ 1 2 3 ]";
    QTest::newRow("list left open") << "in [3,9";
    QTest::newRow("at least") << ">=4";
    QTest::newRow("all but one") << "<>10";
    QTest::newRow("below, spaced") << "< 3";
    QTest::newRow("equal") << "=8";
    QTest::newRow("padded") << "  >5  ";
    QTest::newRow("number past 32 bits") << "<99999999999";
    QTest::newRow("no operator") << "8";
    QTest::newRow("unknown operator") << "=>8";
}

// A field given a level rule holds values in the generated records exactly
// where the record editor, reading the same rule, opens its box: the editor's
// level and gate checks clear nothing in any record, and at every level the
// rule admits the field is set.
void TestSynth::levelRulesReadAsInTheEditor()
{
    QFETCH(QString, rule);
    QTemporaryDir dir;
    Database db = Database::open(tq::test::newSurveyDatabase(dir));
    // Training funds: tied by no consistency rule, and never 0 where they apply.
    db.exec(QStringLiteral("UPDATE dt_fieldlist SET Rule = ? WHERE FieldName = 'p006'"), {rule});
    Options o;
    o.count = 300;
    o.seed = 9;
    QCOMPARE(run(db, o).written, 300);

    // Built after generation, so the catalogue the editor binds already carries the replaced rule.
    tq::entry::RecordValues values = editorValues(db);
    QSet<int> levels, levelsSet;
    tq::db::Statement st = db.prepare(QStringLiteral("SELECT * FROM dt_data ORDER BY c901"));
    while (st.step()) {
        QHash<QString, QVariant> row;
        for (int c = 0; c < st.columnCount(); ++c)
            row.insert(st.columnName(c).toLower(), st.value(c));
        values.loadRow(row);
        const tq::entry::SurveyRecordStore::Values before = values.columns();
        // The column values are taken before and after the editor's level and gate checks. Any
        // difference means the editor would clear a value the generator wrote.
        values.applyRules();
        const tq::entry::SurveyRecordStore::Values after = values.columns();
        QCOMPARE(after.size(), before.size());
        for (qsizetype i = 0; i < before.size(); ++i)
            QVERIFY2(after[i] == before[i], qPrintable(QStringLiteral("record %1: the editor clears %2 (%3)")
                                                           .arg(row.value(QStringLiteral("c901")).toString(),
                                                                before[i].first, before[i].second.toString())));
        // Collects every level that occurs, and separately the levels where p006 is non-zero.
        const int level = row.value(QStringLiteral("c904")).toInt();
        levels.insert(level);
        if (row.value(QStringLiteral("p006")).toLongLong() != 0)
            levelsSet.insert(level);
    }
    // Trimmed as surveyFields trims. Only the levels that occur among the 300 records are checked
    // against the rule.
    const tq::entry::LevelRule parsed = tq::entry::LevelRule::parse(rule.trimmed());
    for (int level : std::as_const(levels)) {
        if (parsed.holds(level))
            QVERIFY2(levelsSet.contains(level), qPrintable(QStringLiteral("p006 never set at level %1").arg(level)));
    }
}

void TestSynth::rejectsBadRequests_data()
{
    QTest::addColumn<int>("present"); // records written beforehand, from the same first code
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("firstCode");
    QTest::addColumn<double>("failShare");
    QTest::addColumn<QList<int>>("failRules");

    // 124 is past the last of the 123 rules.
    QTest::newRow("unknown rule") << 0 << 10 << 1 << 0.5 << QList<int>{2, 124};
    QTest::newRow("rule 0") << 0 << 10 << 1 << 0.5 << QList<int>{0};
    // 20 codes from 9999990 would run past 9999999.
    QTest::newRow("codes past seven digits") << 0 << 20 << 9999990 << 0.0 << QList<int>{};
    QTest::newRow("code 0") << 0 << 5 << 0 << 0.0 << QList<int>{};
    QTest::newRow("share above 1") << 0 << 10 << 1 << 1.5 << QList<int>{};
    QTest::newRow("negative share") << 0 << 10 << 1 << -0.1 << QList<int>{};
    QTest::newRow("negative count") << 0 << -1 << 1 << 0.0 << QList<int>{};
    // The first run writes 10 records from code 1, and the second asks for 20 starting at the same
    // code.
    QTest::newRow("codes taken") << 10 << 20 << 1 << 0.0 << QList<int>{};
}

// A refused request writes nothing: not even the records before the clash.
void TestSynth::rejectsBadRequests()
{
    QFETCH(int, present);
    QFETCH(int, count);
    QFETCH(int, firstCode);
    QFETCH(double, failShare);
    QFETCH(QList<int>, failRules);

    QTemporaryDir dir;
    Database db = Database::open(tq::test::newSurveyDatabase(dir));
    Options o;
    o.firstCode = 1;
    // The first run writes `present` records from code 1. With present 0 it writes nothing.
    o.count = present;
    QCOMPARE(run(db, o).written, present);

    o.count = count;
    o.firstCode = firstCode;
    o.failShare = failShare;
    o.failRules = failRules;
    // Called directly instead of through run, so the exception reaches the check instead of
    // failing the test.
    QVERIFY_THROWS_EXCEPTION(std::exception, tq::synth::generate(db, o, rulesFile()));
    // The record count must still equal `present`, and no transaction may be left open.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM dt_data")).toInt(), present);
    QVERIFY(!db.inTransaction());
}

QTEST_GUILESS_MAIN(TestSynth)
#include "tst_synth.moc"
