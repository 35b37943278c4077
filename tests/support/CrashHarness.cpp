/*
 * Runs a command-line program on fresh copies of a fixture database, kills it at chosen moments,
 * and checks that the database and the output files each match either the state before or the
 * state after a clean run. prepare must come first. It runs the command once without a kill and
 * stores the database snapshots before and after, the normalised outputs and the run's length.
 * spreadMoments and run then use those stored values: run compares each killed trial against both
 * snapshots and, where allowed, runs the command again to check that it recovers. DatabaseSnapshot
 * reduces a database to per-record and per-table digests, so two states compare by equality.
 * commandCases lists the commands put through this.
 */
#include "CrashHarness.h"

#include "common/AtomicFile.h"
#include "common/Gbk.h"
#include "db/Database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <sqlite3.h>

namespace tq::test {

namespace {

// Written under each expected output name before a trial; after a kill, a file holding exactly
// these bytes counts as the earlier file having survived.
const QByteArray kEarlierOutput = "an earlier run's file\r\n";

// Digests one result row: each column's SQLite type, then, for non-null columns, the byte length
// and UTF-8 text. The length keeps neighbouring columns from merging, so 'ab','c' and 'a','bc'
// differ, and the type keeps a NULL apart from a text value.
QByteArray rowDigest(const db::Statement &st)
{
    QCryptographicHash h(QCryptographicHash::Md5);
    for (int c = 0; c < st.columnCount(); ++c) {
        const int type = st.columnType(c);
        // Raw int bytes in host order; digests are only compared with others made by the same
        // process.
        h.addData(QByteArrayView(reinterpret_cast<const char *>(&type), sizeof type));
        if (type == SQLITE_NULL)
            continue;
        const QByteArray text = st.textValue(c).toUtf8();
        const qsizetype n = text.size();
        h.addData(QByteArrayView(reinterpret_cast<const char *>(&n), sizeof n));
        h.addData(text);
    }
    return h.result();
}

// A file that cannot be opened reads as an empty array rather than as an error.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Outcome of one child run. killedAtMs stays -1 unless the harness killed it; output holds stdout
// and stderr merged, or the start error text.
struct ProcessRun {
    int exitCode = -1;
    bool normalExit = false;
    bool killed = false;
    qint64 ms = 0;
    qint64 killedAtMs = -1;
    QByteArray output;
};

// Polled in a loop while the child runs. It is true once the elapsed time reaches m.ms, once the
// -journal file exists beside the database, or once any file in the output folder has AtomicFile's
// temporary name.
bool momentHasCome(const KillMoment &m, const QElapsedTimer &t, const QString &db, const QString &folder)
{
    switch (m.kind) {
    case KillMoment::AfterMs:
        return t.elapsed() >= m.ms;
    case KillMoment::JournalAppears:
        return QFileInfo::exists(db + QStringLiteral("-journal"));
    case KillMoment::TemporaryFileAppears:
        for (const QString &n : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
            if (AtomicFile::isTemporaryName(n))
                return true;
        }
        return false;
    }
    // Reached only for a kind the switch does not list.
    return false;
}

// Runs the program to its end, or kills it at `moment` when one is given.
ProcessRun runProgram(const QString &program, const QStringList &args, const QString &workDir, const QString &db,
                      const QString &folder, const KillMoment *moment)
{
    ProcessRun r;
    QProcess p;
    p.setProcessEnvironment(CrashHarness::environment(workDir));
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The timer starts right after start(), so AfterMs moments and r.ms both count from launch,
    // start-up included.
    QElapsedTimer t;
    p.start(program, args);
    t.start();
    // A failed start returns with exitCode -1 and normalExit false, which every caller treats as a
    // failed run.
    if (!p.waitForStarted(30000)) {
        r.output = p.errorString().toUtf8();
        return r;
    }
    if (moment) {
        for (;;) {
            if (momentHasCome(*moment, t, db, folder)) {
                r.killedAtMs = t.elapsed();
                p.kill(); // SIGKILL: nothing of the program runs after this
                r.killed = true;
                break;
            }
            // For a time moment, the 1 ms wait paces the loop. For a file moment,
            // waitForFinished(0) only polls and the 200 µs sleep paces the loop, so the file is
            // looked for as often as possible.
            if (p.waitForFinished(moment->kind == KillMoment::AfterMs ? 1 : 0))
                break;
            if (moment->kind != KillMoment::AfterMs)
                QThread::usleep(200);
        }
    }
    // Waits without a time limit, whether the child was killed or runs to its end.
    p.waitForFinished(-1);
    r.ms = t.elapsed();
    r.normalExit = p.exitStatus() == QProcess::NormalExit;
    r.exitCode = p.exitCode();
    // Read only after the end: with merged channels this is everything the child printed.
    r.output = p.readAll();
    // A SIGKILL gives a crash exit, so a normal exit here means the child finished before the
    // signal landed.
    if (r.killed && r.normalExit) {
        // It ended on its own between the last look and the kill.
        r.killed = false;
        r.killedAtMs = -1;
    }
    return r;
}

} // namespace

// ---------------------------------------------------------------------------

DatabaseSnapshot DatabaseSnapshot::of(const QString &dbPath)
{
    // Records are keyed by the type and value of c901, for example 'integer:123', so a key whose
    // type changes counts as another record; the digest covers the whole row.
    DatabaseSnapshot s;
    db::Database d = db::Database::open(dbPath);
    {
        // The inner block ends this statement before the table loop prepares others.
        db::Statement st = d.prepare(QStringLiteral("SELECT typeof(c901) || ':' || c901, * FROM dt_data"));
        while (st.step())
            s.records.insert(st.textValue(0), rowDigest(st));
    }
    // Each other real table gets one digest, while views and other sqlite_master entries are
    // skipped. Row digests are sorted before they are combined, so row order does not matter but
    // duplicate rows still count.
    for (const QString &table : d.tableNames()) {
        if (table.compare(QLatin1String("dt_data"), Qt::CaseInsensitive) == 0 ||
            d.scalar(QStringLiteral("SELECT type FROM sqlite_master WHERE name = ?"), {table}).toString() !=
                QLatin1String("table"))
            continue;
        QList<QByteArray> rows;
        // The import log holds the time of each run: two runs differ there only.
        const bool log = table.compare(QLatin1String("dt_import_log"), Qt::CaseInsensitive) == 0;
        // Only the listed columns of the log enter its digest.
        db::Statement st = d.prepare(log ? QStringLiteral("SELECT id, file, label, added, replaced, kept, result, why "
                                                          "FROM dt_import_log")
                                         : QStringLiteral("SELECT * FROM \"%1\"").arg(table));
        while (st.step())
            rows << rowDigest(st);
        std::sort(rows.begin(), rows.end());
        QCryptographicHash h(QCryptographicHash::Md5);
        for (const QByteArray &r : rows)
            h.addData(r);
        s.tables.insert(table, h.result());
    }
    return s;
}

// Used as Trial::moment; only AfterMs prints the ms field.
QString KillMoment::describe() const
{
    switch (kind) {
    case AfterMs:
        return QStringLiteral("after %1 ms").arg(ms);
    case TemporaryFileAppears:
        return QStringLiteral("when its temporary file appears");
    case JournalAppears:
        return QStringLiteral("when the database journal appears");
    }
    return {};
}

// One line per trial, e.g. 'after 120 ms: killed at 121 ms; integrity ok; records 0 old, 40 new, 0
// in neither state; 0 temporary file(s) left; re-run ok'. The table count appears only when
// nonzero.
QString Trial::summary() const
{
    QString s = moment + QStringLiteral(": ");
    s += killed ? QStringLiteral("killed at %1 ms").arg(killedAtMs) : QStringLiteral("finished before the kill");
    s += QStringLiteral("; integrity %1; records %2 old, %3 new, %4 in neither state")
             .arg(integrity)
             .arg(recordsOld)
             .arg(recordsNew)
             .arg(recordsNeither);
    if (tablesNeither)
        s += QStringLiteral("; %1 tables in neither state").arg(tablesNeither);
    s += QStringLiteral("; %1 temporary file(s) left").arg(leftovers);
    s += ok() ? QStringLiteral("; re-run ok") : QStringLiteral("; PROBLEMS: ") + problems.join(QStringLiteral(" | "));
    return s;
}

// ---------------------------------------------------------------------------

CrashHarness::CrashHarness(QString program, QString fixtureDb, QString workDir)
    : m_program(std::move(program)), m_fixture(std::move(fixtureDb)), m_work(std::move(workDir))
{
}

// Used for every child run. The offscreen Qt platform means no display is needed, the locale is
// fixed to C.UTF-8, and TALLOWMERE_SETTINGS points at settings.ini in the work folder, which all
// runs share.
QProcessEnvironment CrashHarness::environment(const QString &workDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("TALLOWMERE_SETTINGS"), QDir(workDir).filePath(QStringLiteral("settings.ini")));
    return env;
}

