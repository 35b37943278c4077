#pragma once

#include "automation/SheetCells.h"

#include <QString>
#include <pugixml.hpp>

namespace tq::automation {

// Inserts `count` blank rows before `row`: that row and everything below move
// down, together with their heights and the merged ranges below or across the
// place. The new rows take the formats of the row they push down. Rows pushed
// past the sheet's last row are dropped.
void insertSheetRows(SheetCells &cells, int row, int count);

// After rows went into sheet `sheet` (this one or another), the formulas of
// this sheet (named `ownName`) that refer to the moved rows follow them; on
// the sheet itself so do array ranges and, in the sheet part `root`, the
// ranges of conditional formats, validations, links, the filter and the page
// breaks.
void followInsertedRows(SheetCells &cells, pugi::xml_node root, const QString &ownName, const QString &sheet, int atRow,
                        int count);

} // namespace tq::automation
