/*
 * Settles a whole-file import whose codes clash with dt_data. In one transaction it reads the
 * clashing records from the attached file, asks the chooser which ones to replace, adds the file's
 * records with free codes, then deletes and re-inserts the chosen ones. It logs the import and,
 * only on success, overwrites the caller's outcome. On an early false return nothing is committed
 * and `outcome` is left untouched.
 */
#include "exchange/RecordReplace.h"

#include "db/Database.h"
#include "exchange/ClashReview.h"
#include "exchange/CopyColumns.h"
#include "exchange/ImportLog.h"
#include "exchange/ImportSource.h"

namespace tq::exchange {

bool RecordReplace::settle(db::Database &db, ImportSource &source, const QString &alias,
                           const QStringList &workingColumns, ClashChooser &chooser,
                           WholeFileImport::FileOutcome &outcome)
{
    const QString &t = ImportSource::table();
    const QString here = QStringLiteral("main.") + CopyColumns::quoted(t);
    const QString there = alias + u'.' + CopyColumns::quoted(t);
    const QString columns = CopyColumns::list(workingColumns);

    db::Transaction tx(db);
    const QList<ChangedRecord> clashes = ClashReview::read(db, alias, workingColumns);
    if (clashes.isEmpty())
        return false;
    const std::optional<QSet<qint64>> taken = chooser.choose(source.path(), clashes);
    if (!taken)
        return false;

    // Records the file marks as checked that fail here come in as failing.
    const QStringList arriving = source.arrivingValues(db, workingColumns, QStringLiteral("s."));
    // The NOT IN against main's codes takes only records whose code is free here; clashing ones
    // wait for the replace step below.
    const qint64 added =
        db.exec(QStringLiteral("INSERT INTO ") + here + QStringLiteral(" (") + columns + QStringLiteral(") SELECT ") +
                arriving.join(u',') + QStringLiteral(" FROM ") + there +
                QStringLiteral(" AS s WHERE s.c901 NOT IN (SELECT c901 FROM ") + here + QStringLiteral(")"));
    // Every non-clashing row must land: a file of 10 rows with 3 clashes must add exactly 7, else
    // shortfall is thrown before commit.
    if (added != source.rowCount() - clashes.size())
        throw source.shortfall(added);

    QSet<qint64> kept;
    QList<ChangedRecord> replaced;
    qint64 identical = 0;
    for (const ChangedRecord &r : clashes) {
        if (r.identical())
            ++identical;
        // An identical clash counts as kept even when chosen, since replacing it would change no
        // value.
        if (r.identical() || !taken->contains(r.code))
            kept.insert(r.code);
        else
            replaced.append(r);
    }
    if (!replaced.isEmpty()) {
        // The codes to replace in a table of this connection's own, so that
        // each record goes out and comes in by one statement each.
        QList<qint64> codes;
        codes.reserve(replaced.size());
        for (const ChangedRecord &r : replaced)
            codes << r.code;
        const QString chosen =
            QStringLiteral(" WHERE c901 IN ") + CopyColumns::codeSet(db, QStringLiteral("tq_replaced"), codes);
        db.exec(QStringLiteral("DELETE FROM ") + here + chosen);
        const qint64 in = db.exec(QStringLiteral("INSERT INTO ") + here + QStringLiteral(" (") + columns +
                                  QStringLiteral(") SELECT ") + arriving.join(u',') + QStringLiteral(" FROM ") + there +
                                  QStringLiteral(" AS s") + chosen);
        // Empties the code table, so it holds no codes from this run.
        db.exec(QStringLiteral("DELETE FROM temp.tq_replaced"));
        // A trigger may drop rows without a word: the file lands whole.
        if (in != replaced.size())
            throw source.shortfall(added + in);
    }
    qint64 markedFailed = 0;
    // A failing checked record counts only when it came in, as added or replaced; a kept code
    // keeps the working record instead.
    for (const qint64 c : source.failingChecked())
        markedFailed += kept.contains(c) ? 0 : 1;

    ImportLog::Entry entry = ImportLog::entryFor(source, ImportLog::imported());
    entry.added = added;
    entry.replaced = replaced.size();
    entry.kept = kept.size();
    ImportLog::add(db, entry);
    tx.commit();

    outcome.imported = true;
    outcome.error.clear();
    outcome.rows = added;
    outcome.markedFailed = markedFailed;
    outcome.replaced = replaced.size();
    outcome.kept = kept.size();
    outcome.identical = identical;
    outcome.changes = std::move(replaced);
    return true;
}

} // namespace tq::exchange
