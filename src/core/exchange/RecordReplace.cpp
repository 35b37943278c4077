#include "exchange/RecordReplace.h"

#include "db/Database.h"
#include "exchange/ClashReview.h"
#include "exchange/CopyColumns.h"
#include "exchange/ImportLog.h"
#include "exchange/ImportSource.h"
#include "logic/RuleCatalogue.h"

#include <QDir>

#include <sqlite3.h>

namespace tq::exchange {

qint64 RecordReplace::recheckMarkedPassed(db::Database &db, const QString &alias, const QSet<qint64> &kept)
{
    // As a plain import does: a record sent as checked (1) is checked again
    // here and marked as failing (2) when a rule fails.
    const QString &t = ImportSource::table();
    db::Statement st = db.prepare(QStringLiteral("SELECT * FROM ") + alias + u'.' + CopyColumns::quoted(t) +
                                  QStringLiteral(" WHERE RecordState = 1"));
    const logic::RuleValueReader reader(st);
    int code = 0;
    for (int c = 0; c < st.columnCount(); ++c)
        if (st.columnName(c).compare(QLatin1String("c901"), Qt::CaseInsensitive) == 0)
            code = c;
    QList<qint64> failing;
    logic::RuleValues values;
    while (st.step()) {
        if (kept.contains(st.intValue(code)))
            continue;
        reader.read(st, values);
        if (!logic::RuleCatalogue::forEachFailure(values, [](int) {}))
            failing << st.intValue(code);
    }
    db::Statement mark = db.prepare(QStringLiteral("UPDATE main.") + CopyColumns::quoted(t) +
                                    QStringLiteral(" SET RecordState = 2 WHERE c901 = ?"));
    for (const qint64 c : failing) {
        mark.reset();
        mark.bind(1, c);
        while (mark.step()) {
        }
    }
    return failing.size();
}

bool RecordReplace::settle(db::Database &db, ImportSource &source, const QString &alias, ClashChooser &chooser,
                           WholeFileImport::FileOutcome &outcome)
{
    const QString &t = ImportSource::table();
    const QString here = QStringLiteral("main.") + CopyColumns::quoted(t);
    const QString there = alias + u'.' + CopyColumns::quoted(t);
    const QString columns = CopyColumns::list(db.columnNames(t));

    db::Transaction tx(db);
    const QList<ChangedRecord> clashes = ClashReview::read(db, alias);
    if (clashes.isEmpty())
        return false;
    const std::optional<QSet<qint64>> taken = chooser.choose(source.path(), clashes);
    if (!taken)
        return false;

    const qint64 read = db.scalar(QStringLiteral("SELECT count(*) FROM ") + there).toLongLong();
    const qint64 added = db.exec(QStringLiteral("INSERT INTO ") + here + QStringLiteral(" (") + columns +
                                 QStringLiteral(") SELECT ") + columns + QStringLiteral(" FROM ") + there +
                                 QStringLiteral(" WHERE c901 NOT IN (SELECT c901 FROM ") + here + QStringLiteral(")"));
    const auto refused = [&](qint64 accepted) {
        return db::DbError(QStringLiteral("文件'%1'中有 %2 个记录，数据库只接受了其中 %3 个，没有导入任何记录。")
                               .arg(QDir::toNativeSeparators(source.path()))
                               .arg(read)
                               .arg(accepted));
    };
    if (added != read - clashes.size())
        throw refused(added);

    db::Statement remove = db.prepare(QStringLiteral("DELETE FROM ") + here + QStringLiteral(" WHERE c901 = ?"));
    db::Statement insert = db.prepare(QStringLiteral("INSERT INTO ") + here + QStringLiteral(" (") + columns +
                                      QStringLiteral(") SELECT ") + columns + QStringLiteral(" FROM ") + there +
                                      QStringLiteral(" WHERE c901 = ?"));
    QSet<qint64> kept;
    QList<ChangedRecord> replaced;
    qint64 identical = 0;
    for (const ChangedRecord &r : clashes) {
        if (r.identical())
            ++identical;
        if (r.identical() || !taken->contains(r.code)) {
            kept.insert(r.code);
            continue;
        }
        remove.reset();
        remove.bind(1, r.code);
        while (remove.step()) {
        }
        insert.reset();
        insert.bind(1, r.code);
        while (insert.step()) {
        }
        // A trigger may drop the row without a word: the file lands whole.
        if (sqlite3_changes(db.handle()) != 1)
            throw refused(added + replaced.size());
        replaced.append(r);
    }
    const qint64 markedFailed = recheckMarkedPassed(db, alias, kept);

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
