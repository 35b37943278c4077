#pragma once

#include "automation/CellFormat.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tq::automation {

class StyleSheet;
class ZipStream;
struct BarChart;

// XML in the making: bytes that grow without first being cleared, since
// every cell is written in place into room it has asked for.
class RawXml {
public:
    RawXml() = default;
    // What is moved leaves an empty buffer behind.
    RawXml(RawXml &&other) noexcept
        : m_data(std::move(other.m_data)), m_size(std::exchange(other.m_size, 0)),
          m_capacity(std::exchange(other.m_capacity, 0))
    {
    }
    RawXml &operator=(RawXml &&other) noexcept
    {
        m_data = std::move(other.m_data);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        return *this;
    }

    // Room for `bytes` more at the end; what is written there counts once
    // setEnd() is given where it ends.
    char *room(std::size_t bytes)
    {
        if (m_size + bytes > m_capacity)
            grow(m_size + bytes);
        return m_data.get() + m_size;
    }
    void setEnd(const char *end) { m_size = std::size_t(end - m_data.get()); }
    RawXml &operator+=(std::string_view bytes);
    void reserve(std::size_t bytes)
    {
        if (bytes > m_capacity)
            grow(bytes);
    }
    const char *data() const { return m_data.get(); }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    void clear() { m_size = 0; }

private:
    void grow(std::size_t atLeast);
    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0, m_capacity = 0;
};

// A new workbook, written as a stream: rows are appended in order and
// compressed as they come, so that a list of millions of cells never sits in
// memory as a document (the Workbook/Worksheet layer is for templates). A
// workbook has one worksheet unless more are added, one after the other; a
// sheet can carry a bar chart over its cells. Cell formats are fixed before
// the first row. Columns can be fitted to their contents; they are measured
// as the rows pass.
//
// The file appears under its name only when it is complete: the package is
// written to a temporary file in the target folder and renamed at the end.
// A sheet's rows are deflated as they come into a scratch file beside it
// (the widths, known after the last row, go in front of them), and each sheet
// goes into the package when it ends, so the memory stays the same whatever
// the number of rows. Failures raise tq::Error, or tq::FileError when the
// file cannot be written.
class XlsxStreamWriter {
public:
    // Where the rows are deflated: on a thread of their own while the next
    // rows are built, or in line. The file is the same byte for byte.
    enum class Compressor { OwnThread, InLine };

    explicit XlsxStreamWriter(QString path, Compressor compressor = Compressor::OwnThread);
    ~XlsxStreamWriter();
    XlsxStreamWriter(const XlsxStreamWriter &) = delete;
    XlsxStreamWriter &operator=(const XlsxStreamWriter &) = delete;

    // --- before the first row
    // A cell format for the cells that name it; 0 is the default format.
    int addStyle(const CellFormat &format);
    // Raises tq::Error for a name spreadsheet programs refuse.
    void setSheetName(const QString &name);
    // Columns first..last of the sheet in hand are fitted to their widest
    // entry, but no wider than `widest` digit widths, when the file is
    // written; a column without entries keeps the standard width.
    void fitColumns(int first, int last, double widest = 255);

    // --- rows, in ascending order; cells of a row in ascending columns
    void beginRow(int row);
    void addNumber(int column, double value, int style = 0);
    void addInteger(int column, qint64 value, int style = 0);
    void addText(int column, const QString &text, int style = 0);
    void endRow();

    // --- further sheets
    // Ends the sheet in hand and starts the next one, named `name`, from its
    // first row. The cell formats are the workbook's; columns are fitted
    // afresh. Raises tq::Error for a name spreadsheet programs refuse or one
    // the workbook has already.
    void addSheet(const QString &name);
    // A bar chart over the cells of the sheet in hand (one a sheet).
    void addChart(const BarChart &chart);

    // Writes the package and moves it to its name.
    void finish();

    // `title` made into a name every spreadsheet program accepts: characters
    // a sheet name cannot hold become "_", and it is cut to 31 characters.
    static QString sheetNameFor(const QString &title);
    // Raises tq::Error when spreadsheet programs would refuse `name`.
    static void checkSheetName(const QString &name);

private:
    // What measuring a cell needs to know of its format.
    struct StyleInfo {
        QString numberFormat = QStringLiteral("General");
        double scale = 1;       // font size against the standard font, bold a little wider
        bool plain = true;      // numbers show as they are
        bool thousands = false; // "#,##0": separators every three digits
        int decimals = 0;
        int extra = 0; // currency sign, trailing blank
        bool date = false;
    };
    struct Spool;
    struct DoneSheet;

    // Checks the cell and writes its head ("<c" with its address where it
    // does not follow its neighbour, and its format) at `out`.
    char *beginCell(char *out, int column, int style);
    // `bytes` more at the end of the XML in hand, to be written in place;
    // written() cuts the XML back to where the writing ended.
    char *room(std::size_t bytes) { return m_raw.room(bytes); }
    void written(const char *end) { m_raw.setEnd(end); }
    void measure(int column, double units, int style)
    {
        if (m_widest.size() < std::size_t(column))
            m_widest.resize(std::size_t(column), -1);
        double &w = m_widest[std::size_t(column - 1)];
        w = std::max(w, units * m_styles[std::size_t(style)].scale);
    }
    // Creates the package and the scratch file for the rows.
    void open();
    void flushRaw(bool final);
    // Puts the sheet in hand into the package.
    void endSheet();
    std::string sheetPrefix(bool first) const;
    std::string workbookXml() const;

    QString m_path;
    QString m_sheetName = QStringLiteral("Sheet1");
    std::vector<StyleInfo> m_styles;
    std::unique_ptr<StyleSheet> m_styleSheet;
    Compressor m_compressor;
    std::unique_ptr<ZipStream> m_zip;
    std::unique_ptr<Spool> m_spool;
    std::unique_ptr<BarChart> m_chart;
    std::vector<DoneSheet> m_done;
    RawXml m_raw;                 // XML not yet compressed
    std::vector<double> m_widest; // per column, in digit widths; < 0 while not measured
    int m_fitFirst = 0, m_fitLast = -1;
    double m_fitWidest = 255;
    int m_row = 0;        // the row being written, or the last one
    int m_nextColumn = 1; // the column a cell without an address lands in
    int m_lastColumn = 0;
    bool m_inRow = false;
    bool m_started = false;
    bool m_finished = false;
};

} // namespace tq::automation
