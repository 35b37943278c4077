/*
 * Exports a list of rows to a file the user picks: an Excel workbook from rows already read, or an
 * Access table filled from a query on the database. Each export first refuses an empty list with a
 * message and no dialog. Then askFile proposes a dated name in the documents folder and vets the
 * chosen path, a writer fills the file, and the progress is finished before the success message.
 * SaveQueryAsAccess clears m_statement first, so the words failureWording builds carry only a
 * statement left during this export.
 */
#include "exchange/ListExport.h"

#include "app/AppPaths.h"
#include "common/Interaction.h"
#include "db/Database.h"
#include "exchange/ListTableWriter.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace tq::exchange {

QString ListExport::errorMessage(const QString &text)
{
    return QStringLiteral("运行中发生错误：") + text + QStringLiteral(",请与系统管理员或软件发行者联系。");
}

FailureWording ListExport::failureWording() const
{
    return [this](const QString &text) {
        QStringList messages{errorMessage(text)};
        // The statement that failed, for whoever looks into it.
        if (!m_statement.isEmpty())
            messages << m_statement;
        return messages;
    };
}

// Appends the extension only when the path is longer than it and does not already end with it,
// compared case-sensitively: "list" with ".xlsx" gives "list.xlsx", while "list.XLSX" gives
// "list.XLSX.xlsx".
QString ListExport::withExtension(const QString &path, const QString &extension)
{
    if (path.size() > extension.size() && !path.endsWith(extension, Qt::CaseSensitive))
        return path + extension;
    return path;
}

QString ListExport::proposedName(const QString &title, const QString &extension)
{
    // Cuts the title to 100 characters and turns slashes, backslashes and control characters into
    // underscores, so the proposed name cannot point into a folder: "a/b" becomes "a_b-" plus the
    // date and the extension.
    QString name = title.left(100);
    for (QChar &c : name) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20)
            c = u'_';
    }
    return name + u'-' + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + extension;
}

QList<ExportColumn> ListExport::allColumns(const ExportRows &rows)
{
    QList<ExportColumn> columns;
    for (int c = 0; c < rows.columnCount(); ++c)
        columns.append({rows.columnName(c), rows.columnName(c), true});
    return columns;
}

QString ListExport::askFile(const QString &name, const QString &filter, const QString &extension)
{
    const QString docs = AppPaths::documentsDir();
    // Creates the documents folder when it is missing, so the proposed path lies in a folder that
    // exists.
    QDir().mkpath(docs);
    const QString chosen =
        m_ui.saveFileName(QStringLiteral("导出文件存放为"), filter, QDir(docs).filePath(proposedName(name, extension)));
    // A cancelled or blank answer gives an empty path, which both exports take as stopping without
    // writing.
    if (chosen.trimmed().isEmpty())
        return {};
    const QString path = withExtension(chosen, extension);
    // The shipped files (report template, workbook templates, default
    // database) are never a place for a list.
    AppPaths::checkMayReplace(path, {});
    // The dialog asked about the name typed; a file under the name with the
    // extension added has not been asked about yet.
    if (path != chosen && QFileInfo::exists(path) &&
        !m_ui.confirm(QStringLiteral("文件“%1”已经存在，要替换它吗？").arg(QDir::toNativeSeparators(path))))
        return {};
    return path;
}

QString ListExport::SaveQueryAsExcel(ExportRows &rows, const QString &title, const QList<ExportColumn> &columns)
{
    if (rows.rowCount() == 0) {
        m_ui.message(excelEmptyMessage());
        return {};
    }
    const QString path = askFile(title, QStringLiteral("Excel 文件(*.xlsx)"), QStringLiteral(".xlsx"));
    if (path.isEmpty())
        return {};
    ListWorkbookWriter::write(rows, title, columns, path, m_ui);
    // The progress is finished before the message, so it is closed by the time the user reads the
    // result.
    m_ui.progress().finish();
    m_ui.message(QStringLiteral("Excel文件已经正确导出到：'") + QDir::toNativeSeparators(path));
    return path;
}

QString ListExport::SaveQueryAsAccess(db::Database &db, const ListQuery &query, const QString &tableName)
{
    m_statement.clear();
    if (StatementRows::countRows(db, query) == 0) {
        m_ui.message(accessEmptyMessage());
        return {};
    }
    const QString path = askFile(tableName, QStringLiteral("Access文件(*.mdb)"), QStringLiteral(".mdb"));
    if (path.isEmpty())
        return {};
    // Checks the path again, now also against the path of the database the rows come from.
    AppPaths::checkMayReplace(path, {db.path()});
    ListTableWriter::write(db, query, tableName, path, m_ui, &m_statement);
    m_ui.progress().finish();
    m_ui.message(QStringLiteral("Access文件已经正确导出到：'") + QDir::toNativeSeparators(path) +
                 QStringLiteral("'！"));
    return path;
}

} // namespace tq::exchange
