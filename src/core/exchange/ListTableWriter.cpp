#include "exchange/ListTableWriter.h"

#include "common/AtomicFile.h"
#include "common/Error.h"
#include "db/Database.h"
#include "db/SqlText.h"
#include "exchange/ExportProgress.h"
#include "exchange/ExportRows.h"

#include <QDir>
#include <QFileInfo>

#include <optional>
#include <sqlite3.h>

namespace tq::exchange {

namespace {

const QString kAlias = QStringLiteral("listexport");

// The column of an exported table, with what its values become: a missing
// text is an empty text, a missing number 0, an empty or zero date null.
// (Numbers are not tested for empty texts as well: that doubles the time of
// a national list, and the number columns of the survey hold no texts.)
struct TableColumn {
    QString definition;
    QString value;
};

TableColumn tableColumn(const QString &name, const QString &declaredType)
{
    const QString q = db::quoteName(name);
    switch (fieldTypeOf(declaredType)) {
    case FieldType::Text:
        return {q + QStringLiteral(" TEXT"), QStringLiteral("coalesce(") + q + QStringLiteral(", '')")};
    case FieldType::Integer:
        return {q + QStringLiteral(" INTEGER"), QStringLiteral("coalesce(") + q + QStringLiteral(", 0)")};
    case FieldType::Float:
        return {q + QStringLiteral(" DOUBLE"), QStringLiteral("coalesce(") + q + QStringLiteral(", 0)")};
    case FieldType::Boolean:
        return {q + QStringLiteral(" BOOLEAN"), QStringLiteral("coalesce(") + q + QStringLiteral(", 0)")};
    case FieldType::DateTime:
        return {q + QStringLiteral(" DATE"), QStringLiteral("nullif(nullif(trim(") + q + QStringLiteral("), ''), 0)")};
    case FieldType::Other:
        break;
    }
    // An expression's value goes over as it is.
    return {q, q};
}

// Passes its argument on and counts the row it belongs to.
void countRow(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    try {
        static_cast<ExportProgress *>(sqlite3_user_data(ctx))->step();
    } catch (...) {
        // Nothing may be thrown through the engine, and progress is never
        // worth failing the export for.
    }
    if (argc == 1)
        sqlite3_result_value(ctx, argv[0]);
    else
        sqlite3_result_null(ctx);
}

// The function the filling statement wraps around the first value of each
// row (result columns are computed once a row written), for the progress
// window; removed again however the export ends.
class RowCounter {
public:
    RowCounter(db::Database &db, ExportProgress &progress) : m_db(db)
    {
        sqlite3_create_function_v2(m_db.handle(), "tq_list_export_row", 1, SQLITE_UTF8, &progress, &countRow, nullptr,
                                   nullptr, nullptr);
    }
    ~RowCounter()
    {
        sqlite3_create_function_v2(m_db.handle(), "tq_list_export_row", 1, SQLITE_UTF8, nullptr, nullptr, nullptr,
                                   nullptr, nullptr);
    }

private:
    db::Database &m_db;
};

} // namespace

void ListTableWriter::write(db::Database &db, const ListQuery &query, const QString &tableName, const QString &path,
                            Interaction &ui, QString *statement)
{
    const QFileInfo target(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (!target.absoluteDir().exists())
        throw FileError(QStringLiteral("无法保存文件“%1”：文件夹不存在").arg(shown));
    if (target.exists() && !target.isFile())
        throw FileError(QStringLiteral("“%1”不是一个文件").arg(shown));
    if (target.exists() && target.canonicalFilePath() == QFileInfo(db.path()).canonicalFilePath())
        throw Error(QStringLiteral("不能导出到正在使用的数据库文件“%1”").arg(shown));

    const ColumnShape shape = columnShape(db, query.sql);
    QStringList definitions, names, values;
    for (int c = 0; c < shape.names.size(); ++c) {
        const TableColumn col = tableColumn(shape.names.at(c), shape.types.at(c));
        definitions << col.definition;
        names << db::quoteName(shape.names.at(c));
        values << col.value;
    }
    if (!values.isEmpty())
        values[0] = QStringLiteral("tq_list_export_row(") + values[0] + u')';
    const QString table = kAlias + u'.' + db::quoteName(tableName);
    const QString create =
        QStringLiteral("CREATE TABLE ") + table + QStringLiteral("\n(") + definitions.join(QStringLiteral(", ")) + u')';
    // The rows go over in one statement, in the order of the query.
    const QString insert = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                           names.join(QStringLiteral(", ")) + QStringLiteral(")\nSELECT ") +
                           values.join(QStringLiteral(", ")) + QStringLiteral("\nFROM (") + query.sql + u')';
    const int total = StatementRows::countRows(db, query);

    // A new file is built under a temporary name beside its target and takes
    // the target's name only when it is complete and durable.
    std::optional<AtomicFile> fresh;
    if (!target.exists()) {
        fresh.emplace(path, QStringLiteral("数据库文件"));
        fresh->open(); // an empty file: the engine makes it a database
    }
    {
        db::Attachment attached(db, fresh ? fresh->temporaryPath() : path, kAlias);
        // Nobody sees a new file before it is complete, and one that fails is
        // thrown away: its journal can stay in memory (it holds next to
        // nothing for an empty file). A file that was there keeps its journal
        // on disk, so that a failure leaves it as it was.
        if (fresh)
            db.execScript(QStringLiteral("PRAGMA listexport.journal_mode=MEMORY; PRAGMA listexport.synchronous=OFF;"));
        ExportProgress progress(ui, total);
        RowCounter counter(db, progress);
        db::Transaction t(db);
        if (db.scalar(QStringLiteral("SELECT count(*) FROM ") + kAlias +
                          QStringLiteral(".sqlite_master WHERE type = 'table' AND lower(name) = lower(?)"),
                      {tableName})
                .toInt() > 0)
            db.exec(QStringLiteral("DROP TABLE ") + table);
        db.exec(create);
        if (statement)
            *statement = insert;
        db.exec(insert, query.params);
        t.commit();
    }
    if (fresh)
        fresh->commit();
}

} // namespace tq::exchange
