#pragma once

#include "common/Error.h"
#include "db/Database.h"
#include "exchange/ReportSeal.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace tq {
class Interaction;
}

namespace tq::exchange {

class ImportValueCheck;

// A file that is not an intact database: truncated, damaged, of another kind,
// or a report whose records do not match its seal.
class DamagedFileError : public FileError {
public:
    using FileError::FileError;
};

// A database file received from elsewhere, ready to be read. The file itself
// is never opened for writing: the program works on a private copy in the
// temporary folder, taken together with a -journal or -wal file beside it and
// opened read-write there, so that SQLite rolls back what a crashed writer
// left or takes in what another program committed to its log (with a report
// file's header restored), so that a file on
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
    // Column names as a seal orders them: lower case, sorted.
    static QStringList canonical(QStringList columns);

    // Copies and checks `path`. Raises DatabaseBusyError when another
    // program is writing it, FileError when it cannot be read or copied,
    // DamagedFileError when the copy is not an intact database.
    ImportSource(const QString &path, bool restoreHeader);
    ~ImportSource();
    ImportSource(const ImportSource &) = delete;
    ImportSource &operator=(const ImportSource &) = delete;

    const QString &path() const { return m_path; }
    const QString &copyPath() const { return m_copy; }
    bool wasTransformed() const { return m_transformed; }
    // Whether the file carries a seal of its records (it matched, or the
    // file was refused); files from older exports have none.
    bool isSealed() const { return m_sealed; }

    db::Database &db() { return m_db; }
    // The file's dt_data columns as it names them, and as the seal orders
    // them (lower case, sorted); read once, the private copy never changes.
    const QStringList &columns();
    const QStringList &canonicalColumns();
    bool hasTable(const QString &name) const { return m_db.hasTable(name); }
    // ct_label.db_name; raises DbError when the file has no label.
    QString label();

    // Why this file's records cannot go into dt_data of `working`, or nullopt
    // when they can: dt_data missing on either side, a column of `working`
    // that the file lacks (when `everyColumn`), one of the file's that
    // `working` lacks, or a code that is not a whole number.
    std::optional<QString> refusal(db::Database &working, bool everyColumn);
    // One pass over the file's records before a whole-file import: why it
    // cannot be imported whole (a code that is not a whole number, a record
    // without a code, a code used by more than one record, a value the
    // editor of `working` cannot produce), or nullopt. On the way it counts
    // the records, verifies the seal (raising DamagedFileError when the
    // records do not match it) and checks again, by this program's rules,
    // the records the file marks as checked.
    std::optional<QString> scan(db::Database &working);
    // The limits scan() checks the values against, made beforehand for
    // the columns ReportSeal::canonicalColumns() gives for this file (a
    // batch makes them once for all its files); without them scan() makes
    // its own. Not owned.
    void useLimits(const ImportValueCheck *limits) { m_limits = limits; }
    // scan() without a working database: the codes and the seal only.
    std::optional<QString> codeRefusal();
    // Why the file's table does not fit dt_data of `working` (missing on
    // either side, a column missing or extra); no record is read.
    std::optional<QString> schemaRefusal(db::Database &working) { return columnRefusal(working, true); }
    // The same for a batch that knows the working table's columns as
    // canonicalColumns() gives them (lower case, sorted): a file with the
    // very same columns passes without a look at the working file.
    std::optional<QString> schemaRefusal(db::Database &working, const QStringList &workingCanonical)
    {
        if (!workingCanonical.isEmpty() && canonicalColumns() == workingCanonical)
            return std::nullopt;
        return schemaRefusal(working);
    }
    // refusal(working, true), its code check done by scan().
    std::optional<QString> wholeFileRefusal(db::Database &working);
    bool isScanned() const { return m_scanned; }
    // After scan(): the number of records, and the codes of the records the
    // file marks as checked that fail a rule here.
    qint64 rowCount() const { return m_rows; }
    // The error for a copy that took `accepted` of the file's rowCount()
    // records (a trigger dropped some): nothing of the file is kept.
    db::DbError shortfall(qint64 accepted) const;
    const QList<qint64> &failingChecked() const { return m_failingChecked; }
    // Marks as failing (2), in dt_data of `working`, the records of
    // failingChecked() except those of `kept` (records here left as they
    // were); how many. In the import's transaction.
    qint64 markFailingChecked(db::Database &working, const QSet<qint64> &kept = {}) const;
    // The values that copy `columns` of this file's records (named through
    // `qualifier`, "s." say) into `working`, with the records of
    // failingChecked() arriving as failing (2), so that none is written
    // twice; their codes are put in a table of the working connection's own.
    // In the import's transaction.
    QStringList arrivingValues(db::Database &working, const QStringList &columns,
                               const QString &qualifier = QString()) const;

private:
    std::optional<QString> scan(db::Database *working);
    // refusal() without the look at the codes.
    std::optional<QString> columnRefusal(db::Database &working, bool everyColumn);

    QTemporaryDir m_dir;
    int m_lock = -1; // held while this import lives; see the cleanup
    QString m_path;
    QString m_copy;
    bool m_transformed = false;
    bool m_sealed = false;
    std::optional<ReportSeal::Seal> m_seal; // as the file carries it
    const ImportValueCheck *m_limits = nullptr;
    std::optional<QStringList> m_columns, m_canonical;
    bool m_scanned = false;
    qint64 m_rows = 0;
    QList<qint64> m_failingChecked;
    db::Database m_db;
};

} // namespace tq::exchange
