/*
 * Evaluates the compiled rules against one record and reads a record's rule fields from an SQLite
 * statement. RuleValueReader maps each field slot to a column index once, in its constructor.
 * read() then fetches every slot from the current row of that same statement.
 */
#include "logic/RuleCatalogue.h"

#include "db/Database.h"
#include "logic/ExplanationRenderer.h"

#include <QHash>
#include <sqlite3.h>

namespace tq::logic {

bool RuleCatalogue::CheckRecordRules(const RuleValues &record, ExplanationRenderer &renderer, const RuleSink &sink)
{
    // The failing index picks its Rule, and the rule's explanation template is rendered through
    // the renderer's cache.
    return forEachFailure(record, [&](int i) {
        const Rule &r = rules()[std::size_t(i)];
        sink(QString::fromUtf8(r.ruleText), renderer.renderCached(r.explainTemplate));
    });
}

RuleValueReader::RuleValueReader(const db::Statement &source)
{
    QHash<QString, int> byName;
    // Column names are lowercased before lookup, so kNames entries must be lowercase to match; if
    // two columns lowercase to the same name, the later one wins.
    for (int c = 0; c < source.columnCount(); ++c)
        byName.insert(source.columnName(c).toLower(), c);
    for (int f = 0; f < rulefield::Count; ++f) {
        const QString name = QString::fromLatin1(rulefield::kNames[f]);
        const auto it = byName.constFind(name);
        if (it == byName.constEnd())
            throw db::DbError(QStringLiteral("数据表中没有字段 %1").arg(name));
        m_columns[std::size_t(f)] = *it;
    }
}

void RuleValueReader::read(const db::Statement &source, RuleValues &out) const
{
    // Reads the statement's current row, so it must follow a step that yielded a row, on the
    // statement whose columns the constructor mapped.
    sqlite3_stmt *h = source.handle();
    for (int f = 0; f < rulefield::Count; ++f)
        out.v[std::size_t(f)] = valueOf(sqlite3_column_value(h, m_columns[std::size_t(f)]));
}

} // namespace tq::logic