// Replaces the folder `name` under the work folder with an empty out subfolder and a copy of the
// fixture named survey.mdb. The copy is made owner read-write whatever the fixture's permissions,
// and then the case may alter it. Each trial passes its own name, so no state carries over between
// trials.
QString CrashHarness::freshCopy(const QString &name, const CrashCase &c)
{
    QDir dir(QDir(m_work).filePath(name));
    dir.removeRecursively();
    dir.mkpath(QStringLiteral("out"));
    QFile::copy(m_fixture, dir.filePath(QStringLiteral("survey.mdb")));
    QFile(dir.filePath(QStringLiteral("survey.mdb"))).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (c.prepareCopy)
        c.prepareCopy(dir.filePath(QStringLiteral("survey.mdb")));
    return dir.path();
}

// Temporary files are left out; callers find them by comparing this count with the full listing.
QHash<QString, QByteArray> CrashHarness::outputsIn(const QString &folder) const
{
    QHash<QString, QByteArray> files;
    for (const QString &n : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        if (!AtomicFile::isTemporaryName(n))
            files.insert(n, readAll(QDir(folder).filePath(n)));
    }
    return files;
}

// Fills m_old, m_new, m_outputs and m_cleanMs, which spreadMoments and run rely on. The case's
// setUp runs first, so shared inputs exist before any copy is made.
bool CrashHarness::prepare(const CrashCase &c, QString *why)
{
    if (c.setUp && !c.setUp(m_work, m_program, m_fixture, why))
        return false;
    const QString dir = freshCopy(QStringLiteral("clean"), c);
    const QString db = QDir(dir).filePath(QStringLiteral("survey.mdb"));
    const QString out = QDir(dir).filePath(QStringLiteral("out"));
    // The state before the run: a killed trial may show this state.
    m_old = DatabaseSnapshot::of(db);
    const ProcessRun r = runProgram(m_program, c.arguments(db, out), m_work, db, out, nullptr);
    // The run must exit normally with the case's expected code, which is not always 0 (check
    // expects 1).
    if (!r.normalExit || r.exitCode != c.exitCode) {
        *why = QStringLiteral("the clean run ended with %1: %2").arg(r.exitCode).arg(QString::fromUtf8(r.output));
        return false;
    }
    m_cleanMs = r.ms;
    m_new = DatabaseSnapshot::of(db);
    m_outputs.clear();
    const auto files = outputsIn(out);
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        m_outputs.insert(it.key(), c.normalise ? c.normalise(it.key(), it.value()) : it.value());
    // The full listing also holds the temporary files that outputsIn drops; any difference in
    // count means one was left behind.
    if (QDir(out).entryList(QDir::Files | QDir::Hidden).size() != files.size()) {
        *why = QStringLiteral("the clean run left a temporary file");
        return false;
    }
    // Removed only on success; after a failure the folder stays in the work folder.
    QDir(dir).removeRecursively();
    return true;
}

