/*
 * Writes the DrawingML parts for one bar chart embedded in a spreadsheet package. chartXml
 * describes a single-series clustered chart; its categories and values point at cell ranges and
 * carry cached copies of their values. drawingXml anchors that chart between two cells of the
 * sheet, and drawingRelsXml links the drawing to the chart part. The relationship id given to
 * drawingXml must be the one given to drawingRelsXml, or the drawing refers to no chart.
 */
#include "automation/BarChartPart.h"

#include "automation/CellAddress.h"
#include "automation/XmlUtil.h"

namespace tq::automation {

namespace {

// Fixed axis ids tie the bar chart to its two axes: each axis names itself with one id and the
// axis it crosses with the other.
constexpr int kCategoryAxisId = 50010;
constexpr int kValueAxisId = 50020;

void appendText(std::string &out, const QString &text)
{
    XmlUtil::appendEscaped(out, text, false);
}

// A title in rich text (the chart's own or an axis's).
void appendTitle(std::string &out, const QString &text, int size, bool bold)
{
    // sz is in hundredths of a point, so 1200 is 12-point and 1000 is 10-point; size and weight go
    // both into the paragraph default and into the run.
    out += R"(<c:title><c:tx><c:rich><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr sz=")";
    XmlUtil::appendInt(out, size);
    out += bold ? R"(" b="1"/>)" : R"(" b="0"/>)";
    out += R"(</a:pPr><a:r><a:rPr lang="zh-CN" sz=")";
    XmlUtil::appendInt(out, size);
    out += bold ? R"(" b="1"/>)" : R"(" b="0"/>)";
    out += "<a:t>";
    appendText(out, text);
    out += R"(</a:t></a:r></a:p></c:rich></c:tx><c:overlay val="0"/></c:title>)";
}

void appendReference(std::string &out, const QString &reference)
{
    out += "<c:f>";
    appendText(out, reference);
    out += "</c:f>";
}

// A sheet name as a formula writes it: always quoted, quotes doubled.
QString quotedSheet(const QString &name)
{
    // A sheet named Q1's becomes 'Q1''s'.
    return u'\'' + QString(name).replace(u'\'', QStringLiteral("''")) + u'\'';
}

void appendAnchorCell(std::string &out, const char *tag, int column, int row)
{
    out += "<xdr:";
    out += tag;
    out += "><xdr:col>";
    // Anchors count from 0, while the chart's columns and rows count from 1: column 1, row 1
    // becomes col 0, row 0.
    XmlUtil::appendInt(out, column - 1);
    out += "</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>";
    XmlUtil::appendInt(out, row - 1);
    out += "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:";
    out += tag;
    out += '>';
}

} // namespace

QString BarChartPart::rangeReference(const QString &sheetName, int column, int firstRow, int lastRow)
{
    const QString col = CellAddress::columnName(column);
    // Gives an absolute range in one column: sheet Data with rows 2 to 6 gives 'Data'!$C$2:$C$6
    // when the column's name is C.
    return QStringLiteral("%1!$%2$%3:$%2$%4").arg(quotedSheet(sheetName), col).arg(firstRow).arg(lastRow);
}

