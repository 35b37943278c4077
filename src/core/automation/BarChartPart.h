#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace tq::automation {

// A bar chart of one series drawn over a worksheet: the categories and the
// values are two column ranges of the same rows of that sheet, the series
// name the cell above the values. Rows and columns count from 1.
struct BarChart {
    QString title;
    QString sheetName;
    int categoryColumn = 1;
    int valueColumn = 2;
    int firstRow = 2;
    int lastRow = 2;
    QString seriesName; // what the cell above the values holds
    // What the cells hold, written beside the references so that a program
    // that draws before it calculates shows the same bars.
    QStringList categories;
    std::vector<double> values;
    QString categoryAxisTitle;
    QString valueAxisTitle;
    bool horizontal = false; // bars from the left instead of columns from below
    // The cells the chart covers: from the top left corner of (fromColumn,
    // fromRow) to the top left corner of (toColumn, toRow).
    int fromColumn = 1, fromRow = 1, toColumn = 9, toRow = 21;
};

// The package parts of a chart: the chart itself (DrawingML chart), the
// drawing that anchors it to the sheet's cells, and the drawing's
// relationship to the chart.
class BarChartPart {
public:
    static std::string chartXml(const BarChart &chart);
    // `chartRelId` names the chart in the drawing's relationships.
    static std::string drawingXml(const BarChart &chart, const QString &chartRelId, int id);
    // The drawing's relationships: `chartRelId` to `chartTarget` (relative to the drawing).
    static std::string drawingRelsXml(const QString &chartRelId, const QString &chartTarget);
    // A reference to a column range of the sheet: 'Sheet'!$A$2:$A$16.
    static QString rangeReference(const QString &sheetName, int column, int firstRow, int lastRow);

    static constexpr const char *chartContentType = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";
    static constexpr const char *drawingContentType = "application/vnd.openxmlformats-officedocument.drawing+xml";
    static constexpr const char *chartRelType =
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart";
    static constexpr const char *drawingRelType =
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing";
};

} // namespace tq::automation
