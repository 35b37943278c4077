// The program as a process among others: killed part-way, started twice on one
// database, writing to a full disk; and the files it meets as they are found on
// office machines: held open by another program, mid-journal, linked, shared.

#include "CrashHarness.h"
#include "Fixtures.h"
#include "SyntheticGenerator.h"
#include "common/AtomicFile.h"
#include "common/Error.h"
#include "db/Database.h"
#include "exchange/ImportSource.h"

#include <QtTest>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tq;
using namespace tq::test;

namespace {

// Runs the built program as a child process against copies of a generated survey database and
// checks what it leaves behind under faults: killed part-way, a second copy started on a database
// the first one holds, a report folder on a full disk, and source or working files in states other
// programs leave them in. The helpers in the anonymous namespace build arguments, read files and
// hashes, list records, and put files into those states: a WAL kept open, a hot journal, an
// advisory lock. initTestCase builds the fixture once. The later tests start from it, and most
// copy it first. filesAsFoundOnRealMachines picks its case by matching substrings of the row name
// in one chain of branches. kResultName is the file a check writes into its report folder.
const QString kResultName = QStringLiteral("2009基层以上-默认数据库-逻辑检查结果.txt");

// Path of the program under test, inside the test build's binary folder.
QString program()
{
    return QDir(tq::test::binDir()).filePath(QStringLiteral("tallowmere"));
}

// Returns the first file in `folder` whose name AtomicFile counts as temporary, or an empty
// string. Hidden files are listed too, so dot-prefixed temporary names are found. If there are
// several, the pick follows entryList's default order.
QString temporaryIn(const QString &folder)
{
    for (const QString &n : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        if (AtomicFile::isTemporaryName(n))
            return QDir(folder).filePath(n);
    }
    return {};
}

// Gives an empty array both for a file that cannot be opened and for an empty file, so callers
// cannot tell these apart.
QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Arguments for a check of every record of `db`, writing its result into `folder`. The full-disk
// script spells out the same command itself.
QStringList checkArgs(const QString &db, const QString &folder)
{
    return {QStringLiteral("check"),
            QStringLiteral("--db"),
            db,
            QStringLiteral("--all"),
            QStringLiteral("--report-folder"),
            folder};
}

// Every record's code and name, in code order.
QStringList recordsOf(db::Database &db)
{
    QStringList rows;
    db::Statement st = db.prepare(QStringLiteral("SELECT c901, c902 FROM dt_data ORDER BY c901"));
    while (st.step())
        rows << st.textValue(0) + u'|' + st.textValue(1);
    return rows;
}

QStringList recordsOf(const QString &path)
{
    // The connection lives only for this call, so it can read files that another connection of
    // this process keeps open.
    db::Database db = db::Database::open(path);
    return recordsOf(db);
}

// SHA-256 of the whole file, or empty when it cannot be opened. Two missing files therefore
// compare equal, which is why the template case checks that its hash is not empty.
QByteArray hashOf(const QString &path)
{
    QFile f(path);
    QCryptographicHash h(QCryptographicHash::Sha256);
    return f.open(QIODevice::ReadOnly) && h.addData(&f) ? h.result() : QByteArray();
}

// A second program's connection that switched the file to WAL and committed
// changes that are still in the -wal file only.
db::Database heldInWal(const QString &path)
{
    // Opened in this process. The returned connection keeps the -wal state alive for as long as
    // the caller holds it.
    db::Database other = db::Database::open(path);
    // Setting journal_mode returns the new mode as a row, so it goes through scalar rather than
    // exec.
    other.scalar(QStringLiteral("PRAGMA journal_mode = WAL"));
    // With automatic checkpoints off, the following commits stay in the -wal file and are not
    // copied into the main file while this connection lives.
    other.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
    // Deleting every third code makes the view through this connection shorter than the fixture,
    // and the WAL branch asserts exactly that.
    other.exec(QStringLiteral("DELETE FROM dt_data WHERE c901 % 3 = 0"));
    other.exec(QStringLiteral("UPDATE dt_data SET c902 = 'committed in the log' WHERE c901 % 3 = 1"));
    // Returned open because closing the last connection normally checkpoints and removes the -wal
    // file, which would end the state the tests need.
    return other;
}

// A writer that changed pages of the file itself and died before it could
// commit, leaving its hot journal beside the file.
bool leaveHotJournal(const QString &path)
{
    // The writer runs in a forked child, so its locks belong to another process and vanish when it
    // exits. The program under test then finds a journal with no living owner.
    const QByteArray name = QFile::encodeName(path);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child uses the SQLite C API directly, not this project's wrapper, and calls _exit so
        // that no destructors or atexit handlers run.
        sqlite3 *db = nullptr;
        // With a one-page cache, SQLite spills dirty pages into the database file before the
        // commit. It must first save the original pages in the rollback journal, which is what
        // makes the journal hot.
        int ok = sqlite3_open(name.constData(), &db) == SQLITE_OK;
        ok = ok && sqlite3_exec(db,
                                "PRAGMA cache_size = 1; BEGIN; "
                                "UPDATE dt_data SET c902 = 'never committed'; "
                                "UPDATE dt_data SET c903 = NULL;",
                                nullptr, nullptr, nullptr) == SQLITE_OK;
        ::_exit(ok ? 0 : 1); // no rollback, no unlock: as if killed
    }
    // Returns true only if the fork worked, the child exited with 0, and a non-empty -journal file
    // is left beside the database. A failed fork (pid -1) or failed SQL gives false.
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           QFileInfo(path + QStringLiteral("-journal")).size() > 0;
}

// Every value of every record, in code order: what an import reads.
QStringList allValues(db::Database &db)
{
    // Each value is prefixed with its column type number, so a stored integer 1 and a stored text
    // '1' give different rows. Values that change type or content therefore show up in a
    // comparison.
    QStringList rows;
    db::Statement st = db.prepare(QStringLiteral("SELECT * FROM dt_data ORDER BY c901"));
    while (st.step()) {
        QStringList row;
        for (int c = 0; c < st.columnCount(); ++c)
            row << QString::number(st.columnType(c)) + u':' + st.textValue(c);
        rows << row.join(u'|');
    }
    return rows;
}

