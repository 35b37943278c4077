/*
 * Writes the import change report as a streamed xlsx sheet and builds the line a completion
 * message adds about it. writeAndShow does nothing when no block holds records. Otherwise it picks
 * a fresh name with newPath, writes through write and opens the file through Interaction. write
 * looks up each field's table and caption with places, writes a bold heading row and then one row
 * per changed field, in block, record and field order, with the source file in column 8.
 */
#include "exchange/ChangeReport.h"

#include "automation/XlsxStreamWriter.h"
#include "common/Interaction.h"
#include "db/Database.h"
#include "db/FieldCatalogue.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace tq::exchange {

namespace {

void addValue(automation::XlsxStreamWriter &w, int column, const QVariant &v)
{
    // The variant's type picks the cell kind: a null value leaves the cell empty, bytes become hex
    // text, and any other type is written as its text.
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return;
    case QMetaType::LongLong:
        w.addInteger(column, v.toLongLong());
        return;
    case QMetaType::Double:
        w.addNumber(column, v.toDouble());
        return;
    case QMetaType::QByteArray:
        w.addText(column, QString::fromLatin1(v.toByteArray().toHex()));
        return;
    default:
        w.addText(column, v.toString());
    }
}

} // namespace

QString ChangeReport::newPath(const QString &folder, const QDateTime &at, const QString &stem)
{
    // The time uses dots instead of colons, which Windows file names cannot hold.
    const QString name = stem + u' ' + at.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    QString path = QDir(folder).filePath(name + QStringLiteral(".xlsx"));
    // When name.xlsx exists, "name (2).xlsx", "name (3).xlsx" and so on are tried until one is
    // free.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(name + QStringLiteral(" (%1).xlsx").arg(n));
    return path;
}

QString ChangeReport::writeAndShow(db::Database &db, const QList<Block> &blocks, const QString &folder, Interaction &ui)
{
    bool any = false;
    for (const Block &b : blocks)
        any = any || !b.records.isEmpty();
    if (!any)
        return {};
    const QString path = newPath(folder);
    write(db, blocks, path);
    ui.showWorkbook(path);
    return path;
}

QString ChangeReport::note(qint64 added, qint64 replaced, qint64 kept, const QString &report)
{
    QString text = QStringLiteral("\n新增 %1 个记录，替换 %2 个记录，保留 %3 个编号冲突的记录。")
                       .arg(added)
                       .arg(replaced)
                       .arg(kept);
    if (!report.isEmpty())
        text += QStringLiteral("\n变更的内容见：") + QDir::toNativeSeparators(report);
    return text;
}

QHash<QString, ChangeReport::Place> ChangeReport::places(db::Database &db)
{
    QHash<int, QString> tables;
    // Page 0 is named the cover even without ct_sheetName; a ct_sheetName row for 0 replaces that
    // name.
    tables.insert(0, QStringLiteral("封面"));
    if (db.hasTable(QStringLiteral("ct_sheetName"))) {
        db::Statement st = db.prepare(QStringLiteral("SELECT CodeID, CodeName FROM ct_sheetName"));
        while (st.step())
            tables.insert(int(st.intValue(0)), st.textValue(1));
    }
    QHash<QString, Place> where;
    const db::FieldCatalogue catalogue = db::FieldCatalogue::load(db);
    for (const db::CatalogueField &f : catalogue.fields())
        where.insert(f.fieldName.toLower(), {tables.value(f.pageId), f.hint});
    return where;
}

QStringList ChangeReport::captions()
{
    return {QStringLiteral("编码"), QStringLiteral("单位名称"), QStringLiteral("表"),   QStringLiteral("字段"),
            QStringLiteral("指标"), QStringLiteral("原值"),     QStringLiteral("新值"), QStringLiteral("文件")};
}

void ChangeReport::addRow(automation::XlsxStreamWriter &w, int row, const ChangedRecord &record,
                          const FieldChange &field, const Place &place)
{
    w.beginRow(row);
    w.addInteger(1, record.code);
    w.addText(2, record.nameAfter);
    w.addText(3, place.table);
    w.addText(4, field.field);
    w.addText(5, place.caption);
    addValue(w, 6, field.before);
    addValue(w, 7, field.after);
}

qint64 ChangeReport::write(db::Database &db, const QList<Block> &blocks, const QString &path)
{
    const QHash<QString, Place> where = places(db);
    automation::XlsxStreamWriter w(path);
    w.setSheetName(QStringLiteral("变更"));
    automation::CellFormat bold;
    bold.bold = true;
    const int head = w.addStyle(bold);
    const QStringList heads = captions();
    w.fitColumns(1, int(heads.size()), 60);
    w.beginRow(1);
    for (int c = 0; c < heads.size(); ++c)
        w.addText(c + 1, heads.at(c), head);
    int row = 2;
    for (const Block &b : blocks) {
        const QString file = QDir::toNativeSeparators(b.file);
        for (const ChangedRecord &r : b.records) {
            for (const FieldChange &f : r.fields) {
                // A field the catalogue does not list gets an empty Place, so its table and
                // caption cells stay blank.
                addRow(w, row, r, f, where.value(f.field.toLower()));
                w.addText(8, file);
                ++row;
            }
        }
    }
    w.finish();
    // The heading row is not counted: three changed fields end with row 5 and return 3.
    return row - 2;
}

} // namespace tq::exchange
