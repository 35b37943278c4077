// Figures of the list export: every table's fields of N records written to
// .xlsx, .mdb, .dta, .sav and .csv, beside a plain C loop that steps
// the same statement in SQLite and reads every cell, and the peak memory of
// the headless command for each file. Every figure is the best of three
// rounds, as wall time and as processor time (steadier on a busy machine).

#include "CliInteraction.h"
#include "SyntheticGenerator.h"
#include "db/Database.h"
#include "db/DefaultDataBuilder.h"
#include "db/FieldCatalogue.h"
#include "exchange/ExportRows.h"
#include "exchange/ListExport.h"
#include "exchange/ListExportQuery.h"
#include "exchange/ListTableWriter.h"
#include "exchange/ListWorkbookWriter.h"
#include "exchange/StatFileExport.h"

#include "BenchSupport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <ctime>
#include <functional>
#include <limits>
#include <sqlite3.h>

using namespace tq;
using tq::bench::out;

namespace {

// Processor time of the whole process, all threads together, in milliseconds, with the nanoseconds
// below a millisecond dropped.
qint64 cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Both fields start at the largest qint64, so the first round always replaces them.
struct Best {
    qint64 wall = std::numeric_limits<qint64>::max();
    qint64 cpu = std::numeric_limits<qint64>::max();
};

// Runs `work` three times and keeps the lowest wall time and the lowest processor time separately.
// The two may therefore come from different rounds.
Best bestOfThree(const std::function<void()> &work)
{
    Best best;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        const qint64 cpu = cpuMs();
        work();
        best.wall = std::min(best.wall, t.elapsed());
        best.cpu = std::min(best.cpu, cpuMs() - cpu);
    }
    return best;
}

QString ratio(qint64 ours, qint64 theirs)
{
    // Prints two decimals with a divisor of at least 1. For example, 250 against 100 gives "2.50",
    // and 5 against 0 gives "5.00".
    return QString::number(double(ours) / double(std::max<qint64>(theirs, 1)), 'f', 2);
}

// What SQLite alone needs: step the statement, read every cell by its type.
qint64 stepEveryCell(sqlite3 *db, const QByteArray &sql)
{
    sqlite3_stmt *st = nullptr;
    // A statement that fails to prepare yields -1, and that value is what gets printed as the
    // checksum.
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
        return -1;
    const int n = sqlite3_column_count(st);
    qint64 sum = 0;
    // The loop stops on the first result that is not a row, whether the statement is done or has
    // failed.
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                sum += sqlite3_column_int64(st, c);
                break;
            case SQLITE_FLOAT:
                sum += qint64(sqlite3_column_double(st, c));
                break;
            case SQLITE_TEXT:
                // Text adds its byte count plus 1 when the pointer is non-null, so every text cell
                // is fetched and counted.
                sum += sqlite3_column_bytes(st, c) + (sqlite3_column_text(st, c) != nullptr);
                break;
            // NULL and blob cells add nothing.
            default:
                break;
            }
        }
    }
    sqlite3_finalize(st);
    return sum;
}

} // namespace

