/*
 * Caches each catalogue field's hint, keyed by the trimmed, lower-cased field name. load fills the
 * cache from DT_FieldList and sets the loaded flag; reset empties both so the next load starts
 * afresh.
 */
#include "db/FieldHints.h"

#include "db/Database.h"

namespace tq::db {

void FieldHints::load(Database &db)
{
    QHash<QString, QString> hints;
    Statement st = db.prepare(QStringLiteral("select * from DT_FieldList"));
    int nameCol = -1, hintCol = -1;
    for (int c = 0; c < st.columnCount(); ++c) {
        if (st.columnName(c).compare(QLatin1String("FieldName"), Qt::CaseInsensitive) == 0)
            nameCol = c;
        else if (st.columnName(c).compare(QLatin1String("Hint"), Qt::CaseInsensitive) == 0)
            hintCol = c;
    }
    if (nameCol < 0 || hintCol < 0)
        throw DbError(QStringLiteral("表 DT_FieldList 中没有字段 FieldName 或 Hint"));
    // When a name appears more than once, the first row read supplies the hint.
    while (st.step()) {
        const QString name = st.textValue(nameCol).trimmed().toLower();
        if (!hints.contains(name))
            hints.insert(name, st.textValue(hintCol));
    }
    // The hints are collected in a local table and swapped in only after the last row, so the
    // previous cache stays in place until then.
    m_hints = std::move(hints);
    m_loaded = true;
}

void FieldHints::reset()
{
    m_loaded = false;
    m_hints.clear();
}

const QString *FieldHints::hint(const QString &fieldName) const
{
    const auto it = m_hints.constFind(fieldName.toLower());
    return it == m_hints.constEnd() ? nullptr : &*it;
}

} // namespace tq::db
