#pragma once

#include "app/CommandRunner.h"
#include "app/RecordList.h"
#include "exchange/ExportRows.h"
#include "exchange/ListWorkbookWriter.h"

#include <QList>
#include <QString>

namespace tq {
class Interaction;
}
namespace tq::db {
class Database;
}

namespace tq::exchange {

// Lists of survey records written to a new workbook or into a table of a
// database file: the shared operations of the list export, the query result
// list and the headless list command.
//
// Each operation refuses an empty list, asks for the file, writes it with the
// progress window and reports the outcome; it returns the file written, empty
// when nothing was. A failure raises tq::Error: the command runs the
// operation through runCommand with failureWording().
class ListExport {
public:
    explicit ListExport(Interaction &ui) : m_ui(ui) {}

    QString SaveQueryAsExcel(ExportRows &rows, const QString &title, const QList<ExportColumn> &columns);
    // `query` runs on `db`; its rows become the table `tableName` of a new or
    // existing database file, in one transaction.
    QString SaveQueryAsAccess(db::Database &db, const ListQuery &query, const QString &tableName);

    // How a failed export is told: errorMessage(text), then the statement
    // that was filling the table, when one had been built.
    FailureWording failureWording() const;

    // Every column of `rows`, captioned with its name.
    static QList<ExportColumn> allColumns(const ExportRows &rows);
    // `path` with `extension` appended unless it already ends in it (compared
    // with case); names no longer than the extension are left alone.
    static QString withExtension(const QString &path, const QString &extension);
    // title + "-" + today, as the save dialog proposes it.
    static QString proposedName(const QString &title, const QString &extension);

    static QString excelEmptyMessage() { return QStringLiteral("SaveQueryAsExcel出错:数据表为空，不能导出！"); }
    static QString accessEmptyMessage() { return QStringLiteral("SaveQueryAsAccess:：出错:数据表为空，不能导出！"); }
    // "运行中发生错误：" + text + ",请与系统管理员或软件发行者联系。"
    static QString errorMessage(const QString &text);

private:
    QString askFile(const QString &title, const QString &filter, const QString &extension);

    Interaction &m_ui;
    QString m_statement;
};

} // namespace tq::exchange
