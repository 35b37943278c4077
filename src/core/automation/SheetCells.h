#pragma once

#include "automation/CellRange.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tq::automation {

// What a worksheet holds in memory: its cells row by row, the settings of its
// rows and columns, its merged ranges and its formulas. The sheet's XML is
// read into it on opening and written from it on saving.
struct SheetCells {
    enum Kind : std::uint8_t { Blank, Number, Text, Boolean, FormulaCell, ErrorValue };
    struct Cell {
        double number = 0;
        std::uint32_t ref = 0; // string id (Text, ErrorValue) or formula id
        std::uint32_t style = 0;
        Kind kind = Blank;
        bool exists() const { return kind != Blank || style != 0; }
    };
    struct Formula {
        QString text;
        QString cached; // last result as text, from the file
        bool array = false;
        CellRange arrayRange;
        bool live = true;
    };
    struct Row {
        std::vector<Cell> cells;
        double height = 0;
        std::uint32_t style = 0;
        bool customHeight = false;
        bool customFormat = false;
        bool hidden = false;
        std::uint8_t outline = 0;
        bool collapsed = false;
        bool worthWriting() const { return !cells.empty() || customHeight || customFormat || hidden || outline; }
    };
    struct Column {
        double width = 0;
        std::uint32_t style = 0;
        bool defined = false;
        bool customWidth = false;
        bool hidden = false;
        bool bestFit = false;
        std::uint8_t outline = 0;
        bool collapsed = false;
        bool operator==(const Column &) const = default;
    };

    std::vector<Row> rows;
    std::vector<Column> columns;
    std::vector<CellRange> merges;
    std::vector<Formula> formulas;
    std::size_t liveFormulas = 0;
    double defaultRowHeight = 13.5;
    double defaultColumnWidth = 8.43;
    bool hasRangeAttributes = false; // conditional formats, validations, links to move on insert

    int lastRow() const;    // 0 for an empty sheet
    int lastColumn() const; // 0 for an empty sheet
};

} // namespace tq::automation
