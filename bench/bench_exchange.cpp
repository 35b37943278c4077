// Figures of the report-file chain: the whole-file import of a report of a
// tenth of N records into a database of N records and the export of N checked records,
// each beside what the sqlite3 shell needs for the bare ATTACH + INSERT ...
// SELECT, and a batch of 50 report files of 200 records each. Every figure is
// the best of several rounds, as wall time and as processor time (steadier on
// a busy machine; the shell's is that of its process).

#include "CliInteraction.h"
#include "SyntheticGenerator.h"
#include "app/AppPaths.h"
#include "app/Session.h"
#include "db/Database.h"
#include "db/DefaultDataBuilder.h"
#include "exchange/ImportSource.h"
#include "exchange/ReportExport.h"
#include "exchange/WholeFileImport.h"

#include "BenchSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

using namespace tq;
using namespace tq::bench;

namespace {

qint64 cpuMs(int who)
{
    rusage u{};
    getrusage(who, &u);
    return (qint64(u.ru_utime.tv_sec) + u.ru_stime.tv_sec) * 1000 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
}

struct Time {
    qint64 wall = LLONG_MAX;
    qint64 cpu = LLONG_MAX;
    void keepBest(qint64 w, qint64 c)
    {
        wall = std::min(wall, w);
        cpu = std::min(cpu, c);
    }
};

void measure(Time &best, const std::function<void()> &work)
{
    QElapsedTimer t;
    const qint64 cpu = cpuMs(RUSAGE_SELF);
    t.start();
    work();
    best.keepBest(t.elapsed(), cpuMs(RUSAGE_SELF) - cpu);
}

// The sqlite3 shell running `script` on `db`, start-up included.
void shell(Time &best, const QString &db, const QString &script)
{
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite3.isEmpty())
        return;
    QProcess p;
    const qint64 cpu = cpuMs(RUSAGE_CHILDREN);
    QElapsedTimer t;
    t.start();
    p.start(sqlite3, {db, script});
    p.waitForFinished(-1);
    best.keepBest(t.elapsed(), cpuMs(RUSAGE_CHILDREN) - cpu);
    if (p.exitCode() != 0)
        out() << "sqlite3 failed: " << p.readAllStandardError() << "\n";
}

QString sqlText(const QString &s)
{
    return QLatin1Char('\'') + QString(s).replace(u'\'', QLatin1String("''")) + u'\'';
}

void figure(const QString &what, const Time &ours, const QString &shellWhat, const Time &theirs)
{
    if (theirs.wall == LLONG_MAX) {
        out() << what << ": " << ours.wall << " ms (processor " << ours.cpu << " ms); no sqlite3 shell to compare\n";
        return;
    }
    out() << what << ": " << ours.wall << " ms, " << shellWhat << " " << theirs.wall << " ms ("
          << ratio(ours.wall, theirs.wall) << "); processor " << ours.cpu << " ms against " << theirs.cpu << " ms ("
          << ratio(ours.cpu, theirs.cpu) << ")\n";
    out().flush();
}

} // namespace

