#pragma once

#include "common/Error.h"
#include "db/Database.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace tq {
class Interaction;
}

namespace tq::exchange {

// A file that is not an intact database: truncated, damaged or of another kind.
class DamagedFileError : public FileError {
public:
    using FileError::FileError;
};

// A database file received from elsewhere, ready to be read. The file itself
// is never opened for writing: the program works on a private copy in the
// temporary folder (with a report file's header restored), so that a file on
// a read-only medium imports as well as any other and nothing the program
// does can change what the user was sent. What the imports share about their
// sources is here: the table they copy, the dialog that picks a file and the
// checks before anything is written.
class ImportSource {
public:
    // "dt_data", the table every import reads and fills.
    static const QString &table();
    // The imports' file-open dialog; the name trimmed, empty when cancelled.
    static QString choose(Interaction &ui);
    // The same dialog taking several files; an empty list when cancelled.
    static QStringList chooseSeveral(Interaction &ui);

    // The sentence that opens every report of an import from `path` that
    // failed for another cause than a clash of codes; the engine's or the
    // system's text follows it on the next line.
    static QString failureSentence(const QString &path);
    // That sentence and `why` as one error, for the command to show.
    static FileError failure(const QString &path, const QString &why);

    // Copies and checks `path`. Raises FileError when it cannot be read or
    // copied, DamagedFileError when the copy is not an intact database.
    ImportSource(const QString &path, bool restoreHeader);
    ImportSource(const ImportSource &) = delete;
    ImportSource &operator=(const ImportSource &) = delete;

    const QString &path() const { return m_path; }
    const QString &copyPath() const { return m_copy; }
    bool wasTransformed() const { return m_transformed; }

    db::Database &db() { return m_db; }
    bool hasTable(const QString &name) const { return m_db.hasTable(name); }
    // ct_label.db_name; raises DbError when the file has no label.
    QString label();

    // Why this file's records cannot go into dt_data of `working`, or nullopt
    // when they can: dt_data missing on either side, a column of `working`
    // that the file lacks (when `everyColumn`), one of the file's that
    // `working` lacks, or a code that is not a whole number.
    std::optional<QString> refusal(db::Database &working, bool everyColumn);

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_copy;
    bool m_transformed = false;
    db::Database m_db;
};

} // namespace tq::exchange
