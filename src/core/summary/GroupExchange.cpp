/*
 * Moves group tables between the databases and a user-chosen .mdb file. ExportGroups copies named
 * tables from a source database into the file. ImportGroups replaces the rows of the open
 * database's tables with the file's rows. Both ask for the file through m_ui in m_folder, attach
 * the other file to one connection, and do all the copying inside one transaction with a progress
 * bar. Table and column names are matched without regard to case and are quoted before they enter
 * SQL.
 */
#include "summary/GroupExchange.h"

#include "app/AppPaths.h"
#include "app/Settings.h"
#include "common/Error.h"
#include "common/Interaction.h"
#include "common/ProgressScope.h"
#include "db/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace tq::summary {

namespace {

const QString kFilter = QStringLiteral("Access文件(*.mdb)");

// Quoting doubles inner double quotes, so ab"c becomes "ab""c".
QString quoted(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// The name a table has in schema `alias` ("main" or an attached file),
// compared without case; empty when there is none.
QString tableIn(db::Database &db, const QString &alias, const QString &table)
{
    return db
        .scalar(QStringLiteral("select name from ") + quoted(alias) +
                    QStringLiteral(".sqlite_master where type='table' and lower(name)=lower(?)"),
                {table})
        .toString();
}

QStringList columnsOf(db::Database &db, const QString &alias, const QString &table)
{
    QStringList names;
    db::Statement st = db.prepare(QStringLiteral("select name from pragma_table_info(?, ?)"));
    st.bind(1, table);
    st.bind(2, alias);
    while (st.step())
        names << st.textValue(0);
    return names;
}

bool sameFile(const QString &a, const QString &b)
{
    // canonicalFilePath is empty for a file that does not exist, so a target not yet created never
    // counts as the same file.
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

QString GroupExchange::exchangeFolder(const Settings &settings)
{
    // An empty setting falls back to the documents folder.
    const QString chosen = settings.get(SettingKeys::StatAnnals);
    return chosen.isEmpty() ? AppPaths::documentsDir() : chosen;
}

QString GroupExchange::applyFileNameRule(const QString &chosen)
{
    const QString name = chosen.trimmed();
    // Names of four characters or fewer, and names already ending in lowercase ".mdb", come back
    // unchanged. So "groups" becomes "groups.mdb", an empty (cancelled) name stays empty, and
    // "a.MDB" becomes "a.MDB.mdb" because the check is case-sensitive.
    if (name.size() > 4 && !name.endsWith(QLatin1String(".mdb"), Qt::CaseSensitive))
        return name + QStringLiteral(".mdb");
    return name;
}

void GroupExchange::ExportGroups(const QString &sourcePath, const QStringList &tables)
{
    // The source must open before anything is asked.
    db::Database source = db::Database::open(sourcePath);
    QStringList sourceTables;
    QStringList definitions;
    // Each requested table must exist in the source. Its CREATE statement is read now, because the
    // source is closed before the target is written.
    for (const QString &t : tables) {
        const QString name = tableIn(source, QStringLiteral("main"), t);
        if (name.isEmpty())
            throw Error(QStringLiteral("数据库%1中没有数据表%2").arg(QDir::toNativeSeparators(sourcePath), t));
        sourceTables << name;
        definitions << source
                           .scalar(QStringLiteral("select sql from sqlite_master where type='table' and name=?"),
                                   {name})
                           .toString();
    }
    // Closed before the dialog; the source is attached again later under grp_source.
    source.close();

    // Made first so that the save dialog can open in it.
    if (!m_folder.isEmpty() && !QDir(m_folder).exists())
        QDir().mkpath(m_folder);
    const QString target = applyFileNameRule(m_ui.saveFileName(QStringLiteral("导出文件存放为"), kFilter, m_folder));
    // A cancelled dialog gives an empty name, and nothing is written.
    if (target.isEmpty())
        return;

    if (sameFile(target, sourcePath))
        throw Error(QStringLiteral("不能把分组导出到数据库文件本身：%1").arg(QDir::toNativeSeparators(target)));
    AppPaths::checkMayReplace(target, {});

    // A new file is built under a temporary name beside the target and put
    // in place when complete; an existing one is changed in one transaction.
    const bool fresh = !QFileInfo::exists(target);
    QString workPath = target;
    if (fresh) {
        // The temporary file only yields a unique name in the target's folder and shows that a
        // file can be made there. It is removed at once, and an empty database is created under
        // that name.
        QTemporaryFile probe(QFileInfo(target).absoluteDir().filePath(QStringLiteral(".groups-XXXXXX.tmp")));
        if (!probe.open())
            throw FileError(QStringLiteral("无法在文件夹“%1”中建立文件：%2")
                                .arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath()), probe.errorString()));
        workPath = probe.fileName();
        probe.close();
        probe.remove();
        db::Database::createEmpty(workPath);
    }
    try {
        db::Database out = db::Database::open(workPath);
        {
            ProgressScope progress(m_ui.progress(), int(tables.size()));
            // Declared before the transaction, so when the block ends the transaction object is
            // destroyed before the source is detached.
            db::Attachment src(out, sourcePath, QStringLiteral("grp_source"));
            db::Transaction t(out);
            for (int i = 0; i < tables.size(); ++i) {
                // A table of that name already in the target is dropped first, and an error from
                // the drop is ignored.
                const QString existing = tableIn(out, QStringLiteral("main"), tables[i]);
                if (!existing.isEmpty()) {
                    try {
                        out.exec(QStringLiteral("drop table main.") + quoted(existing));
                    } catch (const Error &) {
                    }
                }
                // Recreated from the source's own definition, so the columns line up with the
                // source's for the "select *" copy.
                out.execScript(definitions[i]);
                out.exec(QStringLiteral("insert into main.") + quoted(sourceTables[i]) +
                         QStringLiteral(" select * from grp_source.") + quoted(sourceTables[i]));
                progress.advance();
                m_ui.processEvents();
            }
            t.commit();
        }
        out.close();
        // Only a new file is renamed into place. QFile::rename does not overwrite, so it fails if
        // a file of that name appeared in the meantime.
        if (fresh && !QFile::rename(workPath, target))
            throw FileError(QStringLiteral("无法建立文件“%1”").arg(QDir::toNativeSeparators(target)));
    } catch (...) {
        // A half-built temporary file is removed on any failure before the error goes on.
        if (fresh)
            QFile::remove(workPath);
        throw;
    }
    // The groupings always come from the default database, whichever one is
    // open: the user who built groupings elsewhere must not be misled.
    m_ui.message(QStringLiteral("数据已经被正确导出到：'") + QDir::toNativeSeparators(target) +
                 QStringLiteral("'！\n导出的是默认数据库中的分组：'") + QDir::toNativeSeparators(sourcePath) +
                 QStringLiteral("'"));
}

bool GroupExchange::ImportGroups(db::Database &db, const QStringList &tables)
{
    // The same name rule applies here, so a typed "groups" looks for groups.mdb.
    const QString path = applyFileNameRule(m_ui.openFileName(QStringLiteral("选择导入文件"), kFilter, m_folder));
    if (path.isEmpty())
        return false;
    if (!QFileInfo(path).isFile()) {
        m_ui.message(QStringLiteral("您选择的文件并不存在，请选择其它文件。"));
        return false;
    }
    // Attaching the open database to itself is refused.
    if (sameFile(path, db.path()))
        throw Error(QStringLiteral("所选文件就是当前打开的数据库：%1").arg(QDir::toNativeSeparators(path)));
    // A file received from elsewhere: its tables are looked at on a guarded
    // connection of their own before any row is read; a view or virtual
    // table under a group table's name could run without end.
    {
        db::Database probe = db::Database::openUntrusted(path);
        probe.requirePlainTables(tables);
    }
    const QString alias = QStringLiteral("grp_import");
    {
        db::Attachment file(db, path, alias);
        ProgressScope progress(m_ui.progress(), int(tables.size()));
        db::Transaction t(db);
        for (const QString &table : tables) {
            // A table missing from the file is reported, and the remaining tables are still
            // imported.
            const QString theirs = tableIn(db, alias, table);
            if (theirs.isEmpty()) {
                m_ui.message(QStringLiteral("您选择的文件中不存在名字为\"") + table + QStringLiteral("\"的数据表"));
                continue;
            }
            const QString ours = tableIn(db, QStringLiteral("main"), table);
            if (ours.isEmpty())
                throw Error(QStringLiteral("当前数据库中没有数据表%1").arg(table));
            // Columns are matched by name, so that a file whose columns
            // stand in another order still lands in the right ones.
            QStringList common;
            const QStringList theirColumns = columnsOf(db, alias, theirs);
            for (const QString &c : columnsOf(db, QStringLiteral("main"), ours))
                for (const QString &o : theirColumns)
                    if (c.compare(o, Qt::CaseInsensitive) == 0) {
                        common << quoted(c);
                        break;
                    }
            // Rows are deleted even when no column is shared, so such a table ends up empty.
            db.exec(QStringLiteral("delete from main.") + quoted(ours));
            if (!common.isEmpty())
                db.exec(QStringLiteral("insert into main.") + quoted(ours) + QStringLiteral(" (") + common.join(u',') +
                        QStringLiteral(") select ") + common.join(u',') + QStringLiteral(" from ") + quoted(alias) +
                        QLatin1Char('.') + quoted(theirs));
            progress.advance();
            m_ui.processEvents();
        }
        // All tables are replaced under this one transaction.
        t.commit();
    }
    m_ui.message(QStringLiteral("数据分组导入操作完成！"));
    return true;
}

} // namespace tq::summary
