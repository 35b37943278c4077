/*
 * Writes a SheetCells back into the worksheet DOM that readSheet left behind. The dimension, the
 * tabSelected marks, cols and mergeCells are rebuilt in the DOM and placed by the schema order
 * when missing. The rows are built as text: the DOM is serialised once, and the empty sheetData
 * element in that text is replaced by them. markSheetStrings serves the saving of the workbook,
 * which renumbers the shared strings before the sheets are written with the resulting stringIds.
 */
#include "automation/SheetWriter.h"

#include "automation/CellAddress.h"
#include "automation/SharedStrings.h"
#include "automation/XmlUtil.h"
#include "common/Error.h"

namespace tq::automation {

namespace {

// Passed to XmlUtil::ensureChild so that an element created here lands where the schema puts it.
const std::initializer_list<const char *> kSheetOrder = {"sheetPr",
                                                         "dimension",
                                                         "sheetViews",
                                                         "sheetFormatPr",
                                                         "cols",
                                                         "sheetData",
                                                         "sheetCalcPr",
                                                         "sheetProtection",
                                                         "protectedRanges",
                                                         "scenarios",
                                                         "autoFilter",
                                                         "sortState",
                                                         "dataConsolidate",
                                                         "customSheetViews",
                                                         "mergeCells",
                                                         "phoneticPr",
                                                         "conditionalFormatting",
                                                         "dataValidations",
                                                         "hyperlinks",
                                                         "printOptions",
                                                         "pageMargins",
                                                         "pageSetup",
                                                         "headerFooter",
                                                         "rowBreaks",
                                                         "colBreaks",
                                                         "customProperties",
                                                         "cellWatches",
                                                         "ignoredErrors",
                                                         "smartTags",
                                                         "drawing",
                                                         "legacyDrawing",
                                                         "legacyDrawingHF",
                                                         "picture",
                                                         "oleObjects",
                                                         "controls",
                                                         "webPublishItems",
                                                         "tableParts",
                                                         "extLst"};

// Letters are made once per column and cached. The table has kMaxColumn + 1 slots, so the 1-based
// column indexes it directly.
const std::string &columnLetters(int column)
{
    static std::vector<std::string> names(CellAddress::kMaxColumn + 1);
    std::string &n = names[size_t(column)];
    if (n.empty())
        n = CellAddress::columnName(column).toStdString();
    return n;
}

} // namespace

std::initializer_list<const char *> sheetElementOrder()
{
    return kSheetOrder;
}

// Only Text cells are marked; error texts are written inline, not through stringIds. used must
// already hold one slot per string id.
void markSheetStrings(const SheetCells &cells, std::vector<bool> &used, std::size_t &references)
{
    for (const SheetCells::Row &row : cells.rows) {
        for (const SheetCells::Cell &c : row.cells) {
            if (c.kind == SheetCells::Text) {
                used[c.ref] = true;
                ++references;
            }
        }
    }
}

std::string writeSheet(pugi::xml_document &doc, const SheetCells &sheet, const SharedStrings &strings,
                       const std::vector<std::uint32_t> &stringIds, bool selected, const QString &name)
{
    using enum SheetCells::Kind;
    pugi::xml_node root = doc.child("worksheet");

    // Both extents count only existing cells, so a row that has a height but no cells does not
    // widen the dimension.
    const int lastR = sheet.lastRow(), lastC = sheet.lastColumn();
    pugi::xml_node dim = XmlUtil::ensureChild(root, "dimension", kSheetOrder);
    dim.remove_attribute("ref");
    // A last row of 20 and a last column of 3 give a dimension from row 1, column 1 to row 20,
    // column 3. A sheet with no existing cell gets A1.
    dim.append_attribute("ref").set_value(
        (lastR && lastC ? CellRange::of(1, 1, lastR, lastC).toString() : QStringLiteral("A1")).toUtf8().constData());

    // The mark is cleared on every view and set again only when this sheet is the selected one.
    for (pugi::xml_node view : root.child("sheetViews").children("sheetView")) {
        view.remove_attribute("tabSelected");
        if (selected)
            view.append_attribute("tabSelected").set_value(1);
    }

    root.remove_child("cols");
    if (!sheet.columns.empty()) {
        pugi::xml_node cols;
        // Runs of equal Column values become one col element. Columns 1 to 3 that are alike and
        // defined, followed by an undefined column 4, give min 1 and max 3, and nothing for column
        // 4.
        for (size_t i = 0; i < sheet.columns.size();) {
            const SheetCells::Column &c = sheet.columns[i];
            size_t j = i + 1;
            while (j < sheet.columns.size() && sheet.columns[j] == c)
                ++j;
            if (c.defined) {
                // cols is created only for the first defined run, so a sheet without defined
                // columns gets no cols element.
                if (!cols)
                    cols = XmlUtil::ensureChild(root, "cols", kSheetOrder);
                pugi::xml_node col = cols.append_child("col");
                col.append_attribute("min").set_value(unsigned(i + 1));
                col.append_attribute("max").set_value(unsigned(j));
                col.append_attribute("width").set_value(
                    QByteArray::number(c.width > 0 ? c.width : sheet.defaultColumnWidth, 'g', 12).constData());
                if (c.style)
                    col.append_attribute("style").set_value(c.style);
                if (c.hidden)
                    col.append_attribute("hidden").set_value(1);
                if (c.bestFit)
                    col.append_attribute("bestFit").set_value(1);
                if (c.customWidth)
                    col.append_attribute("customWidth").set_value(1);
                if (c.outline)
                    col.append_attribute("outlineLevel").set_value(unsigned(c.outline));
                if (c.collapsed)
                    col.append_attribute("collapsed").set_value(1);
            }
            i = j;
        }
    }

    pugi::xml_node data = XmlUtil::ensureChild(root, "sheetData", kSheetOrder);
    // Any attribute would keep the element from serialising as the bare sheetData element that the
    // splice below looks for.
    while (data.first_attribute())
        data.remove_attribute(data.first_attribute());

    root.remove_child("mergeCells");
    if (!sheet.merges.empty()) {
        pugi::xml_node mc = XmlUtil::ensureChild(root, "mergeCells", kSheetOrder);
        // The list is rebuilt from sheet.merges, with its count.
        mc.append_attribute("count").set_value(unsigned(sheet.merges.size()));
        for (const CellRange &r : sheet.merges)
            XmlUtil::setAttr(mc.append_child("mergeCell"), "ref", r.toString());
    }

    std::string cells;
    // A rough size guess, to limit reallocation while the text grows.
    cells.reserve(64 + sheet.rows.size() * 48);
    cells += "<sheetData>";
    for (size_t ri = 0; ri < sheet.rows.size(); ++ri) {
        const SheetCells::Row &row = sheet.rows[ri];
        // Rows with no cells and no custom settings are left out.
        if (!row.worthWriting())
            continue;
        const long long rowNumber = (long long)ri + 1;
        cells += "<row r=\"";
        XmlUtil::appendInt(cells, rowNumber);
        cells += '"';
        // The row style is written only with customFormat, and the height only with customHeight.
        if (row.customFormat) {
            cells += " s=\"";
            XmlUtil::appendInt(cells, row.style);
            cells += "\" customFormat=\"1\"";
        }
        if (row.customHeight) {
            cells += " ht=\"";
            XmlUtil::appendDouble(cells, row.height);
            cells += "\" customHeight=\"1\"";
        }
        if (row.hidden)
            cells += " hidden=\"1\"";
        if (row.outline) {
            cells += " outlineLevel=\"";
            XmlUtil::appendInt(cells, row.outline);
            cells += '"';
        }
        if (row.collapsed)
            cells += " collapsed=\"1\"";
        cells += '>';
        for (size_t ci = 0; ci < row.cells.size(); ++ci) {
            const SheetCells::Cell &c = row.cells[ci];
            // Non-existent cells are skipped; a Blank cell with a style is written as an empty c
            // element carrying s.
            if (!c.exists())
                continue;
            cells += "<c r=\"";
            cells += columnLetters(int(ci + 1));
            XmlUtil::appendInt(cells, rowNumber);
            cells += '"';
            if (c.style) {
                cells += " s=\"";
                XmlUtil::appendInt(cells, c.style);
                cells += '"';
            }
            switch (c.kind) {
            case Blank:
                cells += "/>";
                break;
            case Number:
                cells += "><v>";
                XmlUtil::appendDouble(cells, c.number);
                cells += "</v></c>";
                break;
            case Text:
                cells += " t=\"s\"><v>";
                // c.ref is this layer's string id; stringIds gives its position in the written
                // strings part.
                XmlUtil::appendInt(cells, stringIds[c.ref]);
                cells += "</v></c>";
                break;
            case Boolean:
                cells += c.number != 0 ? " t=\"b\"><v>1</v></c>" : " t=\"b\"><v>0</v></c>";
                break;
            case ErrorValue:
                // Error values go in as escaped text.
                cells += " t=\"e\"><v>";
                XmlUtil::appendEscaped(cells, strings.text(c.ref));
                cells += "</v></c>";
                break;
            case FormulaCell: {
                // No stored result: the file asks to be calculated on opening,
                // so the sums are right after rows were added.
                const SheetCells::Formula &f = sheet.formulas[c.ref];
                if (f.array) {
                    // An array formula carries its range in ref.
                    cells += "><f t=\"array\" ref=\"";
                    cells += f.arrayRange.toString().toStdString();
                    cells += "\">";
                } else {
                    cells += "><f>";
                }
                XmlUtil::appendEscaped(cells, f.text);
                cells += "</f></c>";
                break;
            }
            }
        }
        cells += "</row>";
    }
    cells += "</sheetData>";

    // The whole DOM is serialised and the first empty sheetData element in it is replaced by the
    // rows. If no such element is found, an Error names the sheet.
    std::string xml = XmlUtil::toBytes(doc);
    static const char kMarker[] = "<sheetData/>";
    const size_t at = xml.find(kMarker);
    if (at == std::string::npos)
        throw Error(QStringLiteral("工作表 %1 无法写出").arg(name));
    xml.replace(at, sizeof kMarker - 1, cells);
    return xml;
}

} // namespace tq::automation