int benchExchange(int records)
{
    QTemporaryDir dir;
    AppPaths::setProgramDir(QStringLiteral(TQ_BIN_DIR)); // view.dll
    cli::CliInteraction ui(out());
    QElapsedTimer t;
    t.start();
    const QString big = surveyDatabase(dir.filePath(QStringLiteral("big.mdb")), records, 100001);
    // The report imported is a tenth of the database it goes into.
    const int tenth = std::max(records / 10, 1000);
    const QString county = surveyDatabase(dir.filePath(QStringLiteral("county.mdb")), tenth, 5000001);
    out() << "generate " << records << " + " << tenth << " records: " << t.elapsed() << " ms\n";

    // The 10,000-record report, and a plain copy of it for the shell.
    const QString report = dir.filePath(QStringLiteral("county-report.mdb"));
    {
        Session s;
        s.openDatabase(county);
        exchange::ReportExport(s, ui).write(report, QStringLiteral("县总工会"));
    }
    const QString plain = dir.filePath(QStringLiteral("county-plain.mdb"));
    {
        exchange::ImportSource restored(report, true);
        copyOf(restored.copyPath(), plain);
    }

    // The same report without a seal and with every record unchecked: the
    // import then neither verifies a seal nor checks records again (it runs
    // the engine's quick_check instead of the seal's pass).
    const QString bareReport = copyOf(plain, dir.filePath(QStringLiteral("county-bare.mdb")));
    {
        db::Database bareDb = db::Database::open(bareReport);
        bareDb.exec(QStringLiteral("DROP TABLE IF EXISTS ct_seal"));
        bareDb.exec(QStringLiteral("UPDATE dt_data SET RecordState = 0"));
    }

    // The whole-file import as the command line and the batch run it, less
    // the closing message: the private copy with the restored header, then
    // the pass over the records (codes, values, seal, checks) on a second
    // thread while the records are copied, all in one transaction.
    const auto importRounds = [&](const QString &file, Time &ours, Time &open, Time &prepare, Time &insert) {
        for (int round = 0; round < 5; ++round) {
            const QString target = copyOf(big, dir.filePath(QStringLiteral("import-ours.mdb")));
            Session s;
            s.openDatabase(target);
            exchange::WholeFileImport import(s, dir.path(), ui);
            measure(ours, [&] {
                std::optional<exchange::ImportSource> source;
                measure(open, [&] { source.emplace(file, true); });
                measure(prepare, [&] { source->label(); });
                measure(insert, [&] {
                    const auto one = import.importChecked(*source);
                    if (one.refusal)
                        out() << "refused: " << *one.refusal << "\n";
                    else if (one.rows != tenth)
                        out() << "the import did not add every record\n";
                });
            });
        }
    };
    Time ours, open, prepare, insert_, bareOurs, bareOpen, barePrepare, bareInsert, bare, checked;
    const QString insert = QStringLiteral("INSERT INTO dt_data SELECT * FROM src.dt_data;");
    const QString attach = QStringLiteral("ATTACH %1 AS src; ").arg(sqlText(plain));
    for (int round = 0; round < 3; ++round) {
        importRounds(report, ours, open, prepare, insert_);
        importRounds(bareReport, bareOurs, bareOpen, barePrepare, bareInsert);
        for (int i = 0; i < 3; ++i) {
            shell(bare, copyOf(big, dir.filePath(QStringLiteral("import-shell.mdb"))), attach + insert);
            shell(checked, copyOf(big, dir.filePath(QStringLiteral("import-shell.mdb"))),
                  attach + QStringLiteral("PRAGMA src.quick_check; ") + insert);
        }
    }
    figure(
        QStringLiteral("whole-file import of %1 records into %2, sealed and checked records").arg(tenth).arg(records),
        ours, QStringLiteral("shell ATTACH + INSERT ... SELECT"), bare);
    out() << "  of which private copy " << open.wall << " ms; label " << prepare.wall
          << " ms; records checked (codes, values, seal, checks) while copied " << insert_.wall << " ms\n";
    figure(QStringLiteral("whole-file import of the same records, no seal and none marked as checked"), bareOurs,
           QStringLiteral("shell ATTACH + quick_check + INSERT ... SELECT"), checked);
    figure(QStringLiteral("  the same"), bareOurs, QStringLiteral("shell ATTACH + INSERT ... SELECT"), bare);
    out() << "  of which private copy and quick_check " << bareOpen.wall << " ms; label " << barePrepare.wall
          << " ms; records checked (codes, values) while copied " << bareInsert.wall << " ms\n";

    Time exported, plainInsert;
    for (int round = 0; round < 3; ++round) {
        Session s;
        s.openDatabase(big);
        const QString target = dir.filePath(QStringLiteral("up.mdb"));
        measure(exported, [&] {
            if (exchange::ReportExport(s, ui).write(target, QStringLiteral("省总工会")) != records)
                out() << "the export did not write every record\n";
        });
        shell(plainInsert, copyOf(AppPaths::reportTemplatePath(), dir.filePath(QStringLiteral("up-shell.mdb"))),
              QStringLiteral("ATTACH %1 AS w; INSERT INTO dt_data SELECT * FROM w.dt_data WHERE RecordState=1;")
                  .arg(sqlText(big)));
    }
    figure(QStringLiteral("export for reporting of %1 records").arg(records), exported,
           QStringLiteral("shell ATTACH + INSERT ... SELECT into a copy of the template"), plainInsert);

    // 50 report files of 200 records, into the big database.
    QStringList batch;
    for (int i = 0; i < 50; ++i) {
        const QString one = surveyDatabase(dir.filePath(QStringLiteral("c%1.mdb").arg(i)), 200, 6000001 + i * 1000);
        Session s;
        s.openDatabase(one);
        batch << dir.filePath(QStringLiteral("c%1-report.mdb").arg(i));
        exchange::ReportExport(s, ui).write(batch.last(), QStringLiteral("县%1").arg(i));
    }
    {
        // Three rounds each, interleaved, on fresh copies of the big database;
        // the best of each is kept.
        Time took, theirs;
        QStringList restored;
        for (int i = 0; i < batch.size(); ++i) {
            exchange::ImportSource one(batch.at(i), true);
            restored << copyOf(one.copyPath(), dir.filePath(QStringLiteral("c%1-plain.mdb").arg(i)));
        }
        for (int round = 0; round < 3; ++round) {
            // The copies are on disk before the clock starts: the first commit
            // must not pay for writing them.
            const QString target = copyOf(big, dir.filePath(QStringLiteral("batch.mdb")));
            ::sync();
            {
                Session s;
                s.openDatabase(target);
                exchange::WholeFileImport::BatchOutcome outcome;
                measure(took, [&] { exchange::WholeFileImport(s, dir.path(), ui).importFiles(batch, outcome); });
                if (outcome.records != 10000)
                    out() << "the batch did not add every record: " << outcome.records << "\n";
            }
            // The shell, one run per file, on the same files as they are once
            // restored (the program restores each in its copy).
            Time shellRound;
            shellRound.wall = shellRound.cpu = 0;
            const QString shellTarget = copyOf(big, dir.filePath(QStringLiteral("batch-shell.mdb")));
            ::sync();
            for (const QString &one : restored) {
                Time each;
                shell(each, shellTarget, QStringLiteral("ATTACH %1 AS src; ").arg(sqlText(one)) + insert);
                shellRound.wall += each.wall;
                shellRound.cpu += each.cpu;
            }
            theirs.keepBest(shellRound.wall, shellRound.cpu);
        }
        figure(QStringLiteral("batch import of 50 files of 200 records into %1").arg(records), took,
               QStringLiteral("shell, one ATTACH + INSERT ... SELECT run per file"), theirs);
    }
    return 0;
}