// A temporary file or folder as a killed run leaves it, or as a living one
// holds it (its advisory lock taken by this process).
int holdLock(const QString &path)
{
    // O_CLOEXEC keeps the descriptor out of programs started later. An inherited copy would keep
    // the flock lock alive in the child after this process closed its own. flock blocks until the
    // exclusive lock is granted. The lock lasts until the returned descriptor is closed. On a
    // failed open, -1 is returned and no lock is tried.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::flock(fd, LOCK_EX);
    return fd;
}

// Whether another process holds the database's write lock: SQLite's
// reserved byte, locked by a writer from its first statement to its commit.
bool writeLockHeld(const QString &db)
{
    // Opened read-only just to ask. F_GETLK reports a conflicting record lock held by another
    // process, never one held by this process. This is why the test only looks for the child's
    // lock.
    const int fd = ::open(QFile::encodeName(db).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock probe {};
    probe.l_type = F_RDLCK;
    probe.l_whence = SEEK_SET;
    // One byte past SQLite's pending byte at offset 0x40000000. It is probed whatever the file's
    // real size is.
    probe.l_start = 0x40000001;
    probe.l_len = 1;
    // A failing fcntl counts as "not held", so the caller treats it like a run caught at the wrong
    // moment and tries again.
    const bool held = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

// Result of one run. exit stays -1 for a timeout, and then err is "did not finish". It is also -1
// when the process ends by a signal or a crash.
struct Run {
    int exit = -1;
    QString out, err;
};

} // namespace

// m_dir holds every file these tests make and is removed with the object. m_fixture is the
// generated database the tests start from. QTest runs initTestCase before the other slots, so
// m_fixture is set before any test uses it.
class TestFaults : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_fixture;

    // QFile::copy does not overwrite, so any earlier copy is removed first. The result is an empty
    // string when the copy fails. The copy is made readable and writable by its owner whatever
    // mode QFile::copy gave it.
    QString copyOfFixture(const QString &name)
    {
        const QString p = m_dir.filePath(name);
        QFile::remove(p);
        if (!QFile::copy(m_fixture, p))
            return {};
        QFile(p).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return p;
    }
    // mkpath also succeeds for a folder that already exists, so repeated calls return the same
    // path without error.
    QString folder(const QString &name)
    {
        QDir(m_dir.path()).mkpath(name);
        return m_dir.filePath(name);
    }
    // The program run to its end; `prefix` runs it through another program
    // (setpriv for another user id).
    Run run(const QStringList &args, const QStringList &prefix = {})
    {
        QProcess p;
        // Every run shares the "runs" folder as the harness environment's base. The group-shared
        // case opens this folder to the other user id.
        p.setProcessEnvironment(CrashHarness::environment(folder(QStringLiteral("runs"))));
        if (prefix.isEmpty())
            p.start(program(), args);
        else
            p.start(prefix.first(), prefix.mid(1) + QStringList{program()} + args);
        Run r;
        // After 60 s the process is killed and waited for, so no child outlives the test.
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            r.err = QStringLiteral("did not finish");
            return r;
        }
        // A run ended by a signal reports -1. Assertions of `exit > 0` therefore reject crashes as
        // well as successes.
        r.exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

private slots:
    void initTestCase()
    {
        // Stops the whole test at once if the program has not been built, with its expected path
        // as the message.
        QVERIFY2(QFileInfo(program()).isExecutable(), qPrintable(program()));
        // A few hundred records, a third of them breaking a rule, none
        // checked yet: a complete check changes every record's state.
        m_fixture = newSurveyDatabase(m_dir, QStringLiteral("fixture.mdb"));
        db::Database db = db::Database::open(m_fixture);
        synth::Options o;
        // 300 records from a fixed seed, with about a third failing. The checked-again case relies
        // on that share through its bounds of a fifth to a half.
        o.count = 300;
        o.seed = 7;
        o.failShare = 0.33;
        o.markStates = false;
        synth::generate(db, o, dataDir() + QStringLiteral("/logic_rules.tsv"));
    }

    // Killed at moments spread over a run and at the moments it starts to
    // change the database and its output: the database is sound, every
    // record holds its old or its new state, no output is partial, and a
    // run afterwards gives what a clean run gives.
    void killedCommandsLeaveOldOrNewState_data()
    {
        // Rows carry only an index, and the test fetches the case again by that index.
        // commandCases must therefore give the same list, in the same order, on every call.
        QTest::addColumn<int>("index");
        const QList<CrashCase> cases = CrashHarness::commandCases();
        for (int i = 0; i < cases.size(); ++i)
            QTest::newRow(qPrintable(cases[i].name)) << i;
    }
    void killedCommandsLeaveOldOrNewState()
    {
        QFETCH(int, index);
        const CrashCase c = CrashHarness::commandCases().at(index);
        QTemporaryDir work;
        CrashHarness harness(program(), m_fixture, work.path());
        QString why;
        // prepare can fail; `why` then holds the reason, shown as the failure message.
        QVERIFY2(harness.prepare(c, &why), qPrintable(why));
        qInfo("%s: a clean run takes %lld ms", qPrintable(c.name), harness.cleanRunMs());
        int killed = 0;
        // Ten moments spread over the measured clean run. Some may fall after the run has already
        // ended, which is why killed trials are counted separately.
        for (const KillMoment &m : harness.spreadMoments(10)) {
            const Trial t = harness.run(c, m);
            qInfo("%s", qPrintable(t.summary()));
            QVERIFY2(t.ok(), qPrintable(t.summary()));
            killed += t.killed ? 1 : 0;
        }
        // Of the ten trials, at least three must have been killed before their end, or the run
        // proves too little.
        QVERIFY2(killed >= 3, "too few runs were killed before their end to say anything");
    }

    // Two copies of the program check one database into one folder at once:
    // the first completes, the second reports the locked file and leaves the
    // first one's output alone. The first is held (SIGSTOP) while it has the
    // lock and its result file is open, so the overlap is certain.
    void twoCopiesOnOneDatabase()
    {
        // what a check alone gives
        const QString soloDb = copyOfFixture(QStringLiteral("solo.mdb"));
        // The baseline: the same check on a separate copy with nothing else running.
        const QString soloOut = folder(QStringLiteral("solo"));
        QProcess solo;
        solo.setProcessEnvironment(CrashHarness::environment(m_dir.path()));
        solo.start(program(), checkArgs(soloDb, soloOut));
        QVERIFY(solo.waitForFinished(60000));
        // The first copy's exit code is later compared with this same value, 1.
        QCOMPARE(solo.exitCode(), 1);
        const CrashCase check = CrashHarness::commandCases().first();
        // Both outputs go through the first command case's normalise before they are compared, so
        // only what it keeps has to match between runs.
        const QByteArray expected = check.normalise(kResultName, contentOf(QDir(soloOut).filePath(kResultName)));
        // The expected result must end with a CRLF line end, so a cut-off result would not match.
        QVERIFY(expected.endsWith(QByteArray("\r\n")));

        QString db, out, firstTemp;
        QProcess first, second;
        pid_t firstPid = 0;
        // The first is stopped once its temporary file is there; should it
        // have finished in that instant, or be caught between its commit and
        // the rename of its file (a busy machine), start over.
        for (int attempt = 0; attempt < 5 && firstPid == 0; ++attempt) {
            db = copyOfFixture(QStringLiteral("shared.mdb"));
            QDir(m_dir.filePath(QStringLiteral("shared"))).removeRecursively();
            out = folder(QStringLiteral("shared"));
            first.setProcessEnvironment(CrashHarness::environment(m_dir.path()));
            first.start(program(), checkArgs(db, out));
            QVERIFY(first.waitForStarted());
            QDeadlineTimer deadline(30000);
            // Polls every 100 µs until the temporary result file appears, 30 s pass, or the first
            // process has exited. waitForFinished(0) checks without blocking.
            while ((firstTemp = temporaryIn(out)).isEmpty() && !deadline.hasExpired() && !first.waitForFinished(0))
                QThread::usleep(100);
            // Leaving the loop with neither a temporary file nor an ended process means the 30 s
            // deadline passed.
            QVERIFY2(!firstTemp.isEmpty() || first.state() == QProcess::NotRunning,
                     "the first check never opened its result file");
            const pid_t pid = pid_t(first.processId());
            if (pid > 0) { // never 0: that would stop this whole process group
                ::kill(pid, SIGSTOP);
                // Checked after the stop, so the state cannot change while it is being looked at.
                // If the temporary file is gone, or the reserved byte is no longer locked (between
                // commit and rename), the process is resumed and the attempt is retried.
                if (QFileInfo::exists(firstTemp) && writeLockHeld(db))
                    firstPid = pid;
                else
                    ::kill(pid, SIGCONT);
            }
            // An attempt that was not caught is allowed to finish before the next one removes and
            // reuses the same paths.
            if (firstPid == 0)
                first.waitForFinished(60000);
        }
        QVERIFY2(firstPid > 0, "the first check was never caught while it had the database");
        // What the stopped first copy has written so far. The second copy must not change it.
        const QByteArray firstSoFar = contentOf(firstTemp);

        second.setProcessEnvironment(CrashHarness::environment(m_dir.path()));
        second.start(program(), checkArgs(db, out));
        QVERIFY(second.waitForFinished(60000));
        const QString secondErr = QString::fromUtf8(second.readAllStandardError());
        // The second copy must exit with 2, give exactly the locked-file message naming the
        // database in native separators, and leave the folder holding only the first copy's
        // temporary file.
        QCOMPARE(second.exitCode(), 2);
        QCOMPARE(secondErr.trimmed(), QStringLiteral("数据库文件正被其他程序使用：") + QDir::toNativeSeparators(db));
        QCOMPARE(contentOf(firstTemp), firstSoFar);
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(firstTemp).fileName()});

        ::kill(firstPid, SIGCONT);
        QVERIFY(first.waitForFinished(60000));
        QCOMPARE(first.exitCode(), 1);
        // Only the final result name remains, so the temporary file was renamed into place and
        // nothing else was left.
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{kResultName});
        QCOMPARE(check.normalise(kResultName, contentOf(QDir(out).filePath(kResultName))), expected);
        // Equal records in both databases show that the refused second copy changed nothing the
        // solo run would not.
        const DatabaseSnapshot got = DatabaseSnapshot::of(db), want = DatabaseSnapshot::of(soloDb);
        QVERIFY(got.records == want.records);
    }

    // A report folder on a full disk: the check says so in the system's
    // words, names the file, and the earlier result file stays as it was.
    // The small disk is a tmpfs in a mount namespace of its own.
    void fullDiskIsReportedWithTheSystemsWords()
    {
        // unshare must be on the PATH. Without it, the test is skipped rather than failed.
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (unshare.isEmpty())
            QSKIP("unshare is not available");
        const QString full = folder(QStringLiteral("full"));
        // A trial mount of the same 8 KiB tmpfs in a throwaway user and mount namespace (-r maps
        // this user to root, -m gives a mount namespace of its own). Where that is refused, the
        // test is skipped.
        if (QProcess::execute(unshare, {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                                        QStringLiteral("mount -t tmpfs -o size=8k tmpfs \"$0\""), full}) != 0)
            QSKIP("no small file system can be mounted here");
        const QString db = copyOfFixture(QStringLiteral("full.mdb"));
        // The shell gets the folder as $0, the result name as $1, the program as $2 and the
        // database as $3. The mount lives only in this namespace. A failed mount exits with 97
        // before any "exit=" line, so the assertion below fails and shows the output. The script
        // then writes an earlier result file, runs the check, and prints the exit code, the folder
        // listing and the earlier file's content.
        const QString script = QStringLiteral("mount -t tmpfs -o size=8k tmpfs \"$0\" || exit 97\n"
                                              "printf 'an earlier run\\r\\n' > \"$0/$1\"\n"
                                              "\"$2\" check --db \"$3\" --all --report-folder \"$0\"\n"
                                              "echo \"exit=$?\"\n"
                                              "ls -A \"$0\"\n"
                                              "cat \"$0/$1\"\n");
        QProcess p;
        p.setProcessEnvironment(CrashHarness::environment(m_dir.path()));
        p.start(unshare, {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), script, full, kResultName,
                          program(), db});
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n');
        QVERIFY2(lines.contains(QStringLiteral("exit=2")), qPrintable(lines.join(u'\n') + err));
        // The message ends with strerror(ENOSPC) decoded from the local encoding, the same text
        // the C library gives the program.
        QCOMPARE(err.trimmed(), QStringLiteral("无法写入逻辑检查结果文件 ") +
                                    QDir::toNativeSeparators(QDir(full).filePath(kResultName)) + QStringLiteral("：") +
                                    QString::fromLocal8Bit(std::strerror(ENOSPC)));
        // the folder holds the earlier file only, untouched
        const qsizetype at = lines.indexOf(QStringLiteral("exit=2"));
        // After the "exit=2" line come the listing, which holds only the result name (so no
        // temporary file is left), then the earlier file's line with its \r kept because the split
        // was on \n, then the empty string after the final newline.
        QCOMPARE(lines.mid(at + 1), (QStringList{kResultName, QStringLiteral("an earlier run\r"), QString()}));
    }

    // Database files as they are found on real machines. Each row says what
    // the program must make of the file and checks that it did.
    void filesAsFoundOnRealMachines_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("change"); // SQL that makes the source odd
        // These rows need no SQL change; their branch sets up the file itself.
        for (const char *kind :
             {"compact: WAL held open by another program", "backup: WAL held open by another program",
              "import: WAL source held open", "import: source with a hot journal", "compact: through a symbolic link",
              "compact: group-shared file, another user", "import: a view in place of dt_data",
              "import: an endless recursive view", "import: a virtual table",
              "info: an endless recursive view as the working database", "import: a record without a code",
              "import: a code twice in the source", "import: a source another program is writing",
              "import: a working database with a trigger that drops rows", "import: a named pipe",
              "import: a text of two megabytes", "import: a batch stopping at a damaged file",
              "report: --out onto the report template"})
            QTest::newRow(kind) << QString::fromLatin1(kind) << QString();
        // Values no entry box can produce, one row per kind; the whole file is refused.
        const QString first = QStringLiteral(" WHERE rowid = (SELECT min(rowid) FROM dt_data)");
        const QList<std::pair<const char *, QString>> odd = {
            {"import: odd value: a count that overflows every sum", "UPDATE dt_data SET z001 = 9223372036854775807"},
            {"import: odd value: text in a number field", "UPDATE dt_data SET z001 = 'many'"},
            {"import: odd value: a blob in a number field", "UPDATE dt_data SET z001 = x'0102'"},
            {"import: odd value: 1e300 in a number field", "UPDATE dt_data SET z001 = 1e300"},
            {"import: odd value: a fraction in a count", "UPDATE dt_data SET z001 = 2.5"},
            {"import: odd value: code 0", "UPDATE dt_data SET c901 = 0"},
            {"import: odd value: code -5", "UPDATE dt_data SET c901 = -5"},
            {"import: odd value: code 9999999999", "UPDATE dt_data SET c901 = 9999999999"},
            {"import: odd value: yes/no answer 7", "UPDATE dt_data SET c001 = 7"},
            {"import: odd value: c002 of 5", "UPDATE dt_data SET c002 = 5"},
            {"import: odd value: a unit name over 60 bytes", "UPDATE dt_data SET c902 = printf('%.70c', 'x')"},
            {"import: odd value: a RecordState of 9", "UPDATE dt_data SET RecordState = 9"},
        };
        for (const auto &[kind, change] : odd)
            QTest::newRow(kind) << QString::fromLatin1(kind) << change + first;
        // More rows without SQL; their branches make the files they need.
        for (const char *kind : {"import: a sealed report with flipped bits", "import: temporary files of killed runs",
                                 "backup: temporary files of killed runs"})
            QTest::newRow(kind) << QString::fromLatin1(kind) << QString();
        // The one change applied without the single-record clause: every record is marked as
        // checked in the source.
        QTest::newRow("import: records sent as checked are checked again")
            << QStringLiteral("import: records sent as checked are checked again")
            << QStringLiteral("UPDATE dt_data SET RecordState = 1");
    }
    void filesAsFoundOnRealMachines()
    {
        QFETCH(QString, kind);
        QFETCH(QString, change);
        // A counter kept for the life of the process gives each row its own case-N folder, so rows
        // never meet each other's files.
        static int serial = 0;
        const QString dir = folder(QStringLiteral("case-%1").arg(++serial));
        // Like copyOfFixture, but into this row's folder and without changing permissions.
        const auto fixtureIn = [&](const QString &name) {
            const QString p = QDir(dir).filePath(name);
            QFile::remove(p);
            return QFile::copy(m_fixture, p) ? p : QString();
        };

        if (kind.startsWith(QLatin1String("compact: WAL")) || kind.startsWith(QLatin1String("backup: WAL"))) {
            const QString db = fixtureIn(QStringLiteral("wal.mdb"));
            db::Database other = heldInWal(db);
            const QStringList want = recordsOf(other);
            // The records seen through the other connection must be non-empty and fewer than the
            // fixture's, so a reader that ignored the -wal file would be caught.
            QVERIFY(!want.isEmpty() && want.size() < recordsOf(m_fixture).size());
            if (kind.startsWith(QLatin1String("compact"))) {
                const Run r = run({QStringLiteral("compact"), QStringLiteral("--db"), db});
                QVERIFY2(r.exit == 0, qPrintable(r.out + r.err));
                // the other program's connection goes on reading and writing
                QCOMPARE(recordsOf(other), want);
                // A write after the compact shows that the other program's connection can still
                // write to the compacted file.
                other.exec(QStringLiteral("UPDATE dt_data SET c902 = c902 WHERE c901 = 1"));
                other.close();
                db::Database again = db::Database::open(db);
                // Reopened after the other connection has closed, so the file is checked as it
                // stands on disk.
                QCOMPARE(again.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
                QCOMPARE(recordsOf(again), want);
            } else {
                // The copy must contain the changes that were only in the -wal file, read while
                // the other connection still holds them.
                const QString copy = QDir(dir).filePath(QStringLiteral("copy.mdb"));
                const Run r =
                    run({QStringLiteral("backup"), QStringLiteral("--out"), copy, QStringLiteral("--db"), db});
                QVERIFY2(r.exit == 0, qPrintable(r.out + r.err));
                other.close();
                QCOMPARE(recordsOf(copy), want);
            }
        } else if (kind.contains(QLatin1String("WAL source")) || kind.contains(QLatin1String("hot journal"))) {
            const QString source = fixtureIn(QStringLiteral("source.mdb"));
            db::Database other;
            QStringList want;
            // other.isOpen() later tells which of the two setups ran, to pick the -wal or the
            // -journal file.
            if (kind.contains(QLatin1String("WAL"))) {
                other = heldInWal(source);
                want = recordsOf(other);
            } else {
                // For the hot journal, the wanted records are the ones before the uncommitted
                // updates.
                want = recordsOf(source);
                QVERIFY(leaveHotJournal(source));
            }
            // Hashes are taken after the state is set up. The import must change neither the main
            // file nor its -wal or -journal file.
            const QByteArray sourceHash = hashOf(source);
            const QByteArray sideHash =
                hashOf(source + (other.isOpen() ? QStringLiteral("-wal") : QStringLiteral("-journal")));
            QTemporaryDir working;
            const QString db = newSurveyDatabase(working, QStringLiteral("working.mdb"));
            const Run r = run(
                {QStringLiteral("import"), source, QStringLiteral("--db"), db, QStringLiteral("--report-folder"), dir});
            QVERIFY2(r.exit == 0, qPrintable(r.out + r.err));
            // The import must read the committed state: the -wal changes, or the records as they
            // were before the uncommitted writer.
            QCOMPARE(recordsOf(db), want);
            // the received files are as they came
            QCOMPARE(hashOf(source), sourceHash);
            QCOMPARE(hashOf(source + (other.isOpen() ? QStringLiteral("-wal") : QStringLiteral("-journal"))), sideHash);
        } else if (kind.contains(QLatin1String("symbolic link"))) {
            const QString real = fixtureIn(QStringLiteral("real.mdb"));
            // Deleting nine in ten records leaves free pages, so a compact must make the file
            // smaller.
            db::Database::open(real).exec(QStringLiteral("DELETE FROM dt_data WHERE c901 % 10 > 0"));
            const QStringList want = recordsOf(real);
            const QString link = QDir(dir).filePath(QStringLiteral("link.mdb"));
            QFile::remove(link);
            QVERIFY(QFile::link(real, link));
            const qint64 before = QFileInfo(real).size();
            const Run r = run({QStringLiteral("compact"), QStringLiteral("--db"), link});
            QVERIFY2(r.exit == 0, qPrintable(r.out + r.err));
            // The link is still a link to the same target, and the target has shrunk. So the
            // compact wrote through the link and did not replace the link with a plain file.
            QVERIFY(QFileInfo(link).isSymLink());
            QCOMPARE(QFileInfo(link).symLinkTarget(), real);
            QVERIFY(QFileInfo(real).size() < before);
            QCOMPARE(recordsOf(link), want);
        } else if (kind.contains(QLatin1String("group-shared"))) {
            // Changing a file's owner and group needs root; other users skip this row.
            if (::geteuid() != 0)
                QSKIP("only root can hand the file to another user id");
            const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
            if (setpriv.isEmpty())
                QSKIP("setpriv is not available");
            // the folders on the way are open to the other user, as a shared folder is
            ::chmod(QFile::encodeName(m_dir.path()).constData(), 0711);
            ::chmod(QFile::encodeName(dir).constData(), 0777);
            ::chmod(QFile::encodeName(folder(QStringLiteral("runs"))).constData(), 0777);
            const QString db = fixtureIn(QStringLiteral("shared.mdb"));
            db::Database::open(db).exec(QStringLiteral("DELETE FROM dt_data WHERE c901 % 10 > 0"));
            const QStringList want = recordsOf(db);
            // The group the file is handed to. The run is started with only this group.
            constexpr gid_t kGroup = 4242;
            QCOMPARE(::chown(QFile::encodeName(db).constData(), 0, kGroup), 0);
            QCOMPARE(::chmod(QFile::encodeName(db).constData(), 0660), 0);
            struct stat before {};
            QCOMPARE(::stat(QFile::encodeName(db).constData(), &before), 0);
            // Compact runs as user id 65534 with group 4242 as its real and only supplementary
            // group, so it reaches the root-owned file only through the group bits of 0660.
            const Run r = run({QStringLiteral("compact"), QStringLiteral("--db"), db},
                              {setpriv, QStringLiteral("--reuid=65534"), QStringLiteral("--regid=4242"),
                               QStringLiteral("--groups=4242")});
            QVERIFY2(r.exit == 0, qPrintable(r.out + r.err));
            struct stat after {};
            QCOMPARE(::stat(QFile::encodeName(db).constData(), &after), 0);
            // Same inode, owner, group and mode after the run. So the file was rewritten in place,
            // not replaced by a new file owned by the run's user.
            QCOMPARE(after.st_ino, before.st_ino);
            QCOMPARE(after.st_uid, uid_t(0));
            QCOMPARE(after.st_gid, kGroup);
            QCOMPARE(after.st_mode & 07777, mode_t(0660));
            QVERIFY(after.st_size < before.st_size);
            QCOMPARE(recordsOf(db), want);
        } else if (kind.contains(QLatin1String("view")) || kind.contains(QLatin1String("virtual"))) {
            // Crafted files: refused from their schema at once, named, whatever
            // reading them would do.
            const QString crafted = fixtureIn(QStringLiteral("crafted.mdb"));
            {
                db::Database db = db::Database::open(crafted);
                // The real table is kept under another name, so the plain view in place of dt_data
                // has real rows behind it.
                db.exec(QStringLiteral("ALTER TABLE dt_data RENAME TO dt_real"));
                if (kind.contains(QLatin1String("endless")))
                    db.exec(QStringLiteral("CREATE VIEW dt_data AS WITH RECURSIVE r(n) AS "
                                           "(SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT n AS c901 FROM r"));
                else if (kind.contains(QLatin1String("virtual")))
                    db.exec(QStringLiteral("CREATE VIRTUAL TABLE dt_data USING fts5(c901, c902)"));
                else
                    db.exec(QStringLiteral("CREATE VIEW dt_data AS SELECT * FROM dt_real"));
            }
            QTemporaryDir working;
            const QString db = newSurveyDatabase(working, QStringLiteral("working.mdb"));
            // The crafted file's hash before the run; refusing it must not change it.
            const QByteArray before = hashOf(crafted);
            QElapsedTimer t;
            t.start();
            const Run r = kind.startsWith(QLatin1String("info"))
                              ? run({QStringLiteral("info"), QStringLiteral("--db"), crafted})
                              : run({QStringLiteral("import"), crafted, QStringLiteral("--db"), db,
                                     QStringLiteral("--report-folder"), dir});
            // Finishing within 10 s shows the file was refused from its schema and the endless
            // view was never read.
            QVERIFY2(t.elapsed() < 10000, qPrintable(r.err));
            QVERIFY2(r.exit > 0, qPrintable(r.out + r.err));
            // The message must name the file and say which kind of object stands in for dt_data.
            QVERIFY2(r.err.contains(QDir::toNativeSeparators(crafted)) &&
                         r.err.contains(kind.contains(QLatin1String("virtual")) ? QStringLiteral("虚拟表")
                                                                                : QStringLiteral("视图")),
                     qPrintable(r.err));
            QCOMPARE(hashOf(crafted), before);
            QVERIFY(recordsOf(db).isEmpty());
        } else if (kind.contains(QLatin1String("code twice")) || kind.contains(QLatin1String("is writing"))) {
            // Said as what it is, nothing imported, the source untouched.
            const QString source = fixtureIn(QStringLiteral("source.mdb"));
            QTemporaryDir working;
            const QString db = newSurveyDatabase(working, QStringLiteral("working.mdb"));
            QString expected;
            db::Database writer;
            QByteArray before;
            if (kind.contains(QLatin1String("code twice"))) {
                // CREATE TABLE AS copies rows without the original constraints, so the new dt_data
                // accepts a duplicate code. The first row then takes the largest code, which gives
                // two records with that code.
                db::Database::open(source).execScript(
                    QStringLiteral("PRAGMA legacy_alter_table = ON; CREATE TABLE loose AS SELECT * FROM dt_data; "
                                   "DROP TABLE dt_data; ALTER TABLE loose RENAME TO dt_data; "
                                   "UPDATE dt_data SET c901 = (SELECT max(c901) FROM dt_data) "
                                   "WHERE rowid = (SELECT min(rowid) FROM dt_data)"));
                expected = QStringLiteral("的记录不止一个");
                before = hashOf(source);
            } else {
                // Read before the lock is taken: closing a file drops the
                // locks this process holds on it.
                before = hashOf(source);
                writer = db::Database::open(source);
                // BEGIN IMMEDIATE takes the write lock at once and keeps it until the rollback
                // below, so the import finds a writer in progress.
                writer.exec(QStringLiteral("BEGIN IMMEDIATE"));
                writer.exec(QStringLiteral("UPDATE dt_data SET c902 = 'x'"));
                expected = QStringLiteral("正被其他程序使用");
            }
            const Run r = run(
                {QStringLiteral("import"), source, QStringLiteral("--db"), db, QStringLiteral("--report-folder"), dir});
            QVERIFY2(r.exit > 0, qPrintable(r.out + r.err));
            QVERIFY2((r.out + r.err).contains(expected), qPrintable(r.out + r.err));
            // Neither case may be reported with the code-clash text of an import conflict.
            QVERIFY2(!r.out.contains(QStringLiteral("数据导入编号冲突")), qPrintable(r.out));
            QVERIFY(recordsOf(db).isEmpty());
            // The rollback restores the file, so its hash can be compared with the one taken
            // before.
            if (writer.isOpen()) {
                writer.exec(QStringLiteral("ROLLBACK"));
                writer.close();
            }
            QCOMPARE(hashOf(source), before);
        } else if (kind.contains(QLatin1String("without a code")) || kind.contains(QLatin1String("drops rows"))) {
            // Not a clash: said as what it is, nothing imported, no
            // conflict report named.
            const QString source = fixtureIn(QStringLiteral("source.mdb"));
            QTemporaryDir working;
            const QString db = newSurveyDatabase(working, QStringLiteral("working.mdb"));
            QString expected;
            if (kind.contains(QLatin1String("without a code"))) {
                // A file made by another program, whose table has no rule
                // against a missing code.
                db::Database::open(source).execScript(QStringLiteral(
                    "PRAGMA legacy_alter_table = ON; CREATE TABLE loose AS SELECT * FROM dt_data; DROP TABLE dt_data; "
                    "ALTER TABLE loose RENAME TO dt_data; "
                    "UPDATE dt_data SET c901 = NULL WHERE rowid = (SELECT min(rowid) FROM dt_data)"));
                expected = QStringLiteral("个记录没有单位编号");
            } else {
                // The trigger is added to the working database, where it would drop every record
                // with an even code if the import went ahead.
                db::Database::open(db).exec(QStringLiteral("CREATE TRIGGER drop_even BEFORE INSERT ON dt_data "
                                                           "WHEN NEW.c901 % 2 = 0 BEGIN SELECT RAISE(IGNORE); END"));
                // Not a trigger the program ships: the database is refused
                // before anything is read or written.
                expected = QStringLiteral("触发器 drop_even 不是本软件建立的");
            }
            const Run r = run(
                {QStringLiteral("import"), source, QStringLiteral("--db"), db, QStringLiteral("--report-folder"), dir});
            QVERIFY2(r.exit > 0, qPrintable(r.out + r.err));
            QVERIFY2((r.out + r.err).contains(expected), qPrintable(r.out + r.err));
            QVERIFY2(!r.out.contains(QStringLiteral("数据导入编号冲突")), qPrintable(r.out));
            QVERIFY(recordsOf(db).isEmpty());
        } else if (kind.startsWith(QLatin1String("import: odd value"))) {
            const QString source = fixtureIn(QStringLiteral("odd.mdb"));
            {
                db::Database db = db::Database::open(source);
                // Lets the UPDATE store values the table's CHECK constraints would refuse, and
                // only for this connection.
                db.exec(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
                QCOMPARE(db.exec(change), 1);
            }
            QTemporaryDir working;
            const QString db = newSurveyDatabase(working, QStringLiteral("working.mdb"));
            const Run r = run(
                {QStringLiteral("import"), source, QStringLiteral("--db"), db, QStringLiteral("--report-folder"), dir});
            QVERIFY2(r.exit > 0, qPrintable(r.out + r.err));
            // named: the file and the field
            const QString field = change.section(u' ', 3, 3);
            QVERIFY2((r.out + r.err).contains(QDir::toNativeSeparators(source)) &&
                         (r.out + r.err).contains(QStringLiteral("字段 ") + field),
                     qPrintable(r.out + r.err));
            // A single odd value keeps the whole file out: the working database has no records.
            QVERIFY(recordsOf(db).isEmpty());
        } else if (kind.contains(QLatin1String("checked again"))) {
            const QString source = fixtureIn(QStringLiteral("checked.mdb"));
            // Every record in the source is marked as checked before it is sent.
            db::Database::open(source).exec(change);
            QTemporaryDir working;
            const QString db = newSurveyDatabase(working, QStringLiteral("working.mdb"));
            const Run r = run(
                {QStringLiteral("import"), source, QStringLiteral("--db"), db, QStringLiteral("--report-folder"), dir});
            QVERIFY2(r.exit == 0, qPrintable(r.out + r.err));
            db::Database imported = db::Database::open(db);
            // Records the import marked with state 2. Those counted as failing here are compared
            // with a later check.
            const qint64 failing =
                imported.scalar(QStringLiteral("SELECT count(*) FROM dt_data WHERE RecordState = 2")).toLongLong();
            const qint64 total = imported.scalar(QStringLiteral("SELECT count(*) FROM dt_data")).toLongLong();
            // the fixture breaks a rule in about a third of its records
            QVERIFY2(failing > total / 5 && failing < total / 2, qPrintable(QString::number(failing)));
            QVERIFY2(r.out.contains(QStringLiteral("marked %1 records").arg(failing)), qPrintable(r.out));
            // a check of the imported records agrees with the marks
            const Run check = run({QStringLiteral("check"), QStringLiteral("--db"), db, QStringLiteral("--all"),
                                   QStringLiteral("--report-folder"), dir});
            QVERIFY2(check.exit == 0 || check.exit == 1, qPrintable(check.err));
            QCOMPARE(imported.scalar(QStringLiteral("SELECT count(*) FROM dt_data WHERE RecordState = 2")).toLongLong(),
                     failing);
        } else if (kind.contains(QLatin1String("flipped bits"))) {
            const QString db = fixtureIn(QStringLiteral("sealing.mdb"));
            // All records are set to state 1 before the report is made from this copy.
            db::Database::open(db).exec(QStringLiteral("UPDATE dt_data SET RecordState = 1"));
            const QString report = QDir(dir).filePath(QStringLiteral("report.mdb"));
            const Run r = run({QStringLiteral("report"), QStringLiteral("--label"), QStringLiteral("某县总工会"),
                               QStringLiteral("--out"), report, QStringLiteral("--db"), db});
            QVERIFY2(r.exit == 0, qPrintable(r.out + r.err));
            const QByteArray original = contentOf(report);
            QStringList want;
            QByteArray name;
            {
                exchange::ImportSource src(report, true);
                QVERIFY(src.isSealed());
                // The values an import reads from the unchanged report, the reference for every
                // flipped copy.
                want = allValues(src.db());
                QVERIFY(want.size() > 100);
                name = src.db()
                           .scalar(QStringLiteral("SELECT c902 FROM dt_data ORDER BY c901 LIMIT 1"))
                           .toString()
                           .toUtf8();
            }
            const QString flipped = QDir(dir).filePath(QStringLiteral("flipped.mdb"));
            // One bit of a unit's name, then bits anywhere: whatever is
            // imported is what was sent, or the file is refused.
            QList<qsizetype> places{original.indexOf(name) + name.size() - 1};
            QVERIFY(places.first() > 0);
            // A fixed seed gives the same 30 places and flipped bits on every run.
            QRandomGenerator rng(20);
            for (int i = 0; i < 30; ++i)
                places << rng.bounded(original.size());
            int refused = 0;
            for (qsizetype at : places) {
                QByteArray bytes = original;
                // Flips one randomly chosen bit of that byte in a fresh copy of the report.
                bytes[at] = char(bytes[at] ^ (1 << rng.bounded(8)));
                AtomicFile::writeFile(flipped, bytes);
                // A flipped file is either read with exactly the reference values or refused with
                // an Error. Any other outcome fails the test.
                try {
                    exchange::ImportSource src(flipped, true);
                    db::Database working = db::Database::open(db);
                    src.scan(working);
                    QCOMPARE(allValues(src.db()), want);
                } catch (const Error &e) {
                    // Every refusal names the flipped file, and the flip in the unit's name must
                    // be reported as damaged.
                    QVERIFY2(e.text().contains(QDir::toNativeSeparators(flipped)), qPrintable(e.text()));
                    ++refused;
                    if (at == places.first())
                        QVERIFY2(e.text().contains(QStringLiteral("已损坏")), qPrintable(e.text()));
                }
                // Checked after each place. Because the name's place comes first, it fails at once
                // if that flip was not refused.
                QVERIFY2(refused > 0, "the flipped name was imported");
            }
            qInfo("%lld flips: %d refused, the others changed nothing an import reads", qint64(places.size()), refused);
        } else if (kind.contains(QLatin1String("temporary files"))) {
            // Left by killed runs: removed by the next run. Held by a living
            // run: kept.
            QString deadPath, livePath;
            int live = -1;
            if (kind.startsWith(QLatin1String("import"))) {
                // For imports, the temporary folders sit in the system temp folder and are named
                // with this process id. Each holds a 1 MiB source.mdb and a lock file.
                const QDir temp(QDir::tempPath());
                deadPath = temp.filePath(QStringLiteral("tallowmere-import-dead%1").arg(::getpid()));
                livePath = temp.filePath(QStringLiteral("tallowmere-import-live%1").arg(::getpid()));
                for (const QString &d : {deadPath, livePath}) {
                    QVERIFY(QDir().mkpath(d));
                    AtomicFile::writeFile(QDir(d).filePath(QStringLiteral("source.mdb")), QByteArray(1 << 20, 'x'));
                }
                ::close(holdLock(QDir(deadPath).filePath(QStringLiteral("lock"))));
                // This descriptor keeps its lock until the run ends, as a living run would.
                live = holdLock(QDir(livePath).filePath(QStringLiteral("lock")));
            } else {
                // For backups, the temporary files are hidden .part files in the case folder; only
                // the live one is locked.
                deadPath = QDir(dir).filePath(QStringLiteral(".tallowmere-dead0001.part"));
                livePath = QDir(dir).filePath(QStringLiteral(".tallowmere-live0001.part"));
                AtomicFile::writeFile(deadPath, QByteArray(1 << 20, 'x'));
                live = holdLock(livePath);
            }
            QVERIFY(live >= 0);
            const QString db = fixtureIn(QStringLiteral("runs.mdb"));
            QTemporaryDir working;
            const Run r = kind.startsWith(QLatin1String("import"))
                              ? run({QStringLiteral("import"), db, QStringLiteral("--db"),
                                     newSurveyDatabase(working, QStringLiteral("working.mdb")),
                                     QStringLiteral("--report-folder"), dir})
                              : run({QStringLiteral("backup"), QStringLiteral("--out"),
                                     QDir(dir).filePath(QStringLiteral("backup.mdb")), QStringLiteral("--db"), db});
            QVERIFY2(r.exit == 0, qPrintable(r.out + r.err));
            // The unlocked leftover must be gone and the locked one kept.
            QVERIFY(!QFileInfo::exists(deadPath));
            QVERIFY(QFileInfo::exists(livePath));
            ::close(live);
            if (QFileInfo(livePath).isDir())
                QDir(livePath).removeRecursively();
            else
                QFile::remove(livePath);
        } else if (kind.contains(QLatin1String("two megabytes"))) {
            // More than any box holds by a thousandfold: refused at once,
            // without reading it into memory, as a damaged file.
            const QString source = fixtureIn(QStringLiteral("huge.mdb"));
            // One record's name becomes 2,000,000 characters, far beyond the 60-byte limit tested
            // among the odd values.
            db::Database::open(source).exec(QStringLiteral("UPDATE dt_data SET c902 = printf('%.*c', 2000000, 'x') "
                                                           "WHERE rowid = (SELECT min(rowid) FROM dt_data)"));
            QTemporaryDir working;
            const QString db = newSurveyDatabase(working, QStringLiteral("working.mdb"));
            const Run r = run(
                {QStringLiteral("import"), source, QStringLiteral("--db"), db, QStringLiteral("--report-folder"), dir});
            // The error must name the source file, and nothing may be imported.
            QVERIFY2(r.exit > 0 && r.err.contains(QDir::toNativeSeparators(source)), qPrintable(r.out + r.err));
            QVERIFY(recordsOf(db).isEmpty());
        } else if (kind.contains(QLatin1String("named pipe"))) {
            const QString fifo = QDir(dir).filePath(QStringLiteral("pipe.mdb"));
            // A FIFO named like a database. Opening it for reading would block until a writer
            // came, so the program must refuse it before that.
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
            QTemporaryDir working;
            const QString db = newSurveyDatabase(working, QStringLiteral("working.mdb"));
            const Run r = run({QStringLiteral("import"), fifo, QStringLiteral("--db"), db});
            QVERIFY2(r.exit > 0 && r.err.contains(QStringLiteral("不是普通文件")), qPrintable(r.err));
        } else if (kind.contains(QLatin1String("batch"))) {
            const QString good = fixtureIn(QStringLiteral("good.mdb"));
            const QString damaged = QDir(dir).filePath(QStringLiteral("damaged.mdb"));
            // 4096 bytes of 'x', which is not a database, placed between two good files in the
            // argument list.
            AtomicFile::writeFile(damaged, QByteArray(4096, 'x'));
            const QString later = fixtureIn(QStringLiteral("later.mdb"));
            QTemporaryDir working;
            const QString db = newSurveyDatabase(working, QStringLiteral("working.mdb"));
            const Run r = run({QStringLiteral("import"), good, damaged, later, QStringLiteral("--db"), db,
                               QStringLiteral("--report-folder"), dir});
            QVERIFY2(r.exit > 0, qPrintable(r.out + r.err));
            const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
            // The output must report the first file as imported, the damaged one as where the
            // batch stopped, and the last as not tried.
            QVERIFY2(lines.contains(QStringLiteral("imported ") + QDir::toNativeSeparators(good)) &&
                         lines.contains(QStringLiteral("stopped at ") + QDir::toNativeSeparators(damaged)) &&
                         lines.contains(QStringLiteral("not tried ") + QDir::toNativeSeparators(later)),
                     qPrintable(r.out));
        } else if (kind.contains(QLatin1String("report template"))) {
            const QString db = fixtureIn(QStringLiteral("reporting.mdb"));
            db::Database::open(db).exec(QStringLiteral("UPDATE dt_data SET RecordState = 1"));
            // The report template ships beside the program. Its non-empty hash shows it exists and
            // was read.
            const QString templ = QDir(binDir()).filePath(QStringLiteral("view.dll"));
            const QByteArray before = hashOf(templ);
            QVERIFY(!before.isEmpty());
            // under another spelling of its name
            const QString link = QDir(dir).filePath(QStringLiteral("template-link.dll"));
            QVERIFY(QFile::link(templ, link));
            // Writing the report onto the template is tried both by its own path and through a
            // symbolic link. Each attempt must be refused with the same message and leave the
            // template unchanged.
            for (const QString &out : {templ, link}) {
                const Run r = run({QStringLiteral("report"), QStringLiteral("--label"), QStringLiteral("某县总工会"),
                                   QStringLiteral("--out"), out, QStringLiteral("--db"), db});
                QVERIFY2(r.exit > 0 && r.err.contains(QStringLiteral("本程序自己的文件")), qPrintable(r.out + r.err));
                QCOMPARE(hashOf(templ), before);
            }
        } else {
            // A row whose name matches no branch fails with that name, so a new row cannot pass by
            // doing nothing.
            QFAIL(qPrintable(kind));
        }
    }
};

// Starts the test without a GUI application object.
QTEST_GUILESS_MAIN(TestFaults)
#include "tst_faults.moc"
