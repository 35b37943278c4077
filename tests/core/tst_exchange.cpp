/*
 * Tests the exchange of survey data between databases: the disguised report header, report export,
 * whole-file and batch import, and record-by-record import. Each test builds fresh databases in
 * one temporary folder, runs one operation against a Session, and answers every prompt through a
 * ScriptedInteraction that hands out queued answers in order and records the messages, questions,
 * inputs, dialogs and viewed files. The checks cover both the text the user sees and the stored
 * records. Records are compared as sorted text, so column order never matters, and received files
 * are hashed before and after to prove they were only read.
 */
#include "Fixtures.h"
#include "ScriptedInteraction.h"
#include "app/AppPaths.h"
#include "app/CommandRunner.h"
#include "app/Session.h"
#include "common/AtomicFile.h"
#include "db/Database.h"
#include "exchange/ImportLog.h"
#include "exchange/ImportSource.h"
#include "exchange/RecordByRecordImport.h"
#include "exchange/ReportExport.h"
#include "exchange/ReportHeader.h"
#include "exchange/WholeFileImport.h"

#include <QCryptographicHash>
#include <QStringEncoder>
#include <QtTest>

using namespace tq;
using exchange::RecordByRecordImport;
using exchange::ReportExport;
using exchange::ReportHeader;
using exchange::WholeFileImport;

namespace {

// Files left under a temporary name: a report is built under one.
QStringList temporaryFilesIn(const QString &folder)
{
    // QDir::Hidden is included so that a temporary whose name the platform treats as hidden is
    // still found and counted as left behind.
    QStringList names;
    for (const QString &n : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (tq::AtomicFile::isTemporaryName(n))
            names << n;
    return names;
}

// The conflict reports are compared byte for byte against this, so expected text must go through
// the same GBK encoder and spell out its own \r\n line endings.
QByteArray gbkText(const QString &text)
{
    QStringEncoder enc("GBK");
    return enc.encode(text);
}

// A missing or unreadable file yields an empty array instead of failing. A comparison with
// QByteArray() therefore checks for "empty or absent", as the batch tests do for an emptied
// conflict report.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hashing the whole file before and after an import shows that the received file was never written
// to.
QByteArray fileHash(const QString &path)
{
    return QCryptographicHash::hash(fileBytes(path), QCryptographicHash::Sha256);
}

// Every record of a database as text, each value named by its column, in code
// order: equal lists mean equal records whatever the column order.
QStringList recordsOf(db::Database &db, const QString &columns = QStringLiteral("*"))
{
    QStringList rows;
    // The column list is pasted into the SQL text, so callers pass a literal list. The default "*"
    // takes every column. Ordering by code lines up equal records position by position.
    db::Statement st = db.prepare(QStringLiteral("SELECT %1 FROM dt_data ORDER BY c901").arg(columns));
    while (st.step()) {
        QStringList cells;
        // Each cell reads lowercased-name=value:storage-type. A value with the same text but a
        // different storage type (integer against text, say) makes the rows differ.
        for (int c = 0; c < st.columnCount(); ++c)
            cells << st.columnName(c).toLower() + QLatin1Char('=') + st.value(c).toString() + QLatin1Char(':') +
                         QString::number(st.columnType(c));
        // Sorting the cells removes column order from the comparison, which is what lets a source
        // with reversed columns compare equal.
        cells.sort();
        rows << cells.join(QLatin1Char(' '));
    }
    return rows;
}

// Opens the file for this one read; the handle is released when the function returns.
QStringList recordsOf(const QString &path)
{
    db::Database db = db::Database::open(path);
    return recordsOf(db);
}

QString codesOf(db::Database &db)
{
    // Gives ascending codes joined by commas, e.g. "1,2,5,6,7". With no rows, group_concat yields
    // NULL, which reads as an empty string; batchBrowse relies on this.
    return db.scalar(QStringLiteral("SELECT group_concat(c901, ',') FROM (SELECT c901 FROM dt_data ORDER BY c901)"))
        .toString();
}

} // namespace

// Every helper and test shares m_dir, so files from all rows and tests sit side by side in one
// folder for the whole run.
class TestExchange : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Incremented by every helper that names a file, so no two paths in m_dir ever collide across
    // data rows or tests.
    int m_serial = 0;

    // A new survey database with `label` and one record per code: name
    // c902 = names[i] (or "单位" + code), RecordState `state`.
    QString database(const QString &label, const QList<int> &codes, int state = 1, const QStringList &names = {})
    {
        // The file is named db<serial>.mdb inside m_dir and starts from the survey fixture.
        const QString path = tq::test::newSurveyDatabase(m_dir, QStringLiteral("db%1.mdb").arg(++m_serial));
        db::Database db = db::Database::open(path);
        // Has no WHERE clause, so every row of ct_label takes the label.
        db.exec(QStringLiteral("update ct_label set db_name = ?"), {label});
        // Each code gives one row: z001 = code*3, and b030 = code*1000000007 computed in 64 bits.
        // For code 9999999 that is 9999999069999993, far beyond int. The other columns get fixed
        // values.
        for (int i = 0; i < codes.size(); ++i)
            db.exec(QStringLiteral("INSERT INTO dt_data (c901, c902, c903, c904, c905, z001, b030, stats, RecordState) "
                                   "VALUES (?, ?, 110101, 5, '张三', ?, ?, 'ABCDEF01', ?)"),
                    {codes[i], i < names.size() ? names[i] : QStringLiteral("单位%1").arg(codes[i]), codes[i] * 3,
                     qint64(codes[i]) * 1000000007LL, state});
        // The caller owns the path; no handle stays open, because db is released here.
        return path;
    }

    // The report file of `path` under `label`, written as the export writes it.
    QString report(const QString &path, const QString &label)
    {
        // The interaction has no queued answers, because write receives the target and the label
        // directly and must not prompt.
        Session s;
        s.openDatabase(path);
        test::ScriptedInteraction ui;
        // The target is named report<serial>.mdb, so repeated calls never overwrite an earlier
        // report.
        const QString target = m_dir.filePath(QStringLiteral("report%1.mdb").arg(++m_serial));
        ReportExport(s, ui).write(target, label);
        return target;
    }

private slots:
    void initTestCase()
    {
        // Every test writes under m_dir, so a directory that failed to be created must stop the
        // run here.
        QVERIFY(m_dir.isValid());
        // Set once before any test, so every ReportExport resolves its template path from the
        // build's bin folder.
        AppPaths::setProgramDir(tq::test::binDir()); // view.dll lies there
    }

    // ---------------------------------------------------------------- header

