/*
 * Creates the user's own copies of the shipped default database and summary list when they are
 * missing. prepareDefaultDatabase checks the shipped database's tables and counts its records
 * before copying. It reports in DefaultDatabase what happened, and notice builds the message for
 * the user from that. prepareSummaryList copies without checks and returns the path whether the
 * copy worked or not.
 */
#include "app/UserFiles.h"

#include "app/AppPaths.h"
#include "app/Session.h"
#include "common/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tq {

QString UserFiles::DefaultDatabase::notice() const
{
    // Present leaves the switch and falls through to the empty return, so no notice is shown.
    switch (outcome) {
    case Present:
        break;
    case Created:
        return QStringLiteral("已为您建立默认数据库，您的记录保存在：\n%1").arg(QDir::toNativeSeparators(path));
    case TakenOver:
        return QStringLiteral("程序文件夹中的默认数据库 %1 保存有 %2 条记录，已复制到您的用户文件夹，"
                              "今后的默认数据库是：\n%3\n原文件没有改动。")
            .arg(QDir::toNativeSeparators(source))
            .arg(records)
            .arg(QDir::toNativeSeparators(path));
    }
    return {};
}

UserFiles::DefaultDatabase UserFiles::prepareDefaultDatabase(const QString &shipped, const QString &target,
                                                             bool besideExecutable)
{
    DefaultDatabase result;
    result.path = target;
    result.source = shipped;
    // An existing target returns Present without touching the shipped file, and records stays 0.
    if (QFileInfo::exists(target))
        return result;
    if (!QFileInfo::exists(shipped))
        throw MissingDatabaseError(QStringLiteral("没有找到系统数据文件，请重新安装。"));
    {
        // Only a survey database may become the user's: a damaged shipped
        // file is an installation to mend, not a copy to keep.
        db::Database source = db::Database::open(shipped);
        Session::requireSurveyTables(source);
        result.records = source.scalar(QStringLiteral("SELECT count(*) FROM dt_data")).toLongLong();
    }
    // The target's folder is created first, since the user folder may not exist yet on a first
    // start.
    QDir().mkpath(QFileInfo(target).absolutePath());
    db::Database::copyFile(shipped, target, QStringLiteral("默认数据库"));
    // Records alone do not make a take-over: with besideExecutable unset, or with 0 records, the
    // result is Created.
    result.outcome = besideExecutable && result.records > 0 ? DefaultDatabase::TakenOver : DefaultDatabase::Created;
    return result;
}

UserFiles::DefaultDatabase UserFiles::prepareDefaultDatabase()
{
    return prepareDefaultDatabase(AppPaths::shippedDatabasePath(), AppPaths::defaultDatabasePath(),
                                  AppPaths::filesBesideExecutable());
}

QString UserFiles::prepareSummaryList()
{
    const QString path = AppPaths::summaryListPath();
    if (QFileInfo::exists(path))
        return path;
    QFile shipped(AppPaths::shippedSummaryListPath());
    // A shipped list that cannot be opened is skipped silently; the returned path then names no
    // file.
    if (shipped.open(QIODevice::ReadOnly)) {
        try {
            AtomicFile copy(path);
            copy.open();
            copy.copyFrom(shipped);
            copy.commit();
        } catch (const FileError &) {
            // The dialog names the file it cannot read.
        }
    }
    return path;
}

} // namespace tq