// Gives steps+1 evenly spaced times from 0 to the clean run's length, plus the two file-triggered
// moments. For example, m_cleanMs 1000 and steps 4 give 0, 250, 500, 750 and 1000 ms. steps must
// be above zero because it is the divisor.
QList<KillMoment> CrashHarness::spreadMoments(int steps) const
{
    QList<KillMoment> moments;
    for (int i = 0; i <= steps; ++i)
        moments << KillMoment{KillMoment::AfterMs, int(m_cleanMs * i / steps)};
    moments << KillMoment{KillMoment::JournalAppears, 0} << KillMoment{KillMoment::TemporaryFileAppears, 0};
    return moments;
}

// Problems are collected in t.problems instead of ending the trial early.
Trial CrashHarness::run(const CrashCase &c, const KillMoment &moment)
{
    Trial t;
    t.moment = moment.describe();
    // ++m_trials gives each trial its own folder name.
    const QString dir = freshCopy(QStringLiteral("trial-%1").arg(++m_trials), c);
    const QString db = QDir(dir).filePath(QStringLiteral("survey.mdb"));
    const QString out = QDir(dir).filePath(QStringLiteral("out"));
    // Each output name starts with an earlier run's file: after the kill it
    // must hold that file or the whole new one.
    for (auto it = m_outputs.cbegin(); it != m_outputs.cend(); ++it) {
        QFile f(QDir(out).filePath(it.key()));
        if (f.open(QIODevice::WriteOnly))
            f.write(kEarlierOutput);
    }

    const ProcessRun r = runProgram(m_program, c.arguments(db, out), m_work, db, out, &moment);
    t.killed = r.killed;
    t.killedAtMs = r.killedAtMs;
    // A killed run's exit code tells nothing; only a run that was not killed must end as the clean
    // run did.
    if (!r.killed && (!r.normalExit || r.exitCode != c.exitCode))
        t.problems << QStringLiteral("the run ended with %1: %2").arg(r.exitCode).arg(QString::fromUtf8(r.output));

    // The database as the next program to open it finds it (a hot journal is
    // rolled back on opening).
    try {
        db::Database d = db::Database::open(db);
        t.integrity = d.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
    } catch (const Error &e) {
        t.integrity = e.text();
    }
    if (t.integrity != QLatin1String("ok"))
        t.problems << QStringLiteral("integrity check: ") + t.integrity;
    else {
        const DatabaseSnapshot now = DatabaseSnapshot::of(db);
        // QHash::value gives an empty array for a missing key, so the union of keys from all three
        // states also covers added and deleted records. For example, a record the command deletes
        // and that is gone now compares empty to empty against m_new and counts as new.
        QSet<QString> keys(m_old.records.keyBegin(), m_old.records.keyEnd());
        keys.unite(QSet<QString>(m_new.records.keyBegin(), m_new.records.keyEnd()));
        keys.unite(QSet<QString>(now.records.keyBegin(), now.records.keyEnd()));
        for (const QString &k : keys) {
            const QByteArray got = now.records.value(k);
            const bool isOld = got == m_old.records.value(k), isNew = got == m_new.records.value(k);
            // Equal to both snapshots means the command leaves this record as it was.
            if (isOld && isNew)
                continue; // a record the command does not change
            if (isOld)
                ++t.recordsOld;
            else if (isNew)
                ++t.recordsNew;
            else
                ++t.recordsNeither;
        }
        // A table counts as in neither state when its digest matches neither snapshot; a table
        // missing from a snapshot compares against an empty digest.
        for (auto it = now.tables.cbegin(); it != now.tables.cend(); ++it) {
            if (it.value() != m_old.tables.value(it.key()) && it.value() != m_new.tables.value(it.key()))
                ++t.tablesNeither;
        }
        if (t.recordsNeither || t.tablesNeither)
            t.problems << QStringLiteral("%1 records and %2 tables in neither state")
                              .arg(t.recordsNeither)
                              .arg(t.tablesNeither);
    }

    // Every non-temporary file must bear a name from the clean run and match its normalised
    // content. When earlierAllowed is set, the raw seeded content also passes. Each expected name
    // was seeded before the run, so a missing one means the run removed it.
    const auto checkOutputs = [&](bool earlierAllowed, const QString &when) {
        const auto files = outputsIn(out);
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            const auto expected = m_outputs.constFind(it.key());
            if (expected == m_outputs.cend()) {
                t.problems << when + QStringLiteral(": unexpected file ") + it.key();
                continue;
            }
            // The seed is checked raw because normalising could change it.
            const QByteArray got = c.normalise ? c.normalise(it.key(), it.value()) : it.value();
            if (got != *expected && !(earlierAllowed && it.value() == kEarlierOutput))
                t.problems << when + QStringLiteral(": partial or wrong file ") + it.key();
        }
        for (auto it = m_outputs.cbegin(); it != m_outputs.cend(); ++it) {
            if (!files.contains(it.key()))
                t.problems << when + QStringLiteral(": file gone ") + it.key();
        }
    };
    checkOutputs(true, QStringLiteral("after the kill"));
    // Left-over temporary files are counted here but not added to the problems.
    for (const QString &n : QDir(out).entryList(QDir::Files | QDir::Hidden))
        t.leftovers += AtomicFile::isTemporaryName(n) ? 1 : 0;

    // A run afterwards succeeds and gives what a clean run gives.
    if (t.integrity == QLatin1String("ok") && (c.repeatable || t.recordsNew == 0)) {
        const ProcessRun again = runProgram(m_program, c.arguments(db, out), m_work, db, out, nullptr);
        if (!again.normalExit || again.exitCode != c.exitCode)
            t.problems << QStringLiteral("the re-run ended with %1: %2")
                              .arg(again.exitCode)
                              .arg(QString::fromUtf8(again.output));
        // The seeded content no longer passes: the re-run must write every output whole.
        checkOutputs(false, QStringLiteral("after the re-run"));
        const DatabaseSnapshot after = DatabaseSnapshot::of(db);
        // The re-run must end exactly in the clean run's end state, records and tables alike.
        if (after.records != m_new.records || after.tables != m_new.tables)
            t.problems << QStringLiteral("the re-run left other states than a clean run");
    }
    // The trial folder is removed whatever the outcome.
    QDir(dir).removeRecursively();
    return t;
}

