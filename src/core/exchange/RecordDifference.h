#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

struct sqlite3_stmt;
struct sqlite3_value;

namespace tq::exchange {

// One field of a record that differs between two versions of it.
struct FieldChange {
    QString field; // the column name as the working database spells it
    QVariant before;
    QVariant after;
};

// Two versions of one record, found by its code: the one here (or in the
// first file) and the one arriving (or in the second file).
struct ChangedRecord {
    qint64 code = 0;
    QString nameBefore;
    QString nameAfter;
    QList<FieldChange> fields; // empty: the records are identical
    bool identical() const { return fields.isEmpty(); }
};

// How two versions of a record are compared: every cover and survey field,
// value by value as stored. The check state and the statistics column say
// what this database did with the record, not what the organisation
// reported, and do not count.
class RecordDifference {
public:
    // `columns` without RecordState and stats, in their order.
    static QStringList comparedColumns(const QStringList &columns);
    // Whether column `ia` of the row `a` is stepped to holds the same value as
    // column `ib` of `b`'s row: both empty, the same number (an integer and a
    // real compare by value), or the same text or bytes.
    static bool sameValue(sqlite3_stmt *a, int ia, sqlite3_stmt *b, int ib);
    // The same of two values of rows in hand, as sqlite3_column_value gives
    // them: read on the thread that steps their statements, as everything of
    // a connection here is.
    static bool sameValue(sqlite3_value *a, sqlite3_value *b);
    // Such a value as db::Statement::value gives it.
    static QVariant valueOf(sqlite3_value *v);
};

} // namespace tq::exchange
