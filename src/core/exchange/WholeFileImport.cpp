#include "exchange/WholeFileImport.h"

#include "app/CommandRunner.h"
#include "app/Session.h"
#include "common/AtomicFile.h"
#include "common/Error.h"
#include "common/Gbk.h"
#include "common/Interaction.h"
#include "common/WorkerThread.h"
#include "db/Database.h"
#include "exchange/ChangeReport.h"
#include "exchange/CopyColumns.h"
#include "exchange/ImportLog.h"
#include "exchange/ImportSource.h"
#include "exchange/ImportValueCheck.h"
#include "exchange/RecordReplace.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

namespace tq::exchange {

namespace {

const QString WorkTable = QStringLiteral("dt_data_dt_data");
const QString SourceAlias = QStringLiteral("src");
const QString Dashes = QString(80, QLatin1Char('-'));

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QStringList conflictLines(const QList<WholeFileImport::Conflict> &conflicts)
{
    QStringList lines;
    lines.reserve(conflicts.size());
    for (const WholeFileImport::Conflict &c : conflicts)
        lines << QStringLiteral("(") + c.code.toString() + QStringLiteral(",") + c.name + QStringLiteral(")");
    return lines;
}

} // namespace

QString WholeFileImport::BatchOutcome::stopSummary() const
{
    QStringList lines;
    const auto list = [&](const QString &caption, const QStringList &files) {
        if (files.isEmpty())
            return;
        lines << caption;
        for (const QString &f : files)
            lines << QStringLiteral("    ") + shown(f);
    };
    list(QStringLiteral("已经导入的文件："), imported);
    list(QStringLiteral("出错的文件："), stoppedAt.isEmpty() ? QStringList() : QStringList{stoppedAt});
    list(QStringLiteral("没有导入的文件："), untried);
    return lines.join(QLatin1Char('\n'));
}

QString WholeFileImport::unsealedNote()
{
    return QStringLiteral("\n（该文件由旧版本导出，没有校验值，无法确认传送中没有损坏。）");
}

QString WholeFileImport::markedNote(qint64 markedFailed)
{
    if (markedFailed == 0)
        return {};
    return QStringLiteral("\n其中 %1 个标为已通过审核的记录没有通过本程序的逻辑检查，已标为未通过。").arg(markedFailed);
}

QString WholeFileImport::settledNote(qint64 added, qint64 replaced, qint64 kept,
                                     const QList<ChangeReport::Block> &changes)
{
    if (replaced == 0 && kept == 0)
        return {};
    // The report of what changed is shown beside the message.
    return ChangeReport::note(added, replaced, kept,
                              ChangeReport::writeAndShow(m_session.db(), changes, m_folder, m_ui));
}

WholeFileImport::WholeFileImport(Session &session, QString reportFolder, Interaction &ui)
    : m_session(session), m_folder(std::move(reportFolder)), m_ui(ui)
{
}

WholeFileImport::~WholeFileImport() = default;

QString WholeFileImport::conflictReportPath() const
{
    return QDir(m_folder).filePath(QStringLiteral("数据导入编号冲突.txt"));
}

QString WholeFileImport::failureMessage(const QString &reportPath)
{
    // Plain line breaks: a CR after the LF shows as an empty line.
    return QStringLiteral("导入过程中发生错误，准备导入的数据可能与现有的\n数据有重复的内容，详细的内容请参见文件：\n\n"
                          "            ") +
           shown(reportPath) + QStringLiteral("。");
}

QString WholeFileImport::completeName(const QString &name)
{
    if (name.size() > 4 && !name.endsWith(QLatin1String(".mdb")))
        return name + QStringLiteral(".mdb");
    return name;
}

void WholeFileImport::prepareLimits(ImportSource &source)
{
    // Made once for a batch whose files have the same columns (reading the
    // catalogue is most of the cost of a small file).
    const QStringList &columns = source.canonicalColumns();
    if (!m_limits || m_limitColumns != columns) {
        m_limits = std::make_unique<ImportValueCheck>(m_session.db(), columns);
        m_limitColumns = columns;
    }
    source.useLimits(m_limits.get());
}

std::optional<QString> WholeFileImport::refusal(ImportSource &source)
{
    prepareLimits(source);
    return source.wholeFileRefusal(m_session.db());
}

const QStringList &WholeFileImport::workingColumns()
{
    if (m_workingColumns.isEmpty())
        m_workingColumns = m_session.db().columnNames(ImportSource::table());
    return m_workingColumns;
}

WholeFileImport::FileOutcome WholeFileImport::importChecked(ImportSource &source,
                                                            const std::function<void()> &meanwhile)
{
    FileOutcome outcome;
    if (m_workingCanonical.isEmpty())
        m_workingCanonical = ImportSource::canonical(workingColumns());
    if (auto why = source.schemaRefusal(m_session.db(), m_workingCanonical)) {
        outcome.refusal = why;
        return outcome;
    }
    prepareLimits(source);
    // The pass reads the private copy on its own connection; the working
    // connection is not touched by it (the limits are made already).
    db::Database *working = &m_session.db();
    if (!m_passes)
        m_passes = std::make_unique<WorkerThread>();
    std::future<std::optional<QString>> pending = m_passes->run<std::optional<QString>>(
        [&source, working]() -> std::optional<QString> { return source.scan(*working); });
    // The pass reads `source`: it ends before anything else does, whatever
    // becomes of the copy.
    struct Waiting {
        std::future<std::optional<QString>> &pass;
        ~Waiting()
        {
            if (pass.valid())
                pass.wait();
        }
    } waiting{pending};
    return copyNamingFile(source, &pending, meanwhile);
}

WholeFileImport::FileOutcome WholeFileImport::importSource(ImportSource &source)
{
    return copyNamingFile(source, nullptr);
}

WholeFileImport::FileOutcome WholeFileImport::copyNamingFile(ImportSource &source,
                                                             std::future<std::optional<QString>> *pending,
                                                             const std::function<void()> &meanwhile)
{
    try {
        return copyRecords(source, pending, meanwhile);
    } catch (const db::DatabaseBusyError &) {
        throw; // it names the working database, which the user must free
    } catch (const db::DbError &e) {
        // A full disk or a read-only working file: the engine's words alone
        // would not say which import failed.
        throw ImportSource::failure(source.path(), e.text());
    }
}

WholeFileImport::FileOutcome WholeFileImport::copyRecords(ImportSource &source,
                                                          std::future<std::optional<QString>> *pending,
                                                          const std::function<void()> &meanwhile)
{
    db::Database &db = m_session.db();
    const QString &t = ImportSource::table();
    const QString columns = CopyColumns::list(workingColumns());
    const QString from = QStringLiteral(" FROM ") + SourceAlias + QStringLiteral(".") + CopyColumns::quoted(t);
    const QString select = QStringLiteral(" SELECT ") + columns + from;
    FileOutcome outcome;
    if (!pending && !source.isScanned())
        source.scan(db);
    // Whatever happens to the copy, the pass is waited for before anything
    // of it is kept; what it refuses is the file's own fault and comes first.
    bool idled = false;
    const auto scanRefusal = [&]() -> std::optional<QString> {
        if (!pending || !pending->valid())
            return std::nullopt;
        if (meanwhile && !std::exchange(idled, true))
            meanwhile();
        return pending->get();
    };
    // Read-only: the import's transaction then locks and syncs only the
    // working file, not the copy it reads.
    db::Attachment attached(db, source.copyPath(), SourceAlias, db::Attachment::Mode::ReadOnly);
    try {
        db::Transaction tx(db);
        // With the pass done, records the file marks as checked that fail
        // here come in as failing; with the pass still running they are
        // marked after it.
        const QString arriving =
            pending ? select
                    : QStringLiteral(" SELECT ") + source.arrivingValues(db, workingColumns()).join(u',') + from;
        outcome.rows = db.exec(QStringLiteral("INSERT INTO main.") + CopyColumns::quoted(t) + QStringLiteral(" (") +
                               columns + QStringLiteral(")") + arriving);
        if (auto why = scanRefusal()) {
            outcome.rows = 0;
            outcome.refusal = why;
            return outcome; // the transaction is rolled back
        }
        // A trigger may drop rows without a word (RAISE(IGNORE)): the file
        // lands whole or not at all.
        if (source.rowCount() != outcome.rows)
            throw source.shortfall(outcome.rows);
        outcome.markedFailed = pending ? source.markFailingChecked(db) : source.failingChecked().size();
        ImportLog::add(db, ImportLog::entryFor(source, ImportLog::imported(), outcome.rows));
        tx.commit();
        outcome.imported = true;
        return outcome;
    } catch (const db::ConstraintError &e) {
        // The records are refused, most often for a code already taken. A
        // full disk, a busy or damaged file is nothing the records did: it
        // goes on to the command with the engine's text.
        outcome.error = e.text();
    }
    if (auto why = scanRefusal()) {
        outcome.error.clear();
        outcome.refusal = why;
        return outcome;
    }
    if (m_chooser && RecordReplace::settle(db, source, SourceAlias, workingColumns(), *m_chooser, outcome))
        return outcome;

    // A single clashing code makes the whole copy fail. Gather the source's
    // records in the work table and keep those whose codes are taken.
    const QString work = QStringLiteral("main.") + CopyColumns::quoted(WorkTable);
    {
        db::Transaction tx(db);
        db.exec(QStringLiteral("DELETE FROM ") + work);
        db.exec(QStringLiteral("INSERT INTO ") + work + QStringLiteral(" (") + columns + QStringLiteral(")") + select);
        db.exec(QStringLiteral("DELETE FROM ") + work + QStringLiteral(" WHERE c901 NOT IN (SELECT c901 FROM main.") +
                CopyColumns::quoted(t) + QStringLiteral(")"));
        tx.commit();
    }
    db::Statement st = db.prepare(QStringLiteral("SELECT c901, c902 FROM ") + work + QStringLiteral(" ORDER BY c901"));
    while (st.step())
        outcome.conflicts.append({st.value(0), st.textValue(1)});
    return outcome;
}

void WholeFileImport::writeReport(const QByteArray &bytes)
{
    const QString path = conflictReportPath();
    AtomicFile::writeFile(path, bytes, QStringLiteral("导入冲突报告"));
}

bool WholeFileImport::FastImport()
{
    QString file = ImportSource::choose(m_ui);
    if (file.isEmpty())
        return false;
    file = completeName(file);
    if (QFileInfo(file).exists() && !QFileInfo(file).isFile()) {
        m_ui.message(QStringLiteral("您选择的不是普通文件（文件夹、管道或设备），请选择其它文件。"));
        return false;
    }
    if (!QFileInfo(file).isFile()) {
        m_ui.message(QStringLiteral("您选择的文件并不存在，请选择其它文件。"));
        return false;
    }
    ImportSource source(file, true);
    if (const auto why = refusal(source)) {
        ImportLog::addRefused(m_session.db(), source, ImportLog::notImported(), *why);
        m_ui.message(*why);
        return false;
    }
    const QString label = source.label();
    if (!m_ui.confirmWarning(QStringLiteral("确认准备导入标记声明为【") + label + QStringLiteral("】的数据么？")))
        return false;

    const FileOutcome outcome = importSource(source);
    if (outcome.imported) {
        m_ui.message(QStringLiteral("数据已经被正确地从'") + shown(file) + QStringLiteral("'导入！") +
                     markedNote(outcome.markedFailed) + (source.isSealed() ? QString() : unsealedNote()) +
                     settledNote(outcome.rows, outcome.replaced, outcome.kept, {{file, outcome.changes}}));
        return true;
    }
    const QString report = conflictReportPath();
    if (outcome.conflicts.isEmpty()) {
        // Refused for another cause than a clash: there is no report to read.
        ImportLog::addRefused(m_session.db(), source, ImportLog::notImported(), outcome.error);
        m_ui.message(ImportSource::failureSentence(file) + QLatin1Char('\n') + outcome.error);
        return false;
    }
    ImportLog::addRefused(m_session.db(), source, ImportLog::refusedForClashes(),
                          ImportLog::clashes(outcome.conflicts.size()));
    QStringList lines{QStringLiteral("在准备导入的文件中，如下的记录与现有的记录发生编号冲突"), Dashes};
    lines << conflictLines(outcome.conflicts);
    // A report that cannot be written is told, and the user is then not
    // sent to read it.
    if (!runCommand(m_ui, [&] { writeReport(Gbk::lines(lines)); })) {
        m_ui.message(QStringLiteral("导入过程中发生错误，准备导入的数据与现有的数据有重复的编号，没有导入任何数据。"));
        return false;
    }
    m_ui.openInViewer(report);
    m_ui.message(failureMessage(report));
    return false;
}

std::optional<WholeFileImport::Chosen> WholeFileImport::chooseFiles()
{
    const QStringList files = ImportSource::chooseSeveral(m_ui);
    if (files.isEmpty())
        return std::nullopt;
    Chosen chosen;
    for (const QString &picked : files) {
        const QString file = completeName(picked.trimmed());
        if (!QFileInfo(file).isFile()) {
            m_ui.message(QStringLiteral("您选择的文件名为【") + shown(file) +
                         (QFileInfo(file).exists() ? QStringLiteral("】的文件不是普通文件，请选择其它文件。")
                                                   : QStringLiteral("】的文件并不存在，请选择其它文件。")));
            return std::nullopt;
        }
        // Browsing has one message for a file it cannot read, whatever the
        // reason, and the choice is made again.
        const auto cannotOpen = [&file](const QString &) {
            return QStringList{QStringLiteral("打开数据库文件【") + shown(file) +
                               QStringLiteral("】的时候发生错误，请选择其他文件。")};
        };
        if (!runCommand(
                m_ui,
                [&] {
                    ImportSource source(file, true);
                    chosen.labels << source.label();
                },
                cannotOpen))
            return std::nullopt;
        chosen.paths << file;
    }
    return chosen;
}

void WholeFileImport::importFiles(const QStringList &paths, BatchOutcome &outcome,
                                  const std::function<void(int)> &percent)
{
    outcome = BatchOutcome();
    outcome.report = conflictReportPath();
    QByteArray report;
    writeReport(report); // a report left from an earlier run must not pass for this one's
    if (paths.isEmpty())
        return;
    const int step = 100 / int(paths.size());
    int done = 0;
    // The next file is opened (copied, its tables and columns read) while
    // this one's records are still being checked on the second thread,
    // which takes longer than their copy. What goes wrong in opening it is
    // told when its turn comes, as if it had been opened then.
    struct Opened {
        std::unique_ptr<ImportSource> source;
        std::exception_ptr failure;
    };
    std::optional<Opened> ahead;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString &path = paths.at(i);
        // A file that ends the batch: the ones after it were not tried.
        outcome.stoppedAt = path;
        outcome.untried = paths.mid(i + 1);
        std::unique_ptr<ImportSource> opened;
        if (ahead) {
            Opened next = std::move(*ahead);
            ahead.reset();
            if (next.failure)
                std::rethrow_exception(next.failure);
            opened = std::move(next.source);
        } else {
            opened = std::make_unique<ImportSource>(path, true);
        }
        ImportSource &source = *opened;
        const auto openNext = [&] {
            if (i + 1 >= paths.size())
                return;
            ahead.emplace();
            try {
                ahead->source = std::make_unique<ImportSource>(paths.at(i + 1), true);
                ahead->source->canonicalColumns();
            } catch (...) {
                ahead->failure = std::current_exception();
            }
        };
        const FileOutcome one = importChecked(source, openNext);
        if (const auto &why = one.refusal) {
            ImportLog::addRefused(m_session.db(), source, ImportLog::notImported(), *why);
            m_ui.message(*why);
            outcome.refused << path;
        } else {
            if (one.imported) {
                outcome.imported << path;
                if (!source.isSealed())
                    outcome.unsealed << path;
                outcome.records += one.rows;
                outcome.markedFailed += one.markedFailed;
                outcome.replaced += one.replaced;
                outcome.kept += one.kept;
                if (!one.changes.isEmpty())
                    outcome.changes.append({path, one.changes});
            } else {
                if (one.conflicts.isEmpty()) {
                    // Not a clash: the report lists clashes only.
                    ImportLog::addRefused(m_session.db(), source, ImportLog::notImported(), one.error);
                    outcome.failed << path;
                    outcome.failures << one.error;
                } else {
                    ImportLog::addRefused(m_session.db(), source, ImportLog::refusedForClashes(),
                                          ImportLog::clashes(one.conflicts.size()));
                    outcome.conflicting << path;
                    QStringList lines{QStringLiteral("在准备导入的名为【") + shown(path) +
                                          QStringLiteral("】的文件中，如下的记录与现有的记录发生编号冲突"),
                                      Dashes};
                    lines << conflictLines(one.conflicts) << QString() << QString();
                    report += Gbk::lines(lines);
                    writeReport(report);
                }
            }
        }
        done += step;
        if (percent)
            percent(done);
        m_ui.processEvents();
    }
    outcome.stoppedAt.clear();
    outcome.untried.clear();
}

