/*
 * Drives the command-line tool's check, report, import, compare and info commands in-process
 * through cli::run, asserting on exit codes, printed lines and the databases and files left
 * behind. Across these tests, 0 means success, 1 means the data was refused or clashed, and 2
 * means bad arguments or unusable files. All tests share one temporary directory. correctedReports
 * builds one county report and a corrected copy of it on first use and caches both for the clash
 * and compare tests. records flattens a database to text so that whole databases can be compared
 * value by value.
 */
#include "CliMain.h"
#include "Fixtures.h"
#include "SyntheticGenerator.h"
#include "app/AppPaths.h"
#include "automation/Workbook.h"
#include "automation/Worksheet.h"
#include "db/Database.h"
#include "exchange/ReportHeader.h"

#include <QStringDecoder>
#include <QtTest>

using namespace tq;

namespace {

// Both buffers are cleared, so assertions see only this command's output. The streams are
// destroyed when run returns, which flushes anything they still buffer into out and err.
int run(const QStringList &args, QString &out, QString &err)
{
    out.clear();
    err.clear();
    QTextStream o(&out), e(&err);
    return cli::run(args, o, e);
}

QString lastLine(const QString &text)
{
    // trimmed drops the final newline before splitting, so "a\nb\n" yields "b". Commands print
    // their result path or summary last.
    return text.trimmed().split(u'\n').last();
}

// Every record, each value with its column and storage class, in code order.
QStringList records(const QString &path)
{
    db::Database db = db::Database::open(path);
    QStringList rows;
    db::Statement st = db.prepare(QStringLiteral("SELECT * FROM dt_data ORDER BY c901"));
    while (st.step()) {
        QStringList cells;
        for (int c = 0; c < st.columnCount(); ++c)
            cells << st.columnName(c) + u'=' + st.value(c).toString() + u':' + QString::number(st.columnType(c));
        rows << cells.join(u' ');
    }
    return rows;
}

} // namespace

class TestExchangeCli : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // The first code is also the seed, so each county is reproducible. The counties use disjoint
    // code ranges: 100001, 200001 and 300001 onward.
    QString county(const QString &name, int firstCode, int count)
    {
        const QString path = test::newSurveyDatabase(m_dir, name + QStringLiteral(".mdb"));
        db::Database db = db::Database::open(path);
        synth::Options o;
        o.count = count;
        o.firstCode = firstCode;
        o.seed = quint32(firstCode);
        o.markStates = false; // entered, not yet checked
        synth::generate(db, o, QDir(test::dataDir()).filePath(QStringLiteral("logic_rules.tsv")));
        return path;
    }

    // A county's report and the same report corrected in three names.
    QString m_first, m_corrected, m_countyRecords, m_correctedRecords;
    // Runs once; later calls return early because m_corrected is set. check must pass before
    // report accepts the data. Both snapshots are taken from the county itself. The UPDATE appends
    // a suffix to c902 in exactly three of the 40 records, so the two reports differ in three
    // records and three fields.
    void correctedReports()
    {
        if (!m_corrected.isEmpty())
            return;
        QString out, err;
        const QString c = county(QStringLiteral("county-c"), 300001, 40);
        const QString folder = m_dir.filePath(QStringLiteral("clash-reports"));
        QCOMPARE(run({"check", "--db", c, "--all", "--report-folder", folder}, out, err), 0);
        m_first = m_dir.filePath(QStringLiteral("county-c-report.mdb"));
        QCOMPARE(run({"report", "--db", c, "--label", "丙县", "--out", m_first}, out, err), 0);
        m_countyRecords = records(c).join(u'\n');
        db::Database::open(c).exec(
            QStringLiteral("UPDATE dt_data SET c902 = c902 || '（更正）' WHERE c901 IN (300002, 300005, 300009)"));
        m_corrected = m_dir.filePath(QStringLiteral("county-c-corrected.mdb"));
        QCOMPARE(run({"report", "--db", c, "--label", "丙县", "--out", m_corrected}, out, err), 0);
        m_correctedRecords = records(c).join(u'\n');
    }

