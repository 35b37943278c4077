/*
 * Holds one worksheet in memory. Cells live in a grid of rows (`m_cells`). Text cells store
 * indexes into the workbook's shared strings, and styles are indexes into its style sheet. Formula
 * cells point by index into a separate formula table. `load` fills the grid through `readSheet`,
 * and `toXml` writes it back through `writeSheet`. Other elements stay in the XML document `m_doc`
 * and are edited there, as `setPageSetup` does. Opaque sheets keep their raw XML and refuse edits.
 * Renames and row insertions are passed to the Workbook, and the adjust methods rewrite this
 * sheet's formulas when another sheet is renamed, dropped or gets rows.
 */
#include "automation/Worksheet.h"

#include "automation/CellMeasure.h"
#include "automation/FormulaReferences.h"
#include "automation/RowInsertion.h"
#include "automation/SharedStrings.h"
#include "automation/SheetReader.h"
#include "automation/SheetWriter.h"
#include "automation/StyleSheet.h"
#include "automation/Workbook.h"
#include "automation/XmlUtil.h"
#include "common/Error.h"

#include <algorithm>
#include <cmath>

namespace tq::automation {

namespace {

// Smallest worksheet part used for a new sheet: dimension A1, one sheet view, default row height
// 13.5, an empty `sheetData` and the usual page margins. `initEmpty` loads it instead of a part
// read from a file.
const char kEmptySheet[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<dimension ref="A1"/><sheetViews><sheetView workbookViewId="0"/></sheetViews>)"
    R"(<sheetFormatPr defaultRowHeight="13.5"/><sheetData/>)"
    R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/></worksheet>)";

// A plain decimal number as someone types it; codes with leading zeros and
// digit strings beyond a double's precision are not numbers here.
bool parseNumber(const QString &t, double &out)
{
    const qsizetype n = t.size();
    // Long strings are refused before any scanning and stay text.
    if (n == 0 || n > 40)
        return false;
    qsizetype i = 0;
    if (t[0] == u'+' || t[0] == u'-')
        ++i;
    const qsizetype intStart = i;
    while (i < n && t[i] >= u'0' && t[i] <= u'9')
        ++i;
    const qsizetype intDigits = i - intStart;
    qsizetype fracDigits = 0;
    if (i < n && t[i] == u'.') {
        ++i;
        while (i < n && t[i] >= u'0' && t[i] <= u'9') {
            ++i;
            ++fracDigits;
        }
    }
    // A sign or a dot on its own, as in "+", "." or "-.", is not a number.
    if (intDigits + fracDigits == 0)
        return false;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        const qsizetype expStart = i;
        while (i < n && t[i] >= u'0' && t[i] <= u'9')
            ++i;
        // An exponent marker needs digits after it, so "1e" and "2E+" stay text.
        if (i == expStart)
            return false;
    }
    // Anything left over, as in "12 kg" or "1,000", keeps the whole string as text.
    if (i != n)
        return false;
    // Leading zeros keep codes as text: "007" and "0123" are refused. "0" and "0.5" pass because
    // they have only one integer digit.
    if (intDigits > 1 && t[intStart] == u'0')
        return false;
    int significant = 0;
    bool leading = true;
    // Scans the integer digits and, when there is a fraction, the dot and the fraction digits too.
    // Leading zeros are skipped: "0.00012" counts 2 significant digits, and "1234567890123456"
    // counts 16 and is refused.
    for (qsizetype k = intStart; k < intStart + intDigits + (fracDigits ? fracDigits + 1 : 0); ++k) {
        if (t[k] == u'.')
            continue;
        if (leading && t[k] == u'0')
            continue;
        leading = false;
        ++significant;
    }
    if (significant > 15)
        return false;
    bool ok = false;
    // The conversion must succeed and be finite, so an exponent beyond a double's range, such as
    // "1e999", is refused by one check or the other.
    out = t.toDouble(&ok);
    return ok && std::isfinite(out);
}

} // namespace

Worksheet::Worksheet(Workbook *book, QString name) : m_book(book), m_name(std::move(name))
{
}

Worksheet::~Worksheet() = default;

void Worksheet::initEmpty()
{
    XmlUtil::load(m_doc, std::string(kEmptySheet), m_partName);
}

