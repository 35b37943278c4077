#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct sqlite3_stmt;

namespace tq::db {
class Database;
class Statement;
} // namespace tq::db

namespace tq::exchange {

// Whether the records of a file received from elsewhere hold only values the
// record editor can produce: the limits of its boxes (BoxRules, the same table
// the editor uses: codes 1..9999999, yes/no 0..2, digits per box, decimals
// only where the editor takes them), the GBK byte length of the cover's texts,
// no text or blob in a number column and a RecordState of 0, 1 or 2. A value
// outside them (a count of 9223372036854775807 that overflows every later sum,
// a code of 0) would go on to break the summaries and checks of the working
// database.
class ImportValueCheck {
public:
    // The limits of the columns `sourceColumns` (a source's dt_data columns,
    // in the order a statement reads them) in `working`.
    ImportValueCheck(db::Database &working, const QStringList &sourceColumns);
    ~ImportValueCheck();
    // What is wrong with the current row of `row` (reading the columns given
    // at construction, in that order): "字段 X 的值“v”..." for the first value
    // the editor cannot produce; empty when there is none.
    QString problem(db::Statement &row) const;
    // Whether every value of the current row is one the editor can produce;
    // quick, for a pass over many records. When it is false (or for a value
    // it cannot judge alone, such as a fraction) problem() says what.
    bool fits(sqlite3_stmt *row) const;

private:
    struct Column;
    std::vector<Column> m_columns;
};

} // namespace tq::exchange
