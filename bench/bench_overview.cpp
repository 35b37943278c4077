// Figures of the data-quality overview: the batch check of N records with the
// overview gathered beside the same check without it (best of several
// alternating rounds, wall and processor time), and the overview window
// filled and painted after the check, with the size of its tables.

#include "CliInteraction.h"
#include "SyntheticGenerator.h"
#include "app/RecordSelection.h"
#include "app/Session.h"
#include "db/Database.h"
#include "db/DefaultDataBuilder.h"
#include "logic/BatchCheck.h"
#include "logic/QualityOverview.h"
#include "logic/QualityOverviewWriter.h"
#include "logic/TQualityOverviewForm.h"

#include "BenchSupport.h"
#include <QApplication>

#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <climits>
#include <sys/resource.h>

using namespace tq;
using tq::bench::out;

namespace {

// Adds the user and system processor time of this process, as getrusage reports them, in
// milliseconds. For example, 1 s user, 0.6 s system and microsecond parts of 600000 and 500000
// give (1 + 0) * 1000 + 1100000 / 1000 = 2100, because the microsecond carry lands in the same
// millisecond sum.
qint64 cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (qint64(u.ru_utime.tv_sec) + u.ru_stime.tv_sec) * 1000 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
}

} // namespace

// Builds the default database in a temporary directory and fills it with `records` synthetic
// records, a share of 0.33 of them set to fail. It then times the batch check, the overview window
// and the overview workbook, and always returns 0.
int benchOverview(int records)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("2009NB_tq.mdb"));
    db::DefaultDataBuilder(QStringLiteral(TQ_DATA_DIR)).build(path);
    {
        // The braces end this handle before the session opens the same file.
        db::Database db = db::Database::open(path);
        synth::Options o;
        o.count = records;
        o.failShare = 0.33;
        synth::generate(db, o, QStringLiteral(TQ_DATA_DIR "/logic_rules.tsv"));
    }
    Session session;
    session.openDatabase(path);
    // The check's messages go into this string, so only the figures reach the output.
    QString messages;
    QTextStream quiet(&messages);
    cli::CliInteraction ui(quiet);
    logic::BatchCheck check(session, dir.path(), ui);
    logic::QualityOverview overview;

    // The first run writes every state; the rounds after it find them right.
    check.RunBatchCheck(RecordSelection::all(), true);
    // Index 0 is without the overview and index 1 is with it. Both start at LLONG_MAX, so the
    // first round always sets them.
    qint64 wall[2] = {LLONG_MAX, LLONG_MAX}, cpu[2] = {LLONG_MAX, LLONG_MAX};
    // Holds the counts of the last run only, and these are printed once.
    logic::BatchCheck::Outcome outcome;
    // Four rounds alternate without and with, so a slow spell of the machine falls on both. Wall
    // and processor minima are kept apart and may come from different rounds.
    for (int round = 0; round < 4; ++round) {
        for (int with = 0; with < 2; ++with) {
            // A null pointer turns gathering off for this run.
            check.setOverview(with ? &overview : nullptr);
            QElapsedTimer t;
            t.start();
            const qint64 c = cpuMs();
            outcome = check.RunBatchCheck(RecordSelection::all(), true);
            wall[with] = std::min(wall[with], t.elapsed());
            cpu[with] = std::min(cpu[with], cpuMs() - c);
        }
    }
    out() << "batch check of " << outcome.checked << " records (" << outcome.failedRecords << " with "
          << outcome.failures << " failures), best of 4:\n"
          << "  without the overview: " << wall[0] << " ms wall, " << cpu[0] << " ms processor\n"
          << "  with the overview:    " << wall[1] << " ms wall, " << cpu[1] << " ms processor\n"
          << "  ratio: " << QString::number(double(wall[1]) / double(std::max<qint64>(wall[0], 1)), 'f', 3) << " wall, "
          << QString::number(double(cpu[1]) / double(std::max<qint64>(cpu[0], 1)), 'f', 3) << " processor\n";

    // The timer starts before the form is built, so the figure includes filling its tables as well
    // as painting.
    QElapsedTimer t;
    t.start();
    {
        // The form lives in this block only, so it is gone before the workbook is timed.
        gui::TQualityOverviewForm form(overview, ui, {});
        form.resize(1366, 768);
        form.show();
        form.repaint();
        // Three passes let events posted by show and repaint run before the time is read.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        out() << "overview window filled and painted: " << t.elapsed() << " ms (" << overview.rules().size()
              << " rules, " << form.recordsView()->model()->rowCount() << " organisations, " << overview.levels().size()
              << " levels)\n";
        t.restart();
        // Sorts on column 1, which the output reports as the organisation name.
        form.recordsView()->sortByColumn(1, Qt::AscendingOrder);
        form.recordsView()->repaint();
        out() << "  organisations sorted by name: " << t.elapsed() << " ms\n";
    }
    t.restart();
    // Writes from the same overview the timed runs filled.
    logic::QualityOverviewWriter::writeWorkbook(overview, dir.filePath(QStringLiteral("overview.xlsx")));
    out() << "overview workbook written: " << t.elapsed() << " ms\n";
    out().flush();
    return 0;
}
