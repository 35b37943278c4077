#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

struct sqlite3_stmt;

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
    // The fields of `columns` whose values differ between the row `a` is
    // stepped to, from its column `fromA` on, and `b`'s row from `fromB` on.
    // Two values are the same when both are empty, the same number (an
    // integer and a real compare by value), or the same text or bytes.
    static QList<FieldChange> fields(const QStringList &columns, sqlite3_stmt *a, int fromA, sqlite3_stmt *b,
                                     int fromB);
};

} // namespace tq::exchange