std::string BarChartPart::chartXml(const BarChart &chart)
{
    // Rows 2 to 6 give 5 points; the caches below declare this count even when fewer categories or
    // values are supplied.
    const int points = chart.lastRow - chart.firstRow + 1;
    std::string s = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                    R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" )"
                    R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
                    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                    R"(<c:lang val="zh-CN"/><c:roundedCorners val="0"/><c:chart>)";
    if (!chart.title.isEmpty())
        appendTitle(s, chart.title, 1200, true);
    s += R"(<c:autoTitleDeleted val="0"/><c:plotArea><c:layout/><c:barChart><c:barDir val=")";
    s += chart.horizontal ? "bar" : "col";
    s += R"("/><c:grouping val="clustered"/><c:varyColors val="0"/>)"
         R"(<c:ser><c:idx val="0"/><c:order val="0"/><c:tx>)";
    // Data starting below row 1 leave a cell above them for the title, so the series name
    // references that cell and caches seriesName as its text; data starting at row 1 get a literal
    // name.
    if (chart.firstRow > 1) {
        // The series is named by the title cell of its column.
        s += "<c:strRef>";
        appendReference(s, QStringLiteral("%1!$%2$%3")
                               .arg(quotedSheet(chart.sheetName), CellAddress::columnName(chart.valueColumn))
                               .arg(chart.firstRow - 1));
        s += R"(<c:strCache><c:ptCount val="1"/><c:pt idx="0"><c:v>)";
        appendText(s, chart.seriesName);
        s += R"(</c:v></c:pt></c:strCache></c:strRef>)";
    } else {
        s += "<c:v>";
        appendText(s, chart.seriesName);
        s += "</c:v>";
    }
    // One fixed fill colour for every bar, and data labels that show only each bar's value.
    s += R"(</c:tx><c:spPr><a:solidFill><a:srgbClr val="4F81BD"/></a:solidFill></c:spPr><c:invertIfNegative val="0"/>)"
         R"(<c:dLbls><c:spPr><a:noFill/><a:ln><a:noFill/></a:ln></c:spPr><c:showLegendKey val="0"/>)"
         R"(<c:showVal val="1"/><c:showCatName val="0"/><c:showSerName val="0"/><c:showPercent val="0"/>)"
         R"(<c:showBubbleSize val="0"/></c:dLbls>)";

    s += "<c:cat><c:strRef>";
    appendReference(s, rangeReference(chart.sheetName, chart.categoryColumn, chart.firstRow, chart.lastRow));
    s += R"(<c:strCache><c:ptCount val=")";
    XmlUtil::appendInt(s, points);
    s += R"("/>)";
    // Both cache loops stop at the shorter of the point count and the supplied list, so extra
    // entries are ignored.
    for (int i = 0; i < points && i < chart.categories.size(); ++i) {
        s += R"(<c:pt idx=")";
        XmlUtil::appendInt(s, i);
        s += R"("><c:v>)";
        appendText(s, chart.categories[i]);
        s += "</c:v></c:pt>";
    }
    s += "</c:strCache></c:strRef></c:cat>";

    s += "<c:val><c:numRef>";
    appendReference(s, rangeReference(chart.sheetName, chart.valueColumn, chart.firstRow, chart.lastRow));
    s += R"(<c:numCache><c:formatCode>General</c:formatCode><c:ptCount val=")";
    XmlUtil::appendInt(s, points);
    s += R"("/>)";
    for (int i = 0; i < points && std::size_t(i) < chart.values.size(); ++i) {
        s += R"(<c:pt idx=")";
        XmlUtil::appendInt(s, i);
        s += R"("><c:v>)";
        XmlUtil::appendDouble(s, chart.values[std::size_t(i)]);
        s += "</c:v></c:pt>";
    }
    s += "</c:numCache></c:numRef></c:val></c:ser>";
    // gapWidth is the space between bar groups as a percentage of a bar's width.
    s += R"(<c:gapWidth val="60"/><c:axId val=")";
    XmlUtil::appendInt(s, kCategoryAxisId);
    s += R"("/><c:axId val=")";
    XmlUtil::appendInt(s, kValueAxisId);
    s += R"("/></c:barChart>)";

    // Horizontal bars list the first row at the top: the categories run
    // downwards and the value axis stays at the bottom.
    s += R"(<c:catAx><c:axId val=")";
    XmlUtil::appendInt(s, kCategoryAxisId);
    s += R"("/><c:scaling><c:orientation val=")";
    s += chart.horizontal ? "maxMin" : "minMax";
    s += R"("/></c:scaling><c:delete val="0"/><c:axPos val=")";
    s += chart.horizontal ? "l" : "b";
    s += R"("/>)";
    if (!chart.categoryAxisTitle.isEmpty())
        appendTitle(s, chart.categoryAxisTitle, 1000, false);
    // sourceLinked takes the number format of the referenced cells.
    s += R"(<c:numFmt formatCode="General" sourceLinked="1"/><c:majorTickMark val="out"/>)"
         R"(<c:minorTickMark val="none"/><c:tickLblPos val="nextTo"/><c:crossAx val=")";
    XmlUtil::appendInt(s, kValueAxisId);
    s += R"("/><c:crosses val="autoZero"/><c:auto val="1"/><c:lblAlgn val="ctr"/><c:lblOffset val="100"/>)"
         R"(<c:noMultiLvlLbl val="0"/></c:catAx>)";

    s += R"(<c:valAx><c:axId val=")";
    XmlUtil::appendInt(s, kValueAxisId);
    s += R"("/><c:scaling><c:orientation val="minMax"/></c:scaling><c:delete val="0"/><c:axPos val=")";
    // The value axis sits opposite the category axis's side: at the bottom for horizontal bars, on
    // the left for vertical ones.
    s += chart.horizontal ? "b" : "l";
    s += R"("/><c:majorGridlines/>)";
    if (!chart.valueAxisTitle.isEmpty())
        appendTitle(s, chart.valueAxisTitle, 1000, false);
    s += R"(<c:numFmt formatCode="General" sourceLinked="1"/><c:majorTickMark val="out"/>)"
         R"(<c:minorTickMark val="none"/><c:tickLblPos val="nextTo"/><c:crossAx val=")";
    XmlUtil::appendInt(s, kCategoryAxisId);
    s += R"("/><c:crosses val=")";
    // Vertical bars cross at zero; horizontal bars cross at the maximum of the reversed category
    // axis.
    s += chart.horizontal ? "max" : "autoZero";
    s += R"("/><c:crossBetween val="between"/></c:valAx>)";
    s += R"(</c:plotArea><c:plotVisOnly val="1"/><c:dispBlanksAs val="gap"/></c:chart></c:chartSpace>)";
    return s;
}