    void headerRoundTrip_data()
    {
        // transform says whether the received file is disguised first, size truncates it when
        // above 0, and restored is the return value expected from copyRestored.
        QTest::addColumn<bool>("transform");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("restored");
        QTest::newRow("report file") << true << 0 << true;
        QTest::newRow("plain database") << false << 0 << false;
        // Five bytes is shorter than the 1024-byte header, so copyRestored has to cope with input
        // that cannot hold a header.
        QTest::newRow("short foreign file") << false << 5 << false;
    }
    void headerRoundTrip()
    {
        QFETCH(bool, transform);
        QFETCH(int, size);
        QFETCH(bool, restored);
        const QString plain = database(QStringLiteral("甲"), {1, 2});
        QByteArray original = fileBytes(plain);
        // Truncation happens before the file is written, so the "original" compared later is the
        // five-byte prefix itself.
        if (size > 0)
            original.truncate(size);
        const QString received = m_dir.filePath(QStringLiteral("received%1").arg(++m_serial));
        {
            QFile f(received);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(original);
        }
        if (transform) {
            // The file is disguised in place, the same way the export leaves a report behind.
            ReportHeader::transformFile(received);
            const QByteArray disguised = fileBytes(received);
            // The size must not change, the first 1024 bytes must differ, and everything after
            // them must stay identical.
            QCOMPARE(disguised.size(), original.size());
            QVERIFY(disguised.left(1024) != original.left(1024));
            QCOMPARE(disguised.mid(1024), original.mid(1024)); // only the header changes
            QVERIFY(ReportHeader::isTransformed(disguised));
        }
        const QByteArray before = fileBytes(received);
        const QString copy = m_dir.filePath(QStringLiteral("copy%1").arg(++m_serial));
        // In every row the copy must equal the original bytes. A plain or short file is copied
        // unchanged, and only a disguised one makes the call return true.
        QCOMPARE(ReportHeader::copyRestored(received, copy), restored);
        QCOMPARE(fileBytes(copy), original);
        QCOMPARE(fileBytes(received), before); // the received file is only read
    }

    // Report files in circulation were made with exactly these bytes: the
    // start of a database file and the values where the addition wraps.
    void headerTransformBytes()
    {
        // QByteArray(const char*, 16) takes the 15 visible characters plus the terminating NUL.
        // The six bytes from hex are appended after them.
        const QByteArray plain = QByteArray("SQLite format 3", 16) + QByteArray::fromHex("0001f8f9feff");
        QByteArray head = plain;
        ReportHeader::transform(head);
        // The space-separated hex pins every output byte. Any change to the transform would make
        // existing report files unreadable, and this comparison catches that.
        QCOMPARE(head.toHex(' '), QByteArray("5f 5d 56 75 7e 69 22 68 73 7c 71 6d 7e 22 3f 02 02 0d fa 05 00 03"));
        QVERIFY(ReportHeader::isTransformed(head));
        ReportHeader::restore(head);
        QCOMPARE(head, plain);

        // every byte value comes back
        QByteArray all(256, 0);
        // All 256 byte values are run through transform and restore, showing that restore inverts
        // transform for every possible byte.
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        QByteArray t = all;
        ReportHeader::transform(t);
        ReportHeader::restore(t);
        QCOMPARE(t, all);
    }

    // ---------------------------------------------------------------- export

