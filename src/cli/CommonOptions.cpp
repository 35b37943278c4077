/*
 * Declares and reads --db and --report-folder for every command that uses them. openDatabase and
 * reportFolder both treat an option given with an empty value, which is an ArgumentError,
 * differently from an option left out. A left-out option falls back to the default database or to
 * the report folder of the settings.
 */
#include "CommonOptions.h"

#include "Command.h"
#include "app/AppPaths.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "app/UserFiles.h"

#include <QCommandLineParser>
#include <QDir>
#include <QTextStream>

namespace tq::cli {

namespace {
const QString DbOption = QStringLiteral("db");
const QString ReportFolderOption = QStringLiteral("report-folder");
} // namespace

void CommonOptions::addDatabase(QCommandLineParser &parser)
{
    parser.addOption({DbOption, QStringLiteral("The survey database; without it, the user's working default database."),
                      QStringLiteral("file")});
}

void CommonOptions::openDatabase(const QCommandLineParser &parser, Session &session, CommandContext &ctx)
{
    // value is empty both when --db is left out and when it is given empty; isSet tells the two
    // apart.
    const QString path = parser.value(DbOption);
    if (parser.isSet(DbOption) && path.isEmpty())
        throw ArgumentError(QStringLiteral("--db needs a file name"));
    // Only the default-database path prepares the working copy. Its notice goes to the error
    // stream, while an explicit file goes straight to the session.
    if (path.isEmpty()) {
        // Told on the error stream: what a command prints on its own stays as it is.
        const QString notice = UserFiles::prepareDefaultDatabase().notice();
        if (!notice.isEmpty())
            ctx.err << notice << "\n";
    }
    session.openDatabase(path);
}

void CommonOptions::addReportFolder(QCommandLineParser &parser)
{
    parser.addOption({ReportFolderOption,
                      QStringLiteral("The folder for the result file, created when missing; without it, the report "
                                     "folder of the settings."),
                      QStringLiteral("dir")});
}

QString CommonOptions::reportFolder(const QCommandLineParser &parser)
{
    QString folder = parser.value(ReportFolderOption);
    if (parser.isSet(ReportFolderOption) && folder.isEmpty())
        throw ArgumentError(QStringLiteral("--report-folder needs a folder name"));
    if (folder.isEmpty()) {
        Settings settings;
        folder = AppPaths::reportFolder(settings);
    }
    // mkpath also creates missing parent folders, so "reports/a/b" is made in one call; a folder
    // that already exists skips it.
    if (!QDir(folder).exists() && !QDir().mkpath(folder))
        throw Error(QStringLiteral("无法建立报告文件夹：") + folder);
    return folder;
}

} // namespace tq::cli
