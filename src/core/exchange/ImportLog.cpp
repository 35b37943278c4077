/*
 * Keeps the outcome of each report file brought in, in a dt_import_log table of the working
 * database. entryFor() fills an Entry from the source file and the current time. add() creates the
 * table on first use and inserts the entry, inside the caller's transaction or one of its own.
 * addRefused() does the same with a reason attached, and latest() reads entries back newest first.
 */
#include "exchange/ImportLog.h"

#include "db/Database.h"
#include "exchange/ImportSource.h"

#include <QDateTime>
#include <QDir>

#include <optional>

namespace tq::exchange {

QString ImportLog::imported()
{
    return QStringLiteral("已导入");
}

QString ImportLog::refusedForClashes()
{
    return QStringLiteral("编号冲突，没有导入");
}

QString ImportLog::notImported()
{
    return QStringLiteral("没有导入");
}

const QString &ImportLog::table()
{
    static const QString name = QStringLiteral("dt_import_log");
    return name;
}

ImportLog::Entry ImportLog::entryFor(ImportSource &source, const QString &result, qint64 added)
{
    Entry e;
    // Local time to the second, with no zone.
    e.at = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    e.file = QDir::toNativeSeparators(source.path());
    // A file refused for lacking its label is still logged, without one.
    if (source.hasTable(QStringLiteral("ct_label"))) {
        // A label that cannot be read leaves the entry's label empty instead of stopping the log.
        try {
            e.label = source.label();
        } catch (const db::DbError &) {
        }
    }
    e.result = result;
    e.added = added;
    return e;
}

void ImportLog::add(db::Database &db, const Entry &entry)
{
    std::optional<db::Transaction> own;
    // When the caller already has a transaction, own stays empty, and the table creation belongs
    // to the caller's transaction as well.
    if (!db.inTransaction())
        own.emplace(db);
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS main.dt_import_log ("
                           "id INTEGER PRIMARY KEY, at TEXT NOT NULL, file TEXT NOT NULL, label TEXT, "
                           "added INTEGER NOT NULL DEFAULT 0, replaced INTEGER NOT NULL DEFAULT 0, "
                           "kept INTEGER NOT NULL DEFAULT 0, result TEXT NOT NULL, why TEXT)"));
    db.exec(QStringLiteral("INSERT INTO main.dt_import_log (at, file, label, added, replaced, kept, result, why) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {entry.at, entry.file, entry.label, entry.added, entry.replaced, entry.kept, entry.result,
             entry.why.isEmpty() ? QVariant() : QVariant(entry.why)});
    if (own)
        own->commit();
}

void ImportLog::addRefused(db::Database &db, ImportSource &source, const QString &result, const QString &why)
{
    Entry e = entryFor(source, result);
    e.why = why;
    add(db, e);
}

// Example: 3 gives "3 个记录的编号与现有的记录冲突".
QString ImportLog::clashes(qsizetype count)
{
    return QStringLiteral("%1 个记录的编号与现有的记录冲突").arg(count);
}

QList<ImportLog::Entry> ImportLog::latest(db::Database &db, int limit)
{
    QList<Entry> entries;
    // A database that was never imported into has no table; this returns an empty list and creates
    // nothing.
    if (!db.hasTable(table()))
        return entries;
    // id is the INTEGER PRIMARY KEY assigned on insert, so descending id puts the newest entries
    // first.
    db::Statement st = db.prepare(QStringLiteral("SELECT at, file, label, added, replaced, kept, result, why "
                                                 "FROM main.dt_import_log ORDER BY id DESC LIMIT ?"));
    st.bind(1, limit);
    while (st.step()) {
        Entry e;
        e.at = st.textValue(0);
        e.file = st.textValue(1);
        e.label = st.textValue(2);
        e.added = st.intValue(3);
        e.replaced = st.intValue(4);
        e.kept = st.intValue(5);
        e.result = st.textValue(6);
        e.why = st.textValue(7);
        entries << e;
    }
    return entries;
}

} // namespace tq::exchange
