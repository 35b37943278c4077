#pragma once

#include "exchange/RecordDifference.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace tq {
class Interaction;
}
namespace tq::automation {
class XlsxStreamWriter;
}
namespace tq::db {
class Database;
}

namespace tq::exchange {

// The workbook that tells what an import that replaced records changed: one
// row per changed field (code, name, table, field code, caption, old value,
// new value, file), written as a stream however many rows there are.
class ChangeReport {
public:
    struct Block {
        QString file; // where the new values came from
        QList<ChangedRecord> records;
    };

    // A new name in `folder`: `stem`, the date and time `at`, never that of
    // a file already there.
    static QString newPath(const QString &folder, const QDateTime &at = QDateTime::currentDateTime(),
                           const QString &stem = QStringLiteral("数据导入变更"));
    // Writes the report to `path` (under a temporary name until complete);
    // captions and tables from the field catalogue of `db`. Raises
    // tq::Error or tq::FileError. The number of rows written.
    static qint64 write(db::Database &db, const QList<Block> &blocks, const QString &path);

    // When `blocks` hold changed records: writes the report under a new name
    // in `folder` and opens it. Its path, or an empty text when nothing
    // changed.
    static QString writeAndShow(db::Database &db, const QList<Block> &blocks, const QString &folder, Interaction &ui);
    // The line a completion message adds for an import that settled
    // clashes: added, replaced and kept records and the change report.
    static QString note(qint64 added, qint64 replaced, qint64 kept, const QString &report);

    // Where a field is: the table it belongs to and its caption.
    struct Place {
        QString table;
        QString caption;
    };
    // Field code (lower case) -> its place, from the field catalogue of `db`;
    // a column the catalogue does not list has none.
    static QHash<QString, Place> places(db::Database &db);
    // The captions of the report's columns.
    static QStringList captions();
    // One changed field as row `row` of `w`, in the order of captions().
    static void addRow(automation::XlsxStreamWriter &w, int row, const ChangedRecord &record, const FieldChange &field,
                       const Place &place);
};

} // namespace tq::exchange
