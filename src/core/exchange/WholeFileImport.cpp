#include "exchange/WholeFileImport.h"

#include "app/CommandRunner.h"
#include "app/Session.h"
#include "common/Error.h"
#include "common/Gbk.h"
#include "common/Interaction.h"
#include "db/Database.h"
#include "exchange/CopyColumns.h"
#include "exchange/ImportSource.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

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

WholeFileImport::WholeFileImport(Session &session, QString reportFolder, Interaction &ui)
    : m_session(session), m_folder(std::move(reportFolder)), m_ui(ui)
{
}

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

WholeFileImport::FileOutcome WholeFileImport::importSource(ImportSource &source)
{
    try {
        return copyRecords(source);
    } catch (const db::DatabaseBusyError &) {
        throw; // it names the working database, which the user must free
    } catch (const db::DbError &e) {
        // A full disk or a read-only working file: the engine's words alone
        // would not say which import failed.
        throw ImportSource::failure(source.path(), e.text());
    }
}

WholeFileImport::FileOutcome WholeFileImport::copyRecords(ImportSource &source)
{
    db::Database &db = m_session.db();
    const QString &t = ImportSource::table();
    const QString columns = CopyColumns::list(db.columnNames(t));
    const QString select = QStringLiteral(" SELECT ") + columns + QStringLiteral(" FROM ") + SourceAlias +
                           QStringLiteral(".") + CopyColumns::quoted(t);
    FileOutcome outcome;
    db::Attachment attached(db, source.copyPath(), SourceAlias);
    try {
        db::Transaction tx(db);
        outcome.rows = db.exec(QStringLiteral("INSERT INTO main.") + CopyColumns::quoted(t) + QStringLiteral(" (") +
                               columns + QStringLiteral(")") + select);
        tx.commit();
        outcome.imported = true;
        return outcome;
    } catch (const db::ConstraintError &e) {
        // The records are refused, most often for a code already taken. A
        // full disk, a busy or damaged file is nothing the records did: it
        // goes on to the command with the engine's text.
        outcome.error = e.text();
    }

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
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw FileError(QStringLiteral("无法写入导入冲突报告 %1：%2").arg(shown(path), f.errorString()));
}

bool WholeFileImport::FastImport()
{
    QString file = ImportSource::choose(m_ui);
    if (file.isEmpty())
        return false;
    file = completeName(file);
    if (!QFileInfo(file).isFile()) {
        m_ui.message(QStringLiteral("您选择的文件并不存在，请选择其它文件。"));
        return false;
    }
    ImportSource source(file, true);
    if (const auto why = source.refusal(m_session.db(), true)) {
        m_ui.message(*why);
        return false;
    }
    const QString label = source.label();
    if (!m_ui.confirmWarning(QStringLiteral("确认准备导入标记声明为【") + label + QStringLiteral("】的数据么？")))
        return false;

    const FileOutcome outcome = importSource(source);
    if (outcome.imported) {
        m_ui.message(QStringLiteral("数据已经被正确地从'") + shown(file) + QStringLiteral("'导入！"));
        return true;
    }
    const QString report = conflictReportPath();
    if (outcome.conflicts.isEmpty()) {
        // Refused for another cause than a clash: there is no report to read.
        m_ui.message(ImportSource::failureSentence(file) + QLatin1Char('\n') + outcome.error);
        return false;
    }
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
                         QStringLiteral("】的文件并不存在，请选择其它文件。"));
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
    for (const QString &path : paths) {
        ImportSource source(path, true);
        if (const auto why = source.refusal(m_session.db(), true)) {
            m_ui.message(*why);
            outcome.refused << path;
        } else {
            const FileOutcome one = importSource(source);
            if (one.imported) {
                outcome.imported << path;
                outcome.records += one.rows;
            } else {
                if (!one.conflicts.isEmpty()) {
                    outcome.conflicting << path;
                } else {
                    outcome.failed << path;
                    outcome.failures << one.error;
                }
                QStringList lines;
                if (one.conflicts.isEmpty()) {
                    // Refused for another cause: the report says which.
                    lines << ImportSource::failureSentence(path) << one.error;
                } else {
                    lines << QStringLiteral("在准备导入的名为【") + shown(path) +
                                 QStringLiteral("】的文件中，如下的记录与现有的记录发生编号冲突")
                          << Dashes << conflictLines(one.conflicts);
                }
                lines << QString() << QString();
                report += Gbk::lines(lines);
                writeReport(report);
            }
        }
        done += step;
        if (percent)
            percent(done);
        m_ui.processEvents();
    }
}

WholeFileImport::BatchOutcome WholeFileImport::MultiImport(const QStringList &paths,
                                                           const std::function<void(int)> &percent)
{
    BatchOutcome outcome;
    importFiles(paths, outcome, percent);
    if (outcome.reportHasBlocks()) {
        m_ui.openInViewer(outcome.report);
        m_ui.message(failureMessage(outcome.report));
    } else if (!outcome.refused.isEmpty()) {
        // Those files were named one by one as they were refused; success
        // must not be claimed for them.
        QStringList names;
        for (const QString &p : outcome.refused)
            names << shown(p);
        m_ui.message(QStringLiteral("以下文件没有被导入：\n") + names.join(QLatin1Char('\n')));
    } else {
        if (percent)
            percent(100);
        m_ui.message(QStringLiteral("数据已经被正确地导入!"));
    }
    return outcome;
}

} // namespace tq::exchange