private slots:
    // Points AppPaths at the test binaries' directory before any command runs.
    void initTestCase() { AppPaths::setProgramDir(tq::test::binDir()); }

    // A record in state 0 is refused with exit 1 and no file. The default label and a missing
    // --label are argument errors with exit 2. After the state is set to 1, the report succeeds
    // and prints its path last.
    void reportAndImportExitCodes()
    {
        QString out, err;
        const QString db = test::newSurveyDatabase(m_dir, QStringLiteral("codes.mdb"));
        db::Database::open(db).exec(
            QStringLiteral("INSERT INTO dt_data (c901, c902, RecordState) VALUES (1, '甲', 0)"));
        const QString file = m_dir.filePath(QStringLiteral("codes-report.mdb"));
        QCOMPARE(run({"report", "--db", db, "--label", "甲县", "--out", file}, out, err), 1);
        QCOMPARE(err, QStringLiteral("存在临时保存或逻辑错误的数据，不能上报!\n"));
        QVERIFY(!QFile::exists(file));
        QCOMPARE(run({"report", "--db", db, "--label", "默认数据库", "--out", file}, out, err), 2);
        QVERIFY(err.contains(QStringLiteral("必须修改默认的名称！")));
        QCOMPARE(run({"report", "--db", db, "--out", file}, out, err), 2);
        QVERIFY(err.contains(QStringLiteral("--label")));

        db::Database::open(db).exec(QStringLiteral("UPDATE dt_data SET RecordState = 1"));
        QCOMPARE(run({"report", "--db", db, "--label", "甲县", "--out", file}, out, err), 0);
        QCOMPARE(lastLine(out), file);

        const QString target = test::newSurveyDatabase(m_dir, QStringLiteral("codes-target.mdb"));
        const QString folder = m_dir.filePath(QStringLiteral("codes-reports"));
        QCOMPARE(run({"import", "--db", target, "--report-folder", folder, m_dir.filePath("absent.mdb")}, out, err), 2);
        QVERIFY(err.contains(QStringLiteral("并不存在")));
        QCOMPARE(run({"import", "--db", target, "--report-folder", folder}, out, err), 2);
        // The name ends in .mdb but the content is text, which makes import report the file as
        // damaged.
        const QString notDb = m_dir.filePath(QStringLiteral("codes-text.mdb"));
        {
            QFile f(notDb);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("plain text, no database here");
        }
        // The first file is in before the damaged second one ends the batch.
        QCOMPARE(run({"import", "--db", target, "--report-folder", folder, file, notDb}, out, err), 2);
        QVERIFY(out.contains(QStringLiteral("imported ") + file));
        QVERIFY(err.contains(QStringLiteral("损坏")));
        // Importing the same file again clashes on code 1. This exits 1, prints the clash list's
        // path in the report folder last, and leaves the target at one row.
        QCOMPARE(run({"import", "--db", target, "--report-folder", folder, file}, out, err), 1);
        QCOMPARE(lastLine(out), QDir(folder).filePath(QStringLiteral("数据导入编号冲突.txt")));
        QCOMPARE(db::Database::open(target).scalar(QStringLiteral("SELECT count(*) FROM dt_data")).toInt(), 1);
    }

    // Each row gives the --on-clash word, the expected exit code, and whether the corrected values
    // end up in the target. An unrecognised word is an argument error that leaves the first import
    // untouched.
    void onClashEachWay_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("exit");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("refuse") << "refuse" << 1 << false;
        QTest::newRow("keep") << "keep" << 0 << false;
        QTest::newRow("replace") << "replace" << 0 << true;
        QTest::newRow("unknown word") << "overwrite" << 2 << false;
    }

    // A corrected report over the first one: refused, kept or replaced, and
    // the import log that info shows.
    void onClashEachWay()
    {
        QFETCH(QString, choice);
        QFETCH(int, exit);
        QFETCH(bool, replaced);
        correctedReports();
        QString out, err;
        const QString folder = m_dir.filePath(QStringLiteral("clash-") + choice);
        const QString target = test::newSurveyDatabase(m_dir, QStringLiteral("clash-%1.mdb").arg(choice));
        // The first import into an empty target never clashes, so it adds all 40 records with exit
        // 0.
        QCOMPARE(run({"import", "--db", target, "--report-folder", folder, m_first}, out, err), 0);
        const QString changes = m_dir.filePath(QStringLiteral("clash-%1.xlsx").arg(choice));
        QCOMPARE(run({"import", "--db", target, "--report-folder", folder, "--on-clash", choice, "--changes", changes,
                      m_corrected},
                     out, err),
                 exit);
        // Unless the choice replaces records, the target must still hold exactly the county's
        // records from before the correction.
        QCOMPARE(records(target).join(u'\n'), replaced ? m_correctedRecords : m_countyRecords);
        // The changes workbook is written only when records were replaced.
        QCOMPARE(QFile::exists(changes), replaced);
        if (exit == 2) {
            QVERIFY(err.contains(QStringLiteral("--on-clash")));
            return;
        }
        if (replaced) {
            // Only the three corrected records differ, so 3 are replaced and 37 kept. In the
            // sheet, row 2 is the first change. Column 1 holds the code, column 4 the field, and
            // column 7 the new value, which is column 6 plus the suffix. lastRow 4 means one
            // header row plus three changed fields.
            QVERIFY(out.contains(QStringLiteral("replaced 3 records, kept 37\n")));
            QCOMPARE(lastLine(out), QStringLiteral("changes 3 fields: ") + changes);
            auto book = automation::Workbook::open(changes);
            QCOMPARE(book->sheet(1).text(2, 1), QStringLiteral("300002"));
            QCOMPARE(book->sheet(1).text(2, 4), QStringLiteral("c902"));
            QCOMPARE(book->sheet(1).text(2, 7), book->sheet(1).text(2, 6) + QStringLiteral("（更正）"));
            QCOMPARE(book->sheet(1).lastRow(), 4);
        }

        // info lists the latest imports newest first: the corrected file's entry, then the first
        // import with 40 added.
        QCOMPARE(run({"info", "--db", target}, out, err), 0);
        const QStringList lines = out.split(u'\n');
        const qsizetype at = lines.indexOf(QStringLiteral("latest imports:"));
        QVERIFY(at > 0);
        QVERIFY(lines.value(at + 1).contains(m_corrected));
        QVERIFY(lines.value(at + 1).contains(choice == QLatin1String("refuse") ? QStringLiteral("编号冲突")
                                                                               : QStringLiteral("已导入")));
        QVERIFY(lines.value(at + 2).contains(m_first));
        QVERIFY(lines.value(at + 2).contains(QStringLiteral("[丙县]  added 40, replaced 0, kept 0")));
    }

    // Identical files exit 0 and differing files exit 1 with the three changes listed. A missing
    // file or a missing second argument exits 2.
    void compareExitCodes()
    {
        correctedReports();
        QString out, err;
        QCOMPARE(run({"compare", m_first, m_first}, out, err), 0);
        QCOMPARE(lastLine(out), QStringLiteral("summary: 0 only in A, 0 only in B, 0 changed, 40 equal"));
        const QString xlsx = m_dir.filePath(QStringLiteral("compare.xlsx"));
        QCOMPARE(run({"compare", m_first, m_corrected, "--out", xlsx}, out, err), 1);
        QCOMPARE(lastLine(out), QStringLiteral("summary: 0 only in A, 0 only in B, 3 changed, 37 equal"));
        QVERIFY(out.contains(QStringLiteral("changed: 300002 ")));
        // A changed line ends with the new value quoted, so the suffix appears just before the
        // closing quote.
        QVERIFY(out.contains(QStringLiteral("（更正）\"\n")));
        QVERIFY(QFile::exists(xlsx));
        QCOMPARE(run({"compare", m_first, m_dir.filePath("absent.mdb")}, out, err), 2);
        QCOMPARE(run({"compare", m_first}, out, err), 2);
    }

    // Two counties report to their prefecture, which reports to the province:
    // every record arrives once, with every value as it was entered.
    void theRoadOfARecord()
    {
        QString out, err;
        const QString folder = m_dir.filePath(QStringLiteral("road-reports"));
        // 150 and 120 records with non-overlapping codes give the 270 the prefecture must add.
        const QString a = county(QStringLiteral("county-a"), 100001, 150);
        const QString b = county(QStringLiteral("county-b"), 200001, 120);
        QStringList reports;
        for (const QString &c : {a, b}) {
            const QString file = c.chopped(4) + QStringLiteral("-report.mdb");
            // Synthetic records start unchecked, so the first report attempt is refused.
            QCOMPARE(run({"report", "--db", c, "--label", "县", "--out", file}, out, err), 1); // not checked yet
            QCOMPARE(run({"check", "--db", c, "--all", "--report-folder", folder}, out, err), 0);
            QCOMPARE(run({"report", "--db", c, "--label", QFileInfo(c).baseName(), "--out", file}, out, err), 0);
            // Only the first 16 bytes are read. If the file cannot be opened, an empty array is
            // passed to the header check.
            QVERIFY(exchange::ReportHeader::isTransformed([&] {
                QFile f(file);
                return f.open(QIODevice::ReadOnly) ? f.read(16) : QByteArray();
            }()));
            reports << file;
        }

        const QString prefecture = test::newSurveyDatabase(m_dir, QStringLiteral("prefecture.mdb"));
        QCOMPARE(run({"import", "--db", prefecture, "--report-folder", folder, reports[0], reports[1]}, out, err), 0);
        QVERIFY(out.contains(QStringLiteral("added 270 records")));
        QCOMPARE(run({"check", "--db", prefecture, "--all", "--report-folder", folder}, out, err), 0);
        const QString up = m_dir.filePath(QStringLiteral("prefecture-report.mdb"));
        QCOMPARE(run({"report", "--db", prefecture, "--label", "市总工会", "--out", up}, out, err), 0);

        const QString province = test::newSurveyDatabase(m_dir, QStringLiteral("province.mdb"));
        QCOMPARE(run({"import", "--db", province, "--report-folder", folder, up}, out, err), 0);
        // Rows are ordered by c901, and all of county a's codes are below county b's, so the
        // province's dump equals a's dump followed by b's.
        QCOMPARE(records(province), records(a) + records(b));

        // By level, the province sees what the counties entered.
        const auto byLevel = [](const QString &path, const QString &attach) {
            db::Database db = db::Database::open(path);
            QString from = QStringLiteral("dt_data");
            if (!attach.isEmpty()) {
                db.attach(attach, QStringLiteral("other"));
                from = QStringLiteral("(SELECT * FROM main.dt_data UNION ALL SELECT * FROM other.dt_data)");
            }
            return db
                .scalar(QStringLiteral("SELECT group_concat(line, ';') FROM (SELECT c904 || ':' || count(*) || ':' || "
                                       "sum(z001) || ':' || sum(b030) || ':' || sum(c021) AS line FROM %1 "
                                       "GROUP BY c904 ORDER BY c904)")
                            .arg(from))
                .toString();
        };
        QCOMPARE(byLevel(province, QString()), byLevel(a, b));

        // The same report again adds nothing and lists every code.
        QCOMPARE(run({"import", "--db", province, "--report-folder", folder, up}, out, err), 1);
        QCOMPARE(records(province), records(a) + records(b));
        QFile report(lastLine(out));
        QVERIFY(report.open(QIODevice::ReadOnly));
        // The clash list is GBK-encoded with CR LF line ends.
        QStringDecoder gbk("GBK");
        const QStringList lines = QString(gbk.decode(report.readAll())).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 2 + 270 + 3); // header, dashes, the codes, two empty lines and the last CR LF
        db::Database p = db::Database::open(province);
        db::Statement st = p.prepare(QStringLiteral("SELECT c901, c902 FROM dt_data ORDER BY c901"));
        // i starts at 2 to skip the header and dash lines. Each clash line is "(code,name)" in
        // c901 order.
        for (int i = 2; st.step(); ++i)
            QCOMPARE(lines.at(i), QStringLiteral("(%1,%2)").arg(st.textValue(0), st.textValue(1)));
    }
};

// The test runs without a GUI application. The moc include is needed because Q_OBJECT is declared
// in this .cpp file.
QTEST_GUILESS_MAIN(TestExchangeCli)
#include "tst_exchangecli.moc"
