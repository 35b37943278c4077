#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace tq {
class Session;
class Settings;
} // namespace tq

namespace tq::test {

// Where the build put the program and what lies beside it, the build's tools,
// and the text sources the default data is built from.
QString binDir();
QString toolsDir();
QString dataDir();

// The default database that the build put beside the program.
QString builtDefaultDatabase();

// Builds a new survey database with the default catalogue and code tables and
// no records in `dir` under `name`; returns its path.
QString newSurveyDatabase(const QTemporaryDir &dir, const QString &name = QStringLiteral("2009NB_tq.mdb"));
// The same as the user's working default database (AppPaths::defaultDatabasePath(),
// under the test's own XDG_DATA_HOME), replacing what a test before left there.
QString newDefaultDatabase();

// Closes `session` if it holds one, builds the survey database `name` in `dir`
// anew and opens it in a new session: each test starts on an empty database.
void openNewSurvey(std::unique_ptr<Session> &session, const QTemporaryDir &dir, const QString &name);

// The same for the settings: a new store on the file `name` in `dir`, which
// starts empty.
void openNewSettings(std::unique_ptr<Settings> &settings, const QTemporaryDir &dir,
                     const QString &name = QStringLiteral("s.ini"));

} // namespace tq::test
