#pragma once

#include <QList>
#include <QString>

namespace tq::db {
class Database;
}

namespace tq::exchange {

class ImportSource;

// What became of every report file brought into the working database: a side
// table of that database, so that the list travels with the records. The
// table is made by the first import that writes to it; a file without it
// works as before, and nothing else reads it.
class ImportLog {
public:
    struct Entry {
        QString at; // local time, yyyy-MM-ddTHH:mm:ss
        QString file;
        QString label;
        qint64 added = 0;
        qint64 replaced = 0;
        qint64 kept = 0; // clashing records left as they were, identical ones among them
        QString result;  // one of the texts below
        QString why;     // for a file not imported: the reason
    };
    // The results an entry can have.
    static QString imported();
    static QString refusedForClashes();
    static QString notImported();

    // "dt_import_log".
    static const QString &table();

    // An entry for `source` with the time now and the label the file carries
    // (empty when it has none).
    static Entry entryFor(ImportSource &source, const QString &result, qint64 added = 0);
    // Adds `entry`, making the table first when missing. Inside the caller's
    // transaction when there is one, so that an import and its entry land
    // together; else in a transaction of its own.
    static void add(db::Database &db, const Entry &entry);
    // Adds the entry of a file not imported, for `why`.
    static void addRefused(db::Database &db, ImportSource &source, const QString &result, const QString &why);
    // The reason of a file refused for its clashes.
    static QString clashes(qsizetype count);
    // The newest `limit` entries, newest first; none when the table is missing.
    static QList<Entry> latest(db::Database &db, int limit);
};

} // namespace tq::exchange