QList<CrashCase> CrashHarness::commandCases()
{
    QList<CrashCase> cases;

    CrashCase check;
    check.name = QStringLiteral("check");
    check.arguments = [](const QString &db, const QString &folder) {
        return QStringList{QStringLiteral("check"),
                           QStringLiteral("--db"),
                           db,
                           QStringLiteral("--all"),
                           QStringLiteral("--report-folder"),
                           folder};
    };
    check.exitCode = 1; // the fixtures hold records with errors
    check.normalise = [](const QString &, const QByteArray &content) {
        // the second line is the time of the run
        QList<QByteArray> lines = content.split('\n');
        // Only a second line that starts with this GBK-encoded prefix is dropped; all other lines
        // compare byte for byte.
        if (lines.size() > 1 && lines[1].startsWith(Gbk::encode(QStringLiteral("#检查时间："))))
            lines.removeAt(1);
        return lines.join('\n');
    };
    cases << check;

    // The report export: every record checked, the report file appears
    // whole or not at all; the database is only read.
    const auto allChecked = [](const QString &db) {
        // Sets RecordState to 1 on every row. report applies it to each copy through prepareCopy,
        // and the import set-ups apply it to their source.
        db::Database::open(db).exec(QStringLiteral("UPDATE dt_data SET RecordState = 1"));
    };
    CrashCase report;
    report.name = QStringLiteral("report");
    report.prepareCopy = allChecked;
    report.arguments = [](const QString &db, const QString &folder) {
        return QStringList{QStringLiteral("report"),
                           QStringLiteral("--label"),
                           QStringLiteral("甲县总工会"),
                           QStringLiteral("--out"),
                           QDir(folder).filePath(QStringLiteral("report.mdb")),
                           QStringLiteral("--db"),
                           db};
    };
    cases << report;

    // The import of another county's report: all its records arrive in one
    // transaction or none do.
    const auto inputs = [](const QString &db) {
        // The database lies at <work>/<folder>/survey.mdb, so ../inputs from its folder is
        // <work>/inputs, where the set-ups wrote the reports.
        return QDir(QFileInfo(db).absolutePath() + QStringLiteral("/../inputs")).absolutePath();
    };
    CrashCase import;
    import.name = QStringLiteral("import");
    import.repeatable = false;
    import.setUp = [allChecked](const QString &workDir, const QString &program, const QString &fixture, QString *why) {
        // The fixture's records under other codes, reported by "another county".
        QDir(workDir).mkpath(QStringLiteral("inputs"));
    const QString source = QDir(workDir).filePath(QStringLiteral("inputs/county.mdb"));
    QFile::remove(source);
    QFile::copy(fixture, source);
    QFile(source).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    allChecked(source);
    // Only the source copy is changed; the fixture file stays as it was.
    db::Database::open(source).exec(QStringLiteral("UPDATE dt_data SET c901 = c901 + 5000000"));
    QProcess p;
    p.setProcessEnvironment(CrashHarness::environment(workDir));
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The report to import is made by the program under test itself, once in prepare, before the
    // clean copy is taken.
    p.start(program,
            {QStringLiteral("report"), QStringLiteral("--label"), QStringLiteral("乙县总工会"), QStringLiteral("--out"),
             QDir(workDir).filePath(QStringLiteral("inputs/report.mdb")), QStringLiteral("--db"), source});
    // Waits at most 60 s; a timeout or a nonzero exit fails prepare with the program's output.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        *why = QStringLiteral("the report to import could not be made: ") + QString::fromUtf8(p.readAll());
        return false;
    }
    return true;
};
import.arguments = [inputs](const QString &db, const QString &folder) {
    return QStringList{QStringLiteral("import"), inputs(db) + QStringLiteral("/report.mdb"), QStringLiteral("--db"), db,
                       QStringLiteral("--report-folder"), folder};
}; // namespace tq::test
cases << import;

