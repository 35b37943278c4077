#include "exchange/RecordDifference.h"

#include <sqlite3.h>

#include <cstring>
#include <vector>

namespace tq::exchange {

QStringList RecordDifference::comparedColumns(const QStringList &columns)
{
    QStringList compared;
    compared.reserve(columns.size());
    for (const QString &c : columns)
        if (c.compare(QLatin1String("RecordState"), Qt::CaseInsensitive) != 0 &&
            c.compare(QLatin1String("stats"), Qt::CaseInsensitive) != 0)
            compared << c;
    return compared;
}

namespace {

// Values as sqlite3_column_value gives them, read on the thread that steps
// their statement, as everything of a connection here is: one call a cell
// instead of one for the type and one for the value.
bool sameValue(sqlite3_value *a, sqlite3_value *b)
{
    const int ta = sqlite3_value_type(a);
    const int tb = sqlite3_value_type(b);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL)
        return ta == tb;
    if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER)
        return sqlite3_value_int64(a) == sqlite3_value_int64(b);
    const auto numeric = [](int t) { return t == SQLITE_INTEGER || t == SQLITE_FLOAT; };
    if (numeric(ta) && numeric(tb))
        return sqlite3_value_double(a) == sqlite3_value_double(b);
    if (ta != tb)
        return false;
    const void *pa = sqlite3_value_blob(a);
    const void *pb = sqlite3_value_blob(b);
    const int na = sqlite3_value_bytes(a);
    return na == sqlite3_value_bytes(b) && (na == 0 || std::memcmp(pa, pb, size_t(na)) == 0);
}

// Such a value as db::Statement::value gives it.
QVariant valueOf(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    default:
        return {};
    }
}

} // namespace

QList<FieldChange> RecordDifference::fields(const QStringList &columns, sqlite3_stmt *a, int fromA, sqlite3_stmt *b,
                                            int fromB)
{
    struct Differing {
        int column;
        sqlite3_value *before, *after;
    };
    // Most records differ in few fields: they are found first, and only
    // their values are copied out.
    std::vector<Differing> differing;
    differing.reserve(std::size_t(columns.size()));
    for (int i = 0; i < int(columns.size()); ++i) {
        sqlite3_value *before = sqlite3_column_value(a, fromA + i);
        sqlite3_value *after = sqlite3_column_value(b, fromB + i);
        if (!sameValue(before, after))
            differing.push_back({i, before, after});
    }
    QList<FieldChange> changes;
    changes.reserve(qsizetype(differing.size()));
    for (const Differing &d : differing)
        changes.append({columns.at(d.column), valueOf(d.before), valueOf(d.after)});
    return changes;
}

} // namespace tq::exchange
