#include "app/Session.h"

#include "app/AppPaths.h"
#include "db/CodeCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace tq {

Session::Session(QObject *parent) : QObject(parent)
{
}
Session::~Session() = default;

db::Database &Session::db()
{
    if (!m_db.isOpen())
        throw db::DbError(QStringLiteral("没有打开的数据库"));
    return m_db;
}

void Session::requireSurveyTables(db::Database &db)
{
    db.requirePlainTables({QStringLiteral("ct_label"), QStringLiteral("dt_data")});
    for (const QString &table : {QStringLiteral("ct_label"), QStringLiteral("dt_data")}) {
        if (!db.hasTable(table))
            throw db::DbError(QStringLiteral("文件 %1 不是本软件的调查数据库：找不到表 %2")
                                  .arg(QDir::toNativeSeparators(db.path()), table));
    }
}

void Session::requireShippedSchema(db::Database &db)
{
    // The tables every window reads, and the catalogue, are plain tables.
    db.requirePlainTables({QStringLiteral("CT_Group"), QStringLiteral("DT_GroupItem"), QStringLiteral("dt_fieldlist"),
                           QStringLiteral("dt_data_dt_data")});
    // Views and triggers run whenever the program reads or writes through
    // them: only those the program ships with, as it ships them.
    const QString shipped = AppPaths::shippedDatabasePath();
    if (!QFileInfo::exists(shipped) || AppPaths::sameFile(shipped, db.path()))
        return;
    // The shipped file does not change while the program runs: read once.
    static QHash<QString, QHash<QString, QString>> definitions;
    auto found = definitions.constFind(shipped);
    if (found == definitions.constEnd()) {
        QHash<QString, QString> read;
        db::Database ours = db::Database::open(shipped);
        db::Statement st = ours.prepare(
            QStringLiteral("SELECT lower(name), sql FROM sqlite_master WHERE type IN ('view', 'trigger')"));
        while (st.step())
            read.insert(st.textValue(0), st.textValue(1).simplified());
        found = definitions.insert(shipped, read);
    }
    const QHash<QString, QString> &known = *found;
    db::Statement st =
        db.prepare(QStringLiteral("SELECT type, name, sql FROM main.sqlite_master WHERE type IN ('view', 'trigger')"));
    while (st.step()) {
        const auto it = known.constFind(st.textValue(1).toLower());
        if (it == known.constEnd() || *it != st.textValue(2).simplified())
            throw db::DbError(
                QStringLiteral("文件 %1 不能使用：其中的%2 %3 不是本软件建立的（或已被改动）。")
                    .arg(QDir::toNativeSeparators(db.path()),
                         st.textValue(0) == QLatin1String("view") ? QStringLiteral("视图") : QStringLiteral("触发器"),
                         st.textValue(1)));
    }
}

QString Session::readLabel(db::Database &db)
{
    db::Statement st = db.prepare(QStringLiteral("select * from ct_label"));
    if (!st.step())
        return QString();
    for (int c = 0; c < st.columnCount(); ++c) {
        if (st.columnName(c).compare(QLatin1String("db_name"), Qt::CaseInsensitive) == 0)
            return st.textValue(c);
    }
    throw db::DbError(QStringLiteral("表 ct_label 中没有字段 db_name"));
}

void Session::openDatabase(const QString &path)
{
    const QString target = path.isEmpty() ? AppPaths::defaultDatabasePath() : path;
    if (!QFileInfo::exists(target)) {
        if (path.isEmpty())
            throw MissingDatabaseError(QStringLiteral("没有找到系统数据文件，请重新安装。"));
        throw MissingDatabaseError(QStringLiteral("数据库文件不存在：%1").arg(QDir::toNativeSeparators(target)));
    }
    // Open and check the new file before letting go of the old one, so that a
    // wrong choice leaves the user with the database they had.
    db::Database next = db::Database::openWorking(target);
    requireSurveyTables(next);
    requireShippedSchema(next);
    const QString label = readLabel(next);
    const qint64 notWhole = db::CodeCheck::countNotWhole(next);
    m_db = std::move(next);
    m_path = m_db.path();
    m_label = label;
    m_notWholeCodes = notWhole;
    m_hints.reset();
    emit databaseOpened();
    emit labelChanged(m_label);
}

void Session::reloadLabel()
{
    m_label = readLabel(db());
    emit labelChanged(m_label);
}

void Session::setLabel(const QString &label)
{
    db().exec(QStringLiteral("update ct_label set db_name = ?"), {label});
    m_label = label;
    emit labelChanged(m_label);
}

void Session::closeForMaintenance()
{
    m_db.close();
}

void Session::reopen()
{
    // The same file again: lists keep their columns and rows, and whoever
    // closed the connection puts them back where they belong.
    m_db = db::Database::openWorking(m_path);
    m_label = readLabel(m_db);
    m_notWholeCodes = db::CodeCheck::countNotWhole(m_db);
    m_hints.reset();
    emit labelChanged(m_label);
}

QString Session::windowTitleFor(const QString &label)
{
    return QStringLiteral("2009年度全国工会统计年报--基层以上工会调查表 - ") + label;
}

QString Session::windowTitle() const
{
    return windowTitleFor(m_label);
}

} // namespace tq
