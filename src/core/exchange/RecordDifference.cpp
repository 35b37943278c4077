#include "exchange/RecordDifference.h"

#include <sqlite3.h>

#include <cstring>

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

bool RecordDifference::sameValue(sqlite3_stmt *a, int ia, sqlite3_stmt *b, int ib)
{
    const int ta = sqlite3_column_type(a, ia);
    const int tb = sqlite3_column_type(b, ib);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL)
        return ta == tb;
    if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER)
        return sqlite3_column_int64(a, ia) == sqlite3_column_int64(b, ib);
    const auto numeric = [](int t) { return t == SQLITE_INTEGER || t == SQLITE_FLOAT; };
    if (numeric(ta) && numeric(tb))
        return sqlite3_column_double(a, ia) == sqlite3_column_double(b, ib);
    if (ta != tb)
        return false;
    const void *pa = sqlite3_column_blob(a, ia);
    const void *pb = sqlite3_column_blob(b, ib);
    const int na = sqlite3_column_bytes(a, ia);
    return na == sqlite3_column_bytes(b, ib) && (na == 0 || std::memcmp(pa, pb, size_t(na)) == 0);
}

} // namespace tq::exchange