int Worksheet::number() const
{
    // The number is found from the sheet's current position in the workbook each time, so it
    // changes when an earlier sheet is deleted.
    return m_book->indexOf(this) + 1;
}

void Worksheet::setName(const QString &name)
{
    m_book->renameSheet(*this, name);
}

// ---------------------------------------------------------------- loading and saving

void Worksheet::load(const std::string &xml, const QString &partName)
{
    readSheet(xml, partName, m_book->sharedStrings(), m_doc, m_cells);
}

void Worksheet::markStrings(std::vector<bool> &used, std::size_t &references) const
{
    markSheetStrings(m_cells, used, references);
}

std::string Worksheet::toXml(const std::vector<std::uint32_t> &stringIds, bool selected)
{
    // An opaque sheet is written back exactly as it was read, and `m_cells` is not consulted.
    if (m_opaque)
        return m_raw;
    return writeSheet(m_doc, m_cells, m_book->sharedStrings(), stringIds, selected, m_name);
}

// ---------------------------------------------------------------- cells

void Worksheet::check(int row, int column)
{
    if (!CellAddress::isValid(row, column))
        throw Error(QStringLiteral("单元格位置（第 %1 行，第 %2 列）超出工作表的范围").arg(row).arg(column));
}

const Worksheet::Cell *Worksheet::cellAt(int row, int column) const
{
    // Reading never grows the grid. Positions below 1 or past the stored rows or cells give
    // nullptr, which callers treat as blank with style 0.
    if (row < 1 || column < 1 || size_t(row) > m_cells.rows.size())
        return nullptr;
    const Row &r = m_cells.rows[size_t(row - 1)];
    if (size_t(column) > r.cells.size())
        return nullptr;
    return &r.cells[size_t(column - 1)];
}

Worksheet::Cell &Worksheet::cellForWrite(int row, int column)
{
    if (m_opaque)
        throw Error(QStringLiteral("“%1”不是普通工作表，不能写入单元格").arg(m_name));
    check(row, column);
    // `check` runs first, so the resizes below are bounded by the sheet limits.
    if (m_cells.rows.size() < size_t(row))
        m_cells.rows.resize(size_t(row));
    Row &r = m_cells.rows[size_t(row - 1)];
    if (r.cells.size() < size_t(column))
        r.cells.resize(size_t(column));
    Cell &c = r.cells[size_t(column - 1)];
    if (!c.exists()) {
        // A new cell takes the row's format, else the column's, as in the
        // spreadsheet program itself.
        if (r.customFormat)
            c.style = r.style;
        else if (size_t(column) <= m_cells.columns.size() && m_cells.columns[size_t(column - 1)].defined)
            c.style = m_cells.columns[size_t(column - 1)].style;
    }
    return c;
}

Worksheet::Column &Worksheet::columnForWrite(int column)
{
    check(1, column);
    if (m_cells.columns.size() < size_t(column))
        m_cells.columns.resize(size_t(column));
    Column &c = m_cells.columns[size_t(column - 1)];
    // Marking the column as defined lets `cellForWrite` give new cells its style and lets
    // `columnWidth` use its width.
    c.defined = true;
    return c;
}

QString Worksheet::text(int row, int column) const
{
    const Cell *c = cellAt(row, column);
    if (!c)
        return {};
    switch (c->kind) {
    case Blank:
        return {};
    case Number:
        return numberText(c->number);
    case Text:
    case ErrorValue:
        // Error values are kept in the shared strings just like text.
        return m_book->sharedStrings().text(c->ref);
    case Boolean:
        return c->number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case FormulaCell:
        // A formula reports its last cached result. `setFormula` clears that result, so a formula
        // set here reads as empty text.
        return m_cells.formulas[c->ref].cached;
    }
    return {};
}

QString Worksheet::text(const QString &address) const
{
    const CellAddress a = CellAddress::parse(address);
    return text(a.row, a.column);
}

QVariant Worksheet::value(int row, int column) const
{
    const Cell *c = cellAt(row, column);
    if (!c || c->kind == Blank)
        return {};
    if (c->kind == Number)
        return c->number;
    if (c->kind == Boolean)
        return c->number != 0;
    // Text, error and formula cells come back as strings. An empty string becomes a null QVariant,
    // so a formula without a cached result looks blank.
    const QString t = text(row, column);
    return t.isEmpty() ? QVariant() : QVariant(t);
}

