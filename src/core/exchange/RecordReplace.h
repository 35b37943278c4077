#pragma once

#include "exchange/WholeFileImport.h"

#include <QSet>
#include <QString>

namespace tq::db {
class Database;
}

namespace tq::exchange {

class ClashChooser;
class ImportSource;

// A report file whose codes clash, brought in the way its clashes were
// settled: its records with free codes added, each clashing record either
// left as it is or replaced whole by the file's, in one transaction with its
// entry in the import log. Records the file does not hold, and records the
// file holds unchanged, are never touched.
class RecordReplace {
public:
    // `source` is attached as `alias` and scanned; `workingColumns` are
    // dt_data's in `db`; `outcome` is the refused copy's. The
    // clashes are read and settled under the database's write lock, so that
    // the choices land on the records they were made on. false, with nothing
    // changed, when no code clashes (the copy failed for another reason) or
    // `chooser` refuses the file; otherwise `outcome` becomes the import's:
    // added, replaced, kept and the replaced records' changes.
    static bool settle(db::Database &db, ImportSource &source, const QString &alias, const QStringList &workingColumns,
                       ClashChooser &chooser, WholeFileImport::FileOutcome &outcome);
};

} // namespace tq::exchange