WholeFileImport::BatchOutcome WholeFileImport::MultiImport(const QStringList &paths,
                                                           const std::function<void(int)> &percent)
{
    BatchOutcome outcome;
    try {
        importFiles(paths, outcome, percent);
    } catch (const Error &e) {
        // The error itself is told by whoever runs the command; the batch
        // says which files it got through and which it never tried.
        if (outcome.imported.isEmpty() && outcome.untried.isEmpty())
            throw;
        throw Error(e.text() + QStringLiteral("\n") + outcome.stopSummary());
    }
    // Files of the batch that replaced records did so whatever became of the
    // others: their change report is written and told in any case.
    const QString settled = settledNote(outcome.records, outcome.replaced, outcome.kept, outcome.changes);
    if (outcome.reportHasBlocks()) {
        m_ui.openInViewer(outcome.report);
        m_ui.message(failureMessage(outcome.report) + settled);
    } else if (!outcome.failed.isEmpty()) {
        QStringList lines;
        for (qsizetype i = 0; i < outcome.failed.size(); ++i)
            lines << shown(outcome.failed.at(i)) + QStringLiteral("：") + outcome.failures.value(i);
        m_ui.message(QStringLiteral("以下文件没有被导入：\n") + lines.join(QLatin1Char('\n')) + settled);
    } else if (!outcome.refused.isEmpty()) {
        // Those files were named one by one as they were refused; success
        // must not be claimed for them.
        QStringList names;
        for (const QString &p : outcome.refused)
            names << shown(p);
        m_ui.message(QStringLiteral("以下文件没有被导入：\n") + names.join(QLatin1Char('\n')) + settled);
    } else {
        if (percent)
            percent(100);
        m_ui.message(QStringLiteral("数据已经被正确地导入!") + markedNote(outcome.markedFailed) + settled);
    }
    return outcome;
}

} // namespace tq::exchange
