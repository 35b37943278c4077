/*
 * Implements the backup command. It refuses plain words and an empty --out, then opens the chosen
 * database through CommonOptions. It hands the copy to DatabaseMaintenance, with a CliInteraction
 * writing to the output stream. On success it prints a line and then the absolute path of the
 * backup.
 */
#include "BackupCommand.h"

#include "CliInteraction.h"
#include "CommonOptions.h"
#include "app/Session.h"
#include "exchange/DatabaseMaintenance.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace tq::cli {

namespace {
const QString OutOption = QStringLiteral("out");
} // namespace

QString BackupCommand::summary() const
{
    return QStringLiteral("copy the database file to a backup file");
}

QString BackupCommand::description() const
{
    return QStringLiteral("FILE is written as named and replaces a file of that name only once the copy is "
                          "complete. The last line is the backup file. Exit 0 on success, 2 on an error.");
}

void BackupCommand::configure(QCommandLineParser &parser)
{
    parser.addOption({OutOption, QStringLiteral("The backup file to write."), QStringLiteral("file")});
    CommonOptions::addDatabase(parser);
}

int BackupCommand::run(const QCommandLineParser &parser, CommandContext &ctx)
{
    if (!parser.positionalArguments().isEmpty())
        throw ArgumentError(QStringLiteral("unexpected argument ") + parser.positionalArguments().first());
    // parser.value gives an empty string both when --out is left out and when it is given empty,
    // so this one test covers both cases.
    const QString target = parser.value(OutOption);
    if (target.isEmpty())
        throw ArgumentError(QStringLiteral("--out needs a file name"));
    // The target is checked before the database is opened. A missing --out therefore fails without
    // preparing the default working database.
    Session session;
    CommonOptions::openDatabase(parser, session, ctx);
    CliInteraction ui(ctx.out);
    exchange::DatabaseMaintenance(session, ui).backupTo(target);
    // The path is made absolute and native, so "b.db" given in folder D prints as D's full path
    // joined with b.db, and the last line names the file in full.
    ctx.out << "备份成功\n" << QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath()) << "\n";
    return ExitOk;
}

} // namespace tq::cli
