#include "exchange/RecordByRecordImport.h"

#include "app/Session.h"
#include "common/Interaction.h"
#include "common/ProgressScope.h"
#include "db/Database.h"
#include "exchange/CopyColumns.h"
#include "exchange/ImportLog.h"
#include "exchange/ImportSource.h"
#include "exchange/ImportValueCheck.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace tq::exchange {

namespace {

// How a column's values are carried over, after its declared type: numbers
// read as 0 and dates and times as nothing when they are empty; everything
// else is taken as text.
enum class Kind { Number, Date, Text };

Kind kindOf(const QString &declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME")))
        return Kind::Date;
    for (const char *n : {"INT", "REAL", "FLOA", "DOUB", "NUM", "DEC", "BOOL", "BIT", "COUNTER", "CURRENCY"})
        if (t.contains(QLatin1String(n)))
            return Kind::Number;
    return Kind::Text;
}

QVariant carried(Kind kind, const db::Statement &row, int column)
{
    const bool empty =
        row.isNull(column) || (row.columnType(column) == SQLITE_TEXT && row.textValue(column).trimmed().isEmpty());
    switch (kind) {
    case Kind::Number:
        return empty ? QVariant(qint64(0)) : row.value(column);
    case Kind::Date:
        return empty ? QVariant() : row.value(column);
    case Kind::Text:
        return row.isNull(column) ? QVariant(QString()) : row.value(column);
    }
    return row.value(column);
}

} // namespace

RecordByRecordImport::RecordByRecordImport(Session &session, Interaction &ui) : m_session(session), m_ui(ui)
{
}

bool RecordByRecordImport::ImportRecords(bool skipFailures)
{
    const QString file = ImportSource::choose(m_ui);
    if (file.isEmpty())
        return false;
    if (!QFileInfo(file).isFile()) {
        m_ui.message(QStringLiteral("您选择的文件并不存在，请选择其它文件。"));
        return false;
    }
    ImportSource source(file, false);
    db::Database &db = m_session.db();
    // The source may have fewer columns than ours (the others take their
    // defaults), but none that dt_data does not have.
    if (const auto why = source.refusal(db, false)) {
        ImportLog::addRefused(db, source, ImportLog::notImported(), *why);
        m_ui.message(*why);
        return false;
    }
    const QString &t = ImportSource::table();
    QStringList columns;
    QList<Kind> kinds;
    {
        db::Statement info = source.db().prepare(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"));
        info.bind(1, t);
        while (info.step()) {
            columns << info.textValue(0);
            kinds << kindOf(info.textValue(1));
        }
    }
    const qint64 total =
        source.db().scalar(QStringLiteral("SELECT count(*) FROM ") + CopyColumns::quoted(t)).toLongLong();
    if (total == 0) {
        m_ui.message(QStringLiteral("准备导入的数据表是空的。"));
        return false;
    }
    const int codeColumn = int(columns.indexOf(QStringLiteral("c901"), 0));
    const int nameColumn = int(columns.indexOf(QStringLiteral("c902"), 0));

    try {
        ProgressScope progress(m_ui.progress(), int(total), 0);
        db::Statement read = source.db().prepare(QStringLiteral("SELECT ") + CopyColumns::list(columns) +
                                                 QStringLiteral(" FROM ") + CopyColumns::quoted(t));
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        db::Statement insert =
            db.prepare(QStringLiteral("INSERT INTO ") + CopyColumns::quoted(t) + QStringLiteral(" (") +
                       CopyColumns::list(columns) + QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) +
                       QStringLiteral(")"));
        // A value no entry box can produce fails its record, as a row dt_data
        // refuses does.
        const ImportValueCheck limits(db, columns);
        qint64 added = 0, skipped = 0;
        QString abandoned; // the record that ended the run
        db::Transaction tx(db);
        QVariantList values;
        while (abandoned.isEmpty() && read.step()) {
            values.clear();
            for (int c = 0; c < columns.size(); ++c)
                values << carried(kinds.at(c), read, c);
            const QString problem = limits.problem(read);
            try {
                if (!problem.isEmpty())
                    throw db::ConstraintError(problem);
                insert.bindAll(values);
                insert.step();
                insert.reset();
                ++added;
            } catch (const db::ConstraintError &) {
                // Only a row that dt_data refuses is this row's fault; anything
                // else ends the run and undoes it with the engine's text.
                insert.reset();
                const QString code = codeColumn >= 0 ? read.textValue(codeColumn).trimmed() : QString();
                const QString name = nameColumn >= 0 ? read.textValue(nameColumn) : QString();
                QString text = QStringLiteral("请做好记录:因为编号为[") + code + QStringLiteral("]的单位 [") + name +
                               QStringLiteral("] 的数据出错。") + QStringLiteral("\n\r\n\r");
                if (!problem.isEmpty())
                    text += problem + QStringLiteral("。") + QStringLiteral("\n\r\n\r");
                db::Statement existing = db.prepare(QStringLiteral("select c902 from ") + CopyColumns::quoted(t) +
                                                    QStringLiteral(" where c901=?"));
                existing.bind(1, code);
                if (existing.step())
                    text += QStringLiteral("现在已经存在使用相同编号的单位：") + QStringLiteral("\n\r\n\r") +
                            QStringLiteral("    ") + existing.textValue(0) + QStringLiteral("\n\r") +
                            QStringLiteral("请核实。");
                text += skipFailures
                            ? QStringLiteral("\n\r\n\r") + QStringLiteral("该数据没有被导入。要继续处理下一条么？")
                            : QStringLiteral("\n\r\n\r") + QStringLiteral("所以没有导入任何数据。");
                const bool goOn = m_ui.confirmWarning(text);
                if (!skipFailures || !goOn) {
                    abandoned = QStringLiteral("编号为 %1 的记录出错，没有导入任何记录").arg(code);
                    break;
                }
                ++skipped;
            }
            progress.advance();
            m_ui.processEvents();
        }
        if (!abandoned.isEmpty()) {
            // The run's rows are undone first; the log then says why.
            db.rollback();
            ImportLog::addRefused(db, source, ImportLog::notImported(), abandoned);
            progress.progress().finish();
            return false;
        }
        ImportLog::Entry entry = ImportLog::entryFor(source, ImportLog::imported(), added);
        if (skipped > 0)
            entry.why = QStringLiteral("跳过了 %1 个出错的记录").arg(skipped);
        ImportLog::add(db, entry);
        tx.commit();
        progress.progress().finish();
        m_ui.message(QStringLiteral("导入操作已经完成。"));
        return true;
    } catch (const db::DatabaseBusyError &) {
        throw; // it names the working database, which the user must free
    } catch (const db::DbError &e) {
        // A full disk or a read-only working file ends the run, undone; the
        // engine's words alone would not say which import failed.
        throw ImportSource::failure(file, e.text());
    }
}

} // namespace tq::exchange
