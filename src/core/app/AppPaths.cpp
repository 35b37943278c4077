#include "app/AppPaths.h"

#include "app/BuildInfo.h"
#include "app/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tq {

namespace {

const QString DefaultDatabaseName = QStringLiteral("2009NB_tq.mdb");
const QString SummaryListName = QStringLiteral("sumtable.tq");

QString &programDirOverride()
{
    static QString dir;
    return dir;
}

// The installed tree's data folder, seen from the executable's folder.
QString installedDataDir()
{
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(TQ_DATA_FROM_BIN)));
}

QString madeFolder(QStandardPaths::StandardLocation location)
{
    const QString dir = QStandardPaths::writableLocation(location);
    // A folder that cannot be made is reported by whoever writes into it.
    QDir().mkpath(dir);
    return dir;
}

} // namespace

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
    if (!chosen.isEmpty() && QDir().mkpath(chosen))
        return chosen;
    return documentsDir();
}

} // namespace tq
