/*
 * Tests whole-file import of county reports into a city database when record codes clash.
 * ScriptedChooser answers the clash review per file and records what it was offered. Each test
 * builds small survey databases through database(), exports them with report(), and imports them
 * through WholeFileImport. It then compares the stored rows, the batch outcome counts, the import
 * log and the change-report workbook. m_serial numbers every created file so that no test reuses a
 * path. A final test checks FileCompare's code-by-code comparison and its four-sheet workbook.
 */
#include "Fixtures.h"
#include "ScriptedInteraction.h"
#include "app/AppPaths.h"
#include "app/Session.h"
#include "automation/Workbook.h"
#include "automation/Worksheet.h"
#include "db/Database.h"
#include "exchange/ChangeReport.h"
#include "exchange/ClashReview.h"
#include "exchange/FileCompare.h"
#include "exchange/ImportLog.h"
#include "exchange/ReportExport.h"
#include "exchange/WholeFileImport.h"

#include <QtTest>

using namespace tq;
using exchange::ChangedRecord;
using exchange::ImportLog;
using exchange::WholeFileImport;

namespace {

// Answers the review with fixed codes (or a refusal) and keeps what it was shown.
// Answers the review file by file (the last answer for the rest) and keeps
// what it was shown.
class ScriptedChooser : public exchange::ClashChooser {
public:
    // At least one answer must be supplied, because choose() always reads the list.
    explicit ScriptedChooser(QList<std::optional<QSet<qint64>>> answers) : m_answers(std::move(answers)) {}
    std::optional<QSet<qint64>> choose(const QString &path, const QList<ChangedRecord> &records) override
    {
        paths << path;
        shown << records;
        // Answers are consumed one per call while more than one remains. The last answer then
        // repeats for every later file.
        return m_answers.size() > 1 ? m_answers.takeFirst() : m_answers.first();
    }
    QStringList paths;
    QList<QList<ChangedRecord>> shown;

private:
    QList<std::optional<QSet<qint64>>> m_answers;
};

QStringList rowsOf(db::Database &db)
{
    QStringList rows;
    // Rows come out as code, name, z001, b030 and state joined by '|', in code order. The expected
    // rows show a cleared b030 as an empty cell.
    db::Statement st =
        db.prepare(QStringLiteral("SELECT c901, c902, z001, b030, RecordState FROM dt_data ORDER BY c901"));
    while (st.step())
        rows << QStringList{st.textValue(0), st.textValue(1), st.textValue(2), st.textValue(3), st.textValue(4)}.join(
            u'|');
    return rows;
}

// A review as "code:identical:field,field" per record.
QStringList described(const QList<ChangedRecord> &records)
{
    QStringList lines;
    for (const ChangedRecord &r : records) {
        QStringList fields;
        for (const exchange::FieldChange &f : r.fields)
            fields << f.field;
        // Each entry also appends the record's name before and after, joined by '>'. For example,
        // "2:differs:c902,z001:单位2>单位二".
        lines << QStringLiteral("%1:%2:%3:%4>%5")
                     .arg(r.code)
                     .arg(r.identical() ? QStringLiteral("same") : QStringLiteral("differs"))
                     .arg(fields.join(u','), r.nameBefore, r.nameAfter);
    }
    return lines;
}

} // namespace

