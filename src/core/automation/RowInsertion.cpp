/*
 * Keeps a sheet consistent when rows are inserted. insertSheetRows moves the receiving sheet's
 * stored rows and merged ranges. followInsertedRows then rewrites what refers to row numbers: the
 * live formulas on any sheet that may point at the changed one and, on that sheet only, its array
 * ranges and the range attributes left in its XML.
 */
#include "automation/RowInsertion.h"

#include "automation/CellAddress.h"
#include "automation/FormulaReferences.h"
#include "common/Error.h"

#include <QStringList>

namespace tq::automation {

namespace {

// Shifts each range of a space-separated list such as an sqref value. A part that CellRange::parse
// rejects stays as written.
QString shiftRangeList(const QString &list, int atRow, int count)
{
    QStringList out;
    for (const QString &part : list.split(u' ', Qt::SkipEmptyParts)) {
        try {
            CellRange r = CellRange::parse(part);
            r.insertRows(atRow, count);
            out << r.toString();
        } catch (const Error &) {
            out << part;
        }
    }
    return out.join(u' ');
}

} // namespace

void insertSheetRows(SheetCells &cells, int row, int count)
{
    // Expects row to be at least 1. A row beyond the stored rows has nothing below it to move, so
    // only the merges shift.
    if (size_t(row) <= cells.rows.size()) {
        // The new rows look like the row they push down: a template's
        // placeholder row lends its borders and formats to every data row.
        const SheetCells::Row &pushed = cells.rows[size_t(row - 1)];
        // Only the last styled cell decides the blank row's length: pushed styles 3, 0, 5, 0 give
        // a blank of three cells styled 3, 0, 5, and the unstyled ones stay non-existent. Hidden,
        // outline and collapsed keep their defaults.
        SheetCells::Row blank;
        blank.height = pushed.height;
        blank.customHeight = pushed.customHeight;
        blank.style = pushed.style;
        blank.customFormat = pushed.customFormat;
        for (size_t i = 0; i < pushed.cells.size(); ++i) {
            if (pushed.cells[i].style) {
                blank.cells.resize(i + 1);
                blank.cells[i].style = pushed.cells[i].style;
            }
        }
        cells.rows.insert(cells.rows.begin() + (row - 1), size_t(count), blank);
        if (cells.rows.size() > size_t(CellAddress::kMaxRow))
            cells.rows.resize(size_t(CellAddress::kMaxRow));
    }
    for (CellRange &m : cells.merges)
        m.insertRows(row, count);
}

void followInsertedRows(SheetCells &cells, pugi::xml_node root, const QString &ownName, const QString &sheet, int atRow,
                        int count)
{
    const bool mine = sheet.compare(ownName, Qt::CaseInsensitive) == 0;
    if (cells.liveFormulas > 0) {
        // Formulas of other sheets can only point here through the name.
        const bool quick = !sheet.contains(u'\'');
        for (SheetCells::Formula &f : cells.formulas) {
            if (!f.live)
                continue;
            if (!mine && quick && !f.text.contains(sheet, Qt::CaseInsensitive))
                continue;
            f.text = FormulaReferences::insertRows(f.text, ownName, sheet, atRow, count);
            // The array range is in this sheet's coordinates, so it moves only when the rows went
            // here.
            if (mine && f.array)
                f.arrayRange.insertRows(atRow, count);
        }
    }
    if (!mine || !cells.hasRangeAttributes)
        return;
    auto shiftAttr = [&](pugi::xml_node n, const char *name) {
        if (pugi::xml_attribute a = n.attribute(name))
            a.set_value(shiftRangeList(QString::fromUtf8(a.value()), atRow, count).toUtf8().constData());
    };
    auto shiftFormulaText = [&](pugi::xml_node n) {
        if (!n)
            return;
        const QString t = QString::fromUtf8(n.text().get());
        n.text().set(FormulaReferences::insertRows(t, ownName, sheet, atRow, count).toUtf8().constData());
    };
    for (pugi::xml_node cf : root.children("conditionalFormatting")) {
        shiftAttr(cf, "sqref");
        for (pugi::xml_node rule : cf.children("cfRule")) {
            for (pugi::xml_node f : rule.children("formula"))
                shiftFormulaText(f);
        }
    }
    for (pugi::xml_node dv : root.child("dataValidations").children("dataValidation")) {
        shiftAttr(dv, "sqref");
        shiftFormulaText(dv.child("formula1"));
        shiftFormulaText(dv.child("formula2"));
    }
    for (pugi::xml_node h : root.child("hyperlinks").children("hyperlink"))
        shiftAttr(h, "ref");
    shiftAttr(root.child("autoFilter"), "ref");
    for (pugi::xml_node brk : root.child("rowBreaks").children("brk")) {
        // A break after row id moves with the row it follows.
        const int id = brk.attribute("id").as_int();
        // Inserting 2 rows at row 10 turns break 10 into 12; inserting them at row 11 leaves it at
        // 10.
        if (id >= atRow)
            brk.attribute("id").set_value(id + count);
    }
}

} // namespace tq::automation
