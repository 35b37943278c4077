#include "exchange/ImportSource.h"

#include "app/AppPaths.h"
#include "app/Session.h"
#include "common/Interaction.h"
#include "db/CodeCheck.h"
#include "exchange/CopyColumns.h"
#include "exchange/ReportHeader.h"

#include <QDir>
#include <QFileInfo>

namespace tq::exchange {

namespace {

DamagedFileError damaged(const QString &path, const QString &why)
{
    return DamagedFileError(QStringLiteral("文件'%1'已经损坏或者不是数据库文件，不能导入（%2）。")
                                .arg(QDir::toNativeSeparators(path), why));
}

const QString ChooseTitle = QStringLiteral("选择导入文件");
const QString Filter = QStringLiteral("Access文件(*.mdb)");

QString quotedName(const QString &name)
{
    return QStringLiteral("\"") + name + QStringLiteral("\"");
}

} // namespace

const QString &ImportSource::table()
{
    static const QString name = QStringLiteral("dt_data");
    return name;
}

QString ImportSource::choose(Interaction &ui)
{
    return ui.openFileName(ChooseTitle, Filter, AppPaths::documentsDir()).trimmed();
}

QStringList ImportSource::chooseSeveral(Interaction &ui)
{
    return ui.openFileNames(ChooseTitle, Filter, AppPaths::documentsDir());
}

QString ImportSource::failureSentence(const QString &path)
{
    return QStringLiteral("从文件'%1'导入数据时发生错误，没有导入该文件中的数据：").arg(QDir::toNativeSeparators(path));
}

FileError ImportSource::failure(const QString &path, const QString &why)
{
    return FileError(failureSentence(path) + QLatin1Char('\n') + why);
}

ImportSource::ImportSource(const QString &path, bool restoreHeader)
    : m_dir(QDir(QDir::tempPath()).filePath(QStringLiteral("tallowmere-import-XXXXXX"))), m_path(path)
{
    if (!m_dir.isValid())
        throw FileError(QStringLiteral("无法在临时文件夹中建立文件：%1").arg(m_dir.errorString()));
    m_copy = m_dir.filePath(QStringLiteral("source.mdb"));
    if (restoreHeader) {
        m_transformed = ReportHeader::copyRestored(path, m_copy);
    } else if (!QFile::copy(path, m_copy)) {
        throw FileError(QStringLiteral("无法读取文件'%1'。").arg(QDir::toNativeSeparators(path)));
    }
    try {
        m_db = db::Database::open(m_copy);
        // A truncated file still opens; only reading every page shows the loss.
        // Rows that break the file's own CHECK rules are not damage: the
        // import looks at the codes itself and says what is wrong with them.
        m_db.exec(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
        db::Statement st = m_db.prepare(QStringLiteral("PRAGMA quick_check"));
        QStringList problems;
        while (st.step() && problems.size() < 3)
            problems << st.textValue(0);
        if (problems != QStringList{QStringLiteral("ok")})
            throw damaged(path, problems.join(QStringLiteral("; ")));
    } catch (const db::DbError &e) {
        // The engine's reason, without the name of the private copy.
        throw damaged(path, e.text().section(QChar(u'：'), -1));
    }
}

QString ImportSource::label()
{
    return Session::readLabel(m_db);
}

std::optional<QString> ImportSource::refusal(db::Database &working, bool everyColumn)
{
    const QString &t = table();
    if (!hasTable(t))
        return QStringLiteral("您选择的文件中不存在名字为") + quotedName(t) + QStringLiteral("的数据表");
    if (!working.hasTable(t))
        return QStringLiteral("系统中不存在名字为") + quotedName(t) + QStringLiteral("的数据表");
    const QStringList ours = working.columnNames(t);
    const QStringList theirs = m_db.columnNames(t);
    if (everyColumn) {
        if (const QString missing = CopyColumns::firstMissing(ours, theirs); !missing.isEmpty())
            return QStringLiteral("您选择的文件中的数据表") + quotedName(t) + QStringLiteral("缺少字段") +
                   quotedName(missing) + QStringLiteral("，不能导入。");
    }
    if (const QString extra = CopyColumns::firstMissing(theirs, ours); !extra.isEmpty())
        return QStringLiteral("您选择的文件中的数据表") + quotedName(t) + QStringLiteral("有系统中不存在的字段") +
               quotedName(extra) + QStringLiteral("，不能导入。");
    // A code stored as a fraction or a text would be taken for another
    // record's code by everything that works by code; such files are sent
    // back to whoever made them.
    if (const qint64 n = db::CodeCheck::countNotWhole(m_db); n > 0)
        return QStringLiteral("您选择的文件 %1 中有 %2 个记录的单位编号不是整数，不能导入。请核对这些记录的单位编号。")
            .arg(QDir::toNativeSeparators(m_path))
            .arg(n);
    return std::nullopt;
}

} // namespace tq::exchange
