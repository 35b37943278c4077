#pragma once

#include "exchange/ChangeReport.h"
#include "exchange/RecordDifference.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace tq {
class Interaction;
class Session;
class WorkerThread;
} // namespace tq
namespace tq::db {
class Database;
}

namespace tq::exchange {

class ClashChooser;
class ImportSource;
class ImportValueCheck;

// Brings whole report files into dt_data of the working database, one at a
// time or as a batch. No import overwrites: a record whose c901 is already
// there is a conflict, and a file's records land all together or not at all.
// The records that clash are listed in the conflict report in the report
// folder. A failure of the file, the disk or the engine raises tq::Error with
// its own text; only a copy the records themselves refuse is told as a
// conflict.
class WholeFileImport {
public:
    // A record of the source whose code is already taken: its c901 and c902.
    struct Conflict {
        QVariant code;
        QString name;
        bool operator==(const Conflict &) const = default;
    };

    // What became of one source file.
    struct FileOutcome {
        bool imported = false;
        qint64 rows = 0;           // records added
        qint64 markedFailed = 0;   // of them, sent as checked and failing this program's checks
        QString error;             // the engine's text when the records were refused
        QList<Conflict> conflicts; // the source's records that clash with existing ones
        // When the clashes were settled (see setClashChooser):
        qint64 replaced = 0;          // records replaced by the file's
        qint64 kept = 0;              // clashing records left as they were
        qint64 identical = 0;         // of them, equal to the file's
        QList<ChangedRecord> changes; // the replaced records, field by field
        // Why the file was not imported at all, found by the pass over its
        // records while they were being copied (importChecked): nothing of
        // it landed.
        std::optional<QString> refusal;
    };

    // What became of a batch: every file lands in one of the lists.
    struct BatchOutcome {
        QStringList imported;
        QStringList conflicting;            // records clash with existing ones, see the report
        QStringList failed;                 // the records were refused for another reason
        QStringList failures;               // the engine's text for each of `failed`
        QStringList refused;                // not imported for a missing table or column
        qint64 records = 0;                 // records added
        qint64 markedFailed = 0;            // of them, sent as checked and marked as failing here
        QString report;                     // the conflict report, whether or not it has blocks
        QString stoppedAt;                  // the file whose error ended the batch
        QStringList untried;                // the files after it
        QStringList unsealed;               // imported files without a seal (from older exports)
        qint64 replaced = 0;                // records replaced by a file's version
        qint64 kept = 0;                    // clashing records left as they were
        QList<ChangeReport::Block> changes; // per file that replaced records
        bool reportHasBlocks() const { return !conflicting.isEmpty(); }
        // The files imported, the one that ended the batch and those never
        // tried, one a line.
        QString stopSummary() const;
    };

    WholeFileImport(Session &session, QString reportFolder, Interaction &ui);
    ~WholeFileImport();

    // Who settles clashing codes from now on. Unset (the default), a file
    // with a clash is refused whole and listed in the conflict report.
    void setClashChooser(ClashChooser *chooser) { m_chooser = chooser; }

    // "数据导入编号冲突.txt" in the report folder.
    QString conflictReportPath() const;
    // The message after a refused copy, naming the conflict report.
    static QString failureMessage(const QString &reportPath);
    // The line added to a completion message for records sent as checked
    // that failed this program's checks; empty when there were none.
    static QString markedNote(qint64 markedFailed);
    // The line added for a file without a seal.
    static QString unsealedNote();
    // A chosen file name with ".mdb" appended when it is longer than four
    // characters and does not end in ".mdb".
    static QString completeName(const QString &name);

    // The whole-file import: choose, confirm the supplier's label, copy.
    // true when records were added.
    bool FastImport();

    // The batch import's browse: several files, each checked and its label
    // read. nullopt when cancelled or when a file failed (the user was told).
    struct Chosen {
        QStringList labels;
        QStringList paths;
    };
    std::optional<Chosen> chooseFiles();
    // Imports the files one after another, each in its own transaction, and
    // writes the batch form of the conflict report. `percent` follows the
    // files done. A file that cannot be opened, or a failure that is not the
    // records', ends the batch; `outcome` then holds the files done before.
    void importFiles(const QStringList &paths, BatchOutcome &outcome, const std::function<void(int)> &percent = {});
    // The batch import's "导  入": importFiles and its closing message.
    BatchOutcome MultiImport(const QStringList &paths, const std::function<void(int)> &percent = {});

    // Copies every record of `source` into dt_data in one transaction. When
    // the records are refused, the clashing ones are gathered in the work
    // table dt_data_dt_data and listed. Any other failure of the database
    // raises FileError naming the source file, with the engine's text.
    FileOutcome importSource(ImportSource &source);
    // refusal() and importSource() at once: the pass over the file's records
    // runs on a second thread while they are copied, and what it refuses is
    // undone before the commit (FileOutcome::refusal). For the batch and the
    // command line, which ask nothing in between. `meanwhile` runs on this
    // thread once the records are copied, while the pass may still be
    // running; it must not throw.
    FileOutcome importChecked(ImportSource &source, const std::function<void()> &meanwhile = {});
    // Why the file cannot be imported at all: its tables, its codes, a value
    // no entry box can produce.
    std::optional<QString> refusal(ImportSource &source);

private:
    // copyRecords, with any failure of the database raised as FileError
    // naming the source file.
    FileOutcome copyNamingFile(ImportSource &source, std::future<std::optional<QString>> *pending,
                               const std::function<void()> &meanwhile = {});
    // `pending`: the pass over the records, still running, when there is one.
    FileOutcome copyRecords(ImportSource &source, std::future<std::optional<QString>> *pending = nullptr,
                            const std::function<void()> &meanwhile = {});
    // dt_data's columns in the working file, read by the first file.
    const QStringList &workingColumns();
    // The editor's limits for the source's columns, kept for the next file.
    void prepareLimits(ImportSource &source);
    void writeReport(const QByteArray &bytes);
    // For a file or batch whose clashes were settled: the counts and the
    // change report, written and shown; empty when nothing clashed.
    QString settledNote(qint64 added, qint64 replaced, qint64 kept, const QList<ChangeReport::Block> &changes);

    Session &m_session;
    QString m_folder;
    Interaction &m_ui;
    ClashChooser *m_chooser = nullptr;
    std::unique_ptr<ImportValueCheck> m_limits; // for the columns m_limitColumns
    QStringList m_limitColumns;
    QStringList m_workingColumns;           // dt_data's, read once for a batch
    QStringList m_workingCanonical;         // the same as a seal orders them, for the schema checks
    std::unique_ptr<WorkerThread> m_passes; // where importChecked's passes run
};

} // namespace tq::exchange
