#pragma once

#include "automation/SheetCells.h"

#include <QString>
#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tq::automation {

class SharedStrings;

// The order of a worksheet's elements that the schema prescribes, for
// placing a missing one.
std::initializer_list<const char *> sheetElementOrder();

// Marks the strings the sheet's cells use and counts the references to them.
void markSheetStrings(const SheetCells &sheet, std::vector<bool> &used, std::size_t &references);

// The sheet part: `doc` (the parts of the sheet this layer does not model)
// with the dimension, the selection mark, the columns, the merged ranges and
// the cells of `sheet` put in. `stringIds` maps string ids to their numbers
// in the written strings part. Formulas are written without results, so the
// file is calculated on opening.
std::string writeSheet(pugi::xml_document &doc, const SheetCells &sheet, const SharedStrings &strings,
                       const std::vector<std::uint32_t> &stringIds, bool selected, const QString &name);

} // namespace tq::automation
