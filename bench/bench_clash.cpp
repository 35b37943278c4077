// Figures of corrected reports: 10,000 clashing records replaced in a
// database of N (a fifth of their fields changed) beside the plain import of
// 10,000 new records, the change report's time, and the comparison of two
// databases of N records with 1% changed beside one plain scan of both.

#include "CliInteraction.h"
#include "SyntheticGenerator.h"
#include "app/AppPaths.h"
#include "app/Session.h"
#include "db/Database.h"
#include "db/DefaultDataBuilder.h"
#include "db/FieldCatalogue.h"
#include "exchange/ChangeReport.h"
#include "exchange/ClashReview.h"
#include "exchange/FileCompare.h"
#include "exchange/ImportSource.h"
#include "exchange/ReportExport.h"
#include "exchange/WholeFileImport.h"

#include "BenchSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

using namespace tq;
using namespace tq::bench;

namespace {

// Runs work `rounds` times and returns the shortest elapsed time in milliseconds; with zero rounds
// it returns LLONG_MAX.
qint64 best(int rounds, const std::function<void()> &work)
{
    qint64 ms = LLONG_MAX;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        work();
        ms = std::min(ms, t.elapsed());
    }
    return ms;
}

// Every `every`-th record of `db` from `first` on gets one more in every
// `share`-th of its count fields.
void change(const QString &path, qint64 first, qint64 last, int every, int share)
{
    db::Database db = db::Database::open(path);
    const db::FieldCatalogue catalogue = db::FieldCatalogue::load(db);
    QStringList sets;
    // Only number fields advance i, so share 4 takes the 1st, 5th, 9th and later number fields.
    int i = 0;
    for (const db::CatalogueField &f : catalogue.fields())
        if (f.kind == db::FieldKind::Number && i++ % share == 0)
            sets << QStringLiteral("\"%1\" = coalesce(\"%1\", 0) + 1").arg(f.fieldName);
    // The WHERE clause keeps codes first, first+every, first+2·every and so on up to last: every 1
    // takes each record in the range, and every 100 takes 100001, 100101 and so on. RecordState is
    // set to 1 again, so the changed records stay marked as passing.
    db.exec(QStringLiteral("UPDATE dt_data SET ") + sets.join(u',') +
                QStringLiteral(", RecordState = 1 WHERE c901 BETWEEN ? AND ? AND (c901 - ?) % ? = 0"),
            {first, last, first, every});
}

// Opens path in a new session and writes its report export to target. It returns target so that
// calls can nest.
QString reportOf(const QString &path, const QString &target, cli::CliInteraction &ui)
{
    Session s;
    s.openDatabase(path);
    exchange::ReportExport(s, ui).write(target, QStringLiteral("县总工会"));
    return target;
}

} // namespace