    void completeNames_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("exported");
        QTest::addColumn<QString>("imported");
        // The export adds ".mdb" unless the name already ends in lowercase ".mdb"; "a.MDB" gains a
        // second extension. Import completion matches it, except that "abcd" and a bare ".mdb" are
        // left as chosen.
        QTest::newRow("ends in .mdb") << "/r/a.mdb"
                                      << "/r/a.mdb"
                                      << "/r/a.mdb";
        QTest::newRow("no extension") << "/r/abc"
                                      << "/r/abc.mdb"
                                      << "/r/abc.mdb";
        QTest::newRow("other case") << "/r/a.MDB"
                                    << "/r/a.MDB.mdb"
                                    << "/r/a.MDB.mdb";
        QTest::newRow("four characters") << "abcd"
                                         << "abcd.mdb"
                                         << "abcd";
        QTest::newRow("just the extension") << ".mdb"
                                            << ".mdb.mdb"
                                            << ".mdb";
    }
    void completeNames()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, exported);
        QFETCH(QString, imported);
        QCOMPARE(ReportExport::completeName(chosen), exported);
        QCOMPARE(WholeFileImport::completeName(chosen), imported);
    }

    void exportGate_data()
    {
        QTest::addColumn<QVariant>("state");
        QTest::addColumn<bool>("allowed");
        // RecordState values 0 and 2, and a NULL state, must all block the export; only 1 lets it
        // through.
        QTest::newRow("saved temporarily") << QVariant(0) << false;
        QTest::newRow("logic errors") << QVariant(2) << false;
        QTest::newRow("never marked") << QVariant() << false;
        QTest::newRow("checked") << QVariant(1) << true;
    }
    void exportGate()
    {
        QFETCH(QVariant, state);
        QFETCH(bool, allowed);
        Session s;
        s.openDatabase(database(QStringLiteral("甲县总工会"), {1, 2, 3}));
        // Only record 2 is changed, so a single unchecked record is enough to refuse the whole
        // database.
        s.db().exec(QStringLiteral("UPDATE dt_data SET RecordState = ? WHERE c901 = 2"), {state});
        test::ScriptedInteraction ui;
        const QString target = m_dir.filePath(QStringLiteral("gate%1.mdb").arg(++m_serial));
        // Queued in the order the export asks: the label first, then the target path.
        ui.answer(QStringLiteral("甲县总工会"));
        ui.answer(target);
        // Export returns the written path, or an empty string when it refuses or is cancelled.
        QCOMPARE(ReportExport(s, ui).Export().isEmpty(), !allowed);
        QCOMPARE(QFile::exists(target), allowed);
        if (!allowed) {
            QCOMPARE(ui.messages, QStringList{QStringLiteral("存在临时保存或逻辑错误的数据，不能上报!")});
            // No inputs means the refusal comes before the label is even asked for.
            QVERIFY(ui.inputs.isEmpty());
        } else {
            QCOMPARE(ui.messages,
                     QStringList{QStringLiteral("数据已经被正确导出到：'") + target + QStringLiteral("'！")});
        }
    }

    void exportAsksForAName()
    {
        Session s;
        s.openDatabase(database(QStringLiteral("默认数据库"), {7}));
        test::ScriptedInteraction ui;
        const QString chosen = m_dir.filePath(QStringLiteral("named"));
        // The first two answers repeat the default label and are each refused with a message. The
        // third is accepted and holds quote characters, to show they are stored verbatim.
        ui.answer(QStringLiteral("默认数据库"));
        ui.answer(QStringLiteral("默认数据库"));
        ui.answer(QStringLiteral("乙县\"总'工会"));
        // The padded path must be trimmed and completed to chosen + ".mdb".
        ui.answer(QStringLiteral("  ") + chosen + QStringLiteral("  "));
        const QString written = ReportExport(s, ui).Export();
        QCOMPARE(written, chosen + QStringLiteral(".mdb"));
        const QString ask =
            QStringLiteral("设置数据库标识|请输入提供数据的单位的名称，长度不要超过200个汉字|默认数据库");
        // One prompt per label attempt: two refusals plus the accepted one make three identical
        // prompts.
        QCOMPARE(ui.inputs, (QStringList{ask, ask, ask}));
        QCOMPARE(ui.messages.mid(0, 2),
                 (QStringList{QStringLiteral("必须修改默认的名称！"), QStringLiteral("必须修改默认的名称！")}));
        // The save dialog is shown once, after the label is settled.
        QCOMPARE(ui.dialogs, QStringList{QStringLiteral("导出文件存放为|文件(*.mdb)")});
        QCOMPARE(s.label(), QStringLiteral("默认数据库")); // the working label stays
        QCOMPARE(db::Database::open(s.path()).scalar(QStringLiteral("SELECT db_name FROM ct_label")).toString(),
                 QStringLiteral("默认数据库"));

        // Reading the new file back proves it was disguised and carries the label typed for the
        // report, not the working database's label.
        exchange::ImportSource source(written, true);
        QVERIFY(source.wasTransformed());
        QCOMPARE(source.label(), QStringLiteral("乙县\"总'工会")); // bound, stored as typed

        // Cancel at the name or at the file stops without a file or a message.
        for (int cancelAt : {0, 1}) {
            test::ScriptedInteraction quiet;
            if (cancelAt == 1)
                quiet.answer(QStringLiteral("丙"));
            // A null QVariant is how the scripted interaction signals a cancel.
            quiet.answer(QVariant()); // cancelled
            QVERIFY(ReportExport(s, quiet).Export().isEmpty());
            QVERIFY(quiet.messages.isEmpty());
        }
    }

    void reportHoldsTheCheckedRecordsUnchanged_data()
    {
        QTest::addColumn<QList<int>>("codes");
        // The codes are inserted out of order, and 9999999 pushes b030 to 9999999069999993. An
        // empty database must still yield a valid, readable report.
        QTest::newRow("three records") << QList<int>{3, 1, 9999999};
        QTest::newRow("empty database") << QList<int>{};
    }
    void reportHoldsTheCheckedRecordsUnchanged()
    {
        QFETCH(QList<int>, codes);
        const QString county = database(QStringLiteral("甲"), codes);
        const QString file = report(county, QStringLiteral("甲县"));
        const QByteArray bytes = fileBytes(file);
        QVERIFY(ReportHeader::isTransformed(bytes));
        // A disguised file must not start with the database signature, or tools would open it as
        // an ordinary database.
        QVERIFY(!bytes.startsWith(ReportHeader::databaseSignature()));
        exchange::ImportSource source(file, true);
        // The records must match column by column, including storage types, because recordsOf
        // encodes each cell's type.
        QCOMPARE(recordsOf(source.db()), recordsOf(county));
        QCOMPARE(source.label(), QStringLiteral("甲县"));
        // A new report file is readable as any new file, not private to its
        // owner like the temporary it was built in.
        const QString reference = m_dir.filePath(QStringLiteral("reference%1").arg(++m_serial));
        // A file created now has the default permissions for new files; the report must carry the
        // same ones.
        QFile(reference).open(QIODevice::WriteOnly);
        QCOMPARE(QFileInfo(file).permissions(), QFileInfo(reference).permissions());
        // Nothing but the report itself is left in its folder.
        QCOMPARE(temporaryFilesIn(m_dir.path()), QStringList());
    }

    void failedExportLeavesTheTargetAlone_data()
    {
        QTest::addColumn<QString>("fault");
        // Three failures: a missing template, a working table with a column the template lacks,
        // and a target that is the open database itself.
        QTest::newRow("no template") << "template";
        QTest::newRow("working table has an unknown column") << "column";
        QTest::newRow("target is the open database") << "self";
    }
    void failedExportLeavesTheTargetAlone()
    {
        QFETCH(QString, fault);
        Session s;
        const QString county = database(QStringLiteral("甲"), {1, 2});
        s.openDatabase(county);
        QString target = m_dir.filePath(QStringLiteral("old%1.mdb").arg(++m_serial));
        // The template path is passed to write explicitly, so a missing one can be substituted
        // without touching AppPaths.
        QString templ = AppPaths::reportTemplatePath();
        if (fault == QLatin1String("template"))
            templ = m_dir.filePath(QStringLiteral("missing.dll"));
        else if (fault == QLatin1String("column"))
            s.db().exec(QStringLiteral("ALTER TABLE dt_data ADD COLUMN extra INTEGER"));
        else
            target = county;
        // Every case except "self" first fills the target with known bytes, so an overwrite or a
        // truncation would be visible.
        if (fault != QLatin1String("self")) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("an earlier report");
        }
        const QByteArray before = fileBytes(target);
        test::ScriptedInteraction ui;
        // runCommand returns false when the command fails; its failure must reach the user as
        // exactly one message.
        QVERIFY(!runCommand(ui, [&] { ReportExport(s, ui).write(target, QStringLiteral("甲县"), templ); }));
        QCOMPARE(ui.messages.size(), 1);
        QCOMPARE(fileBytes(target), before);
        QCOMPARE(temporaryFilesIn(m_dir.path()), QStringList());
        // The failed export must not touch the working records either.
        QCOMPARE(codesOf(s.db()), QStringLiteral("1,2"));
    }

    // ----------------------------------------------------------- whole file

    void fastImportAddsEveryRecordOnce()
    {
        const QString county = database(QStringLiteral("甲"), {5, 6, 7});
        // The apostrophe in the label must appear unescaped in the confirmation question below.
        const QString file = report(county, QStringLiteral("甲县'总工会"));
        const QByteArray received = fileHash(file);
        Session s;
        s.openDatabase(database(QStringLiteral("市"), {1, 2}));
        test::ScriptedInteraction ui;
        // Queued as the file dialog's answer, then the yes to the confirmation.
        ui.answer(file);
        ui.answer(true);
        QVERIFY(WholeFileImport(s, m_dir.path(), ui).FastImport());
        QCOMPARE(ui.dialogs, QStringList{QStringLiteral("选择导入文件|Access文件(*.mdb)")});
        QCOMPARE(ui.questions, QStringList{QStringLiteral("提示：|确认准备导入标记声明为【甲县'总工会】的数据么？")});
        // the records are marked as checked, and fail this program's checks
        QCOMPARE(ui.messages, QStringList{QStringLiteral("数据已经被正确地从'") + file + QStringLiteral("'导入！") +
                                          WholeFileImport::markedNote(3)});
        QCOMPARE(codesOf(s.db()), QStringLiteral("1,2,5,6,7"));
        QStringList theirs = recordsOf(county);
        // exec returns the number of changed rows. All three imported rows were stored with
        // RecordState 2, and resetting them to 1 restores what the sender had for comparison.
        QCOMPARE(s.db().exec(QStringLiteral("UPDATE dt_data SET RecordState = 1 WHERE RecordState = 2")), 3);
        // mid(2) skips the two local records, codes 1 and 2, which sort before 5, 6 and 7.
        QCOMPARE(recordsOf(s.db()).mid(2), theirs);
        QCOMPARE(fileHash(file), received);
        QVERIFY(ui.viewed.isEmpty());
    }

    void fastImportStopsEarly_data()
    {
        QTest::addColumn<QString>("answerFile");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("message");
        // Rows cover a cancel (empty answer), a blank name, a missing file, a declined
        // confirmation, a source without dt_data, and a working database without dt_data. Only the
        // last three produce a message.
        QTest::newRow("cancelled") << "" << false << "";
        QTest::newRow("blank name") << "   " << false << "";
        QTest::newRow("missing file") << "nothere.mdb" << false << "您选择的文件并不存在，请选择其它文件。";
        QTest::newRow("declined") << "report" << false << "";
        QTest::newRow("source without dt_data") << "notable" << true << "您选择的文件中不存在名字为\"dt_data\"的数据表";
        QTest::newRow("working database without dt_data")
            << "report:dropwork" << true << "系统中不存在名字为\"dt_data\"的数据表";
    }
    void fastImportStopsEarly()
    {
        QFETCH(QString, answerFile);
        QFETCH(bool, confirm);
        QFETCH(QString, message);
        Session s;
        s.openDatabase(database(QStringLiteral("市"), {1}));
        QString file = answerFile;
        // Both "report" and "report:dropwork" import a real report, so the confirmation is
        // reached.
        if (answerFile.startsWith(QLatin1String("report")))
            file = report(database(QStringLiteral("甲"), {5}), QStringLiteral("甲县"));
        else if (answerFile == QLatin1String("notable")) {
            file = m_dir.filePath(QStringLiteral("notable%1.mdb").arg(++m_serial));
            // An empty database: it opens, but it has no dt_data.
            db::Database::createEmpty(file);
        } else if (answerFile == QLatin1String("nothere.mdb"))
            file = m_dir.filePath(answerFile);
        // Removes both the view and the table from the working database, so the import finds no
        // dt_data on its own side.
        if (answerFile.endsWith(QLatin1String(":dropwork"))) {
            s.db().exec(QStringLiteral("DROP VIEW view_data"));
            s.db().exec(QStringLiteral("DROP TABLE dt_data"));
        }
        test::ScriptedInteraction ui;
        ui.answer(file);
        ui.answer(confirm);
        // runCommand must return true, meaning FastImport ended by returning false rather than by
        // throwing.
        QVERIFY(runCommand(ui, [&] { QVERIFY(!WholeFileImport(s, m_dir.path(), ui).FastImport()); }));
        QCOMPARE(ui.messages, message.isEmpty() ? QStringList() : QStringList{message});
        // After "dropwork" the table is gone, so there are no codes to check.
        if (s.db().hasTable(QStringLiteral("dt_data")))
            QCOMPARE(codesOf(s.db()), QStringLiteral("1"));
    }

    // A conflict report that cannot be written is told, and the user is not
    // then sent to read it.
    void unwritableConflictReportIsNotPointedAt()
    {
        // Both sides hold code 2 under different names, so the import clashes.
        const QString file =
            report(database(QStringLiteral("甲"), {2}, 1, {QStringLiteral("乙")}), QStringLiteral("甲县"));
        Session s;
        s.openDatabase(database(QStringLiteral("市"), {2}, 1, {QStringLiteral("原乙")}));
        // An ordinary file: a report folder under it can never be created, so the conflict report
        // cannot be written.
        const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
        {
            QFile f(blocker);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        test::ScriptedInteraction ui;
        ui.answer(file);
        ui.answer(true);
        QVERIFY(!WholeFileImport(s, blocker + QStringLiteral("/reports"), ui).FastImport());
        // One message says the conflict report failed. The closing message must not point the user
        // at a file that does not exist.
        QCOMPARE(ui.messages.size(), 2);
        QVERIFY2(ui.messages.first().contains(QStringLiteral("导入冲突报告")), qPrintable(ui.messages.first()));
        QVERIFY(!ui.messages.last().contains(QStringLiteral("数据导入编号冲突.txt")));
        QVERIFY(ui.viewed.isEmpty());
    }

    void collidingCodesImportNothing()
    {
        // Codes 2 and 5 clash with the working database, while 3 and 8 do not. Names with commas
        // and parentheses show the report writes them unquoted.
        const QString file = report(database(QStringLiteral("甲"), {2, 3, 5, 8}, 1,
                                             {QStringLiteral("乙县总工会"), QStringLiteral("丙"),
                                              QStringLiteral("戊县(工会),一"), QStringLiteral("辛")}),
                                    QStringLiteral("甲县"));
        Session s;
        s.openDatabase(database(QStringLiteral("市"), {1, 2, 5}, 1,
                                {QStringLiteral("甲"), QStringLiteral("原乙"), QStringLiteral("原戊")}));
        const QStringList before = recordsOf(s.db());
        const QString folder = m_dir.filePath(QStringLiteral("collide"));
        QDir().mkpath(folder);
        test::ScriptedInteraction ui;
        ui.answer(file);
        ui.answer(true);
        WholeFileImport import(s, folder, ui);
        QVERIFY(!import.FastImport());
        // The whole file is refused: even the non-clashing 3 and 8 are not added.
        QCOMPARE(recordsOf(s.db()), before);

        const QString reportPath = QDir(folder).filePath(QStringLiteral("数据导入编号冲突.txt"));
        QCOMPARE(import.conflictReportPath(), reportPath);
        // A heading line, 80 dashes, then one "(code,name)" per clash in code order, all GBK with
        // CRLF endings.
        const QByteArray expected =
            gbkText(QStringLiteral("在准备导入的文件中，如下的记录与现有的记录发生编号冲突\r\n") +
                    QString(80, QLatin1Char('-')) + QStringLiteral("\r\n(2,乙县总工会)\r\n(5,戊县(工会),一)\r\n"));
        QCOMPARE(fileBytes(reportPath), expected);
        QCOMPARE(ui.viewed, QStringList{reportPath});
        QCOMPARE(ui.messages,
                 QStringList{
                     QStringLiteral(
                         "导入过程中发生错误，准备导入的数据可能与现有的\n数据有重复的内容，详细的内容请参见文件：\n\n"
                         "            ") +
                     reportPath + QStringLiteral("。")});
        // The work table keeps the clashing records, with the source's values.
        QCOMPARE(s.db()
                     .scalar(QStringLiteral("SELECT group_concat(c901 || c902, ';') FROM "
                                            "(SELECT * FROM dt_data_dt_data ORDER BY c901)"))
                     .toString(),
                 QStringLiteral("2乙县总工会;5戊县(工会),一"));
    }

    void sameReportTwiceListsEveryCode()
    {
        const QString file = report(database(QStringLiteral("甲"), {11, 12, 13}), QStringLiteral("甲县"));
        Session s;
        s.openDatabase(database(QStringLiteral("市"), {}));
        // The first round adds all three codes. In the second round every code clashes, so it must
        // fail.
        for (int round = 0; round < 2; ++round) {
            test::ScriptedInteraction ui;
            ui.answer(file);
            ui.answer(true);
            QCOMPARE(WholeFileImport(s, m_dir.path(), ui).FastImport(), round == 0);
        }
        QCOMPARE(codesOf(s.db()), QStringLiteral("11,12,13"));
        test::ScriptedInteraction ui;
        // A fresh import object only names the report path. Splitting on '\n' and dropping the
        // heading and dash lines leaves one line per code, each ending in \r, and the empty piece
        // after the final newline.
        QCOMPARE(fileBytes(WholeFileImport(s, m_dir.path(), ui).conflictReportPath()).split('\n').mid(2),
                 (QList<QByteArray>{gbkText(QStringLiteral("(11,单位11)\r")), gbkText(QStringLiteral("(12,单位12)\r")),
                                    gbkText(QStringLiteral("(13,单位13)\r")), QByteArray()}));
    }

    void sourceShapes_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("message");
        // An empty message means the import succeeds. "损坏" is the fragment expected for every
        // damaged or non-database file.
        QTest::newRow("columns in another order") << "reversed"
                                                  << "";
        QTest::newRow("missing column") << "missing"
                                        << "您选择的文件中的数据表\"dt_data\"缺少字段\"b030\"，不能导入。";
        QTest::newRow("unknown column") << "extra"
                                        << "您选择的文件中的数据表\"dt_data\"有系统中不存在的字段\"id\"，不能导入。";
        QTest::newRow("truncated") << "truncated"
                                   << "损坏";
        QTest::newRow("damaged page") << "damaged"
                                      << "损坏";
        QTest::newRow("not a database") << "text"
                                        << "损坏";
        QTest::newRow("code not a whole number") << "fraction"
                                                 << "中有 1 个记录的单位编号不是整数，不能导入。";
    }
    void sourceShapes()
    {
        QFETCH(QString, shape);
        QFETCH(QString, message);
        QList<int> codes{21, 22, 23};
        const bool damage = shape == QLatin1String("truncated") || shape == QLatin1String("damaged");
        // 300 extra records make the file long enough that trimming or spoiling its tail does not
        // reach the header.
        if (damage) // enough records that the loss hits data pages only
            for (int c = 100; c < 400; ++c)
                codes << c;
        const QString county = database(QStringLiteral("甲"), codes);
        QString file = m_dir.filePath(QStringLiteral("shape%1.mdb").arg(++m_serial));
        if (damage || shape == QLatin1String("text")) {
            // Damaged sources start from a real report, so the header is disguised as usual.
            QByteArray bytes = fileBytes(report(county, QStringLiteral("甲县")));
            if (shape == QLatin1String("text"))
                bytes = "just some text, not a database\n";
            else if (shape == QLatin1String("truncated"))
                bytes.truncate(bytes.size() - 3 * 4096);
            else
                bytes.replace(bytes.size() - 2 * 4096 + 8, 64, QByteArray(64, '\x7f'));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        } else {
            // A database of another make: dt_data rebuilt with its columns
            // reversed, one dropped or one added.
            QVERIFY(QFile::copy(county, file));
            db::Database db = db::Database::open(file);
            if (shape == QLatin1String("fraction")) {
                // as a file made by another program could hold it
                db.exec(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
                db.exec(QStringLiteral("UPDATE dt_data SET c901 = 22.5 WHERE c901 = 22"));
            }
            // The columns are always reversed. "missing" also drops b030, and "extra" prefixes the
            // rowid as a column named id.
            QStringList cols = db.columnNames(QStringLiteral("dt_data"));
            std::reverse(cols.begin(), cols.end());
            if (shape == QLatin1String("missing"))
                cols.removeAll(QStringLiteral("b030"));
            QStringList quoted;
            for (const QString &c : cols)
                quoted << QLatin1Char('"') + c + QLatin1Char('"');
            const QString extra = shape == QLatin1String("extra") ? QStringLiteral("rowid AS id, ") : QString();
            // "fraction" keeps the table as it is, so only the non-integer code is wrong.
            if (shape != QLatin1String("fraction"))
                db.execScript(QStringLiteral("DROP VIEW view_data; CREATE TABLE t2 AS SELECT %1%2 FROM dt_data; "
                                             "DROP TABLE dt_data; ALTER TABLE t2 RENAME TO dt_data;")
                                  .arg(extra, quoted.join(QLatin1Char(','))));
        }
        Session s;
        s.openDatabase(database(QStringLiteral("市"), {1}));
        test::ScriptedInteraction ui;
        ui.answer(file);
        ui.answer(true);
        // The result of runCommand is not checked; success or failure shows in the messages and
        // the stored codes.
        runCommand(ui, [&] { WholeFileImport(s, m_dir.path(), ui).FastImport(); });
        if (message.isEmpty()) {
            // Sent as checked, the bare records fail this program's checks
            // and are marked so; everything else is as sent.
            QCOMPARE(s.db().exec(QStringLiteral("UPDATE dt_data SET RecordState = 1 WHERE RecordState = 2")),
                     int(codes.size()));
            // mid(1) skips the working database's own record 1.
            QCOMPARE(recordsOf(s.db()).mid(1), recordsOf(county));
            QCOMPARE(ui.messages.size(), 1);
        } else {
            QCOMPARE(codesOf(s.db()), QStringLiteral("1"));
            QCOMPARE(ui.messages.size(), 1);
            QVERIFY2(ui.messages.first().contains(message), qPrintable(ui.messages.first()));
            QVERIFY(
                !ui.messages.first().contains(QStringLiteral("tallowmere-import"))); // the user's file, not the copy
            QVERIFY(ui.questions.isEmpty());
        }
    }

    // A file whose records are refused for another cause than a clash with
    // ours (here a code twice in the file itself) is named in the import's
    // own sentence with the engine's words after it; nothing of it is kept.
    // (A failure of the working file is the full-disk case below.)
    void refusedForAnotherCause_data()
    {
        QTest::addColumn<bool>("batch");
        QTest::newRow("whole file") << false;
        QTest::newRow("batch") << true;
    }
    void refusedForAnotherCause()
    {
        QFETCH(bool, batch);
        const QString file = database(QStringLiteral("甲"), {61, 62});
        {
            // A file made elsewhere, without the rule that a code is unique.
            db::Database d = db::Database::open(file);
            // CREATE TABLE AS copies no constraints, so inserting every row again leaves codes 61
            // and 62 twice each.
            d.execScript(QStringLiteral("CREATE TABLE t2 AS SELECT * FROM dt_data; DROP VIEW view_data; "
                                        "DROP TABLE dt_data; ALTER TABLE t2 RENAME TO dt_data; "
                                        "INSERT INTO dt_data SELECT * FROM dt_data;"));
        }
        Session s;
        s.openDatabase(database(QStringLiteral("市"), {1}));
        const QString folder = m_dir.filePath(QStringLiteral("refused%1").arg(++m_serial));
        QDir().mkpath(folder);
        test::ScriptedInteraction ui;
        if (batch) {
            // The batch takes its file list directly, so no dialog answers are queued.
            WholeFileImport(s, folder, ui).MultiImport({file});
        } else {
            ui.answer(file);
            ui.answer(true);
            QVERIFY(!WholeFileImport(s, folder, ui).FastImport());
        }
        // Nothing from the faulty file is kept, in either mode.
        QCOMPARE(codesOf(s.db()), QStringLiteral("1"));
        // The file's own fault, said as such before anything is written; the
        // conflict report holds clashes only.
        const QString why = QStringLiteral("您选择的文件 ") + QDir::toNativeSeparators(file) +
                            QStringLiteral(" 中单位编号为 61 的记录不止一个，不能导入。");
        // A batch adds a list of the files not imported. Its conflict report stays empty, since a
        // duplicate inside the file is not a clash.
        if (batch) {
            const QString report = QDir(folder).filePath(QStringLiteral("数据导入编号冲突.txt"));
            QCOMPARE(ui.messages,
                     (QStringList{why, QStringLiteral("以下文件没有被导入：\n") + QDir::toNativeSeparators(file)}));
            QCOMPARE(fileBytes(report), QByteArray());
        } else {
            QCOMPARE(ui.messages, QStringList{why});
        }
    }

    // ----------------------------------------------------------------- batch

    void batchImportReportsEachFailingFile()
    {
        const QString ok = report(database(QStringLiteral("甲"), {31, 32}), QStringLiteral("甲县"));
        // Codes 1 and 2 clash with the working database; 33 and 34 do not, and all four are
        // refused with their file.
        const QString clash = report(
            database(QStringLiteral("乙"), {33, 1, 34, 2}, 1,
                     {QStringLiteral("乙1"), QStringLiteral("乙一"), QStringLiteral("乙3"), QStringLiteral("乙二")}),
            QStringLiteral("乙县"));
        const QString none = m_dir.filePath(QStringLiteral("none%1.mdb").arg(++m_serial));
        db::Database::createEmpty(none);
        // The files are ordered ok, clash, no table, ok, so progress and outcome lists can be
        // checked by position.
        const QString also = report(database(QStringLiteral("丙"), {35}), QStringLiteral("丙县"));

        Session s;
        s.openDatabase(database(QStringLiteral("市"), {1, 2}));
        const QString folder = m_dir.filePath(QStringLiteral("batch"));
        QDir().mkpath(folder);
        {
            // Stale content in the report file shows that a batch rewrites it rather than
            // appending.
            QFile stale(QDir(folder).filePath(QStringLiteral("数据导入编号冲突.txt")));
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write("left from before");
        }
        test::ScriptedInteraction ui;
        QList<int> bar;
        const WholeFileImport::BatchOutcome outcome =
            WholeFileImport(s, folder, ui).MultiImport({ok, clash, none, also}, [&](int p) { bar << p; });
        // Four files give 25 progress per file.
        QCOMPARE(bar, (QList<int>{25, 50, 75, 100}));
        QCOMPARE(outcome.imported, (QStringList{ok, also}));
        QCOMPARE(outcome.conflicting, QStringList{clash});
        QCOMPARE(outcome.failed, QStringList());
        // Two records from the first file plus one from the last make 3.
        QCOMPARE(outcome.records, 3);
        QCOMPARE(outcome.refused, QStringList{none});
        QCOMPARE(codesOf(s.db()), QStringLiteral("1,2,31,32,35"));

        // Each clashing file gets a heading naming it, the dash line, its clashes, and then two
        // blank lines.
        const QByteArray expected =
            gbkText(QStringLiteral("在准备导入的名为【") + clash +
                    QStringLiteral("】的文件中，如下的记录与现有的记录发生编号冲突\r\n") +
                    QString(80, QLatin1Char('-')) + QStringLiteral("\r\n(1,乙一)\r\n(2,乙二)\r\n\r\n\r\n"));
        QCOMPARE(fileBytes(outcome.report), expected);
        QCOMPARE(ui.viewed, QStringList{outcome.report});
        // The file without dt_data is told at its turn; the summary pointing at the report comes
        // last.
        QCOMPARE(ui.messages, (QStringList{QStringLiteral("您选择的文件中不存在名字为\"dt_data\"的数据表"),
                                           WholeFileImport::failureMessage(outcome.report)}));

        // A clean batch empties the report and says so.
        test::ScriptedInteraction again;
        bar.clear();
        const QString fresh = report(database(QStringLiteral("丁"), {36, 37}), QStringLiteral("丁县"));
        WholeFileImport(s, folder, again).MultiImport({fresh}, [&](int p) { bar << p; });
        // With a single file, progress reports 100 twice.
        QCOMPARE(bar, (QList<int>{100, 100}));
        QCOMPARE(again.messages, QStringList{QStringLiteral("数据已经被正确地导入!") + WholeFileImport::markedNote(2)});
        // A clean batch leaves the shared report file empty.
        QCOMPARE(fileBytes(outcome.report), QByteArray());
        QVERIFY(again.viewed.isEmpty());
    }

    // A file that cannot be opened ends the batch at its turn, although the
    // batch opens each file while the one before it is still being checked:
    // the files before it are in, the ones after it untried.
    void batchStopsAtAFileThatCannotBeOpened()
    {
        const QString ok = report(database(QStringLiteral("甲"), {51, 52}), QStringLiteral("甲县"));
        const QString junk = m_dir.filePath(QStringLiteral("junk%1.mdb").arg(++m_serial));
        {
            QFile f(junk);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Bytes that cannot open as a database.
            f.write(QByteArray(4096, 'x'));
        }
        const QString also = report(database(QStringLiteral("丙"), {53}), QStringLiteral("丙县"));

        Session s;
        s.openDatabase(database(QStringLiteral("市"), {1}));
        test::ScriptedInteraction ui;
        QString told;
        // The failure arrives as a thrown Error. Its text must end by listing files imported,
        // failed and untried.
        try {
            WholeFileImport(s, m_dir.path(), ui).MultiImport({ok, junk, also});
        } catch (const Error &e) {
            told = e.text();
        }
        QVERIFY2(told.endsWith(QStringLiteral("已经导入的文件：\n    ") + QDir::toNativeSeparators(ok) +
                               QStringLiteral("\n出错的文件：\n    ") + QDir::toNativeSeparators(junk) +
                               QStringLiteral("\n没有导入的文件：\n    ") + QDir::toNativeSeparators(also)),
                 qPrintable(told));
        // Only the file before the junk one is in.
        QCOMPARE(codesOf(s.db()), QStringLiteral("1,51,52"));
    }

    void batchBrowse()
    {
        const QString a = report(database(QStringLiteral("甲"), {41}), QStringLiteral("甲县"));
        const QString b = report(database(QStringLiteral("乙"), {42}), QStringLiteral("乙县"));
        // Renamed to end in "x.mdb" and then chosen without its extension, to show that choosing
        // completes the name.
        QVERIFY(QFile::rename(b, b.chopped(4) + QStringLiteral("x.mdb")));
        const QString bNoExt = b.chopped(4) + QStringLiteral("x");
        const QString junk = m_dir.filePath(QStringLiteral("junk%1.mdb").arg(++m_serial));
        {
            QFile f(junk);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a database at all, not at all, no");
        }
        Session s;
        s.openDatabase(database(QStringLiteral("市"), {}));
        test::ScriptedInteraction ui;
        // Four selections in turn: a valid pair, a pair with a missing file, a junk file, and a
        // cancel.
        ui.answer(QStringList{a, bNoExt});
        ui.answer(QStringList{a, m_dir.filePath(QStringLiteral("gone.mdb"))});
        ui.answer(QStringList{junk});
        ui.answer(QVariant());
        WholeFileImport import(s, m_dir.path(), ui);
        // Labels are read from each chosen file in selection order.
        const auto chosen = import.chooseFiles();
        QVERIFY(chosen);
        QCOMPARE(chosen->labels, (QStringList{QStringLiteral("甲县"), QStringLiteral("乙县")}));
        QCOMPARE(chosen->paths, (QStringList{a, bNoExt + QStringLiteral(".mdb")}));
        // The remaining selections are each refused, and the cancel also returns nothing.
        QVERIFY(!import.chooseFiles());
        QVERIFY(!import.chooseFiles());
        QVERIFY(!import.chooseFiles());
        // Only the missing file and the junk file produce messages; the cancel is silent.
        QCOMPARE(ui.messages,
                 (QStringList{QStringLiteral("您选择的文件名为【") + m_dir.filePath(QStringLiteral("gone.mdb")) +
                                  QStringLiteral("】的文件并不存在，请选择其它文件。"),
                              QStringLiteral("打开数据库文件【") + junk +
                                  QStringLiteral("】的时候发生错误，请选择其他文件。")}));
        // Choosing files only selects them; nothing is imported.
        QCOMPARE(codesOf(s.db()), QString());
    }

    // -------------------------------------------------------- record by record

    void recordByRecord_data()
    {
        QTest::addColumn<bool>("principle");
        QTest::addColumn<QVariantList>("answers");
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QString>("lastMessage");
        QTest::addColumn<int>("questions");
        const QString done = QStringLiteral("导入操作已经完成。");
        // The principle on with two yeses skips both clashes and imports 51 and 53. A no at the
        // second clash abandons everything. With the principle off, the first clash ends the run
        // after one question.
        QTest::newRow("principle on, skip both") << true << QVariantList{true, true} << "1,2,51,53" << done << 2;
        QTest::newRow("principle on, no at the second") << true << QVariantList{true, false} << "1,2"
                                                        << "" << 2;
        QTest::newRow("principle off") << false << QVariantList{true} << "1,2"
                                       << "" << 1;
    }
    void recordByRecord()
    {
        QFETCH(bool, principle);
        QFETCH(QVariantList, answers);
        QFETCH(QString, codes);
        QFETCH(QString, lastMessage);
        QFETCH(int, questions);
        // A plain database (no report header) whose second and fourth rows clash.
        const QString source =
            database(QStringLiteral("乙"), {51, 1, 53, 2}, 0,
                     {QStringLiteral("五一"), QStringLiteral("乙一"), QStringLiteral("五三"), QStringLiteral("乙二")});
        const QByteArray received = fileHash(source);
        Session s;
        s.openDatabase(database(QStringLiteral("市"), {1, 2}, 1, {QStringLiteral("市一"), QStringLiteral("市二")}));
        test::ScriptedInteraction ui;
        ui.answer(source);
        for (const QVariant &a : answers)
            ui.answer(a);
        // The import returns true only when it runs to completion.
        QCOMPARE(RecordByRecordImport(s, ui).ImportRecords(principle), !lastMessage.isEmpty());
        QCOMPARE(codesOf(s.db()), codes);
        QCOMPARE(ui.questions.size(), questions);
        // The question's ending differs: with the principle on it offers to go on, off it says
        // nothing was imported.
        const QString tail = principle ? QStringLiteral("\n\r\n\r该数据没有被导入。要继续处理下一条么？")
                                       : QStringLiteral("\n\r\n\r所以没有导入任何数据。");
        // The first clash is code 1, naming the source's record and the existing record with the
        // same code.
        QCOMPARE(ui.questions.first(),
                 QStringLiteral("提示：|请做好记录:因为编号为[1]的单位 [乙一] 的数据出错。\n\r\n\r"
                                "现在已经存在使用相同编号的单位：\n\r\n\r    市一\n\r请核实。") +
                     tail);
        QCOMPARE(ui.messages, lastMessage.isEmpty() ? QStringList() : QStringList{lastMessage});
        // All four source records count toward the progress total, even on an abandoned run.
        QCOMPARE(ui.recordedProgress.total, 4);
        QVERIFY(ui.recordedProgress.finishes > 0);
        QCOMPARE(fileHash(source), received);
        // The log tells the run, an abandoned one too.
        const QList<exchange::ImportLog::Entry> log = exchange::ImportLog::latest(s.db(), 5);
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.first().result,
                 lastMessage.isEmpty() ? exchange::ImportLog::notImported() : exchange::ImportLog::imported());
        QCOMPARE(log.first().added, lastMessage.isEmpty() ? 0 : 2);
        if (lastMessage.isEmpty())
            QVERIFY(log.first().why.endsWith(QStringLiteral("的记录出错，没有导入任何记录")));
        else
            QCOMPARE(log.first().why, QStringLiteral("跳过了 2 个出错的记录"));
        if (!lastMessage.isEmpty()) {
            // Skipped rows aside, the values arrive unchanged (empty numbers
            // become 0, as a missing survey value reads anyway).
            db::Database src = db::Database::open(source);
            // Deleting the clashing rows from the source itself leaves exactly the records that
            // should have arrived; the hash was already checked above.
            src.exec(QStringLiteral("DELETE FROM dt_data WHERE c901 IN (1, 2)"));
            const QString cols = QStringLiteral("c901, c902, c903, c904, c905, z001, b030, stats, RecordState");
            QCOMPARE(recordsOf(s.db(), cols).mid(2), recordsOf(src, cols));
            // The fixture never sets z002, so both imported rows must hold 0 there.
            QCOMPARE(s.db().scalar(QStringLiteral("SELECT count(*) FROM dt_data WHERE c901 > 50 AND z002 = 0")).toInt(),
                     2);
        }
    }

    // A value no box can produce fails its record like a clash does: told
    // with the field, skipped under the principle, the others imported.
    void recordByRecordRefusesAnOddValue()
    {
        const QString source = database(QStringLiteral("乙"), {51, 52, 53}, 0,
                                        {QStringLiteral("五一"), QStringLiteral("五二"), QStringLiteral("五三")});
        // Sets z001 of record 52 to the largest 64-bit value.
        db::Database::open(source).exec(
            QStringLiteral("UPDATE dt_data SET z001 = 9223372036854775807 WHERE c901 = 52"));
        Session s;
        s.openDatabase(database(QStringLiteral("市"), {1}, 1, {QStringLiteral("市一")}));
        test::ScriptedInteraction ui;
        ui.answer(source);
        // Answers yes to skip record 52 and go on.
        ui.answer(true);
        QVERIFY(RecordByRecordImport(s, ui).ImportRecords(true));
        QCOMPARE(codesOf(s.db()), QStringLiteral("1,51,53"));
        QCOMPARE(ui.questions.size(), 1);
        QVERIFY2(ui.questions.first().contains(QStringLiteral("编号为[52]")) &&
                     ui.questions.first().contains(QStringLiteral("z001")),
                 qPrintable(ui.questions.first()));
    }

    void recordByRecordOfAnEmptyTable()
    {
        Session s;
        s.openDatabase(database(QStringLiteral("市"), {1}));
        test::ScriptedInteraction ui;
        // A source database with no records.
        ui.answer(database(QStringLiteral("空"), {}));
        QVERIFY(!RecordByRecordImport(s, ui).ImportRecords(true));
        QCOMPARE(ui.messages, QStringList{QStringLiteral("准备导入的数据表是空的。")});
        // No progress is started for an empty table.
        QCOMPARE(ui.recordedProgress.starts, 0);
    }

    // ------------------------------------------------------------ full disk

    // A working database that cannot grow, as on a full disk: every import
    // ends with the engine's words after the file's name, no record is blamed for it, no conflict
    // report is claimed, and nothing is added.
    void importOntoAFullDisk_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("whole file") << "file";
        QTest::newRow("batch") << "batch";
        QTest::newRow("record by record") << "records";
    }
    void importOntoAFullDisk()
    {
        QFETCH(QString, how);
        QList<int> codes;
        for (int c = 100; c < 400; ++c) // more than the free room of the file's pages
            codes << c;
        const QString county = database(QStringLiteral("甲"), codes);
        // Record-by-record reads a plain database; the other two read a report.
        const QString file = how == QLatin1String("records") ? county : report(county, QStringLiteral("甲县"));
        Session s;
        s.openDatabase(database(QStringLiteral("市"), {1, 2}));
        // Once the working database cannot grow, the first write that needs a new page fails with
        // the database-or-disk-full error quoted in the expected message.
        s.db().exec(QStringLiteral("PRAGMA max_page_count = 1")); // no bigger than the file is now
        test::ScriptedInteraction ui;
        // One file answer and two confirmations cover every mode; unused answers stay in the
        // queue.
        ui.answer(file);
        ui.answer(true);
        ui.answer(true);
        const bool finished = runCommand(ui, [&] {
            if (how == QLatin1String("file"))
                WholeFileImport(s, m_dir.path(), ui).FastImport();
            else if (how == QLatin1String("batch"))
                WholeFileImport(s, m_dir.path(), ui).MultiImport({file});
            else
                RecordByRecordImport(s, ui).ImportRecords(true);
        });
        // Every mode must end in failure instead of finishing.
        QVERIFY(!finished);
        // Named in the import's own sentence: nothing for the publisher to mend.
        QCOMPARE(ui.messages, QStringList{QStringLiteral("从文件'") + QDir::toNativeSeparators(file) +
                                          QStringLiteral("'导入数据时发生错误，没有导入该文件中的数据：\n"
                                                         "磁盘空间已满（database or disk is full）")});
        // A question opening "请做好记录" would blame a single record, and none may appear.
        for (const QString &q : ui.questions)
            QVERIFY2(!q.contains(QStringLiteral("请做好记录")), qPrintable(q));
        QVERIFY(ui.viewed.isEmpty());
        // The working database keeps only its own codes.
        QCOMPARE(codesOf(s.db()), QStringLiteral("1,2"));
    }
};

// Runs without a GUI application object; the scripted interaction answers in place of every
// dialog.
QTEST_GUILESS_MAIN(TestExchange)
#include "tst_exchange.moc"
