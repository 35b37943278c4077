/*
 * Tests backup and compaction of the survey database through DatabaseMaintenance. A Session holds
 * the database open, and a ScriptedInteraction supplies queued dialog answers while recording the
 * dialogs, questions and messages shown. Each test copies a freshly built survey database into its
 * own subfolder of one temporary directory and fills it with records. It then compares rows,
 * schema objects, file hashes and stray files before and after. Faults come from a FileSizeLimit
 * that caps how far a file may grow and from UnwritableFolder, which takes write permission away
 * from a folder.
 */
#include "FileSizeLimit.h"
#include "Fixtures.h"
#include "ScriptedInteraction.h"
#include "app/AppPaths.h"
#include "app/Session.h"
#include "db/Database.h"
#include "exchange/DatabaseMaintenance.h"

#include <QCryptographicHash>
#include <QtTest>

#include <unistd.h>

using namespace tq;
using exchange::DatabaseMaintenance;

namespace {

// SHA-256 over the whole file, or an empty array when it cannot be opened; comparing two hashes
// shows a file was left byte for byte unchanged.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result();
}

// Every row of a table in code order, cells joined: enough to see a lost or
// changed value.
QStringList dump(db::Database &db, const QString &sql)
{
    QStringList rows;
    db::Statement st = db.prepare(sql);
    while (st.step()) {
        QStringList cells;
        // Null cells print as <null>, so a null never compares equal to an empty text value.
        for (int c = 0; c < st.columnCount(); ++c)
            cells << (st.isNull(c) ? QStringLiteral("<null>") : st.textValue(c));
        rows << cells.join(u'|');
    }
    return rows;
}

// Opens its own connection on the path for each call, so two files, or one file before and after,
// can be compared row by row in c901 order.
QStringList records(const QString &path)
{
    db::Database db = db::Database::open(path);
    return dump(db, QStringLiteral("SELECT * FROM dt_data ORDER BY c901"));
}

// Lists every schema object with the SQL that created it, ordered by type and name, so two files
// with the same schema give equal lists.
QStringList schemaObjects(const QString &path)
{
    db::Database db = db::Database::open(path);
    return dump(db, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name"));
}

// Takes every file in the folder, hidden ones included, and drops all the expected names; anything
// left over is a file an operation left behind.
QStringList leftovers(const QString &folder, const QStringList &expected)
{
    QStringList extra = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString &e : expected)
        extra.removeAll(e);
    return extra;
}

// Inserts count records with codes 1 to count in one transaction. Each record has a 300-character
// c905 text, and RecordState cycles through 1, 2, 0.
void addRecords(const QString &path, int count)
{
    db::Database db = db::Database::open(path);
    db::Transaction tx(db);
    for (int i = 1; i <= count; ++i)
        db.exec(QStringLiteral("INSERT INTO dt_data (c901, c902, c903, c905, RecordState) VALUES (?, ?, ?, ?, ?)"),
                {i, QStringLiteral("某某区总工会%1").arg(i), 110101, QString(300, QChar(u'填')), i % 3});
    tx.commit();
}

// A folder nobody may write into. Root writes anywhere, so for root the work
// runs as an ordinary user while this lives.
class UnwritableFolder {
public:
    // The folder gets read and execute bits only, so no entry can be created or removed in it. The
    // file keeps write access for everyone, so only work that needs a new file in the folder
    // fails.
    UnwritableFolder(const QString &folder, const QString &file) : m_folder(folder)
    {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther |
                                          QFile::ReadGroup | QFile::ExeGroup);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther |
                                        QFile::ReadGroup | QFile::WriteGroup);
        // Permission bits do not stop root, so under root the effective ids switch to 65534. The
        // group is switched first, because once the user id has given up root, setegid is no
        // longer allowed.
        if (geteuid() == 0) {
            m_wasRoot = true;
            QVERIFY(setegid(65534) == 0);
            QVERIFY(seteuid(65534) == 0);
        }
    }
    // Regains root before restoring the group, the reverse of the constructor's order. It then
    // gives the owner write access again so the folder's contents can be removed later.
    ~UnwritableFolder()
    {
        if (m_wasRoot) {
            (void)seteuid(0);
            (void)setegid(0);
        }
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

private:
    QString m_folder;
    // Set only when the ids were switched, so the destructor switches back only then.
    bool m_wasRoot = false;
};

} // namespace