QString Worksheet::formula(int row, int column) const
{
    const Cell *c = cellAt(row, column);
    return c && c->kind == FormulaCell ? m_cells.formulas[c->ref].text : QString();
}

bool Worksheet::isBlank(int row, int column) const
{
    const Cell *c = cellAt(row, column);
    return !c || c->kind == Blank;
}

int Worksheet::lastRow() const
{
    return m_cells.lastRow();
}

int Worksheet::lastColumn() const
{
    return m_cells.lastColumn();
}

// The formula slot is only marked dead, not erased, because other cells hold their slot's position
// in `ref`. `liveFormulas` counts the slots still in use.
void Worksheet::dropFormula(Cell &cell)
{
    if (cell.kind != FormulaCell)
        return;
    Formula &f = m_cells.formulas[cell.ref];
    f.live = false;
    f.text.clear();
    f.cached.clear();
    --m_cells.liveFormulas;
}

void Worksheet::setCellValueText(Cell &cell, const QString &text)
{
    dropFormula(cell);
    if (text.isEmpty()) {
        cell.kind = Blank;
        return;
    }
    double number = 0;
    // A cell with a text number format keeps what was typed as text. Otherwise `parseNumber`
    // decides, so "12.50" is stored as 12.5 while "007" stays text.
    if (!m_book->styleSheet().isTextFormat(int(cell.style)) && parseNumber(text, number)) {
        cell.kind = Number;
        cell.number = number;
        return;
    }
    // 32767 characters is the most a spreadsheet cell can hold.
    if (text.size() > 32767)
        throw Error(QStringLiteral("单元格的文本超过 32767 个字符，无法写入"));
    cell.kind = Text;
    cell.ref = m_book->sharedStrings().add(text);
}

void Worksheet::setValue(int row, int column, const QString &text)
{
    setCellValueText(cellForWrite(row, column), text);
}

void Worksheet::setValue(const QString &address, const QString &text)
{
    const CellRange r = CellRange::parse(address);
    for (int row = r.first.row; row <= r.last.row; ++row) {
        for (int col = r.first.column; col <= r.last.column; ++col)
            setValue(row, col, text);
    }
}

void Worksheet::setText(int row, int column, const QString &text)
{
    // The length is checked before the cell is created or its formula dropped, so too long a text
    // changes nothing.
    if (text.size() > 32767)
        throw Error(QStringLiteral("单元格的文本超过 32767 个字符，无法写入"));
    Cell &c = cellForWrite(row, column);
    dropFormula(c);
    if (text.isEmpty()) {
        c.kind = Blank;
        return;
    }
    c.kind = Text;
    c.ref = m_book->sharedStrings().add(text);
}

void Worksheet::setNumber(int row, int column, double value)
{
    // NaN and infinities cannot be stored as a cell number.
    if (!std::isfinite(value))
        throw Error(QStringLiteral("第 %1 行第 %2 列的数值无效").arg(row).arg(column));
    Cell &c = cellForWrite(row, column);
    dropFormula(c);
    c.kind = Number;
    c.number = value;
}

void Worksheet::setFormula(int row, int column, const QString &formulaText)
{
    QString f = formulaText.trimmed();
    // The leading "=" is optional: "=SUM(A1:A3)" and "SUM(A1:A3)" store the same text.
    if (f.startsWith(u'='))
        f.remove(0, 1);
    Cell &c = cellForWrite(row, column);
    // An empty formula clears the cell instead.
    if (f.isEmpty()) {
        dropFormula(c);
        c.kind = Blank;
        return;
    }
    // A cell that already has a formula reuses its slot, so `ref` stays valid and no dead slot is
    // left. Its cached result and array flag are reset.
    if (c.kind == FormulaCell) {
        Formula &existing = m_cells.formulas[c.ref];
        existing.text = f;
        existing.cached.clear();
        existing.array = false;
        return;
    }
    c.kind = FormulaCell;
    // A new formula is appended, and its position in the table becomes the cell's `ref`.
    c.ref = std::uint32_t(m_cells.formulas.size());
    Formula formula;
    formula.text = f;
    m_cells.formulas.push_back(std::move(formula));
    ++m_cells.liveFormulas;
}

