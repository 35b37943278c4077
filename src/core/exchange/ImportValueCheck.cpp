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

// gbk_bytes(x): the length of a text in GBK bytes, as the editor counts it.
void sqlGbkBytes(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    sqlite3_result_int(ctx, text ? Gbk::byteLength(QString::fromUtf8(text, sqlite3_value_bytes(argv[0]))) : 0);
}

int gbkLimit(const QString &key)
{
    if (key == QLatin1String("c902"))
        return entry::CoverValidation::kNameBytes;
    if (key == QLatin1String("c905"))
        return entry::CoverValidation::kFillerBytes;
    if (key == QLatin1String("c906"))
        return entry::CoverValidation::kPhoneBytes;
    return 0;
}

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
            limits.push_back({f.fieldName, true, gbkLimit(key), {}, false});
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

// The SQL condition that holds when the column's value is one the editor
// cannot write. Only catalogue names and the program's own numbers go in.
QString violation(const ColumnLimit &l)
{
    const QString c = CopyColumns::quoted(l.column);
    if (l.text) {
        QString cond = QStringLiteral("typeof(%1) = 'blob'").arg(c);
        if (l.gbkBytes > 0)
            cond += QStringLiteral(" OR gbk_bytes(%1) > %2").arg(c).arg(l.gbkBytes);
        return cond;
    }
    QString cond = QStringLiteral("typeof(%1) IN ('text', 'blob') OR ((%1 < %2 OR %1 > %3)%4)")
                       .arg(c)
                       .arg(l.box.minimum)
                       .arg(l.box.maximum)
                       .arg(l.zeroWhenClosed ? QStringLiteral(" AND %1 <> 0").arg(c) : QString());
    if (!l.box.decimals)
        cond += QStringLiteral(" OR (typeof(%1) = 'real' AND %1 <> CAST(%1 AS INTEGER))").arg(c);
    return cond;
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

QString ImportValueCheck::problem(db::Statement &row) const
{
    for (const Column &c : m_columns) {
        const QString why = whyNot(c.limit, row.value(c.index), row.columnType(c.index));
        if (!why.isEmpty())
            return describe(c.limit.column, row, c.index, why);
    }
    return {};
}

std::optional<QString> ImportValueCheck::refusal(db::Database &working, db::Database &source, const QString &shownPath)
{
    const std::vector<ColumnLimit> limits = limitsFor(working, source.columnNames(QStringLiteral("dt_data")));
    if (limits.empty())
        return std::nullopt;
    sqlite3_create_function_v2(source.handle(), "gbk_bytes", 1,
                               SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS | SQLITE_DIRECTONLY, nullptr,
                               &sqlGbkBytes, nullptr, nullptr, nullptr);
    // One pass over the records for a batch of columns; the batches keep each
    // statement well inside the engine's limits on expression depth.
    constexpr std::size_t kBatch = 60;
    qint64 rowid = -1;
    for (std::size_t at = 0; at < limits.size() && rowid < 0; at += kBatch) {
        QStringList conditions;
        for (std::size_t i = at; i < std::min(limits.size(), at + kBatch); ++i)
            conditions << QStringLiteral("(") + violation(limits[i]) + QStringLiteral(")");
        const QVariant hit =
            source.scalar(QStringLiteral("SELECT rowid FROM dt_data WHERE ") + conditions.join(QStringLiteral(" OR ")) +
                          QStringLiteral(" ORDER BY rowid LIMIT 1"));
        if (hit.isValid() && !hit.isNull())
            rowid = hit.toLongLong();
    }
    if (rowid < 0)
        return std::nullopt;
    // Name the record and the field.
    QStringList columns;
    for (const ColumnLimit &l : limits)
        columns << CopyColumns::quoted(l.column);
    db::Statement st = source.prepare(QStringLiteral("SELECT c901, ") + columns.join(u',') +
                                      QStringLiteral(" FROM dt_data WHERE rowid = ?"));
    st.bind(1, rowid);
    if (!st.step())
        return std::nullopt;
    const QString code = st.isNull(0) ? QString() : st.textValue(0);
    for (std::size_t i = 0; i < limits.size(); ++i) {
        const int col = int(i) + 1;
        const QString why = whyNot(limits[i], st.value(col), st.columnType(col));
        if (why.isEmpty())
            continue;
        return QStringLiteral("您选择的文件 %1 中单位编号为 %2 的记录，%3，录入界面不会写出这样的值，不能导入。")
            .arg(QDir::toNativeSeparators(shownPath), code, describe(limits[i].column, st, col, why));
    }
    return std::nullopt;
}

} // namespace tq::exchange
