/*
 * Supplies test fixtures: the build's folders as strings compiled in, and helpers that build a
 * survey database or settings file anew. The open helpers release the old Session or Settings
 * before removing and rebuilding its file, then open a new object on it. Each builder deletes the
 * target file first, so nothing from an earlier test remains.
 */
#include "Fixtures.h"

#include "app/AppPaths.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "db/DefaultDataBuilder.h"

#include <QDir>
#include <QFile>

namespace tq::test {

// The build's folders are compiled into this file alone: a test that spelled
// them would be compiled anew in every checkout.
QString binDir()
{
    return QStringLiteral(TQ_BIN_DIR);
}

QString toolsDir()
{
    return QStringLiteral(TQ_TOOLS_DIR);
}

QString dataDir()
{
    return QStringLiteral(TQ_DATA_DIR);
}

QString builtDefaultDatabase()
{
    // Only forms the path; nothing here checks that the file exists.
    return QDir(binDir()).filePath(QStringLiteral("2009NB_tq.mdb"));
}

QString newSurveyDatabase(const QTemporaryDir &dir, const QString &name)
{
    const QString target = dir.filePath(name);
    QFile::remove(target);
    // Built from the text sources in dataDir().
    db::DefaultDataBuilder(dataDir()).build(target);
    return target;
}

void openNewSurvey(std::unique_ptr<Session> &session, const QTemporaryDir &dir, const QString &name)
{
    // The old session is destroyed before its database file is removed and rebuilt.
    session.reset();
    const QString path = newSurveyDatabase(dir, name);
    session = std::make_unique<Session>();
    session->openDatabase(path);
}

void openNewSettings(std::unique_ptr<Settings> &settings, const QTemporaryDir &dir, const QString &name)
{
    settings.reset();
    QFile::remove(dir.filePath(name));
    settings = std::make_unique<Settings>(dir.filePath(name));
}

QString newDefaultDatabase()
{
    const QString target = AppPaths::defaultDatabasePath();
    QFile::remove(target);
    db::DefaultDataBuilder(dataDir()).build(target);
    return target;
}

} // namespace tq::test
