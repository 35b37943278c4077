/*
 * Finds a sheet's extent: the 1-based number of the last row, or of the widest column, that holds
 * an existing cell (a value or a style), or 0 when there is none.
 */
#include "automation/SheetCells.h"

namespace tq::automation {

int SheetCells::lastRow() const
{
    for (size_t i = rows.size(); i > 0; --i) {
        for (const Cell &c : rows[i - 1].cells) {
            if (c.exists())
                return int(i);
        }
    }
    return 0;
}

int SheetCells::lastColumn() const
{
    size_t best = 0;
    for (const Row &r : rows) {
        for (size_t i = r.cells.size(); i > best; --i) {
            if (r.cells[i - 1].exists()) {
                best = i;
                break;
            }
        }
    }
    return int(best);
}

} // namespace tq::automation