int benchClash(int records)
{
    QTemporaryDir dir;
    AppPaths::setProgramDir(QStringLiteral(TQ_BIN_DIR)); // view.dll
    cli::CliInteraction ui(out());
    // The big database holds codes 100001 to 100000+records.
    const QString big = surveyDatabase(dir.filePath(QStringLiteral("big.mdb")), records, 100001);

    // 10,000 new records, and the first 10,000 of the big database corrected.
    const QString fresh = reportOf(surveyDatabase(dir.filePath(QStringLiteral("fresh.mdb")), 10000, 5000001),
                                   dir.filePath(QStringLiteral("fresh-report.mdb")), ui);
    // County keeps only codes 100001–110000 of a copy of big, so its report clashes with the first
    // 10,000 records of big. VACUUM rewrites the file without the freed pages.
    const QString county = copyOf(big, dir.filePath(QStringLiteral("county.mdb")));
    {
        db::Database db = db::Database::open(county);
        db.exec(QStringLiteral("DELETE FROM dt_data WHERE c901 > 110000"));
        db.exec(QStringLiteral("VACUUM"));
    }
    change(county, 100001, 110000, 1, 4); // every fourth count: a fifth of all the fields
    const QString corrected = reportOf(county, dir.filePath(QStringLiteral("corrected-report.mdb")), ui);

    // Each call imports into a new copy of big, so every round starts from the same target. The
    // time covers opening the source, its refusal check and the import. Fresh codes from 5000001
    // clash with big only when records exceeds 4,900,000.
    const auto importInto = [&](const QString &file, exchange::ClashChooser *chooser,
                                exchange::WholeFileImport::FileOutcome &outcome) {
        const QString target = copyOf(big, dir.filePath(QStringLiteral("target.mdb")));
        Session s;
        s.openDatabase(target);
        exchange::WholeFileImport import(s, dir.path(), ui);
        import.setClashChooser(chooser);
        QElapsedTimer t;
        t.start();
        exchange::ImportSource source(file, true);
        // A refusal is only printed; the import still runs, and the printed counts show its
        // effect.
        if (source.refusal(s.db(), true))
            out() << "the file was refused\n";
        outcome = import.importSource(source);
        return t.elapsed();
    };
    exchange::WholeFileImport::FileOutcome plainOutcome, replaced;
    qint64 plain = LLONG_MAX, replace = LLONG_MAX;
    exchange::ClashPolicy policy(exchange::ClashPolicy::Replace);
    // Plain and replace imports alternate within each round, so a busy machine weighs on both
    // alike. The outcomes printed are those of the last round.
    for (int round = 0; round < 3; ++round) {
        plain = std::min(plain, importInto(fresh, nullptr, plainOutcome));
        replace = std::min(replace, importInto(corrected, &policy, replaced));
    }
    // Adds up the changed fields over every replaced record for the printed total.
    qint64 fields = 0;
    for (const auto &r : replaced.changes)
        fields += r.fields.size();
    out() << "plain import of 10000 new records into " << records << ": " << plain << " ms (" << plainOutcome.rows
          << " added)\n";
    out() << "replace of " << replaced.replaced << " clashing records (" << fields << " changed fields) in " << records
          << ": " << replace << " ms (" << ratio(replace, plain) << " of the plain import)\n";
    {
        Session s;
        s.openDatabase(big);
        qint64 rows = 0;
        // A single run, since writing the report does not change any database.
        const qint64 ms = best(1, [&] {
            rows = exchange::ChangeReport::write(s.db(), {{corrected, replaced.changes}},
                                                 dir.filePath(QStringLiteral("changes.xlsx")));
        });
        out() << "  change report of " << rows << " rows: " << ms << " ms, "
              << QFile(dir.filePath(QStringLiteral("changes.xlsx"))).size() / 1024 << " KiB\n";
    }

    // Two databases of N records, 1% of them changed.
    const QString other = copyOf(big, dir.filePath(QStringLiteral("other.mdb")));
    // Codes 100001, 100101 and so on change, which is one record in a hundred; each of them gets
    // one more in every fifth number field.
    change(other, 100001, 100000 + records, 100, 5);
    // The baseline reads both files in code order. Adding up the column types makes the loop touch
    // every cell, and the empty-read message shows if nothing came back.
    const qint64 scan = best(3, [&] {
        for (const QString &path : {big, other}) {
            db::Database db = db::Database::open(path);
            db::Statement st = db.prepare(QStringLiteral("SELECT * FROM dt_data ORDER BY c901"));
            qint64 cells = 0;
            while (st.step())
                for (int c = 0; c < st.columnCount(); ++c)
                    cells += st.columnType(c);
            if (cells == 0)
                out() << "nothing read\n";
        }
    });
    exchange::FileCompare::Result result;
    const qint64 compared = best(3, [&] { result = exchange::FileCompare::compare(big, other); });
    out() << "compare of two databases of " << records << " records: " << compared << " ms, plain scan of both " << scan
          << " ms (" << ratio(compared, scan) << "); " << result.changed.size() << " changed, " << result.equal
          << " equal\n";
    // Only constructing the two sources is timed. This is the private-copy part of the comparison,
    // as the next line prints.
    const qint64 copies = best(3, [&] {
        exchange::ImportSource a(big, true);
        exchange::ImportSource b(other, true);
    });
    out() << "  of which the private copies with their checks: " << copies << " ms\n";
    out().flush();
    return 0;
}