void Worksheet::clear(int row, int column)
{
    // A position with no stored cell is already blank, so returning here avoids growing the grid.
    if (!cellAt(row, column))
        return;
    Cell &c = cellForWrite(row, column);
    dropFormula(c);
    c.kind = Blank;
}

// ---------------------------------------------------------------- formats

void Worksheet::format(const CellRange &range, const CellFormat &change)
{
    StyleSheet &styles = m_book->styleSheet();
    // `lastIn` and `lastOut` remember the last style seen, so a run of cells sharing one style
    // derives the new style only once. UINT32_MAX never matches a style at the start. Every cell
    // in the range is created, so empty cells take the format too.
    std::uint32_t lastIn = UINT32_MAX, lastOut = 0;
    for (int row = range.first.row; row <= range.last.row; ++row) {
        for (int col = range.first.column; col <= range.last.column; ++col) {
            Cell &c = cellForWrite(row, col);
            if (c.style != lastIn) {
                lastIn = c.style;
                lastOut = std::uint32_t(styles.derive(int(c.style), change));
            }
            c.style = lastOut;
        }
    }
}

void Worksheet::setFontSize(int row, int column, double points)
{
    CellFormat f;
    f.fontSize = points;
    format(CellRange::single(row, column), f);
}

void Worksheet::setBold(int row, int column, bool bold)
{
    CellFormat f;
    f.bold = bold;
    format(CellRange::single(row, column), f);
}

void Worksheet::setNumberFormat(int row, int column, const QString &code)
{
    CellFormat f;
    f.numberFormat = code;
    format(CellRange::single(row, column), f);
}

void Worksheet::setColumnNumberFormat(int column, const QString &code)
{
    if (m_opaque)
        throw Error(QStringLiteral("“%1”不是普通工作表").arg(m_name));
    CellFormat f;
    f.numberFormat = code;
    StyleSheet &styles = m_book->styleSheet();
    Column &col = columnForWrite(column);
    // The column style is changed so that cells created later in this column take the format,
    // unless their row has its own format. Existing cells are updated below, and positions without
    // a cell are skipped.
    col.style = std::uint32_t(styles.derive(int(col.style), f));
    std::uint32_t lastIn = UINT32_MAX, lastOut = 0;
    for (Row &r : m_cells.rows) {
        if (r.cells.size() < size_t(column))
            continue;
        Cell &c = r.cells[size_t(column - 1)];
        if (!c.exists())
            continue;
        if (c.style != lastIn) {
            lastIn = c.style;
            lastOut = std::uint32_t(styles.derive(int(c.style), f));
        }
        c.style = lastOut;
    }
}

void Worksheet::setHorizontalAlignment(const QString &range, HorizontalAlignment alignment)
{
    CellFormat f;
    f.horizontal = alignment;
    format(CellRange::parse(range), f);
}

QString Worksheet::numberFormat(int row, int column) const
{
    const Cell *c = cellAt(row, column);
    // A position with no cell reports style 0, the default format.
    return m_book->styleSheet().numberFormat(c ? int(c->style) : 0);
}

double Worksheet::fontSize(int row, int column) const
{
    const Cell *c = cellAt(row, column);
    return m_book->styleSheet().fontSize(c ? int(c->style) : 0);
}

bool Worksheet::isBold(int row, int column) const
{
    const Cell *c = cellAt(row, column);
    return m_book->styleSheet().isBold(c ? int(c->style) : 0);
}

HorizontalAlignment Worksheet::horizontalAlignment(int row, int column) const
{
    const Cell *c = cellAt(row, column);
    return m_book->styleSheet().horizontal(c ? int(c->style) : 0);
}

// ---------------------------------------------------------------- layout

void Worksheet::merge(const QString &range)
{
    merge(CellRange::parse(range));
}

void Worksheet::merge(const CellRange &range)
{
    // A one-cell range needs no merge.
    if (range.first == range.last)
        return;
    // Any overlap is refused, so merging the same range twice also throws.
    for (const CellRange &m : m_cells.merges) {
        if (m.intersects(range))
            throw Error(QStringLiteral("合并区域 %1 与已合并的 %2 重叠").arg(range.toString(), m.toString()));
    }
    m_cells.merges.push_back(range);
}

void Worksheet::setColumnWidth(int column, double width)
{
    Column &c = columnForWrite(column);
    // Widths are kept between 0 and 255 characters, the spreadsheet limit. Setting one turns off
    // best fit.
    c.width = std::clamp(width, 0.0, 255.0);
    c.customWidth = true;
    c.bestFit = false;
}

