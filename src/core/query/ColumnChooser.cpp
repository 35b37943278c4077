/*
 * Loads the catalogue fields that the record-list column chooser offers, and stores which of them
 * are visible, both through view_fieldlist. load() returns them ordered by page and sequence.
 * save() takes the ids of the fields to show and rewrites every paged field's visible flag.
 */
#include "query/ColumnChooser.h"

#include "db/Database.h"
#include "db/ResultSet.h"

#include <QStringList>

namespace tq::query {

std::vector<ChooserField> ColumnChooser::load(db::Database &db)
{
    const db::ResultSet rs = db::ResultSet::run(
        db, QStringLiteral("select * from view_FieldList where PageID >=0 order by PageID,sequence"));
    // Column positions are looked up once by name, before any row is read.
    const int cId = rs.requireColumn(QStringLiteral("id")), cPage = rs.requireColumn(QStringLiteral("PageID")),
              cSheet = rs.requireColumn(QStringLiteral("SheetName")),
              cField = rs.requireColumn(QStringLiteral("FieldName")), cHint = rs.requireColumn(QStringLiteral("Hint")),
              cSeq = rs.requireColumn(QStringLiteral("sequence")),
              cVisible = rs.requireColumn(QStringLiteral("visible"));
    std::vector<ChooserField> fields;
    fields.reserve(std::size_t(rs.rowCount()));
    for (int r = 0; r < rs.rowCount(); ++r) {
        ChooserField f;
        f.id = int(rs.intValue(r, cId));
        f.pageId = int(rs.intValue(r, cPage));
        f.sheetName = rs.text(r, cSheet);
        f.fieldName = rs.text(r, cField);
        f.hint = rs.text(r, cHint);
        f.sequence = int(rs.intValue(r, cSeq));
        // Any non-zero visible value counts as shown.
        f.visible = rs.intValue(r, cVisible) != 0;
        fields.push_back(std::move(f));
    }
    return fields;
}

void ColumnChooser::save(db::Database &db, const QList<int> &visibleIds)
{
    // The ids are sent to SQLite as one JSON array bound as a single parameter. For example, ids 3
    // and 7 become "[3,7]", which json_each expands into rows, so the statement text is the same
    // however many ids there are.
    QStringList ids;
    for (int id : visibleIds)
        ids << QString::number(id);
    db::Transaction t(db);
    // Only the fields the chooser lists are its to hide: the record code and
    // the state column have no page and stay as they are.
    db.exec(QStringLiteral("update view_fieldlist set visible=0 where PageID >=0"));
    // With no ids the second update is skipped, leaving every listed field hidden.
    if (!ids.isEmpty())
        db.exec(QStringLiteral("update view_fieldlist set visible=1 where PageID >=0 and id in "
                               "(select value from json_each(?))"),
                {QLatin1Char('[') + ids.join(QLatin1Char(',')) + QLatin1Char(']')});
    t.commit();
}

} // namespace tq::query
