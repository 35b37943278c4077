/*
 * Turns the input of the two query dialogs into a WHERE clause with bound numbers, or into a
 * refusal message and the box to focus. Both builders put only a column name from the allowed list
 * (or c901) and an operator text from operators() into the SQL text. indicator() expects the
 * column list that searchableColumns() reads from the database.
 */
#include "query/SearchConditions.h"

#include "db/Database.h"
#include "db/SqlText.h"

#include <QSet>

namespace tq::query {

const CodeList &SearchConditions::operators()
{
    // Built once on first use and returned by reference.
    static const CodeList list{{1, QStringLiteral("=")},
                               {2, QStringLiteral(">")},
                               {3, QStringLiteral("<")},
                               {4, QStringLiteral(">=")},
                               {5, QStringLiteral("<=")}};
    return list;
}

const CodeList &SearchConditions::connectives()
{
    static const CodeList list{{1, QStringLiteral("和")}, {2, QStringLiteral("或")}};
    return list;
}

QString SearchConditions::operatorText(int code)
{
    for (const CodeItem &item : operators()) {
        if (item.code == code)
            return item.name;
    }
    return {};
}

ConditionOutcome SearchConditions::indicator(const QString &fieldIn, const Comparison &first, const Comparison &second,
                                             const QStringList &columns)
{
    ConditionOutcome out;
    // Surrounding spaces are dropped before the field is checked or matched.
    const QString field = fieldIn.trimmed();
    if (field.isEmpty()) {
        out.refusal = noFieldMessage();
        out.focus = ConditionOutcome::Focus::Field;
        return out;
    }
    const auto refuseEmpty = [&out] {
        out.refusal = noConditionMessage();
        out.focus = ConditionOutcome::Focus::Number1;
        return out;
    };
    // Both boxes empty is refused before the field is looked up among the columns.
    if (!first.number && !second.number)
        return refuseEmpty();
    // The name as the table spells it; a name that is no column of the
    // tables is refused here, not by the database.
    QString column;
    // Matching ignores case, and the spelling from `columns` is what reaches the SQL; if several
    // columns match, the last one is used.
    for (const QString &c : columns) {
        if (c.compare(field, Qt::CaseInsensitive) == 0)
            column = c;
    }
    if (column.isEmpty()) {
        out.refusal = QStringLiteral("指标“%1”不是数据表中的字段，不能查询").arg(field);
        out.focus = ConditionOutcome::Focus::Field;
        return out;
    }
    QStringList parts;
    // A comparison with an unknown operator code, such as -1, is skipped even if it has a number.
    // For example, first = (2, 10) and second = (-1, 5) give one ">" comparison with params [10].
    for (const Comparison *c : {&first, &second}) {
        const QString op = operatorText(c->op);
        if (op.isEmpty())
            continue;
        parts << db::quoteName(column) + op + u'?';
        out.condition.params << c->number.value_or(0);
    }
    // Reached when numbers were typed but no comparison has a known operator.
    if (parts.isEmpty())
        return refuseEmpty();
    out.condition.clause = QStringLiteral("where ") + parts.join(QStringLiteral(" and "));
    out.condition.field = column;
    return out;
}

ConditionOutcome SearchConditions::codeRange(const Comparison &first, int connective, const Comparison &second)
{
    ConditionOutcome out;
    // Same refusal as the indicator query when both number boxes are empty.
    if (!first.number && !second.number) {
        out.refusal = noConditionMessage();
        out.focus = ConditionOutcome::Focus::Number1;
        return out;
    }
    // The boxes always hold an operator of the list; anything else compares
    // for equality, never reaching the SQL as text.
    const auto op = [](int code) {
        const QString t = operatorText(code);
        return t.isEmpty() ? QStringLiteral("=") : t;
    };
    QString clause = QStringLiteral("where ");
    // Example: first = (4, 100), connective 2, second = (5, 200) gives "where c901>=? OR c901<=?"
    // with params [100, 200]. Any connective other than 2 joins with AND.
    if (first.number) {
        clause += QStringLiteral("c901") + op(first.op) + u'?';
        out.condition.params << *first.number;
        if (second.number) {
            clause += connective == 2 ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
            clause += QStringLiteral("c901") + op(second.op) + u'?';
            out.condition.params << *second.number;
        }
    } else {
        clause += QStringLiteral("c901") + op(second.op) + u'?';
        out.condition.params << *second.number;
    }
    out.condition.clause = clause;
    return out;
}

QStringList SearchConditions::searchableColumns(db::Database &db)
{
    // Names are compared in lowercase; the result keeps view_data's spelling and column order.
    QSet<QString> inData;
    for (const QString &c : db.columnNames(QStringLiteral("dt_data")))
        inData.insert(c.toLower());
    QStringList columns;
    for (const QString &c : db.columnNames(QStringLiteral("view_data"))) {
        if (inData.contains(c.toLower()))
            columns << c;
    }
    return columns;
}

} // namespace tq::query