double Worksheet::columnWidth(int column) const
{
    if (column >= 1 && size_t(column) <= m_cells.columns.size()) {
        const Column &c = m_cells.columns[size_t(column - 1)];
        // A width of 0 counts as unset and falls back to the sheet default.
        if (c.defined && c.width > 0)
            return c.width;
    }
    return m_cells.defaultColumnWidth;
}

double Worksheet::displayWidth(const Cell &cell) const
{
    const StyleSheet &styles = m_book->styleSheet();
    double units = 0;
    switch (cell.kind) {
    case Blank:
        return 0;
    case Number:
        // A number is measured as it is shown under its number format, not as its raw value.
        units = textUnits(shownNumber(cell.number, styles.numberFormat(int(cell.style))));
        break;
    case Boolean:
        // TRUE and FALSE are given a fixed width of 5 units.
        units = 5;
        break;
    case Text:
    case ErrorValue:
        units = textUnits(m_book->sharedStrings().text(cell.ref));
        break;
    case FormulaCell:
        units = textUnits(m_cells.formulas[cell.ref].cached);
        break;
    }
    // The width is scaled by font size against the default. For example, 10 units at 22pt with an
    // 11pt default gives 20, or 21.6 when bold.
    double scale = styles.fontSize(int(cell.style)) / styles.defaultFontSize();
    if (styles.isBold(int(cell.style)))
        scale *= 1.08;
    return units * scale;
}

void Worksheet::autoFitColumn(int column)
{
    check(1, column);
    std::vector<CellRange> merged;
    // Merges that span this column are gathered once, and cells inside them are left out of the
    // fit.
    for (const CellRange &m : m_cells.merges) {
        if (column >= m.first.column && column <= m.last.column)
            merged.push_back(m);
    }
    double best = 0;
    bool any = false;
    for (size_t ri = 0; ri < m_cells.rows.size(); ++ri) {
        const Row &r = m_cells.rows[ri];
        if (r.cells.size() < size_t(column))
            continue;
        const Cell &c = r.cells[size_t(column - 1)];
        if (c.kind == Blank)
            continue;
        const int rowNumber = int(ri + 1);
        if (std::any_of(merged.begin(), merged.end(),
                        [&](const CellRange &m) { return m.contains(rowNumber, column); }))
            continue;
        best = std::max(best, displayWidth(c));
        any = true;
    }
    // With no non-blank, unmerged cell in the column, the width is left unchanged.
    if (!any)
        return;
    // One digit of margin on either side, as the spreadsheet programs leave.
    setColumnWidth(column, std::min(255.0, std::ceil((best + 1.5) * 4) / 4));
}

void Worksheet::setRowHeight(int row, double points)
{
    if (m_opaque)
        throw Error(QStringLiteral("“%1”不是普通工作表").arg(m_name));
    check(row, 1);
    if (m_cells.rows.size() < size_t(row))
        m_cells.rows.resize(size_t(row));
    Row &r = m_cells.rows[size_t(row - 1)];
    // Row heights are kept between 0 and 409 points, the spreadsheet limit.
    r.height = std::clamp(points, 0.0, 409.0);
    r.customHeight = true;
}

double Worksheet::rowHeight(int row) const
{
    // A row without a custom height reports the sheet default.
    if (row >= 1 && size_t(row) <= m_cells.rows.size() && m_cells.rows[size_t(row - 1)].customHeight)
        return m_cells.rows[size_t(row - 1)].height;
    return m_cells.defaultRowHeight;
}

void Worksheet::insertRow(int row, int count)
{
    if (m_opaque)
        throw Error(QStringLiteral("“%1”不是普通工作表，不能插入行").arg(m_name));
    check(row, 1);
    // A count below 1 does nothing, but the position is still checked first.
    if (count < 1)
        return;
    const int last = lastRow();
    // The limit matters only when content lies at or below `row`, because only then would rows be
    // pushed past the last row of the sheet.
    if (last >= row && last + count > CellAddress::kMaxRow)
        throw Error(QStringLiteral("在工作表 %1 中插入行后，内容将超出工作表的最后一行").arg(m_name));
    insertSheetRows(m_cells, row, count);
    // The workbook is told of the insertion once this sheet's own rows have moved.
    m_book->rowsInserted(*this, row, count);
}