// With an empty `path`, builds a synthetic database of `n` records in the temporary directory, the
// same way the overview bench does. Otherwise it reads the given file. All outputs go to the
// temporary directory.
int benchStatFiles(int n, QString path)
{
    QTemporaryDir dir;
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("2009NB_tq.mdb"));
        db::DefaultDataBuilder(QStringLiteral(TQ_DATA_DIR)).build(path);
        // This handle ends with the if block, before the file is opened again below.
        db::Database db = db::Database::open(path);
        synth::Options o;
        o.count = n;
        o.failShare = 0.33;
        synth::generate(db, o, QStringLiteral(TQ_DATA_DIR "/logic_rules.tsv"));
    }
    db::Database db = db::Database::open(path);
    QList<int> tables;
    // Table indices 0 to 11, twelve in all.
    for (int t = 0; t < 12; ++t)
        tables << t;
    // The query covers the catalogue's fields of those tables that exist as columns of dt_data.
    const ListQuery query = exchange::ListExportQuery::build(exchange::ListExportQuery::fieldsOf(
        db::FieldCatalogue::load(db), db.columnNames(QStringLiteral("dt_data")), tables));
    const int records = db.scalar(QStringLiteral("SELECT count(*) FROM dt_data")).toInt();
    // The column count comes from preparing the same SQL the exports run.
    out() << "list of every table's fields: " << records << " records x " << db.prepare(query.sql).columnCount()
          << " columns\n";

    qint64 checksum = 0;
    // This plain stepping loop is the divisor of every ratio below. The checksum is printed modulo
    // 7 so the reads feed the output.
    const Best stepper = bestOfThree([&] { checksum = stepEveryCell(db.handle(), query.sql.toUtf8()); });
    out() << "SQLite alone, a C loop stepping the statement and reading every cell: " << stepper.wall << " ms, "
          << stepper.cpu << " ms processor time (" << checksum % 7 << ")\n";
    out().flush();

    cli::CliInteraction ui(out());
    // Each entry holds the printed label, the export format and the output file name in the
    // temporary directory.
    const struct {
        const char *what;
        exchange::StatFormat format;
        const char *file;
    } formats[] = {{".dta (Stata 118)", exchange::StatFormat::Dta, "list.dta"},
                   {".sav (SPSS, rows compressed)", exchange::StatFormat::Sav, "list.sav"},
                   {".csv (UTF-8)", exchange::StatFormat::Csv, "list.csv"}};
    for (const auto &f : formats) {
        const QString file = dir.filePath(QString::fromLatin1(f.file));
        exchange::StatFileOptions options;
        options.format = f.format;
        // The file size printed afterwards is that of the file left by the last round.
        const Best ours = bestOfThree([&] {
            exchange::StatFileExport::write(db, query, QStringLiteral("默认数据库数据列表"), file, options, ui);
        });
        out() << "to " << f.what << ": " << ours.wall << " ms (ratio " << ratio(ours.wall, stepper.wall) << "), "
              << ours.cpu << " ms processor time (ratio " << ratio(ours.cpu, stepper.cpu) << "), file "
              << QFileInfo(file).size() / 1024 << " KiB\n";
        out().flush();
    }
    {
        // The workbook and the database file of the list-export dialog.
        const QString book = dir.filePath(QStringLiteral("list.xlsx"));
        const Best ours = bestOfThree([&] {
            // The rows are built inside the round, so each round steps the statement again.
            exchange::StatementRows rows(db, query);
            exchange::ListWorkbookWriter::write(rows, QStringLiteral("默认数据库数据列表"),
                                                exchange::ListExport::allColumns(rows), book, ui);
        });
        out() << "to .xlsx (workbook): " << ours.wall << " ms (ratio " << ratio(ours.wall, stepper.wall) << "), "
              << ours.cpu << " ms processor time (ratio " << ratio(ours.cpu, stepper.cpu) << "), file "
              << QFileInfo(book).size() / 1024 << " KiB\n";
        out().flush();
        // The counter gives each round its own file: list0.mdb, list1.mdb and list2.mdb.
        int round = 0;
        const Best table = bestOfThree([&] {
            exchange::ListTableWriter::write(db, query, QStringLiteral("默认数据库数据列表"),
                                             dir.filePath(QStringLiteral("list%1.mdb").arg(round++)), ui);
        });
        out() << "to .mdb (database file): " << table.wall << " ms (ratio " << ratio(table.wall, stepper.wall) << "), "
              << table.cpu << " ms processor time (ratio " << ratio(table.cpu, stepper.cpu) << ")\n";
        out().flush();
    }
    {
        exchange::StatFileOptions options;
        options.format = exchange::StatFormat::Dta;
        // Setting a codebook path makes this run write codebook.xlsx as well, and the figure
        // covers both files.
        options.codebook = dir.filePath(QStringLiteral("codebook.xlsx"));
        const Best ours = bestOfThree([&] {
            exchange::StatFileExport::write(db, query, QStringLiteral("默认数据库数据列表"),
                                            dir.filePath(QStringLiteral("coded.dta")), options, ui);
        });
        out() << "to .dta with its codebook: " << ours.wall << " ms, " << ours.cpu << " ms processor time\n";
    }

    // The headless command as a program of its own, its peak memory measured
    // by the time tool.
    QStringList tablesArg{QStringLiteral("--tables"), QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12")};
    // Each export runs as a separate program under /usr/bin/time. With this format, the tool
    // writes the peak resident memory in KiB to standard error.
    for (const char *file : {"cli.xlsx", "cli.mdb", "cli.dta", "cli.sav", "cli.csv"}) {
        QProcess cli;
        QElapsedTimer t;
        t.start();
        cli.start(QStringLiteral("/usr/bin/time"),
                  QStringList{QStringLiteral("-f"), QStringLiteral("peak %M KiB"),
                              QStringLiteral(TQ_BIN_DIR "/tallowmere"), QStringLiteral("list"), QStringLiteral("--db"),
                              path} +
                      tablesArg + QStringList{QStringLiteral("--out"), dir.filePath(QString::fromLatin1(file))});
        // Waits up to 600000 ms, that is ten minutes. A timeout or a nonzero exit prints standard
        // error and moves on to the next file.
        if (!cli.waitForFinished(600000) || cli.exitCode() != 0) {
            out() << "tallowmere list to " << file << " failed: " << cli.readAllStandardError() << "\n";
            continue;
        }
        // The time tool's line comes last on standard error, after anything the program itself
        // wrote there.
        const QList<QByteArray> lines = cli.readAllStandardError().trimmed().split('\n');
        // Takes the second word, so "peak 524288 KiB" gives 524288, which prints as 512 MiB. A
        // missing word gives 0.
        const qint64 kib = lines.last().split(' ').value(1).toLongLong();
        out() << "tallowmere list (all tables) to " << file << ": " << t.elapsed() << " ms, peak resident memory "
              << kib / 1024 << " MiB\n";
    }
    return 0;
}
