/*
 * Resolves where the program's own read-only files and the user's writable files live, and guards
 * against writing over the program's files or files in use. The program folder is the override
 * when one is set. Otherwise it is the executable's folder when no installed data folder exists,
 * and the installed data folder when one does. User folders come from QStandardPaths and are
 * created when asked for. Files are compared by the device and inode from stat, so two names of
 * one file compare equal.
 */
#include "app/AppPaths.h"

#include "app/BuildInfo.h"
#include "app/Settings.h"

#include "common/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>

#include <optional>
#include <sys/stat.h>
#include <utility>

namespace tq {

namespace {

const QString DefaultDatabaseName = QStringLiteral("2009NB_tq.mdb");
const QString SummaryListName = QStringLiteral("sumtable.tq");

// A function-local static holds the override; an empty string means none, and setProgramDir fills
// it.
QString &programDirOverride()
{
    static QString dir;
    return dir;
}

// The installed tree's data folder, seen from the executable's folder.
QString installedDataDir()
{
    // TQ_DATA_FROM_BIN is a macro holding a path relative to the executable's folder, so it is
    // fixed when the program is compiled.
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(TQ_DATA_FROM_BIN)));
}

QString madeFolder(QStandardPaths::StandardLocation location)
{
    const QString dir = QStandardPaths::writableLocation(location);
    // A folder that cannot be made is reported by whoever writes into it.
    QDir().mkpath(dir);
    return dir;
}

// Device and inode of an existing file; nullopt when there is none.
std::optional<std::pair<dev_t, ino_t>> identity(const QString &path)
{
    struct stat st {};
    // stat follows symbolic links, so a link and its target give the same identity; an empty path
    // counts as no file.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return std::make_pair(st.st_dev, st.st_ino);
}

} // namespace

bool AppPaths::sameFile(const QString &a, const QString &b)
{
    const auto ia = identity(a);
    // Two missing files are never the same, because ia must exist before the pairs are compared.
    return ia && ia == identity(b);
}

bool AppPaths::isProgramFile(const QString &path)
{
    const auto target = identity(path);
    if (!target)
        return false;
    // Every file under the program folder, hidden ones and subfolders included, is examined until
    // one matches, so the cost grows with that folder's size.
    QDirIterator it(programDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (identity(it.next()) == target)
            return true;
    }
    return false;
}

void AppPaths::checkMayReplace(const QString &target, const QStringList &inUse)
{
    const QString shown = QDir::toNativeSeparators(target);
    // The program-file check runs first, so a target that is both gets the program-file message.
    if (isProgramFile(target))
        throw FileError(QStringLiteral("不能写入文件'%1'：它是本程序自己的文件，请选择其它文件。").arg(shown));
    for (const QString &used : inUse) {
        if (sameFile(target, used))
            throw FileError(QStringLiteral("不能写入文件'%1'：它正在使用中，请选择其它文件。").arg(shown));
    }
}

QString AppPaths::programDir()
{
    if (!programDirOverride().isEmpty())
        return programDirOverride();
    return filesBesideExecutable() ? QCoreApplication::applicationDirPath() : installedDataDir();
}

void AppPaths::setProgramDir(const QString &dir)
{
    programDirOverride() = dir;
}

QString AppPaths::inProgramDir(const QString &fileName)
{
    return QDir(programDir()).filePath(fileName);
}

bool AppPaths::filesBesideExecutable()
{
    return !QFileInfo(installedDataDir()).isDir();
}

QString AppPaths::userDataDir()
{
    return madeFolder(QStandardPaths::AppDataLocation);
}

QString AppPaths::userCacheDir()
{
    return madeFolder(QStandardPaths::CacheLocation);
}

QString AppPaths::shippedDatabasePath()
{
    return inProgramDir(DefaultDatabaseName);
}

QString AppPaths::defaultDatabasePath()
{
    return QDir(userDataDir()).filePath(DefaultDatabaseName);
}

QString AppPaths::reportTemplatePath()
{
    return inProgramDir(QStringLiteral("view.dll"));
}

QString AppPaths::summaryListPath()
{
    return QDir(userDataDir()).filePath(SummaryListName);
}

QString AppPaths::shippedSummaryListPath()
{
    return inProgramDir(SummaryListName);
}

QString AppPaths::documentsDir()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // With no documents location the home folder is returned and nothing is created.
    if (docs.isEmpty())
        return QDir::homePath();
    // A fresh account or a server may have no documents folder yet; the
    // program's own files go there, so it is made (a failure is reported by
    // whoever writes into it).
    QDir().mkpath(docs);
    return docs;
}

QString AppPaths::reportFolder(const Settings &settings)
{
    const QString chosen = settings.get(SettingKeys::ReportFolder);
    // A chosen folder that cannot be made falls back to the documents folder instead of failing.
    if (!chosen.isEmpty() && QDir().mkpath(chosen))
        return chosen;
    return documentsDir();
}

} // namespace tq
