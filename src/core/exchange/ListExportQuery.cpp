/*
 * Turns a choice of survey tables and record filters into one select on dt_data with positional
 * parameters. loadGroupItems reads the grouping boundaries that ListContent::addGroup turns into
 * conditions, and addRange and addComparison add the other filters. Each add appends its SQL
 * fragment and its parameters together, so the ? marks and params stay in the same order. fieldsOf
 * picks columns from the field catalogue by table letter. build then puts the fixed columns, those
 * fields and the joined conditions into the statement.
 */
#include "exchange/ListExportQuery.h"

#include "app/RecordSelection.h"
#include "common/Error.h"
#include "db/Database.h"
#include "db/FieldCatalogue.h"
#include "db/ResultSet.h"
#include "db/SqlText.h"
#include "query/SearchConditions.h"
#include "summary/SummaryDefinitions.h"

#include <QSet>

namespace tq::exchange {

std::vector<summary::GroupItem> loadGroupItems(db::Database &db)
{
    const db::ResultSet rs = db::ResultSet::run(db, QStringLiteral("select * from DT_GroupItem"));
    // Each column is looked up by name once, before the loop, and the rows are then read by index.
    const int cId = rs.requireColumn(QStringLiteral("id")), cTitle = rs.requireColumn(QStringLiteral("Title")),
              cLow = rs.requireColumn(QStringLiteral("LowBoundary")),
              cHigh = rs.requireColumn(QStringLiteral("HighBoundary")),
              cLowSym = rs.requireColumn(QStringLiteral("LowSymbol")),
              cHighSym = rs.requireColumn(QStringLiteral("HighSymbol"));
    std::vector<summary::GroupItem> items;
    for (int r = 0; r < rs.rowCount(); ++r) {
        summary::GroupItem g;
        g.id = rs.intValue(r, cId);
        g.title = rs.text(r, cTitle);
        g.lowBoundary = rs.intValue(r, cLow);
        g.highBoundary = rs.intValue(r, cHigh);
        // The blanks are trimmed here because addGroup compares the signs exactly, so ">= " would
        // otherwise be refused.
        g.lowSymbol = rs.text(r, cLowSym).trimmed();
        g.highSymbol = rs.text(r, cHighSym).trimmed();
        items.push_back(std::move(g));
    }
    return items;
}

void ListContent::addRange(const CodeRange &range)
{
    conditions << QStringLiteral("c901>=? and c901<=?");
    // Both ends are included: a range of 100 to 200 gives "c901>=? and c901<=?" with params 100,
    // 200.
    params << range.low << range.high;
}

void ListContent::addGroup(const summary::GroupItem &item)
{
    // The signs come from the database; only the four known ones reach the SQL.
    if (item.lowSymbol != QLatin1String(">") && item.lowSymbol != QLatin1String(">="))
        throw Error(QStringLiteral("分组“%1”的下限符号“%2”无效").arg(item.title, item.lowSymbol));
    if (item.highSymbol != QLatin1String("<") && item.highSymbol != QLatin1String("<="))
        throw Error(QStringLiteral("分组“%1”的上限符号“%2”无效").arg(item.title, item.highSymbol));
    // Example: the signs ">=" and "<" with boundaries 10 and 50 give "c901>=? and c901<?" and
    // params 10, 50, so 50 itself is left out.
    conditions << QStringLiteral("c901") + item.lowSymbol + QStringLiteral("? and c901") + item.highSymbol + u'?';
    params << item.lowBoundary.toLongLong() << item.highBoundary.toLongLong();
}

void ListContent::addComparison(const QString &field, const QString &op, qint64 number, const QStringList &columns)
{
    QString column;
    // The match ignores case, but the column's own spelling from `columns` is what goes into the
    // SQL.
    for (const QString &c : columns) {
        if (c.compare(field, Qt::CaseInsensitive) == 0)
            column = c;
    }
    if (column.isEmpty())
        throw Error(QStringLiteral("“%1”不是数据表中的字段").arg(field));
    bool known = false;
    // The sign goes into the SQL as text, while only the number is a parameter, so it is checked
    // against the search operators first.
    for (const CodeItem &item : query::SearchConditions::operators())
        known = known || item.name == op;
    if (!known)
        throw Error(QStringLiteral("“%1”不是可用的比较符号（= > < >= <=）").arg(op));
    conditions << db::quoteName(column) + op + u'?';
    params << number;
}

SheetList ListExportQuery::builtInTables()
{
    // The order here is the order of tableLetters: entry 0 goes with "z", entry 11 with "c".
    static const char16_t *const names[] = {u"表一 工会组织建设状况",
                                            u"表二 工会干部协管工作",
                                            u"表三 工会干部教育培训工作",
                                            u"表四 工会保障工作",
                                            u"表五 工会法律工作",
                                            u"表六 工会劳动保护工作",
                                            u"表七 工会劳动合同、集体合同和民主参与工作",
                                            u"表八 工会经济技术工作",
                                            u"表九 工会经费审查和财务工作1",
                                            u"表十 工会宣传教育和职工文化体育工作",
                                            u"表十一 工会国际工作和对外经济技术交流工作",
                                            u"表十二 开展创建劳动关系和谐企业与工业园区活动"};
    SheetList list;
    // Every table starts offered and unticked.
    for (const char16_t *n : names)
        list.entries().push_back({QString::fromUtf16(n), true, SheetListEntry::Unticked});
    return list;
}

const QStringList &ListExportQuery::tableLetters()
{
    static const QStringList letters{QStringLiteral("z"), QStringLiteral("x"), QStringLiteral("p"),
                                     QStringLiteral("b"), QStringLiteral("f"), QStringLiteral("l"),
                                     QStringLiteral("h"), QStringLiteral("j"), QStringLiteral("s"),
                                     QStringLiteral("w"), QStringLiteral("g"), QStringLiteral("c")};
    return letters;
}

QStringList ListExportQuery::fixedColumns()
{
    return {QStringLiteral("c901"), QStringLiteral("c902"), QStringLiteral("c903"),       QStringLiteral("c904"),
            QStringLiteral("c905"), QStringLiteral("c906"), QStringLiteral("RecordState")};
}

QStringList ListExportQuery::fieldsOf(const db::FieldCatalogue &catalogue, const QStringList &dataColumns,
                                      const QList<int> &tables)
{
    // Both sets hold lower-case names, so the catalogue, dt_data and the fixed columns are
    // compared without case.
    QSet<QString> available;
    for (const QString &c : dataColumns)
        available.insert(c.toLower());
    // Seeding with the fixed columns keeps them from appearing twice, since build already selects
    // them; a "c" field named c901 would be skipped here even with a sequence in range.
    QSet<QString> taken;
    for (const QString &c : fixedColumns())
        taken.insert(c.toLower());
    QStringList fields;
    for (int t : tables) {
        // Indexes outside the twelve letters are skipped rather than raising.
        if (t < 0 || t >= tableLetters().size())
            continue;
        const QString &letter = tableLetters().at(t);
        // The catalogue is in sequence order already.
        for (const db::CatalogueField &f : catalogue.fields()) {
            const QString key = f.fieldName.toLower();
            // Example: with table 0 (letter "z"), a field "Z12" at sequence 30 is taken if dt_data
            // has a column z12 and no earlier table took it.
            if (f.sequence < 7 || f.sequence >= 1000 || !key.startsWith(letter) || !available.contains(key) ||
                taken.contains(key))
                continue;
            taken.insert(key);
            fields << f.fieldName;
        }
    }
    return fields;
}

ListQuery ListExportQuery::build(const QStringList &fields, const ListContent &content)
{
    QStringList columns = fixedColumns();
    for (const QString &f : fields)
        columns << db::quoteName(f);
    // Example: fields {"z12"} with no conditions give "select
    // c901,c902,c903,c904,c905,c906,RecordState," followed by the quoted z12 and " from dt_data
    // order by c901"; the fixed names are not quoted.
    QString sql = QStringLiteral("select ") + columns.join(u',') + QStringLiteral(" from dt_data");
    if (!content.conditions.isEmpty())
        sql += QStringLiteral(" where ") + content.conditions.join(QStringLiteral(" and "));
    // Records come out in c901 order, and the where clause is left out when there are no
    // conditions.
    sql += QStringLiteral(" order by c901");
    ListQuery q;
    q.sql = sql;
    q.params = content.params;
    return q;
}

} // namespace tq::exchange
