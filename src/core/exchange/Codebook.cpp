/*
 * Gathers per-variable figures over the exported rows and writes them as a codebook sheet. The
 * constructor makes one Figures per catalogue variable, in catalogue order; add is called once per
 * row with cells in that order, and write then puts out one row per variable: name, table,
 * caption, kind, labels, count, minimum, maximum and sum.
 */
#include "exchange/Codebook.h"

#include "automation/XlsxStreamWriter.h"

#include <cmath>

namespace tq::exchange {

namespace {

// Longer lists are named, not spelled out: the division table alone has
// thousands of names, and the data file carries them all.
constexpr std::size_t kListedLabels = 40;

// 12.0 is written as the integer 12, while 12.5 or a whole value too large to hold exactly is
// written as a number.
void addFigure(automation::XlsxStreamWriter &w, int column, double value)
{
    // Whole numbers as whole numbers, as long as a double holds them exactly.
    if (std::nearbyint(value) == value && std::fabs(value) < 9007199254740992.0)
        w.addInteger(column, qint64(value));
    else
        w.addNumber(column, value);
}

} // namespace

QVariant Codebook::Figures::sum() const
{
    // A variable with no numeric cell has no sum.
    if (!anyNumber)
        return {};
    // The whole sum stays exact while no real cell and no overflow occurred; otherwise the integer
    // part is added to realSum, so 5 and 2.5 give 7.5.
    if (!anyReal && !wholeOverflow)
        return wholeSum;
    return double(wholeSum) + realSum;
}

Codebook::Codebook(const VariableCatalogue &variables) : m_variables(variables), m_figures(variables.variables().size())
{
}

void Codebook::add(const std::vector<StatCell> &row)
{
    // Cells beyond the catalogue's variables are ignored, and variables a short row does not reach
    // are not counted.
    for (std::size_t i = 0; i < row.size() && i < m_figures.size(); ++i) {
        const StatCell &cell = row[i];
        Figures &f = m_figures[i];
        switch (cell.kind) {
        case StatCell::Kind::Missing:
            continue;
        case StatCell::Kind::Text:
            // Text cells count only when non-empty and never touch the minimum or maximum.
            if (!cell.text.isEmpty())
                ++f.count;
            continue;
        case StatCell::Kind::Integer: {
            qint64 next = 0;
            // __builtin_add_overflow reports overflow instead of wrapping. From then on every
            // integer goes to realSum, while wholeSum keeps the total reached before, so sum()
            // adds the two.
            if (f.wholeOverflow || __builtin_add_overflow(f.wholeSum, cell.integer, &next)) {
                // From here on the rest of the sum is kept as a double.
                f.wholeOverflow = true;
                f.realSum += double(cell.integer);
            } else {
                f.wholeSum = next;
            }
            break;
        }
        case StatCell::Kind::Real:
            f.anyReal = true;
            f.realSum += cell.real;
            break;
        }
        // Integer and real cells are counted and set the minimum and maximum through their numeric
        // value.
        ++f.count;
        const double v = cell.number();
        if (!f.anyNumber || v < f.minimum)
            f.minimum = v;
        if (!f.anyNumber || v > f.maximum)
            f.maximum = v;
        f.anyNumber = true;
    }
}

QStringList Codebook::headings()
{
    return {QStringLiteral("变量名"), QStringLiteral("表"),     QStringLiteral("标题"),
            QStringLiteral("类型"),   QStringLiteral("值标签"), QStringLiteral("有值记录数"),
            QStringLiteral("最小值"), QStringLiteral("最大值"), QStringLiteral("合计")};
}

QString Codebook::labelsText(const ValueLabelSet &set)
{
    // More than 40 labels are named by table and count, for example "见代码表 X（41 项）".
    if (set.labels.size() > kListedLabels)
        return QStringLiteral("见代码表 %1（%2 项）").arg(set.table).arg(set.labels.size());
    QStringList parts;
    for (const auto &[value, text] : set.labels)
        parts << QString::number(value) + u'=' + text;
    // Pairs are written as value=text in the set's own order, joined by a full-width semicolon.
    return parts.join(u'；');
}

void Codebook::write(const QString &path) const
{
    automation::XlsxStreamWriter w(path);
    w.setSheetName(QStringLiteral("变量说明"));
    automation::CellFormat bold;
    bold.bold = true;
    const int headingStyle = w.addStyle(bold);
    const QStringList titles = headings();
    w.fitColumns(1, int(titles.size()));
    w.beginRow(1);
    for (int c = 0; c < titles.size(); ++c)
        w.addText(c + 1, titles.at(c), headingStyle);

    int row = 2;
    for (std::size_t i = 0; i < m_figures.size(); ++i) {
        const StatVariable &v = m_variables.variables()[i];
        const Figures &f = m_figures[i];
        w.beginRow(row++);
        w.addText(1, v.name);
        if (!v.table.isEmpty())
            w.addText(2, v.table);
        w.addText(3, v.caption);
        QString kind = VariableCatalogue::kindName(v.kind);
        // Text variables carry their width in bytes.
        if (v.kind == VariableKind::Text)
            kind += QStringLiteral("（%1 字节）").arg(v.width);
        w.addText(4, kind);
        if (const ValueLabelSet *set = m_variables.labelsOf(v))
            w.addText(5, labelsText(*set));
        w.addInteger(6, f.count);
        if (v.isNumeric() && f.anyNumber) {
            addFigure(w, 7, f.minimum);
            addFigure(w, 8, f.maximum);
        }
        // Every number has its sum, as the analyst asks for it; for codes and
        // answers it is only a check figure.
        if (v.isNumeric() && f.anyNumber) {
            const QVariant sum = f.sum();
            // An exact whole sum is written as an integer; a double sum goes through addFigure.
            if (sum.typeId() == QMetaType::LongLong)
                w.addInteger(9, sum.toLongLong());
            else
                addFigure(w, 9, sum.toDouble());
        }
    }
    w.finish();
}

} // namespace tq::exchange
