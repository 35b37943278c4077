/*
 * Implements the info command. It refuses any positional word and opens the database chosen by the
 * common --db option. It then prints the path, the label and a count of all rows of dt_data,
 * followed by up to ten entries of the import log.
 */
#include "InfoCommand.h"

#include "CommonOptions.h"
#include "app/Session.h"
#include "exchange/ImportLog.h"

#include <QCommandLineParser>
#include <QTextStream>

namespace tq::cli {

QString InfoCommand::summary() const
{
    return QStringLiteral("print the database path, its label, its number of records and the latest imports");
}

void InfoCommand::configure(QCommandLineParser &parser)
{
    CommonOptions::addDatabase(parser);
}

int InfoCommand::run(const QCommandLineParser &parser, CommandContext &ctx)
{
    if (!parser.positionalArguments().isEmpty())
        throw ArgumentError(QStringLiteral("unknown argument ") + parser.positionalArguments().first());
    Session session;
    CommonOptions::openDatabase(parser, session, ctx);
    // The query has no condition, so every row of dt_data is counted whatever its state.
    const qint64 n = session.db().scalar(QStringLiteral("SELECT count(*) FROM dt_data")).toLongLong();
    ctx.out << "database: " << session.path() << "\n"
            << "label: " << session.label() << "\n"
            << "records: " << n << "\n";
    // The latest imports, newest first, when the file keeps a log of them.
    const QList<exchange::ImportLog::Entry> log = exchange::ImportLog::latest(session.db(), 10);
    // The heading is printed only when the log has at least one entry, so a file without a log
    // prints just the three lines above.
    if (!log.isEmpty())
        ctx.out << "latest imports:\n";
    for (const exchange::ImportLog::Entry &e : log) {
        ctx.out << "  " << e.at << "  " << e.result << "  " << e.file << "  [" << e.label << "]  added " << e.added
                << ", replaced " << e.replaced << ", kept " << e.kept;
        // The reason in parentheses appears only for entries that carry one.
        if (!e.why.isEmpty())
            ctx.out << "  (" << e.why << ")";
        ctx.out << "\n";
    }
    return ExitOk;
}

} // namespace tq::cli
