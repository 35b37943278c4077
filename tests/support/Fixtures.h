#pragma once

#include <QString>
#include <QTemporaryDir>

namespace tq::test {

// The default database that the build put beside the program.
QString builtDefaultDatabase();
QString dataDir();

// Builds a new survey database with the default catalogue and code tables and
// no records in `dir` under `name`; returns its path.
QString newSurveyDatabase(const QTemporaryDir &dir, const QString &name = QStringLiteral("2009NB_tq.mdb"));
// The same as the user's working default database (AppPaths::defaultDatabasePath(),
// under the test's own XDG_DATA_HOME), replacing what a test before left there.
QString newDefaultDatabase();

} // namespace tq::test