class TestClash : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_serial = 0;

    // A survey database with one record per code, RecordState `state`.
    QString database(const QString &label, const QList<int> &codes, int state)
    {
        // The incremented serial gives each database its own file name.
        const QString path = test::newSurveyDatabase(m_dir, QStringLiteral("db%1.mdb").arg(++m_serial));
        db::Database db = db::Database::open(path);
        db.exec(QStringLiteral("UPDATE ct_label SET db_name = ?"), {label});
        for (const int code : codes)
            db.exec(QStringLiteral("INSERT INTO dt_data (c901, c902, c903, c904, c905, z001, b030, stats, RecordState) "
                                   "VALUES (?, ?, 110101, 5, '张三', ?, ?, 'ABCDEF01', ?)"),
                    {code, QStringLiteral("单位%1").arg(code), code * 3, code * 7, state});
        return path;
    }

    QString report(const QString &path, const QString &label)
    {
        Session s;
        s.openDatabase(path);
        test::ScriptedInteraction ui;
        const QString target = m_dir.filePath(QStringLiteral("report%1.mdb").arg(++m_serial));
        exchange::ReportExport(s, ui).write(target, label);
        return target;
    }

    // The county's corrected report: record 1 as before (its check state and
    // statistics apart), 2 renamed with another z001, 3 with another b030, 4 new.
    QString corrected()
    {
        // Records are stored with state 1. The expected rows show imported records at state 2.
        const QString county = database(QStringLiteral("甲"), {1, 2, 3, 4}, 1);
        db::Database db = db::Database::open(county);
        // Only the statistics column changes, so the review still shows record 1 as identical.
        db.exec(QStringLiteral("UPDATE dt_data SET stats = 'other' WHERE c901 = 1"));
        db.exec(QStringLiteral("UPDATE dt_data SET c902 = '单位二', z001 = 60 WHERE c901 = 2"));
        // A cleared b030 must appear as a change from 21 to empty.
        db.exec(QStringLiteral("UPDATE dt_data SET b030 = NULL WHERE c901 = 3"));
        return report(county, QStringLiteral("甲县"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        AppPaths::setProgramDir(test::binDir());
    }

    void reviewChoices_data()
    {
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<QList<qint64>>("take");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("replaced");
        QTest::addColumn<QStringList>("changes");

        // The city's own records, still at state 0.
        const QString one = QStringLiteral("1|单位1|3|7|0"), two = QStringLiteral("2|单位2|6|14|0"),
                      three = QStringLiteral("3|单位3|9|21|0");
        // Sent as checked, checked again here and failing.
        const QString twoNew = QStringLiteral("2|单位二|60|14|2"), threeNew = QStringLiteral("3|单位3|9||2"),
                      four = QStringLiteral("4|单位4|12|28|2");
        // Change-report rows are seven cells: code, name after, table, field, field label, old
        // value and new value.
        const QString twoName = QStringLiteral("2|单位二|封面|c902|本级工会名称|单位2|单位二");
        const QString twoZ = QStringLiteral("2|单位二|表一 工会组织建设状况|z001|本级工会专职工会干部(人)|6|60");
        const QString threeB = QStringLiteral("3|单位3|表五 工会法律工作|b030|职业培训经费投入(万元)|21|");
        // A refusal leaves the city untouched. Even the new record 4 is not added.
        QTest::newRow("refuse the file") << true << QList<qint64>{} << QStringList{one, two, three} << 0
                                         << QStringList{};
        // An empty choice keeps every clashing record, yet the new record 4 still lands.
        QTest::newRow("keep all") << false << QList<qint64>{} << QStringList{one, two, three, four} << 0
                                  << QStringList{};
        // All three codes are chosen, but only two are replaced, because identical record 1 is
        // never rewritten.
        QTest::newRow("take all") << false << QList<qint64>{1, 2, 3} << QStringList{one, twoNew, threeNew, four} << 2
                                  << QStringList{twoName, twoZ, threeB};
        QTest::newRow("mixed") << false << QList<qint64>{3} << QStringList{one, two, threeNew, four} << 1
                               << QStringList{threeB};
    }

    // The review shows every clashing record, identical ones marked; what is
    // chosen lands in one go, identical records are never rewritten, and the
    // change report lists each replaced field.
    void reviewChoices()
    {
        QFETCH(bool, refuse);
        QFETCH(QList<qint64>, take);
        QFETCH(QStringList, rows);
        QFETCH(int, replaced);
        QFETCH(QStringList, changes);

        const QString file = corrected();
        Session s;
        s.openDatabase(database(QStringLiteral("市"), {1, 2, 3}, 0));
        const QString folder = m_dir.filePath(QStringLiteral("review%1").arg(++m_serial));
        QDir().mkpath(folder);
        test::ScriptedInteraction ui;
        // nullopt stands for refusing the whole file. Otherwise the chosen codes become the set to
        // take.
        ScriptedChooser chooser({refuse ? std::nullopt : std::optional(QSet<qint64>(take.begin(), take.end()))});
        WholeFileImport import(s, folder, ui);
        import.setClashChooser(&chooser);
        WholeFileImport::BatchOutcome outcome;
        import.importFiles({file}, outcome);

        QCOMPARE(chooser.paths, QStringList{file});
        // All three clashing codes are offered, including record 1, which is marked identical.
        QCOMPARE(described(chooser.shown.value(0)),
                 (QStringList{QStringLiteral("1:same::单位1>单位1"), QStringLiteral("2:differs:c902,z001:单位2>单位二"),
                              QStringLiteral("3:differs:b030:单位3>单位3")}));
        QCOMPARE(rowsOf(s.db()), rows);
        QCOMPARE(outcome.imported, refuse ? QStringList() : QStringList{file});
        QCOMPARE(outcome.conflicting, refuse ? QStringList{file} : QStringList());
        // Only record 4 is new, so one record is added when the file is accepted.
        QCOMPARE(outcome.records, refuse ? 0 : 1);
        QCOMPARE(outcome.replaced, replaced);
        // Of the three clashes, each one not replaced counts as kept, identical record 1 included.
        QCOMPARE(outcome.kept, refuse ? 0 : 3 - replaced);

        const QList<ImportLog::Entry> log = ImportLog::latest(s.db(), 5);
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.first().result, refuse ? ImportLog::refusedForClashes() : ImportLog::imported());
        QCOMPARE(log.first().replaced, replaced);

        const QString path = exchange::ChangeReport::newPath(folder);
        // write returns the number of change rows it wrote, one per replaced field.
        QCOMPARE(exchange::ChangeReport::write(s.db(), outcome.changes, path), qint64(changes.size()));
        auto book = automation::Workbook::open(path);
        automation::Worksheet &sheet = book->sheet(1);
        QCOMPARE(sheet.text(1, 6), QStringLiteral("原值"));
        QStringList got;
        // Data rows start below the header row. Column 8 of each row names the source file in
        // native separators.
        for (int r = 2; r <= sheet.lastRow(); ++r) {
            QStringList cells;
            for (int c = 1; c <= 7; ++c)
                cells << sheet.text(r, c);
            got << cells.join(u'|');
            QCOMPARE(sheet.text(r, 8), QDir::toNativeSeparators(file));
        }
        QCOMPARE(got, changes);
        // A second report never overwrites the first.
        QVERIFY(exchange::ChangeReport::newPath(folder) != path);
    }

    // Files of one batch land one by one: a code in two of them meets the
    // first file's record as a clash, and each file is settled on its own.
    void batchSettlesEachFileOnItsOwn()
    {
        // The first file adds codes 50 and 51. The second repeats 50 under a new name and adds 52.
        const QString first = report(database(QStringLiteral("甲"), {50, 51}, 1), QStringLiteral("甲县"));
        const QString second = [&] {
            const QString county = database(QStringLiteral("乙"), {50, 52}, 1);
            db::Database::open(county).exec(QStringLiteral("UPDATE dt_data SET c902 = '乙的50'"));
            return report(county, QStringLiteral("乙县"));
        }();
        Session s;
        s.openDatabase(database(QStringLiteral("市"), {}, 0));
        test::ScriptedInteraction ui;
        // The Replace policy takes every clash without asking.
        exchange::ClashPolicy replace(exchange::ClashPolicy::Replace);
        WholeFileImport import(s, m_dir.path(), ui);
        import.setClashChooser(&replace);
        WholeFileImport::BatchOutcome outcome;
        import.importFiles({first, second}, outcome);
        QCOMPARE(outcome.imported, (QStringList{first, second}));
        // Three records are added (50, 51 and 52). Code 50 from the second file replaces the one
        // the first file just added, which gives the single replacement and change entry.
        QCOMPARE(outcome.records, 3);
        QCOMPARE(outcome.replaced, 1);
        QCOMPARE(outcome.changes.size(), 1);
        QCOMPARE(outcome.changes.first().file, second);
        QCOMPARE(s.db()
                     .scalar(QStringLiteral("SELECT group_concat(c902, ',') FROM (SELECT c902 FROM dt_data "
                                            "ORDER BY c901)"))
                     .toString(),
                 QStringLiteral("乙的50,单位51,乙的50"));
    }

    // A batch where one file's clashes are taken and the next file refused:
    // the conflict report and the change report are both shown.
    void batchWithTakenAndRefusedFiles()
    {
        const QString taken = corrected();
        const QString refused = report(database(QStringLiteral("乙"), {2, 70}, 1), QStringLiteral("乙县"));
        Session s;
        s.openDatabase(database(QStringLiteral("市"), {1, 2, 3}, 0));
        const QString folder = m_dir.filePath(QStringLiteral("mixed-batch"));
        QDir().mkpath(folder);
        test::ScriptedInteraction ui;
        // The first file takes codes 2 and 3. The nullopt answer refuses the second file, which
        // clashes on code 2.
        ScriptedChooser chooser({QSet<qint64>{2, 3}, std::nullopt});
        WholeFileImport import(s, folder, ui);
        import.setClashChooser(&chooser);
        const WholeFileImport::BatchOutcome outcome = import.MultiImport({taken, refused});
        QCOMPARE(chooser.paths, (QStringList{taken, refused}));
        QCOMPARE(outcome.imported, QStringList{taken});
        QCOMPARE(outcome.conflicting, QStringList{refused});
        // The change report (xlsx) is shown first, then the conflict report.
        QCOMPARE(ui.viewed.size(), 2);
        QVERIFY(ui.viewed.at(0).endsWith(QStringLiteral(".xlsx")));
        QCOMPARE(ui.viewed.at(1), outcome.report);
        QCOMPARE(ui.messages, QStringList{WholeFileImport::failureMessage(outcome.report) +
                                          exchange::ChangeReport::note(1, 2, 1, ui.viewed.at(0))});
        // The city's three records plus record 4 from the taken file. Record 70 from the refused
        // file is not added.
        QCOMPARE(s.db().scalar(QStringLiteral("SELECT count(*) FROM dt_data")).toInt(), 4);
    }

    // Every import is logged, refused ones with why; a file without the log
    // table reads as one without entries.
    void logAfterTwoImports()
    {
        const QString file = report(database(QStringLiteral("甲"), {60, 61}, 1), QStringLiteral("甲县"));
        Session s;
        s.openDatabase(database(QStringLiteral("市"), {}, 0));
        // Before any import the log table is absent, and latest() reads it as empty.
        QVERIFY(ImportLog::latest(s.db(), 10).isEmpty());
        QVERIFY(!s.db().hasTable(ImportLog::table()));
        test::ScriptedInteraction ui;
        WholeFileImport import(s, m_dir.path(), ui);
        WholeFileImport::BatchOutcome outcome;
        import.importFiles({file}, outcome);
        import.importFiles({file}, outcome);
        const QList<ImportLog::Entry> log = ImportLog::latest(s.db(), 10);
        QCOMPARE(log.size(), 2);
        // Entries come newest first, so the refused second import is at index 0.
        QCOMPARE(log.at(0).result, ImportLog::refusedForClashes());
        QCOMPARE(log.at(0).why, ImportLog::clashes(2));
        QCOMPARE(log.at(0).added, 0);
        QCOMPARE(log.at(1).result, ImportLog::imported());
        QCOMPARE(log.at(1).added, 2);
        QCOMPARE(log.at(1).why, QString());
        for (const ImportLog::Entry &e : log) {
            QCOMPARE(e.file, QDir::toNativeSeparators(file));
            QCOMPARE(e.label, QStringLiteral("甲县"));
            QVERIFY(QDateTime::fromString(e.at, Qt::ISODate).isValid());
        }
        // The count argument caps the number of entries returned.
        QCOMPARE(ImportLog::latest(s.db(), 1).size(), 1);
    }

    void compareFiles_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("expected");
        // RecordState differs between the two files (1 and 0), yet all three records count as
        // equal.
        QTest::newRow("equal, check state apart") << "state"
                                                  << "||||3";
        QTest::newRow("one side only") << "sides"
                                       << "1|4|||2";
        // A field cleared to NULL is shown as "(null)" on the after side.
        QTest::newRow("changed fields") << "changed"
                                        << "|||2:c902=单位2>乙,z001=6>(null);3:b030=21>22|1";
        QTest::newRow("a report against its database") << "report"
                                                       << "||||3";
    }

    // Two files by code: only in the first, only in the second, changed
    // fields old and new; a report file reads as its records.
    void compareFiles()
    {
        QFETCH(QString, how);
        QFETCH(QString, expected);
        const QString first = database(QStringLiteral("甲"), {1, 2, 3}, 1);
        // The "sides" case shifts the second file to codes 2 to 4, so code 1 is only in the first
        // and code 4 only in the second.
        QString second = database(QStringLiteral("乙"),
                                  how == QLatin1String("sides") ? QList<int>{2, 3, 4} : QList<int>{1, 2, 3}, 0);
        if (how == QLatin1String("changed")) {
            db::Database db = db::Database::open(second);
            db.exec(QStringLiteral("UPDATE dt_data SET c902 = '乙', z001 = NULL WHERE c901 = 2"));
            db.exec(QStringLiteral("UPDATE dt_data SET b030 = 22 WHERE c901 = 3"));
        }
        if (how == QLatin1String("report"))
            second = report(first, QStringLiteral("甲县"));
        const exchange::FileCompare::Result r = exchange::FileCompare::compare(first, second);
        QStringList got;
        const auto codes = [](const QList<exchange::FileCompare::Record> &list) {
            QStringList c;
            for (const auto &x : list)
                c << QString::number(x.code);
            return c.join(u',');
        };
        got << codes(r.onlyFirst) << codes(r.onlySecond);
        QStringList changed;
        for (const ChangedRecord &c : r.changed) {
            QStringList fields;
            for (const exchange::FieldChange &f : c.fields)
                fields << f.field + u'=' + (f.before.isNull() ? QStringLiteral("(null)") : f.before.toString()) + u'>' +
                              (f.after.isNull() ? QStringLiteral("(null)") : f.after.toString());
            changed << QString::number(c.code) + u':' + fields.join(u',');
        }
        // The empty entry produces the empty column between the code lists and the changes.
        got << QString() << changed.join(u';') << QString::number(r.equal);
        // "onlyFirst|onlySecond||changed|equal"
        QCOMPARE(got.join(u'|'), expected);
        // same() must hold exactly when nothing is one-sided or changed.
        QCOMPARE(r.same(), expected.startsWith(QLatin1String("||||")));

        const QString out = m_dir.filePath(QStringLiteral("compare%1.xlsx").arg(++m_serial));
        exchange::FileCompare::write(r, first, second, out);
        auto book = automation::Workbook::open(out);
        QCOMPARE(book->sheetCount(), 4);
        QCOMPARE(book->sheet(1).text(2, 3), r.summary());
        // Each list sheet has one header row plus one row per record.
        QCOMPARE(book->sheet(2).lastRow(), 1 + int(r.onlyFirst.size()));
        QCOMPARE(book->sheet(3).lastRow(), 1 + int(r.onlySecond.size()));
        int fields = 0;
        for (const ChangedRecord &c : r.changed)
            fields += int(c.fields.size());
        // The changes sheet has one row per changed field, not per record.
        QCOMPARE(book->sheet(4).lastRow(), 1 + fields);
    }
};

QTEST_GUILESS_MAIN(TestClash)
#include "tst_clash.moc"
