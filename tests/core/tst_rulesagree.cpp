/*
 * Runs each record of a generated data set through two rule checkers and requires both to report
 * the same failures. RecordBoxes gives the on-screen PageRules one row of a ResultSet as if it
 * were the entry window's boxes, and Findings collects what those rules report. The batch side,
 * RuleCatalogue::CheckRecordRules, gets the same row as a RuleValues array and reports through a
 * callback. Both sides write each finding as rule|explanation and are sorted before comparing, so
 * only the set of findings matters, not the order in which they arrive.
 */
#include "Fixtures.h"
#include "ScriptedInteraction.h"
#include "SyntheticGenerator.h"
#include "db/Database.h"
#include "db/FieldHints.h"
#include "db/ResultSet.h"
#include "logic/ExplanationRenderer.h"
#include "logic/PageRules.h"
#include "logic/RuleCatalogue.h"

#include <QtTest>

using namespace tq;
using namespace tq::logic;

namespace {

// The boxes of the entry window, filled from one stored record.
class RecordBoxes : public BoxValues {
public:
    // Columns named c902, c905, c906 and stats count as text. A name missing from the results adds
    // -1 to the set, which never matters because boxKind answers Missing first for it.
    explicit RecordBoxes(const db::ResultSet &rows) : m_rows(rows)
    {
        for (const char *text : {"c902", "c905", "c906", "stats"})
            m_textColumns.insert(m_rows.columnIndex(QString::fromLatin1(text)));
    }
    Kind boxKind(const QString &name) const override
    {
        const int c = m_rows.columnIndex(name);
        if (c < 0)
            return Kind::Missing;
        return m_textColumns.contains(c) ? Kind::Other : Kind::Numeric;
    }
    // Reads from whichever record row points at, so the caller sets row before each check.
    qint64 boxValue(const QString &name) const override { return m_rows.intValue(row, m_rows.columnIndex(name)); }
    int row = 0; // the record on screen

private:
    const db::ResultSet &m_rows;
    QSet<int> m_textColumns;
};

// Stores each finding as rule|explanation, the same form the batch callback builds. ShowList does
// nothing, so no list is ever displayed.
class Findings : public ErrorList {
public:
    QStringList found;
    void ClearList() override { found.clear(); }
    void AddMessage(const QString &rule, const QString &explanation, int, const QString &) override
    {
        found << rule + QLatin1Char('|') + explanation;
    }
    bool IsListEmpty() const override { return found.isEmpty(); }
    void ShowList() override {}
};

} // namespace

// The on-screen rules of the default database and the compiled catalogue of
// the batch check come from the same rule list; on any record they must find
// the same failures.
class TestRulesAgree : public QObject {
    Q_OBJECT

private slots:
    void onScreenAndBatchRulesAgree()
    {
        QTemporaryDir dir;
        // The rules as shipped: a copy of the default database the build put beside the program.
        const QString copy = dir.filePath(QStringLiteral("default.mdb"));
        // The copy is made writable because the generator inserts records into it.
        QVERIFY(QFile::copy(test::builtDefaultDatabase(), copy));
        QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        db::Database db = db::Database::open(copy);
        // The stored rule table and the compiled catalogue must hold the same number of rules
        // before their results can be compared.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM dt_logic")).toInt(),
                 int(RuleCatalogue::rules().size()));
        const QString rulesFile = QDir(test::dataDir()).filePath(QStringLiteral("logic_rules.tsv"));
        {
            // 1500 records meant to pass every rule, with codes starting at 100001.
            synth::Options valid;
            valid.count = 1500;
            valid.seed = 11;
            valid.firstCode = 100001;
            synth::generate(db, valid, rulesFile);
        }
        const int ruleCount = int(RuleCatalogue::rules().size());
        // For each rule number from 1 to ruleCount, 12 records break that rule alone. Seed and
        // first code depend on the number: rule 3 gets seed 1003 and codes from 200300, clear of
        // the valid block.
        for (int no = 1; no <= ruleCount; ++no) {
            synth::Options broken;
            broken.count = 12;
            broken.seed = quint32(1000 + no);
            broken.firstCode = 200000 + no * 100;
            broken.failShare = 1.0;
            broken.failRules = {no};
            synth::generate(db, broken, rulesFile);
        }

        db::ResultSet rows = db::ResultSet::run(db, QStringLiteral("SELECT * FROM dt_data ORDER BY c901"));
        // The generator must have stored every record asked for: 1500 plus 12 per rule.
        QCOMPARE(rows.rowCount(), 1500 + 12 * ruleCount);

        db::FieldHints hints;
        test::ScriptedInteraction ui;
        RecordBoxes boxes(rows);
        Findings onScreen;
        PageRules pageRules(db, hints, boxes, onScreen, ui);
        ExplanationRenderer renderer(db, hints, &ui);
        // Column positions of the rule fields, looked up once for the whole loop.
        std::array<int, rulefield::Count> fieldColumns{};
        for (int f = 0; f < rulefield::Count; ++f)
            fieldColumns[std::size_t(f)] = rows.requireColumn(QString::fromLatin1(rulefield::kNames[f]));

        QStringList disagreements;
        int withFindings = 0;
        for (int r = 0; r < rows.rowCount(); ++r) {
            boxes.row = r;
            // onScreen is read straight after this call, so the comparison relies on it holding
            // only this record's findings.
            pageRules.CheckAllPages();

            RuleValues values;
            for (int f = 0; f < rulefield::Count; ++f)
                values[f] = rows.intValue(r, fieldColumns[std::size_t(f)]);
            QStringList batch;
            const bool clean =
                RuleCatalogue::CheckRecordRules(values, renderer, [&](const QString &rule, const QString &explanation) {
                    batch << rule + '|' + explanation;
                });

            QStringList screen = onScreen.found;
            screen.sort();
            batch.sort();
            // The returned flag must agree with whether any finding was reported.
            QCOMPARE(clean, batch.isEmpty());
            if (!screen.isEmpty())
                ++withFindings;
            // Only the first ten disagreements are kept for the failure message.
            if (screen != batch && disagreements.size() < 10)
                disagreements << QStringLiteral("c901 %1: on screen [%2], batch [%3]")
                                     .arg(rows.intValue(r, QStringLiteral("c901")))
                                     .arg(screen.join(QStringLiteral("; ")), batch.join(QStringLiteral("; ")));
        }
        QVERIFY2(disagreements.isEmpty(), qPrintable(disagreements.join(QLatin1Char('\n'))));
        // Checking must not have shown the user any message.
        QVERIFY2(ui.messages.isEmpty(), qPrintable(ui.messages.join(QLatin1Char('\n'))));
        // Every broken record was caught, and no valid one.
        QCOMPARE(withFindings, 12 * ruleCount);
    }
};

QTEST_GUILESS_MAIN(TestRulesAgree)
#include "tst_rulesagree.moc"
