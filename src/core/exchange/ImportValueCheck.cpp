#include "exchange/ImportValueCheck.h"

#include "common/Gbk.h"
#include "db/Database.h"
#include "db/FieldCatalogue.h"
#include "entry/BoxRules.h"
#include "entry/CoverValidation.h"
#include "exchange/CopyColumns.h"

#include <QDir>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <sqlite3.h>
#include <vector>

namespace tq::exchange {

namespace {

// One column's limits, as the editor applies them.
struct ColumnLimit {
    QString column;
    bool text = false;
    int gbkBytes = 0; // texts: 0 for no limit of the editor's own
    entry::BoxLimits box;
    // A box its level does not take, or behind a gate answered other than
    // 1, holds 0 whatever its limits; the cover's own numbers never close.
    bool zeroWhenClosed = false;
};

std::vector<ColumnLimit> limitsFor(db::Database &working, const QStringList &sourceColumns)
{
    QSet<QString> present;
    for (const QString &c : sourceColumns)
        present.insert(c.toLower());
    const db::FieldCatalogue catalogue = db::FieldCatalogue::load(working);
    const entry::BoxRules &rules = entry::BoxRules::standard();
    std::vector<ColumnLimit> limits;
    QSet<QString> seen;
    for (const db::CatalogueField &f : catalogue.fields()) {
        const QString key = f.fieldName.toLower();
        if (!present.contains(key) || seen.contains(key))
            continue;
        if (f.kind == db::FieldKind::Text) {
            seen.insert(key);
            limits.push_back({f.fieldName, true, entry::CoverValidation::textLimit(key), {}, false});
        } else if (db::isNumeric(f.kind)) {
            seen.insert(key);
            limits.push_back({f.fieldName, false, 0, rules.limits(key, &f), f.kind != db::FieldKind::CoverNumber});
        }
    }
    if (present.contains(QStringLiteral("recordstate")) && !seen.contains(QStringLiteral("recordstate"))) {
        entry::BoxLimits state;
        state.minimum = 0;
        state.maximum = 2;
        limits.push_back({QStringLiteral("RecordState"), false, 0, state, false});
    }
    return limits;
}

// Why `value` breaks `l`, in words; empty when it does not.
QString whyNot(const ColumnLimit &l, const QVariant &value, int type)
{
    if (type == SQLITE_NULL)
        return {};
    if (l.text) {
        if (type == SQLITE_BLOB)
            return QStringLiteral("不是文字");
        if (l.gbkBytes > 0 && Gbk::byteLength(value.toString()) > l.gbkBytes)
            return QStringLiteral("超过 %1 个字节").arg(l.gbkBytes);
        return {};
    }
    if (type == SQLITE_TEXT || type == SQLITE_BLOB)
        return QStringLiteral("不是数字");
    const double d = value.toDouble();
    const bool out =
        (type == SQLITE_INTEGER ? (value.toLongLong() < l.box.minimum || value.toLongLong() > l.box.maximum)
                                : !(d >= double(l.box.minimum) && d <= double(l.box.maximum))) &&
        !(l.zeroWhenClosed && d == 0);
    if (out)
        return QStringLiteral("不在 %1 到 %2 之间").arg(l.box.minimum).arg(l.box.maximum);
    // Within the limits, so the conversion is exact.
    if (type == SQLITE_FLOAT && !l.box.decimals && d != std::floor(d))
        return QStringLiteral("不是整数");
    return {};
}

// "字段 X 的值“v”why", the value cut short when long.
QString describe(const QString &column, db::Statement &row, int index, const QString &why)
{
    QString shownValue = row.columnType(index) == SQLITE_BLOB ? QStringLiteral("（二进制数据）") : row.textValue(index);
    if (shownValue.size() > 40)
        shownValue = shownValue.left(40) + QStringLiteral("…");
    return QStringLiteral("字段 %1 的值“%2”%3").arg(column, shownValue, why);
}

} // namespace

struct ImportValueCheck::Column {
    ColumnLimit limit;
    int index = 0;
};

ImportValueCheck::ImportValueCheck(db::Database &working, const QStringList &sourceColumns)
{
    for (const ColumnLimit &l : limitsFor(working, sourceColumns)) {
        for (int i = 0; i < int(sourceColumns.size()); ++i) {
            if (sourceColumns.at(i).compare(l.column, Qt::CaseInsensitive) == 0) {
                m_columns.push_back({l, i});
                break;
            }
        }
    }
}

ImportValueCheck::~ImportValueCheck() = default;

bool ImportValueCheck::fits(sqlite3_stmt *row) const
{
    // The common values answered from the engine's own types; anything
    // unusual goes the long way through problem().
    for (const Column &c : m_columns) {
        sqlite3_value *value = sqlite3_column_value(row, c.index);
        const int type = sqlite3_value_type(value);
        if (type == SQLITE_NULL)
            continue;
        const ColumnLimit &l = c.limit;
        if (l.text) {
            if (type == SQLITE_BLOB)
                return false;
            // A character takes at most two bytes in UTF-8 for each one in
            // the GBK count, so a short text needs no counting.
            if (l.gbkBytes > 0 && type == SQLITE_TEXT && sqlite3_value_bytes(value) > l.gbkBytes / 2) {
                const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(value));
                if (Gbk::byteLength(QString::fromUtf8(p, sqlite3_value_bytes(value))) > l.gbkBytes)
                    return false;
            } else if (l.gbkBytes > 0 && type != SQLITE_TEXT) {
                return false;
            }
            continue;
        }
        if (type != SQLITE_INTEGER)
            return false;
        const qint64 v = sqlite3_value_int64(value);
        if ((v < l.box.minimum || v > l.box.maximum) && !(l.zeroWhenClosed && v == 0))
            return false;
    }
    return true;
}

QString ImportValueCheck::problem(db::Statement &row) const
{
    if (fits(row.handle()))
        return {};
    for (const Column &c : m_columns) {
        const QString why = whyNot(c.limit, row.value(c.index), row.columnType(c.index));
        if (!why.isEmpty())
            return describe(c.limit.column, row, c.index, why);
    }
    return {};
}

} // namespace tq::exchange
