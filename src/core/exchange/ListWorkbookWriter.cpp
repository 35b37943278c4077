/*
 * Writes a list of query rows into a one-sheet workbook through a streaming writer. write first
 * maps each exported column to its source column in the rows and to a cell style chosen by field
 * type. It then writes the date row and the caption row, and streams the records one row at a
 * time, stepping the progress window once per row. writeCell decides for each cell how its value
 * is written, from the column's declared type and the value's own kind. truthy turns values into
 * yes/no text, and dateSerial turns them into date numbers.
 */
#include "exchange/ListWorkbookWriter.h"

#include "automation/XlsxStreamWriter.h"
#include "common/Error.h"
#include "exchange/ExportProgress.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <vector>

namespace tq::exchange {

namespace {

// Days since 1899-12-30 with the time as a fraction: how workbooks hold dates.
double dateSerial(const QDateTime &dt)
{
    static const QDate epoch(1899, 12, 30);
    // Example: 1900-01-01 12:00 is 2 days after the epoch plus 0.5 for noon, so 2.5.
    return double(epoch.daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

// Null is false; text is false when blank, "0" or "false" in any case, so " False " and "0" give
// false and "yes" gives true.
bool truthy(const ExportRows &rows, int c)
{
    switch (rows.kind(c)) {
    case ExportRows::Kind::Integer:
        return rows.integer(c) != 0;
    case ExportRows::Kind::Real:
        return rows.real(c) != 0;
    case ExportRows::Kind::Text: {
        const QString t = rows.text(c).trimmed();
        return !t.isEmpty() && t != QLatin1String("0") && t.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
    }
    case ExportRows::Kind::Null:
        break;
    }
    return false;
}

// One cell of a data row, by the type of its column.
void writeCell(automation::XlsxStreamWriter &w, int column, const ExportRows &rows, int c, FieldType type, int style)
{
    const ExportRows::Kind kind = rows.kind(c);
    // A null value writes nothing, whatever the column's type, so the cell stays empty.
    if (kind == ExportRows::Kind::Null)
        return;
    switch (type) {
    case FieldType::Boolean:
        // Booleans are written as text; numberFormatFor gives their column the text format "@".
        w.addText(column, truthy(rows, c) ? QStringLiteral("是") : QStringLiteral("不是"), style);
        return;
    case FieldType::DateTime:
        // A zero date is no date: the cell stays empty.
        if (kind == ExportRows::Kind::Integer || kind == ExportRows::Kind::Real) {
            // Numbers in a date column are taken as date serials already and written as they are.
            const double v = kind == ExportRows::Kind::Integer ? double(rows.integer(c)) : rows.real(c);
            if (v != 0)
                w.addNumber(column, v, style);
            return;
        }
        if (const QString t = rows.text(c).trimmed(); !t.isEmpty() && t != QLatin1String("0")) {
            // When the full ISO parse fails, the first ten characters are tried as a date at
            // midnight, so "2020-05-01 extra" still becomes a date; text that parses neither way
            // is kept as text.
            QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(t.left(10), Qt::ISODate), QTime(0, 0));
            if (dt.isValid())
                w.addNumber(column, dateSerial(dt), style);
            else
                w.addText(column, t, style);
        }
        return;
    case FieldType::Text:
        w.addText(column, rows.text(c), style);
        return;
    case FieldType::Integer:
    case FieldType::Float:
    case FieldType::Other:
        break;
    }
    // Integer, float and other columns follow the value's kind, so text found in a number column
    // is still written, as text.
    switch (kind) {
    case ExportRows::Kind::Integer:
        w.addInteger(column, rows.integer(c), style);
        break;
    case ExportRows::Kind::Real:
        w.addNumber(column, rows.real(c), style);
        break;
    default:
        w.addText(column, rows.text(c), style);
    }
}

} // namespace

QString ListWorkbookWriter::numberFormatFor(FieldType type)
{
    switch (type) {
    case FieldType::DateTime:
        return QStringLiteral("yyyy-mm-dd");
    case FieldType::Text:
    case FieldType::Boolean:
        return QStringLiteral("@");
    case FieldType::Float:
        return QStringLiteral("￥#,##0.00;￥-#,##0.00");
    case FieldType::Integer:
        return QStringLiteral("#,##0_ ");
    case FieldType::Other:
        break;
    }
    // An empty format makes write add no style for the column, which keeps style 0.
    return {};
}

bool ListWorkbookWriter::isCodeColumn(const QString &field)
{
    // The organisation's, the region's and the level's codes.
    for (const char *name : {"c901", "c903", "c904"})
        if (field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void ListWorkbookWriter::write(ExportRows &rows, const QString &title, const QList<ExportColumn> &columns,
                               const QString &path, Interaction &ui)
{
    struct Out {
        int sheetColumn;
        int source;
        FieldType type;
        int style;
    };
    automation::XlsxStreamWriter w(path);
    w.setSheetName(automation::XlsxStreamWriter::sheetNameFor(title));
    automation::CellFormat label;
    label.bold = true;
    label.fontSize = 12;
    const int labelStyle = w.addStyle(label);
    automation::CellFormat textFormat;
    textFormat.numberFormat = QStringLiteral("@");
    const int textStyle = w.addStyle(textFormat);

    std::vector<Out> out;
    QStringList captions;
    for (const ExportColumn &c : columns) {
        if (!c.exported)
            continue;
        const int source = rows.columnIndex(c.field);
        if (source < 0)
            throw Error(QStringLiteral("查询结果中没有字段“%1”").arg(c.field));
        const FieldType type = rows.fieldType(source);
        int style = 0;
        // A code is read digit by digit ("100160"), never as an amount.
        const bool code = type == FieldType::Integer && isCodeColumn(c.field);
        // Example: an Integer column c901 gets the format "0", so 100160 shows without separators,
        // while an Integer column of amounts gets "#,##0_ ".
        if (const QString format = code ? QStringLiteral("0") : numberFormatFor(type); !format.isEmpty()) {
            automation::CellFormat f;
            f.numberFormat = format;
            style = w.addStyle(f);
        }
        // Sheet columns are numbered from 1 over the exported columns only, so a skipped column
        // leaves no gap.
        out.push_back({int(out.size()) + 1, source, type, style});
        captions << c.caption;
    }
    w.fitColumns(1, int(columns.size()));

    // Nothing is written to rows 1 and 4; row 2 holds the label and today's date in the system's
    // short format.
    w.beginRow(2);
    w.addText(1, QStringLiteral("导出日期:"), labelStyle);
    w.addText(2, QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat), textStyle);
    w.beginRow(3);
    for (int i = 0; i < captions.size(); ++i)
        w.addText(i + 1, captions.at(i));

    ExportProgress progress(ui, rows.rowCount());
    // Records start at row 5 and keep the order in which the rows come.
    int row = 5;
    while (rows.next()) {
        w.beginRow(row++);
        for (const Out &o : out)
            writeCell(w, o.sheetColumn, rows, o.source, o.type, o.style);
        progress.step();
    }
    // An unknown field is raised in the column loop above, before any record row is written.
    w.finish();
}

} // namespace tq::exchange