// m_dir is one temporary directory for the whole run; each test works in a named subfolder of it,
// and data rows of one test reuse the same subfolder.
class TestMaintenance : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // A survey database with records in its own folder (readable by others,
    // for the runs as an ordinary user).
    QString surveyDatabase(const QString &folderName, int count)
    {
        const QString folder = m_dir.filePath(folderName);
        QDir().mkpath(folder);
        // Others need search access to the parent so the folder can be reached while running under
        // the switched ids.
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                                QFile::ExeOther);
        // The database is built in a throwaway directory and copied in, so only survey.mdb appears
        // in the folder that leftovers checks.
        QTemporaryDir tmp;
        const QString built = test::newSurveyDatabase(tmp, QStringLiteral("built.mdb"));
        const QString path = QDir(folder).filePath(QStringLiteral("survey.mdb"));
        // QFile::copy does not overwrite, so the copy left by an earlier data row is removed
        // first.
        QFile::remove(path);
        QFile::copy(built, path);
        addRecords(path, count);
        return path;
    }

private slots:
    void backupFileName_data()
    {
        // The rows fix the rule: a file name longer than four characters gets .mdb appended unless
        // it already ends in lower-case .mdb. Length is counted in characters, not bytes, and only
        // the last path component counts.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("short name kept") << "/d/abc"
                                         << "/d/abc";
        QTest::newRow("four characters kept") << "/d/abcd"
                                              << "/d/abcd";
        QTest::newRow("five characters") << "/d/abcde"
                                         << "/d/abcde.mdb";
        QTest::newRow("ends in .mdb") << "/d/a.mdb"
                                      << "/d/a.mdb";
        QTest::newRow("case counts") << "/d/x.MDB"
                                     << "/d/x.MDB.mdb";
        QTest::newRow("other extension") << "/d/2009.bak"
                                         << "/d/2009.bak.mdb";
        QTest::newRow("Chinese characters count one each") << "/d/年报备份"
                                                           << "/d/年报备份";
        QTest::newRow("Chinese, five") << "/d/年报备份一"
                                       << "/d/年报备份一.mdb";
        QTest::newRow("only the file name counts") << "/folder.mdb/abc"
                                                   << "/folder.mdb/abc";
    }
    void backupFileName()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QCOMPARE(DatabaseMaintenance::backupFileName(chosen), written);
    }

    void backupWritesAWholeCopy_data()
    {
        QTest::addColumn<QString>("target"); // "open" for the open file itself
        QTest::addColumn<bool>("olderBackup");
        // "年报备份2009" is eight characters, so the backup is written under the name with .mdb
        // appended.
        QTest::newRow("new file") << "年报备份2009" << false;
        QTest::newRow("replaces an older backup") << "copy.mdb" << true;
        QTest::newRow("onto the open file: refused") << "open" << false;
    }
    void backupWritesAWholeCopy()
    {
        QFETCH(QString, target);
        QFETCH(bool, olderBackup);
        const QString path = surveyDatabase(QStringLiteral("backup"), 40);
        const QStringList before = records(path);
        const QString chosen = target == QLatin1String("open") ? path : m_dir.filePath(target);
        // The name the backup will write, following the rule tested above; the older-backup row
        // pre-creates exactly this file.
        const QString written = DatabaseMaintenance::backupFileName(chosen);
        if (olderBackup) {
            QFile old(written);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("an older backup");
        }

        Session session;
        session.openDatabase(path);
        test::ScriptedInteraction ui;
        // The path the save dialog returns.
        ui.answer(chosen);
        if (target == QLatin1String("open")) {
            // a copy never replaces the file it is a copy of
            const QByteArray hash = fileHash(path);
            // The backup throws FileError before showing any message, and the hash shows the open
            // file was not touched.
            QVERIFY_THROWS_EXCEPTION(FileError, DatabaseMaintenance(session, ui).backup());
            QVERIFY(ui.messages.isEmpty());
            QCOMPARE(fileHash(path), hash);
            return;
        }
        QVERIFY(DatabaseMaintenance(session, ui).backup());
        QCOMPARE(ui.dialogs, QStringList{QStringLiteral("备份文件存放为|Access文件(*.mdb)")});
        QCOMPARE(ui.messages, QStringList{QStringLiteral("备份成功")});
        // After the backup the session is still open on the original path, with all 40 rows
        // readable.
        QVERIFY(session.isOpen());
        QCOMPARE(session.path(), path);
        QCOMPARE(session.db().scalar(QStringLiteral("SELECT count(*) FROM dt_data")).toInt(), 40);

        // The copy must match the source in schema and rows, and the source must be unchanged. The
        // source folder may hold nothing but survey.mdb.
        QCOMPARE(schemaObjects(written), schemaObjects(path));
        QCOMPARE(records(written), before);
        QCOMPARE(records(path), before);
        QCOMPARE(leftovers(m_dir.filePath(QStringLiteral("backup")), {QStringLiteral("survey.mdb")}), QStringList());
        // Removed because the next data row writes into m_dir under names it may share.
        QFile::remove(written);
    }

    void backupCancelledOrDeclined_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QString>("existing"); // a file already under the written name
        // A null QVariant is the answer for the cancelled row.
        QTest::newRow("cancelled") << QVariant() << QString();
        QTest::newRow("blank name") << QVariant(QStringLiteral("   ")) << QString();
        // the dialog asked about "abcde"; "abcde.mdb" is another file
        QTest::newRow("appended name exists") << QVariant(QStringLiteral("abcde")) << "abcde.mdb";
    }
    void backupCancelledOrDeclined()
    {
        QFETCH(QVariant, answer);
        QFETCH(QString, existing);
        const QString path = surveyDatabase(QStringLiteral("cancel"), 3);
        if (!existing.isEmpty()) {
            QFile f(m_dir.filePath(existing));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep me");
        }
        Session session;
        session.openDatabase(path);
        test::ScriptedInteraction ui;
        // A blank answer is passed as it is. A real name is put inside m_dir, so the "abcde" row
        // answers m_dir/abcde, and the backup would write m_dir/abcde.mdb, which already exists.
        const bool named = !answer.toString().trimmed().isEmpty();
        ui.answer(named ? QVariant(m_dir.filePath(answer.toString())) : answer);
        ui.answer(false); // declines the replacement
        // Every row returns false without a success message, and the session stays open.
        QVERIFY(!DatabaseMaintenance(session, ui).backup());
        QVERIFY(ui.messages.isEmpty());
        QVERIFY(session.isOpen());
        if (!existing.isEmpty()) {
            // Exactly one question is asked, about the appended name, and the existing file keeps
            // its content.
            QCOMPARE(ui.questions.size(), 1);
            QVERIFY(ui.questions.first().startsWith(QStringLiteral("提示：|文件“")));
            QFile f(m_dir.filePath(existing));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("keep me"));
            QFile::remove(f.fileName());
        }
    }

    void failedBackupKeepsTheOlderFileAndReopens()
    {
        // 300 records make the source large enough that half its size, the cap set below, stops
        // the copy partway.
        const QString path = surveyDatabase(QStringLiteral("full"), 300);
        const QString target = m_dir.filePath(QStringLiteral("full/older.mdb"));
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("an older backup");
        }
        Session session;
        session.openDatabase(path);
        test::ScriptedInteraction ui;
        ui.answer(target);
        bool raised = false;
        {
            // The cap applies only inside this block and is lifted before the assertions reopen
            // and read files.
            test::FileSizeLimit disk(QFileInfo(path).size() / 2);
            try {
                DatabaseMaintenance(session, ui).backup();
            } catch (const FileError &e) {
                raised = true;
                // The error text must name the target in native separators.
                QVERIFY2(e.text().contains(QDir::toNativeSeparators(target)), qPrintable(e.text()));
            }
        }
        QVERIFY(raised);
        QVERIFY(ui.messages.isEmpty()); // no "备份成功"
        QVERIFY(session.isOpen());
        QCOMPARE(session.db().scalar(QStringLiteral("SELECT count(*) FROM dt_data")).toInt(), 300);
        // The older backup survives byte for byte, so the failed copy must not have been written
        // over it, and no partial file may remain beside the source.
        QFile old(target);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("an older backup"));
        QCOMPARE(leftovers(QFileInfo(path).path(), {QStringLiteral("survey.mdb"), QStringLiteral("older.mdb")}),
                 QStringList());
    }

    void compactionKeepsRowsAndSchema_data()
    {
        QTest::addColumn<bool>("deleteMost");
        QTest::newRow("with deleted records") << true;
        QTest::newRow("already compact") << false;
    }
    void compactionKeepsRowsAndSchema()
    {
        QFETCH(bool, deleteMost);
        const QString path = surveyDatabase(QStringLiteral("compact"), 500);
        // Deleting all but 20 of 500 rows leaves free pages. The other row compacts first, so its
        // file starts with none, which the comparison with deleteMost checks.
        if (deleteMost)
            db::Database::open(path).exec(QStringLiteral("DELETE FROM dt_data WHERE c901 > 20"));
        else
            db::Database::compactFile(path);
        const QStringList rows = records(path);
        const QStringList objects = schemaObjects(path);
        const qint64 before = QFileInfo(path).size();
        qint64 freeBytes = 0;
        {
            db::Database db = db::Database::open(path);
            // Free space in bytes is the free-list page count times the page size; the compacted
            // file must shrink by at least that much.
            freeBytes = db.scalar(QStringLiteral("PRAGMA freelist_count")).toLongLong() *
                        db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
        }
        QCOMPARE(freeBytes > 0, deleteMost);
        // Group read and write are set and other read is cleared, so the check afterwards shows
        // the compacted file kept these permissions.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);

        Session session;
        session.openDatabase(path);
        // The label set on the session before compaction must still be there afterwards.
        session.setLabel(QStringLiteral("某省总工会"));
        test::ScriptedInteraction ui;
        QVERIFY(DatabaseMaintenance(session, ui).compact());
        QCOMPARE(ui.messages, QStringList{QStringLiteral("压缩操作成功")});
        QVERIFY(session.isOpen());
        QCOMPARE(session.label(), QStringLiteral("某省总工会"));
        QVERIFY(QFileInfo(path).size() <= before - freeBytes);
        QCOMPARE(session.db().scalar(QStringLiteral("PRAGMA freelist_count")).toInt(), 0);
        QCOMPARE(records(path), rows);
        QCOMPARE(schemaObjects(path), objects);
        QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther),
                 QFile::ReadGroup | QFile::WriteGroup);
        QCOMPARE(leftovers(QFileInfo(path).path(), {QStringLiteral("survey.mdb")}), QStringList());
    }

    void failedCompactionLeavesTheFile_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("unwritable folder") << "folder";
        QTest::newRow("disk full") << "disk";
    }
    void failedCompactionLeavesTheFile()
    {
        QFETCH(QString, fault);
        const QString path = surveyDatabase(QStringLiteral("fail-") + fault, 400);
        // Deleting rows past 100 leaves free pages, so compaction has work to do. The hash is
        // taken after the deletion.
        db::Database::open(path).exec(QStringLiteral("DELETE FROM dt_data WHERE c901 > 100"));
        const QByteArray hash = fileHash(path);
        const QString folder = QFileInfo(path).path();

        Session session;
        session.openDatabase(path);
        test::ScriptedInteraction ui;
        bool compacted = true;
        {
            // Only one fault is active per row. Both pointers end at the block's close, which
            // lifts the cap or restores ids and permissions before the file is read again.
            std::unique_ptr<test::FileSizeLimit> disk;
            std::unique_ptr<UnwritableFolder> locked;
            if (fault == QLatin1String("disk"))
                disk = std::make_unique<test::FileSizeLimit>(QFileInfo(path).size() / 20);
            else
                locked = std::make_unique<UnwritableFolder>(folder, path);
            compacted = DatabaseMaintenance(session, ui).compact();
        }
        QVERIFY(!compacted);
        QCOMPARE(ui.messages.size(), 1);
        const QString shown = ui.messages.first();
        // The one message shown starts with the fixed eight-character error prefix and carries
        // detail after it. It does not end with the generic closing sentence.
        QVERIFY2(shown.startsWith(QStringLiteral("运行中发生错误：")) && shown.size() > 8 &&
                     !shown.endsWith(QStringLiteral(",请与软件发行者联系。")),
                 qPrintable(shown));
        QVERIFY(session.isOpen());
        // The file is byte-identical to before, no extra file remains, and the 100 rows are still
        // there.
        QCOMPARE(fileHash(path), hash);
        QCOMPARE(leftovers(folder, {QStringLiteral("survey.mdb")}), QStringList());
        QCOMPARE(records(path).size(), 100);
    }
};

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
