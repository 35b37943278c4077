#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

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

    // Why `source`'s dt_data cannot be imported into `working` (whose field
    // catalogue says which column is what), naming the file `shownPath`, the
    // record and the field; nullopt when every value is one the editor could
    // have written.
    static std::optional<QString> refusal(db::Database &working, db::Database &source, const QString &shownPath);

private:
    struct Column;
    std::vector<Column> m_columns;
};

} // namespace tq::exchange