// A county's corrected report replacing every record it sent before: all the
// old records or all the new ones, with the change report whole or absent.
CrashCase replace;
replace.name = QStringLiteral("import --on-clash replace");
replace.repeatable = false;
replace.setUp = [allChecked](const QString &workDir, const QString &program, const QString &fixture, QString *why) {
    QDir(workDir).mkpath(QStringLiteral("inputs"));
    const QString source = QDir(workDir).filePath(QStringLiteral("inputs/corrected.mdb"));
    QFile::remove(source);
    QFile::copy(fixture, source);
    QFile(source).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    allChecked(source);
    // c901 stays as in the fixture, so each incoming record meets its own key and --on-clash
    // replace decides; z001 + 1 makes the replacing rows differ from the old ones.
    db::Database::open(source).exec(QStringLiteral("UPDATE dt_data SET z001 = z001 + 1"));
    QProcess p;
    p.setProcessEnvironment(CrashHarness::environment(workDir));
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program,
            {QStringLiteral("report"), QStringLiteral("--label"), QStringLiteral("甲县总工会"), QStringLiteral("--out"),
             QDir(workDir).filePath(QStringLiteral("inputs/corrected-report.mdb")), QStringLiteral("--db"), source});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        *why = QStringLiteral("the corrected report could not be made: ") + QString::fromUtf8(p.readAll());
        return false;
    }
    return true;
};
replace.arguments = [inputs](const QString &db, const QString &folder) {
    return QStringList{QStringLiteral("import"),
                       inputs(db) + QStringLiteral("/corrected-report.mdb"),
                       QStringLiteral("--on-clash"),
                       QStringLiteral("replace"),
                       QStringLiteral("--changes"),
                       QDir(folder).filePath(QStringLiteral("changes.xlsx")),
                       QStringLiteral("--db"),
                       db,
                       QStringLiteral("--report-folder"),
                       folder};
};
// The workbook's parts carry the time they were written: a complete one of
// the same size is the same report.
replace.normalise = [](const QString &, const QByteArray &content) {
    // A zip archive, which an xlsx workbook is, ends with a 22-byte end-of-central-directory
    // record starting with this signature when there is no archive comment.
    const bool complete = content.size() > 22 && content.mid(content.size() - 22, 4) == QByteArray("PK\x05\x06", 4);
    // Content is compared by size and completeness only, e.g. '5123 bytes, complete'; checkOutputs
    // still recognises a seeded earlier file by its raw bytes.
    return QByteArray::number(content.size()) + (complete ? " bytes, complete" : " bytes, cut short");
};
cases << replace;

// A backup copy appears whole under its name or not at all.
CrashCase backup;
backup.name = QStringLiteral("backup");
backup.arguments = [](const QString &db, const QString &folder) {
    return QStringList{QStringLiteral("backup"), QStringLiteral("--out"),
                       QDir(folder).filePath(QStringLiteral("backup.mdb")), QStringLiteral("--db"), db};
};
cases << backup;

// Compaction swaps the file in one step: killed at any moment, the
// database is the old file or the compact one, with the same records.
CrashCase compact;
compact.name = QStringLiteral("compact");
compact.prepareCopy = [](const QString &db) {
    // free pages for the compaction to give back
    db::Database::open(db).exec(QStringLiteral("DELETE FROM dt_data WHERE c901 % 3 = 0"));
};
// No output file is named, so the output folder stays empty and only the database is judged.
compact.arguments = [](const QString &db, const QString &) {
    return QStringList{QStringLiteral("compact"), QStringLiteral("--db"), db};
};
cases << compact;

return cases;
}

} // namespace tq::test
