/*
 * Turns a data list query's columns into statistics variables. Names and declared types come from
 * the query's column shape, captions and kinds from the field catalogue, page and group titles
 * from the editor's standard layout, and value meanings from fixed lists or code tables. useSet
 * gives each label set once per catalogue, so variables that share a name also share one set, and
 * each code table is read at most once per build. After the variables are made, one aggregate
 * query over the list measures the longest stored text of each text column in bytes and widens
 * those variables to it.
 */
#include "exchange/VariableCatalogue.h"

#include "db/Database.h"
#include "db/FieldCatalogue.h"
#include "db/ResultSet.h"
#include "db/SqlText.h"
#include "entry/CoverValidation.h"
#include "entry/PageLayout.h"
#include "exchange/ExportRows.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace tq::exchange {

namespace {

using Labels = std::vector<std::pair<qint32, QString>>;

// The label for 0, shared by the fixed sets that allow an unanswered value.
const QString kNotAnswered = QStringLiteral("未填报");

// The fixed meanings of the survey's answers, by set name.
const QHash<QString, Labels> &fixedSets()
{
    // A name not found here yields an empty label list through value() in useSet.
    static const QHash<QString, Labels> sets{
        {QStringLiteral("yesno"), {{1, QStringLiteral("是")}, {2, QStringLiteral("否")}, {0, kNotAnswered}}},
        {QStringLiteral("c002"),
         {{1, QStringLiteral("同级党委政府领导")},
          {2, QStringLiteral("同级其他领导")},
          {3, QStringLiteral("本级三方领导")},
          {4, QStringLiteral("本级总工会领导")},
          {0, kNotAnswered}}},
        {QStringLiteral("c003"),
         {{1, QStringLiteral("工会")},
          {2, QStringLiteral("劳动部门")},
          {3, QStringLiteral("三方办公室")},
          {4, QStringLiteral("其他单位")},
          {0, kNotAnswered}}},
        {QStringLiteral("RecordState"),
         {{0, QStringLiteral("临时保存")}, {1, QStringLiteral("通过检查")}, {2, QStringLiteral("有逻辑错误")}}},
    };
    return sets;
}

// A code table's rows as meanings; codes a label cannot carry are left out
// (they stay in the data, only unlabelled).
Labels codeTable(db::Database &db, const QString &sql)
{
    // Column 0 is the code and column 1 the name, with an optional column 2 used when the name is
    // blank. Null codes and codes outside qint32 are skipped: 5000000000 keeps no label.
    const db::ResultSet rs = db::ResultSet::run(db, sql);
    Labels labels;
    for (int r = 0; r < rs.rowCount(); ++r) {
        const qint64 code = rs.intValue(r, 0);
        if (rs.isNull(r, 0) || code < std::numeric_limits<qint32>::min() || code > std::numeric_limits<qint32>::max())
            continue;
        QString name = rs.text(r, 1).trimmed();
        if (name.isEmpty() && rs.columnCount() > 2)
            name = rs.text(r, 2).trimmed();
        if (!name.isEmpty())
            labels.emplace_back(qint32(code), name);
    }
    return labels;
}

// The statement without a closing "order by <columns>": the longest value
// does not depend on the order, and a sorted subquery would keep the engine
// from reading only the text columns.
QString withoutClosingOrder(QString sql)
{
    // Only a trailing plain column list is removed: "… order by c901, c902 desc" is cut, while "…
    // order by length(x)" fails the pattern and stays. at > 0 keeps a statement that starts with
    // the clause whole.
    const qsizetype at = sql.lastIndexOf(QLatin1String(" order by "), -1, Qt::CaseInsensitive);
    static const QRegularExpression plainOrder(
        QStringLiteral("^ order by [\\w\"]+( (asc|desc))?(, ?[\\w\"]+( (asc|desc))?)*\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    if (at > 0 && plainOrder.match(sql.mid(at)).hasMatch())
        sql.truncate(at);
    return sql;
}

} // namespace

QString VariableCatalogue::kindName(VariableKind kind)
{
    switch (kind) {
    case VariableKind::Code:
        return QStringLiteral("代码");
    case VariableKind::YesNo:
        return QStringLiteral("是否");
    case VariableKind::Choice:
        return QStringLiteral("单选");
    case VariableKind::Amount:
        return QStringLiteral("数值");
    case VariableKind::Text:
        return QStringLiteral("文本");
    }
    return {};
}

// A linear search by name returns the index of an existing set, so each set is added once.
int VariableCatalogue::useSet(db::Database &db, const QString &name)
{
    for (std::size_t i = 0; i < m_sets.size(); ++i) {
        if (m_sets[i].name == name)
            return int(i);
    }
    ValueLabelSet set;
    set.name = name;
    // c904 and c903 read code tables; c903 takes CombName first and falls back to Name.
    if (name == QLatin1String("c904")) {
        set.table = QStringLiteral("CT_LevelCode");
        set.labels = codeTable(db, QStringLiteral("SELECT ID, Name FROM CT_LevelCode ORDER BY Sequence, ID"));
    } else if (name == QLatin1String("c903")) {
        set.table = QStringLiteral("CT_CityName");
        set.labels = codeTable(db, QStringLiteral("SELECT ID, CombName, Name FROM CT_CityName ORDER BY ID"));
    } else {
        set.labels = fixedSets().value(name);
    }
    m_sets.push_back(std::move(set));
    return int(m_sets.size()) - 1;
}

VariableCatalogue VariableCatalogue::build(db::Database &db, const ListQuery &query)
{
    const ColumnShape shape = columnShape(db, query.sql);
    const db::FieldCatalogue catalogue = db::FieldCatalogue::load(db);

    // Pages and groups of the editor. A caption that two boxes of one page
    // share ("女性(人)" of the full-time and of the part-time cadres) is
    // told apart by its group, as the page itself does.
    QHash<QString, QString> groupOf; // lower-case box name -> the title of its group
    // Page 0 starts as 封面; a layout page of the same index replaces that caption.
    QHash<int, QString> pageCaptions{{0, QStringLiteral("封面")}};
    const entry::PageLayout layout = entry::PageLayout::standard();
    for (const entry::LayoutPage &page : layout.pages()) {
        pageCaptions.insert(page.index, page.caption);
        for (const entry::LayoutGroup &group : page.groups) {
            for (const QStringList &row : group.rows) {
                for (const QString &name : row)
                    groupOf.insert(name.toLower(), group.title);
            }
        }
    }
    // A count above 1 means that two or more fields on one page share the caption.
    QHash<QString, int> captionsOnPage;
    for (const db::CatalogueField &f : catalogue.fields())
        ++captionsOnPage[QString::number(f.pageId) + u'|' + f.hint.trimmed()];

    VariableCatalogue vc;
    for (int c = 0; c < shape.names.size(); ++c) {
        const QString &name = shape.names.at(c);
        const QString key = name.toLower();
        const db::CatalogueField *f = catalogue.byFieldName(name);
        StatVariable v;
        v.name = name;
        // The column's own name is the caption when the catalogue has no field or a blank hint.
        v.caption = f && !f->hint.trimmed().isEmpty() ? f->hint.trimmed() : name;
        if (f) {
            v.table = pageCaptions.value(f->pageId);
            const QString group = groupOf.value(key);
            // Example: two fields on page 3 both captioned "女性(人)" become "<group title> 女性(人)"
            // for each box that has a group.
            if (!group.isEmpty() && captionsOnPage.value(QString::number(f->pageId) + u'|' + f->hint.trimmed()) > 1)
                v.caption = group + u' ' + v.caption;
        }

        // The order of the tests matters. Named codes come first, then catalogue yes/no fields,
        // then text; everything else stays Amount. Text is decided by the catalogue kind when the
        // field is known, otherwise by the declared column type.
        if (key == QLatin1String("recordstate") || key == QLatin1String("c903") || key == QLatin1String("c904")) {
            v.kind = VariableKind::Code;
            v.labelSet = vc.useSet(db, key == QLatin1String("recordstate") ? QStringLiteral("RecordState") : key);
        } else if (key == QLatin1String("c901")) {
            v.kind = VariableKind::Code;
        } else if (key == QLatin1String("c002") || key == QLatin1String("c003")) {
            v.kind = VariableKind::Choice;
            v.labelSet = vc.useSet(db, key);
        } else if (f && f->kind == db::FieldKind::YesNo) {
            v.kind = VariableKind::YesNo;
            v.labelSet = vc.useSet(db, QStringLiteral("yesno"));
        } else if (f ? f->kind == db::FieldKind::Text : fieldTypeOf(shape.types.at(c)) == FieldType::Text) {
            v.kind = VariableKind::Text;
            // A GBK limit of 40 bytes gives (120+1)/2 = 60 bytes of UTF-8.
            v.width = utf8Width(entry::CoverValidation::textLimit(key));
        }
        vc.m_variables.push_back(std::move(v));
    }

    // The longest text each text column holds now.
    QStringList widths;
    std::vector<std::size_t> texts;
    for (std::size_t i = 0; i < vc.m_variables.size(); ++i) {
        if (vc.m_variables[i].kind == VariableKind::Text) {
            // The cast to BLOB makes length count bytes, not characters: "工会" measures 6.
            widths << QStringLiteral("max(length(CAST(") + db::quoteName(vc.m_variables[i].name) +
                          QStringLiteral(" AS BLOB)))");
            texts.push_back(i);
        }
    }
    if (!texts.empty()) {
        // One statement covers every text column, run over the list query as a subquery with its
        // parameters bound.
        db::Statement st = db.prepare(QStringLiteral("SELECT ") + widths.join(QStringLiteral(", ")) +
                                      QStringLiteral(" FROM (") + withoutClosingOrder(query.sql) + u')');
        st.bindAll(query.params);
        // An aggregate without GROUP BY gives a single row. A width never falls below the field's
        // limit or below 1: with a limit of 60 and a longest value of 75 bytes the width is 75.
        if (st.step()) {
            for (std::size_t t = 0; t < texts.size(); ++t) {
                StatVariable &v = vc.m_variables[texts[t]];
                v.width = std::max({v.width, int(st.intValue(int(t))), 1});
            }
        }
    }
    return vc;
}

} // namespace tq::exchange
