/*
 * Implements the check command. selection turns --all, --range or --codes, together with the plain
 * words, into a RecordSelection. run checks --overview, opens the database and the report folder,
 * and drives logic::BatchCheck over that selection. When an overview file is wanted, a
 * QualityOverview is attached to the check before it runs, so it can gather the failures, and it
 * is written afterwards. The exit code follows the number of failing records, and the last line is
 * the result file.
 */
#include "CheckCommand.h"

#include "CliInteraction.h"
#include "CommonOptions.h"
#include "app/RecordSelection.h"
#include "app/Session.h"
#include "logic/BatchCheck.h"
#include "logic/QualityOverview.h"
#include "logic/QualityOverviewWriter.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace tq::cli {

namespace {
const QString AllOption = QStringLiteral("all");
const QString RangeOption = QStringLiteral("range");
const QString CodesOption = QStringLiteral("codes");
const QString OverviewOption = QStringLiteral("overview");
} // namespace

QString CheckCommand::summary() const
{
    return QStringLiteral("check the records against the consistency rules and mark them");
}

QString CheckCommand::synopsis() const
{
    return QStringLiteral("[--db FILE] [--all | --range LO HI | --codes C1,C2,...] [--report-folder DIR] "
                          "[--overview FILE.xlsx|FILE.tsv]");
}

QString CheckCommand::description() const
{
    return QStringLiteral("The last line is the result file. Exit 0 when every record passes, 1 when some fail, "
                          "2 on an error.");
}

void CheckCommand::configure(QCommandLineParser &parser)
{
    CommonOptions::addDatabase(parser);
    parser.addOption({AllOption, QStringLiteral("Check every record (the default).")});
    parser.addOption(
        {RangeOption, QStringLiteral("Check the records with codes from LO to HI, the two words after the option.")});
    parser.addOption({CodesOption, QStringLiteral("Check the records with these codes."), QStringLiteral("list")});
    CommonOptions::addReportFolder(parser);
    parser.addOption({OverviewOption,
                      QStringLiteral("Also write the overview of the failures by rule, organisation and level: a "
                                     "workbook (.xlsx) or a tab-separated table of the rules (.tsv)."),
                      QStringLiteral("file")});
}

// The last of --all, --range and --codes given counts; --range takes the first
// two plain words as its bounds.
RecordSelection CheckCommand::selection(const QCommandLineParser &parser)
{
    // Plain words are accepted only as --range bounds. Any words left after taking the bounds are
    // rejected, so with --codes or --all any plain word is an error.
    QStringList words = parser.positionalArguments();
    QStringList bounds;
    if (parser.isSet(RangeOption)) {
        if (words.size() < 2)
            throw ArgumentError(QStringLiteral("--range needs LO and HI"));
        // The bounds are taken whenever --range appears, even when a later --all or --codes wins.
        // For "--range 1 9 --all", the words 1 and 9 are consumed and every record is checked.
        bounds = words.mid(0, 2);
        words.remove(0, 2);
    }
    if (!words.isEmpty())
        throw ArgumentError(QStringLiteral("unexpected argument ") + words.first());

    QString last;
    // optionNames lists the options in the order given, repeats included, so the loop leaves the
    // last of the three in `last`. When none is given, `last` stays empty and the all selection
    // applies.
    for (const QString &option : parser.optionNames()) {
        if (option == AllOption || option == RangeOption || option == CodesOption)
            last = option;
    }
    if (last == RangeOption) {
        bool okLow = false, okHigh = false;
        // A bound that is not a number becomes 0 instead of raising an error, and
        // CodeRange::resolve decides what that means. For "--range 10 x" the call is resolve(10,
        // 0), and an empty result raises the Error below.
        const qint64 low = bounds.at(0).toLongLong(&okLow);
        const qint64 high = bounds.at(1).toLongLong(&okHigh);
        const auto range = CodeRange::resolve(okLow ? low : 0, okHigh ? high : 0);
        if (!range)
            throw Error(QStringLiteral("请输入逻辑检查的范围"));
        return RecordSelection::range(*range);
    }
    if (last == CodesOption) {
        QList<qint64> codes;
        // Only the last --codes value counts. SkipEmptyParts drops "1,,3"'s empty piece, but in
        // "1, ,3" the blank piece trims to an empty string and fails toLongLong, which raises
        // ArgumentError.
        for (const QString &part : parser.values(CodesOption).constLast().split(u',', Qt::SkipEmptyParts)) {
            bool ok = false;
            const qint64 c = part.trimmed().toLongLong(&ok);
            if (!ok)
                throw ArgumentError(QStringLiteral("not an organisation code: ") + part);
            codes << c;
        }
        // Reached when the value has nothing between its commas, such as "--codes ," or an empty
        // value.
        if (codes.isEmpty())
            throw ArgumentError(QStringLiteral("--codes needs at least one code"));
        return RecordSelection::codes(codes);
    }
    return RecordSelection::all();
}

int CheckCommand::run(const QCommandLineParser &parser, CommandContext &ctx)
{
    // The arguments and the overview suffix are checked before the database is opened, so a usage
    // error never opens or prepares a database.
    const RecordSelection chosen = selection(parser);
    QString overviewPath;
    if (parser.isSet(OverviewOption)) {
        overviewPath = parser.value(OverviewOption);
        // The suffix is compared in lower case, so "Out.XLSX" is accepted. The path is then made
        // absolute, and both the writer and the printed line use that form.
        const QString suffix = QFileInfo(overviewPath).suffix().toLower();
        if (suffix != QLatin1String("xlsx") && suffix != QLatin1String("tsv"))
            throw ArgumentError(QStringLiteral("--overview needs a file ending in .xlsx or .tsv"));
        overviewPath = QFileInfo(overviewPath).absoluteFilePath();
    }
    Session session;
    CommonOptions::openDatabase(parser, session, ctx);
    const QString folder = CommonOptions::reportFolder(parser);
    CliInteraction ui(ctx.out);
    logic::BatchCheck check(session, folder, ui);
    logic::QualityOverview overview;
    // The overview is attached only when a file was asked for. BatchCheck gets a pointer to this
    // local object, which lives until after the write below.
    if (!overviewPath.isEmpty())
        check.setOverview(&overview);
    const auto outcome = check.RunBatchCheck(chosen, true);
    if (!overviewPath.isEmpty()) {
        logic::QualityOverviewWriter::write(overview, overviewPath);
        ctx.out << "overview: " << QDir::toNativeSeparators(overviewPath) << "\n";
    }
    ctx.out << "checked " << outcome.checked << " records, " << outcome.failedRecords << " with errors, "
            << outcome.failures << " errors\n";
    ctx.out << QDir::toNativeSeparators(outcome.resultFile) << "\n";
    // The exit code depends on the number of failing records, not on the number of failures. A run
    // over zero records returns ExitOk.
    return outcome.failedRecords > 0 ? ExitFindings : ExitOk;
}

} // namespace tq::cli
