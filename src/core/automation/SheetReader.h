#pragma once

#include "automation/SheetCells.h"

#include <QString>
#include <pugixml.hpp>

#include <string>

namespace tq::automation {

class SharedStrings;

// Reads a sheet part: its columns, rows, cells and merged ranges go into
// `cells` and out of `doc`, which keeps what this layer does not model (views,
// drawings, print settings) as the file had it. Texts of the cells are added
// to `strings`. Raises FileError for a part that is no worksheet or whose rows
// or cells lie outside a sheet.
void readSheet(const std::string &xml, const QString &partName, SharedStrings &strings, pugi::xml_document &doc,
               SheetCells &cells);

} // namespace tq::automation