std::string BarChartPart::drawingXml(const BarChart &chart, const QString &chartRelId, int id)
{
    std::string s = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                    R"(<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" )"
                    R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">)"
                    R"(<xdr:twoCellAnchor editAs="oneCell">)";
    // With editAs oneCell, the chart moves with its top-left cell but keeps its size when cells
    // are resized.
    appendAnchorCell(s, "from", chart.fromColumn, chart.fromRow);
    appendAnchorCell(s, "to", chart.toColumn, chart.toRow);
    s += R"(<xdr:graphicFrame macro=""><xdr:nvGraphicFramePr><xdr:cNvPr id=")";
    // The shape's id is one more than the chart number: id 1 gives cNvPr id 2 named "Chart 1".
    XmlUtil::appendInt(s, id + 1);
    s += R"(" name="Chart )";
    XmlUtil::appendInt(s, id);
    // The frame's offset and extent are zero; its place and size come from the two anchor cells.
    s += R"("/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr>)"
         R"(<xdr:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/></xdr:xfrm>)"
         R"(<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart">)"
         R"(<c:chart xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" )"
         R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" r:id=")";
    // Escaped as an attribute value; it must match the Id that drawingRelsXml writes for the same
    // chart.
    XmlUtil::appendEscaped(s, chartRelId, true);
    s += R"("/></a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:twoCellAnchor></xdr:wsDr>)";
    return s;
}

std::string BarChartPart::drawingRelsXml(const QString &chartRelId, const QString &chartTarget)
{
    std::string s = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                    R"(<Relationship Id=")";
    XmlUtil::appendEscaped(s, chartRelId, true);
    s += R"(" Type=")";
    s += chartRelType;
    s += R"(" Target=")";
    // chartTarget is written as given and resolved relative to the drawing part under the
    // package's relationship rules.
    XmlUtil::appendEscaped(s, chartTarget, true);
    s += R"("/></Relationships>)";
    return s;
}

} // namespace tq::automation
