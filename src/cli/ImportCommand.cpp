/*
 * Implements the import command. It checks the files and the --on-clash choice, opens the database
 * and the report folder, and runs exchange::WholeFileImport over all files into one BatchOutcome.
 * A ClashPolicy is set as the clash chooser only for keep or replace, so refuse leaves the
 * importer's own handling in place. Two lambdas then report the outcome and write the change
 * report. Both also run when the import throws, before the error is raised again, and the exit
 * code ranks failed or refused files above conflicts.
 */
#include "ImportCommand.h"

#include "CliInteraction.h"
#include "CommonOptions.h"
#include "app/Session.h"
#include "exchange/ChangeReport.h"
#include "exchange/ClashReview.h"
#include "exchange/WholeFileImport.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace tq::cli {

QString ImportCommand::summary() const
{
    return QStringLiteral("import report files into the database");
}

QString ImportCommand::synopsis() const
{
    return QStringLiteral(
        "FILE... [--on-clash refuse|keep|replace] [--changes FILE.xlsx] [--db FILE] [--report-folder DIR]");
}

QString ImportCommand::description() const
{
    return QStringLiteral(
        "Each file is imported whole or not at all. A record whose code is already there clashes: with "
        "--on-clash refuse (the default) the file is not imported and the last line is the conflict report; "
        "with keep the records here stay, with replace the file's records replace them whole, and the change "
        "report (--changes, or a new workbook in the report folder) lists every changed field. Records equal "
        "to the file's are left as they are. Exit 0 when every file was imported as chosen, 1 when some file's "
        "clashes were refused, 2 on an error.");
}

void ImportCommand::configure(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A report file to import."),
                                 QStringLiteral("FILE..."));
    parser.addOption({QStringLiteral("on-clash"),
                      QStringLiteral("What a clashing record does: refuse the file, keep the record here, or "
                                     "replace it with the file's."),
                      QStringLiteral("refuse|keep|replace"), QStringLiteral("refuse")});
    parser.addOption({QStringLiteral("changes"), QStringLiteral("Where the change report of replaced records goes."),
                      QStringLiteral("FILE.xlsx")});
    CommonOptions::addDatabase(parser);
    CommonOptions::addReportFolder(parser);
}

int ImportCommand::run(const QCommandLineParser &parser, CommandContext &ctx)
{
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty())
        throw ArgumentError(QStringLiteral("import needs at least one report file"));
    // parse gives an empty optional for an unknown word. The option's default is refuse, so
    // leaving --on-clash out still parses.
    const auto choice = exchange::ClashPolicy::parse(parser.value(QStringLiteral("on-clash")));
    if (!choice)
        throw ArgumentError(QStringLiteral("--on-clash takes refuse, keep or replace, not ") +
                            parser.value(QStringLiteral("on-clash")));
    const QString changes = parser.value(QStringLiteral("changes"));
    if (parser.isSet(QStringLiteral("changes")) && changes.isEmpty())
        throw ArgumentError(QStringLiteral("--changes needs a file name"));
    // Every file is there before the first one is imported.
    for (const QString &f : files) {
        const QFileInfo info(f);
        // The two tests tell a path that exists but is not a regular file apart from one that does
        // not exist, so each gets its own message.
        if (info.exists() && !info.isFile())
            throw Error(QStringLiteral("【") + QDir::toNativeSeparators(f) +
                        QStringLiteral("】不是普通文件（文件夹、管道或设备），不能导入。"));
        if (!info.isFile())
            throw Error(QStringLiteral("您选择的文件名为【") + QDir::toNativeSeparators(f) +
                        QStringLiteral("】的文件并不存在，请选择其它文件。"));
    }
    Session session;
    CommonOptions::openDatabase(parser, session, ctx);
    const QString folder = CommonOptions::reportFolder(parser);
    CliInteraction ui(ctx.out);
    exchange::WholeFileImport import(session, folder, ui);
    // The chooser is a pointer to this local policy, set only when the choice is keep or replace.
    exchange::ClashPolicy policy(*choice);
    if (*choice != exchange::ClashPolicy::Refuse)
        import.setClashChooser(&policy);
    // outcome is declared before the lambdas capture it by reference. They therefore report
    // whatever importFiles filled in, including after a partial run.
    exchange::WholeFileImport::BatchOutcome outcome;
    const auto summary = [&] {
        for (const QString &f : outcome.imported)
            ctx.out << "imported " << QDir::toNativeSeparators(f) << "\n";
        for (const QString &f : outcome.unsealed)
            ctx.out << "unsealed " << QDir::toNativeSeparators(f)
                    << " (an older export: damage on the way cannot be seen)\n";
        for (const QString &f : outcome.conflicting)
            ctx.out << "conflicts " << QDir::toNativeSeparators(f) << "\n";
        // Each failure text is read with value(i), which gives an empty string when failures holds
        // fewer entries than failed.
        for (qsizetype i = 0; i < outcome.failed.size(); ++i)
            ctx.out << "failed " << QDir::toNativeSeparators(outcome.failed.at(i)) << ": " << outcome.failures.value(i)
                    << "\n";
        for (const QString &f : outcome.refused)
            ctx.out << "refused " << QDir::toNativeSeparators(f) << "\n";
        if (!outcome.stoppedAt.isEmpty())
            ctx.out << "stopped at " << QDir::toNativeSeparators(outcome.stoppedAt) << "\n";
        for (const QString &f : outcome.untried)
            ctx.out << "not tried " << QDir::toNativeSeparators(f) << "\n";
        ctx.out << "added " << outcome.records << " records\n";
        // The replaced and kept counts apply only when a chooser was set, so with refuse this line
        // is left out.
        if (*choice != exchange::ClashPolicy::Refuse)
            ctx.out << "replaced " << outcome.replaced << " records, kept " << outcome.kept << "\n";
        if (outcome.markedFailed > 0)
            ctx.out << "marked " << outcome.markedFailed << " records sent as checked as failing the checks\n";
        // The conflict report path is printed only when the report holds blocks.
        if (outcome.reportHasBlocks())
            ctx.out << QDir::toNativeSeparators(outcome.report) << "\n";
    };
    // Records replaced by the files imported are told, also when a later
    // file ended the batch.
    const auto changeReport = [&] {
        // No change report is written when no record was replaced.
        if (outcome.changes.isEmpty())
            return;
        // Without --changes, ChangeReport::newPath picks a new file in the report folder.
        const QString path = changes.isEmpty() ? exchange::ChangeReport::newPath(folder) : changes;
        const qint64 rows = exchange::ChangeReport::write(session.db(), outcome.changes, path);
        ctx.out << "changes " << rows << " fields: " << QDir::toNativeSeparators(path) << "\n";
    };
    try {
        import.importFiles(files, outcome);
    } catch (const Error &) {
        // The files before the one that failed stay imported: say which.
        summary();
        changeReport();
        throw;
    }
    summary();
    changeReport();
    // A failed or refused file gives ExitError even when nothing was thrown, and only conflicts
    // give ExitFindings. For example, one imported file and one conflicting file return
    // ExitFindings.
    if (!outcome.failed.isEmpty() || !outcome.refused.isEmpty())
        return ExitError;
    return outcome.conflicting.isEmpty() ? ExitOk : ExitFindings;
}

} // namespace tq::cli
