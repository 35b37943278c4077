/*
 * Compares two survey files record by record by code c901 and turns the outcome into a workbook.
 * compare() opens both as private ImportSource copies with the header restored and checks each
 * against the other. It then merges the two code-ordered result sets in a single pass. write()
 * lays out a summary sheet, the records found in only one file, and one row per changed field.
 * CompareFiles() asks for both files, then either only reports the summary or writes and shows the
 * report.
 */
#include "exchange/FileCompare.h"

#include "app/AppPaths.h"
#include "automation/XlsxStreamWriter.h"
#include "common/Error.h"
#include "common/Interaction.h"
#include "db/Database.h"
#include "exchange/ChangeReport.h"
#include "exchange/CopyColumns.h"
#include "exchange/ImportSource.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace tq::exchange {

namespace {

// compare() runs this in both directions: refusal() with every column required makes each file's
// columns match the other's, and codeRefusal() rejects missing, non-whole or repeated codes in
// `one` itself.
void check(ImportSource &one, ImportSource &other)
{
    if (auto why = one.refusal(other.db(), true))
        throw Error(*why);
    if (auto why = one.codeRefusal())
        throw Error(*why);
}

} // namespace

QString FileCompare::Result::summary() const
{
    return QStringLiteral("只在第一个文件中 %1 个，只在第二个文件中 %2 个，有变化 %3 个，相同 %4 个")
        .arg(onlyFirst.size())
        .arg(onlySecond.size())
        .arg(changed.size())
        .arg(equal);
}

FileCompare::Result FileCompare::compare(const QString &first, const QString &second)
{
    ImportSource a(first, true);
    ImportSource b(second, true);
    check(a, b);
    check(b, a);

    // The columns come from the first file; the two check() calls have made the second hold the
    // same names.
    const QStringList columns = RecordDifference::comparedColumns(a.db().columnNames(ImportSource::table()));
    // Position of c902 among the compared columns, or -1 when absent; its value is read at 1 +
    // name, because column 0 of the select is c901.
    int name = -1;
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).compare(QLatin1String("c902"), Qt::CaseInsensitive) == 0)
            name = i;
    const QString select = QStringLiteral("SELECT c901, ") + CopyColumns::list(columns) + QStringLiteral(" FROM ") +
                           CopyColumns::quoted(ImportSource::table()) + QStringLiteral(" ORDER BY c901");
    db::Statement sa = a.db().prepare(select);
    db::Statement sb = b.db().prepare(select);
    const auto nameOf = [&](db::Statement &st) { return name < 0 ? QString() : st.textValue(1 + name); };

    // Both in code order: one pass over each.
    Result r;
    r.places = ChangeReport::places(a.db());
    // Trace: codes 1,3 in the first file and 1,2 in the second; 1 is in both and its fields are
    // compared, then 2 goes to onlySecond because 2 < 3, then 3 goes to onlyFirst once the second
    // file is exhausted.
    bool moreA = sa.step(), moreB = sb.step();
    while (moreA || moreB) {
        const qint64 ca = moreA ? sa.intValue(0) : 0;
        const qint64 cb = moreB ? sb.intValue(0) : 0;
        if (moreA && (!moreB || ca < cb)) {
            r.onlyFirst.append({ca, nameOf(sa)});
            moreA = sa.step();
        } else if (moreB && (!moreA || cb < ca)) {
            r.onlySecond.append({cb, nameOf(sb)});
            moreB = sb.step();
        } else {
            ChangedRecord c;
            // Both field lists start at column 1 of their statements, past c901.
            c.fields = RecordDifference::fields(columns, sa.handle(), 1, sb.handle(), 1);
            if (c.identical()) {
                ++r.equal;
            } else {
                c.code = ca;
                c.nameBefore = nameOf(sa);
                c.nameAfter = nameOf(sb);
                r.changed.append(std::move(c));
            }
            // Both sides advance together; check() has refused repeated codes, so each code
            // appears at most once per side.
            moreA = sa.step();
            moreB = sb.step();
        }
    }
    return r;
}

void FileCompare::write(const Result &result, const QString &first, const QString &second, const QString &path)
{
    automation::XlsxStreamWriter w(path);
    automation::CellFormat bold;
    bold.bold = true;
    const int head = w.addStyle(bold);
    // Each sheet's first row holds bold captions, with the columns fitted first.
    const auto captions = [&](const QStringList &texts) {
        w.fitColumns(1, int(texts.size()), 60);
        w.beginRow(1);
        for (int c = 0; c < texts.size(); ++c)
            w.addText(c + 1, texts.at(c), head);
    };
    const auto records = [&](const QList<Record> &list) {
        captions({QStringLiteral("编码"), QStringLiteral("单位名称")});
        int row = 2;
        for (const Record &r : list) {
            w.beginRow(row++);
            w.addInteger(1, r.code);
            w.addText(2, r.name);
        }
    };
    w.setSheetName(QStringLiteral("汇总"));
    captions({QStringLiteral("第一个文件"), QStringLiteral("第二个文件"), QStringLiteral("结果")});
    w.beginRow(2);
    w.addText(1, QDir::toNativeSeparators(first));
    w.addText(2, QDir::toNativeSeparators(second));
    w.addText(3, result.summary());
    w.addSheet(QStringLiteral("只在第一个文件中"));
    records(result.onlyFirst);
    w.addSheet(QStringLiteral("只在第二个文件中"));
    records(result.onlySecond);
    w.addSheet(QStringLiteral("有变化"));
    // The first seven change-report captions; each changed field then gets a row, with its place
    // looked up by lower-cased field name in the first file's catalogue (a default place when the
    // name is not there).
    captions(ChangeReport::captions().mid(0, 7));
    int row = 2;
    for (const ChangedRecord &r : result.changed)
        for (const FieldChange &f : r.fields)
            ChangeReport::addRow(w, row++, r, f, result.places.value(f.field.toLower()));
    w.finish();
}

void FileCompare::CompareFiles(Interaction &ui, const QString &reportFolder)
{
    const QString filter = QStringLiteral("Access文件(*.mdb)");
    const QString first =
        ui.openFileName(QStringLiteral("选择比较的第一个文件"), filter, AppPaths::documentsDir()).trimmed();
    if (first.isEmpty())
        return;
    const QString second =
        ui.openFileName(QStringLiteral("选择比较的第二个文件"), filter, AppPaths::documentsDir()).trimmed();
    if (second.isEmpty())
        return;
    // Checked before any copy is made, so a wrong name gets this message rather than a read
    // failure.
    for (const QString &f : {first, second})
        if (!QFileInfo(f).isFile())
            throw FileError(QStringLiteral("您选择的文件名为【") + QDir::toNativeSeparators(f) +
                            QStringLiteral("】的文件并不存在，请选择其它文件。"));
    const Result r = compare(first, second);
    // Identical files give only a message; no workbook is written.
    if (r.same()) {
        ui.message(QStringLiteral("两个文件中的记录相同。\n") + r.summary());
        return;
    }
    // A new file name from the folder, the current time and a caption; the workbook is written
    // there, shown, and its path told.
    const QString path = ChangeReport::newPath(reportFolder, QDateTime::currentDateTime(), QStringLiteral("文件比较"));
    write(r, first, second, path);
    ui.showWorkbook(path);
    ui.message(r.summary() + QStringLiteral("\n比较的结果见：") + QDir::toNativeSeparators(path));
}

} // namespace tq::exchange
