/*
 * Reads the dt_fieldlist catalogue into an in-memory copy, ordered by sequence and then ID. Each
 * row's binding kind is worked out from its QueryType and ID. Look-ups by field name ignore case.
 * load builds the copy, and the other methods only read it or change it in memory; showField never
 * writes to the database.
 */
#include "db/FieldCatalogue.h"

#include "db/ResultSet.h"

namespace tq::db {

FieldCatalogue FieldCatalogue::load(Database &db)
{
    ResultSet rs = ResultSet::run(db, QStringLiteral("SELECT * FROM dt_fieldlist ORDER BY sequence, ID"));
    FieldCatalogue cat;
    // Each column index is -1 when the query result has no such column. Only a missing FieldName
    // column is an error; every other column may be absent.
    const auto col = [&](const char *name) { return rs.columnIndex(QString::fromLatin1(name)); };
    const int cId = col("ID"), cField = col("FieldName"), cShow = col("ShowName"), cHint = col("Hint"),
              cWidth = col("FieldWidth"), cType = col("FieldType"), cVisible = col("Visible"),
              cQueryShow = col("QueryShow"), cQueryType = col("QueryType"), cPage = col("PageID"),
              cSeq = col("sequence"), cPrintPage = col("printPageID"), cPlace = col("printplace"), cRule = col("Rule");
    if (cField < 0)
        throw DbError(QStringLiteral("表 dt_fieldlist 中没有字段 FieldName"));
    cat.m_fields.reserve(std::size_t(rs.rowCount()));
    for (int r = 0; r < rs.rowCount(); ++r) {
        CatalogueField f;
        f.id = int(rs.intValue(r, cId));
        f.fieldName = rs.text(r, cField).trimmed();
        // A blank or missing ShowName falls back to the trimmed field name.
        f.showName = cShow >= 0 ? rs.text(r, cShow).trimmed() : f.fieldName;
        if (f.showName.isEmpty())
            f.showName = f.fieldName;
        f.hint = rs.text(r, cHint);
        // The width defaults to 80 when the column is missing or the cell is NULL; a stored 0 is
        // kept as 0.
        f.fieldWidth = cWidth >= 0 && !rs.isNull(r, cWidth) ? int(rs.intValue(r, cWidth)) : 80;
        f.fieldType = rs.text(r, cType);
        f.visible = rs.intValue(r, cVisible) != 0;
        f.queryShow = rs.intValue(r, cQueryShow) != 0;
        f.queryType = int(rs.intValue(r, cQueryType));
        f.pageId = cPage >= 0 ? int(rs.intValue(r, cPage)) : -1;
        f.sequence = int(rs.intValue(r, cSeq));
        f.printPageId = int(rs.intValue(r, cPrintPage));
        f.printPlace = rs.text(r, cPlace).trimmed();
        f.rule = rs.text(r, cRule).trimmed();
        // For QueryType 0 the ID decides the kind: ID 5 gives CoverNumber and ID 8 gives Number.
        f.kind = CatalogueField::kindOf(f.queryType, f.id);
        // Names that repeat, also when they differ only in case, keep the index of their first row
        // in sequence order. byFieldName therefore finds the earliest row, and later duplicates
        // appear only in fields().
        if (!cat.m_byName.contains(f.fieldName.toLower()))
            cat.m_byName.insert(f.fieldName.toLower(), int(cat.m_fields.size()));
        cat.m_fields.push_back(std::move(f));
    }
    return cat;
}

FieldKind CatalogueField::kindOf(int queryType, int id)
{
    switch (queryType) {
    case 0:
        return id > 7 ? FieldKind::Number : FieldKind::CoverNumber;
    case 1:
        return FieldKind::Text;
    case 3:
        return FieldKind::YesNo;
    default:
        return FieldKind::Unbound;
    }
}

const CatalogueField *FieldCatalogue::byFieldName(const QString &name) const
{
    const auto it = m_byName.constFind(name.toLower());
    // Returns a pointer into m_fields rather than a copy of the row.
    return it == m_byName.constEnd() ? nullptr : &m_fields[std::size_t(*it)];
}

bool FieldCatalogue::showField(const QString &name)
{
    const auto it = m_byName.constFind(name.toLower());
    if (it == m_byName.constEnd())
        return false;
    // Only the visible flag of this in-memory copy changes, so a later load reads the stored value
    // again.
    m_fields[std::size_t(*it)].visible = true;
    return true;
}

} // namespace tq::db