void Worksheet::adjustForInsertedRows(const QString &sheet, int atRow, int count)
{
    // `followInsertedRows` receives the worksheet root element as well as the cell grid. It also
    // gets this sheet's name and the name of the sheet that received the rows.
    followInsertedRows(m_cells, m_doc.child("worksheet"), m_name, sheet, atRow, count);
}

void Worksheet::adjustForRename(const QString &oldName, const QString &newName)
{
    for (Formula &f : m_cells.formulas) {
        // Only live formulas containing '!' can name a sheet, so all others are skipped without
        // parsing.
        if (f.live && f.text.contains(u'!'))
            f.text = FormulaReferences::renameSheet(f.text, oldName, newName);
    }
}

void Worksheet::adjustForDroppedSheet(const QString &name)
{
    for (Formula &f : m_cells.formulas) {
        if (f.live && f.text.contains(u'!'))
            f.text = FormulaReferences::dropSheet(f.text, name);
    }
}

void Worksheet::setPageSetup(const PageSetup &s)
{
    if (m_opaque)
        throw Error(QStringLiteral("“%1”不是普通工作表").arg(m_name));
    pugi::xml_node root = m_doc.child("worksheet");
    // The sheet fits to pages when either fit count is above 0.
    const bool fit = s.fitToWidth > 0 || s.fitToHeight > 0;
    pugi::xml_node sheetPr = XmlUtil::ensureChild(root, "sheetPr", sheetElementOrder());
    pugi::xml_node fitPr = XmlUtil::ensureChild(sheetPr, "pageSetUpPr", {"tabColor", "outlinePr", "pageSetUpPr"});
    // The attribute is removed before it is added, so repeated calls never duplicate it. When
    // fitting is off, the attribute stays absent.
    fitPr.remove_attribute("fitToPage");
    if (fit)
        fitPr.append_attribute("fitToPage").set_value(1);

    // `printOptions` is rebuilt only when centering is wanted, so turning centering off removes
    // it.
    root.remove_child("printOptions");
    if (s.centerHorizontally)
        XmlUtil::ensureChild(root, "printOptions", sheetElementOrder())
            .append_attribute("horizontalCentered")
            .set_value(1);

    pugi::xml_node margins = XmlUtil::ensureChild(root, "pageMargins", sheetElementOrder());
    const std::pair<const char *, double> values[] = {{"left", s.left},     {"right", s.right},   {"top", s.top},
                                                      {"bottom", s.bottom}, {"header", s.header}, {"footer", s.footer}};
    for (const auto &[name, v] : values) {
        // Each margin replaces the old attribute and is written as text by `QByteArray::number`.
        margins.remove_attribute(name);
        margins.append_attribute(name).set_value(QByteArray::number(v).constData());
    }

    pugi::xml_node page = XmlUtil::ensureChild(root, "pageSetup", sheetElementOrder());
    // The attributes set here are removed first, while any other attributes of an existing
    // `pageSetup` are kept.
    for (const char *a : {"paperSize", "orientation", "fitToWidth", "fitToHeight"})
        page.remove_attribute(a);
    page.prepend_attribute("paperSize").set_value(s.paperSize);
    page.append_attribute("orientation")
        .set_value(s.orientation == PageSetup::Orientation::Landscape ? "landscape" : "portrait");
    // The fit counts are written only when fitting is on.
    if (fit) {
        page.append_attribute("fitToWidth").set_value(s.fitToWidth);
        page.append_attribute("fitToHeight").set_value(s.fitToHeight);
    }

    // `headerFooter` is rebuilt on each call and left out when both texts are empty.
    root.remove_child("headerFooter");
    if (!s.centerHeader.isEmpty() || !s.centerFooter.isEmpty()) {
        pugi::xml_node hf = XmlUtil::ensureChild(root, "headerFooter", sheetElementOrder());
        if (!s.centerHeader.isEmpty())
            hf.append_child("oddHeader").text().set(("&C" + s.centerHeader).toUtf8().constData());
        if (!s.centerFooter.isEmpty())
            hf.append_child("oddFooter").text().set(("&C" + s.centerFooter).toUtf8().constData());
    }
}

} // namespace tq::automation
