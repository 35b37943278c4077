/*
 * Turns a worksheet part into a SheetCells and strips the modelled pieces (cols, the content of
 * sheetData, mergeCells) from the DOM, which keeps everything else for writeSheet to put back.
 * After the root is checked it reads the default sizes, the column settings and then each row and
 * cell, in that order. Formula cells become entries of cells.formulas and texts become ids in the
 * shared strings, and the merges come last. Shared formulas are rebuilt from their first
 * occurrence as the rows are read in order.
 */
#include "automation/SheetReader.h"

#include "automation/CellAddress.h"
#include "automation/CellMeasure.h"
#include "automation/FormulaReferences.h"
#include "automation/SharedStrings.h"
#include "automation/XmlUtil.h"
#include "common/Error.h"

#include <algorithm>
#include <map>

namespace tq::automation {

namespace {

// Reads the letters of a reference as a bijective base-26 number, skipping $ and stopping at the
// first other character. AB12 gives 1*26+2 = 28, $C$5 gives 3, and a reference with no letters
// gives 0, which the caller rejects.
int parseColumnOf(const char *ref)
{
    int col = 0;
    for (const char *p = ref; *p; ++p) {
        const char c = *p;
        if (c >= 'A' && c <= 'Z')
            col = col * 26 + (c - 'A' + 1);
        else if (c >= 'a' && c <= 'z')
            col = col * 26 + (c - 'a' + 1);
        else if (c != '$')
            break;
    }
    return col;
}

} // namespace

void readSheet(const std::string &xml, const QString &partName, SharedStrings &strings, pugi::xml_document &doc,
               SheetCells &cells)
{
    using enum SheetCells::Kind;
    XmlUtil::load(doc, xml, partName);
    pugi::xml_node root = doc.child("worksheet");
    if (!root)
        throw FileError(QStringLiteral("工作簿的组成部分 %1 不是工作表").arg(partName));

    pugi::xml_node fmt = root.child("sheetFormatPr");
    cells.defaultRowHeight = fmt.attribute("defaultRowHeight").as_double(13.5);
    // A baseColWidth of 8 gives 8.43, the built-in default; with neither attribute that default
    // stays.
    if (fmt.attribute("defaultColWidth"))
        cells.defaultColumnWidth = fmt.attribute("defaultColWidth").as_double();
    else if (fmt.attribute("baseColWidth"))
        cells.defaultColumnWidth = fmt.attribute("baseColWidth").as_double() + 0.43;

    for (pugi::xml_node col : root.child("cols").children("col")) {
        const int from = std::clamp(col.attribute("min").as_int(), 1, CellAddress::kMaxColumn);
        // A missing max means the single column min, and the clamp keeps to at least from.
        const int to = std::clamp(col.attribute("max").as_int(from), from, CellAddress::kMaxColumn);
        SheetCells::Column c;
        c.defined = true;
        c.width = col.attribute("width").as_double(0);
        c.style = col.attribute("style").as_uint();
        c.customWidth = col.attribute("customWidth").as_bool();
        c.hidden = col.attribute("hidden").as_bool();
        c.bestFit = col.attribute("bestFit").as_bool();
        c.outline = std::uint8_t(col.attribute("outlineLevel").as_uint());
        c.collapsed = col.attribute("collapsed").as_bool();
        // A trailing "every other column" entry is stored once, not 16,000 times.
        const int stored = std::min(to, std::max(from, 1024));
        if (cells.columns.size() < size_t(stored))
            cells.columns.resize(size_t(stored));
        for (int k = from; k <= stored; ++k)
            cells.columns[size_t(k - 1)] = c;
    }
    root.remove_child("cols");

    // The first cell of a shared formula carries its text. Later cells with the same si carry none
    // and are derived from it.
    struct SharedMaster {
        QString text;
        int row, column;
    };
    std::map<unsigned, SharedMaster> shared;
    pugi::xml_node data = root.child("sheetData");
    int rowNumber = 0;
    for (pugi::xml_node rowNode : data.children("row")) {
        // A row without r follows the previous one.
        rowNumber = rowNode.attribute("r").as_int(rowNumber + 1);
        if (rowNumber < 1 || rowNumber > CellAddress::kMaxRow)
            throw FileError(QStringLiteral("工作簿的组成部分 %1 已损坏（行号 %2）").arg(partName).arg(rowNumber));
        if (cells.rows.size() < size_t(rowNumber))
            cells.rows.resize(size_t(rowNumber));
        SheetCells::Row &row = cells.rows[size_t(rowNumber - 1)];
        row.height = rowNode.attribute("ht").as_double(0);
        // A custom height of 0 is not kept as custom.
        row.customHeight = rowNode.attribute("customHeight").as_bool() && row.height > 0;
        row.style = rowNode.attribute("s").as_uint();
        row.customFormat = rowNode.attribute("customFormat").as_bool();
        row.hidden = rowNode.attribute("hidden").as_bool();
        row.outline = std::uint8_t(rowNode.attribute("outlineLevel").as_uint());
        row.collapsed = rowNode.attribute("collapsed").as_bool();
        int column = 0;
        for (pugi::xml_node c : rowNode.children("c")) {
            const char *ref = c.attribute("r").value();
            // Without r, a cell takes the column after the previous cell of its row.
            column = *ref ? parseColumnOf(ref) : column + 1;
            if (column < 1 || column > CellAddress::kMaxColumn)
                throw FileError(
                    QStringLiteral("工作簿的组成部分 %1 已损坏（单元格 %2）").arg(partName, QString::fromUtf8(ref)));
            if (row.cells.size() < size_t(column))
                row.cells.resize(size_t(column));
            SheetCells::Cell &cell = row.cells[size_t(column - 1)];
            cell.style = c.attribute("s").as_uint();
            const std::string_view type = c.attribute("t").value();
            const pugi::xml_node v = c.child("v");
            const pugi::xml_node f = c.child("f");
            const QString vText = QString::fromUtf8(v.text().get());
            // A data table formula is not modelled; its cell goes to the value handling below.
            if (f && std::string_view(f.attribute("t").value()) != "dataTable") {
                SheetCells::Formula formula;
                formula.text = XmlUtil::decodeEscapes(QString::fromUtf8(f.text().get()));
                const std::string_view ft = f.attribute("t").value();
                if (ft == "shared") {
                    const unsigned si = f.attribute("si").as_uint();
                    // A master at row 2, column 3 and a dependent at row 5, column 3 translate by
                    // 3 rows and 0 columns. A dependent whose master was not seen keeps empty text
                    // and is read as a plain value.
                    if (!formula.text.isEmpty()) {
                        shared[si] = {formula.text, rowNumber, column};
                    } else if (const auto m = shared.find(si); m != shared.end()) {
                        formula.text = FormulaReferences::translate(m->second.text, rowNumber - m->second.row,
                                                                    column - m->second.column);
                    }
                } else if (ft == "array") {
                    formula.array = true;
                    try {
                        formula.arrayRange = CellRange::parse(XmlUtil::attr(f, "ref"));
                    } catch (const Error &) {
                        // An unreadable ref makes the array cover just its own cell.
                        formula.arrayRange = CellRange::single(rowNumber, column);
                    }
                }
                // The stored result is kept only as text in cached; writeSheet does not write it
                // back.
                if (type == "b")
                    formula.cached = vText == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                else if (type == "str" || type == "e")
                    formula.cached = XmlUtil::decodeEscapes(vText);
                else if (v)
                    formula.cached = numberText(v.text().as_double());
                if (!formula.text.isEmpty()) {
                    cell.kind = FormulaCell;
                    cell.ref = std::uint32_t(cells.formulas.size());
                    cells.formulas.push_back(std::move(formula));
                    ++cells.liveFormulas;
                    // The value in v served only for cached, so the value handling is skipped.
                    continue;
                }
            }
            if (type == "s") {
                const unsigned id = v.text().as_uint();
                // An id outside the strings table leaves the cell Blank, keeping only its style.
                if (v && id < strings.size()) {
                    cell.kind = Text;
                    cell.ref = id;
                }
            } else if (type == "inlineStr") {
                QString t;
                // Plain t children and the t of each rich run are joined, so the run formatting is
                // lost.
                for (pugi::xml_node part : c.child("is").children()) {
                    if (std::string_view(part.name()) == "t")
                        t += QString::fromUtf8(part.text().get());
                    else if (std::string_view(part.name()) == "r")
                        t += QString::fromUtf8(part.child("t").text().get());
                }
                if (!t.isEmpty()) {
                    cell.kind = Text;
                    cell.ref = strings.add(XmlUtil::decodeEscapes(t));
                }
            } else if (type == "str" || type == "d") {
                if (!vText.isEmpty()) {
                    cell.kind = Text;
                    cell.ref = strings.add(XmlUtil::decodeEscapes(vText));
                }
            } else if (type == "b") {
                if (v) {
                    cell.kind = Boolean;
                    cell.number = v.text().as_int() ? 1 : 0;
                }
            } else if (type == "e") {
                // An error is kept as its text in the strings table, even when v is empty.
                cell.kind = ErrorValue;
                cell.ref = strings.add(vText);
            } else if (v) {
                cell.kind = Number;
                cell.number = v.text().as_double();
            }
        }
    }
    // sheetData stays as an empty element, so writeSheet can find it in the serialised text and
    // splice the rows in.
    while (data.first_child())
        data.remove_child(data.first_child());

    for (pugi::xml_node m : root.child("mergeCells").children("mergeCell")) {
        try {
            const CellRange r = CellRange::parse(XmlUtil::attr(m, "ref"));
            if (r.first != r.last)
                cells.merges.push_back(r);
        } catch (const Error &) {
            // an unreadable merge is dropped rather than the whole workbook
        }
    }
    root.remove_child("mergeCells");
    // followInsertedRows checks this flag before it looks for ranges in the XML.
    cells.hasRangeAttributes = root.child("conditionalFormatting") || root.child("dataValidations") ||
                               root.child("hyperlinks") || root.child("autoFilter") || root.child("rowBreaks");
}

} // namespace tq::automation
