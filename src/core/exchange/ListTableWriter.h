#pragma once

#include "app/RecordList.h"

#include <QString>

namespace tq {
class Interaction;
}
namespace tq::db {
class Database;
}

namespace tq::exchange {

// The rows of a query as a table of a database file, in one transaction: a
// table of that name already there is replaced, the file's other tables stay.
// Failures raise tq::Error.
class ListTableWriter {
public:
    // `query` runs on `db`. A missing file is created, under a temporary name
    // until it is complete. `statement` receives the statement that fills the
    // table once it has been built.
    static void write(db::Database &db, const ListQuery &query, const QString &tableName, const QString &path,
                      Interaction &ui, QString *statement = nullptr);
};

} // namespace tq::exchange
