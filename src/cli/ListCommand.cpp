/*
 * Implements the list command. It checks the output file's suffix and the options that depend on
 * it, then parses table numbers, the code range and the field conditions from the options and the
 * positional words. Only then does it open the database, build a list query from the catalogue
 * fields present in dt_data and hand it to the writer that matches the suffix. A wrong argument
 * therefore fails before the database is touched. A list with no rows is an error for every
 * format, and on success the absolute paths of the written file and of any codebook are printed.
 */
#include "ListCommand.h"

#include "CliInteraction.h"
#include "CommonOptions.h"
#include "app/RecordSelection.h"
#include "app/Session.h"
#include "db/FieldCatalogue.h"
#include "exchange/ExportRows.h"
#include "exchange/ListExport.h"
#include "exchange/ListExportQuery.h"
#include "exchange/ListTableWriter.h"
#include "exchange/ListWorkbookWriter.h"
#include "exchange/StatFileExport.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace tq::cli {

namespace {

const QString OutOption = QStringLiteral("out");
const QString TablesOption = QStringLiteral("tables");
const QString RangeOption = QStringLiteral("range");
const QString WhereOption = QStringLiteral("where");
const QString CodebookOption = QStringLiteral("codebook");
const QString EncodingOption = QStringLiteral("encoding");

// Parses a whole number, allowing surrounding spaces; anything else, "1.5" or an empty part for
// instance, raises an ArgumentError naming the option in `what`, e.g. "--tables takes whole
// numbers, not x".
qint64 number(const QString &text, const QString &what)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw ArgumentError(what + QStringLiteral(" takes whole numbers, not ") + text);
    return v;
}

} // namespace

QString ListCommand::summary() const
{
    return QStringLiteral("write a data list of chosen tables and records to a workbook, a database file or a file "
                          "for statistics programs");
}

QString ListCommand::description() const
{
    return QStringLiteral("Tables are numbered 1 to 12. --range takes two codes (both included); --where may be\n"
                          "given several times, FIELD being a field of the catalogue and OP one of = > < >= <=.\n"
                          "A .mdb file gets the list as the table \"<label>数据列表\"; an existing file keeps\n"
                          "its other tables. A .sav (SPSS), .dta (Stata) or .csv file carries the field codes as\n"
                          "names and, in .sav and .dta, the captions and the meanings of the codes as labels;\n"
                          "--codebook writes a workbook describing each column beside it. A .csv file is UTF-8\n"
                          "unless --encoding gbk is given. Exit 0 when the list is written, 2 on any error.");
}

void ListCommand::configure(QCommandLineParser &parser)
{
    parser.addOption(
        {OutOption, QStringLiteral("The file to write: .xlsx, .mdb, .sav, .dta or .csv."), QStringLiteral("file")});
    CommonOptions::addDatabase(parser);
    parser.addOption(
        {TablesOption, QStringLiteral("The tables whose fields are listed, e.g. 1,12."), QStringLiteral("list")});
    parser.addOption({RangeOption, QStringLiteral("The lowest code, followed by the highest."), QStringLiteral("lo")});
    parser.addOption({WhereOption, QStringLiteral("A field, followed by OP and NUMBER."), QStringLiteral("field")});
    parser.addOption({CodebookOption, QStringLiteral("With .sav, .dta or .csv: a codebook workbook (.xlsx) to write."),
                      QStringLiteral("file")});
    parser.addOption(
        {EncodingOption, QStringLiteral("With .csv: utf-8 (the default) or gbk."), QStringLiteral("encoding")});
    parser.addPositionalArgument(QStringLiteral("HI, OP NUMBER"),
                                 QStringLiteral("The rest of --range and of each --where, in order."));
}

int ListCommand::run(const QCommandLineParser &parser, CommandContext &ctx)
{
    const QString target = parser.value(OutOption);
    // Without --out there is nothing to write, so the usage line goes to standard error and the
    // run ends with ExitError instead of an exception.
    if (target.isEmpty()) {
        ctx.err << usageLine() << "\n";
        return ExitError;
    }
    // The suffix is lower-cased so FILE.XLSX is accepted; the statistics formats are recognised by
    // StatFileExport itself from the whole name.
    const QString suffix = QFileInfo(target).suffix().toLower();
    const std::optional<exchange::StatFormat> statFormat = exchange::StatFileExport::formatOf(target);
    if (suffix != QLatin1String("xlsx") && suffix != QLatin1String("mdb") && !statFormat)
        throw ArgumentError(QStringLiteral("--out names a file ending in .xlsx, .mdb, ") +
                            exchange::StatFileExport::extensions().join(QStringLiteral(", ")) +
                            QStringLiteral(", not ") + target);
    exchange::StatFileOptions statOptions;
    statOptions.codebook = parser.value(CodebookOption);
    // A codebook is allowed only with a statistics format and must itself end in .xlsx, compared
    // without regard to case.
    if (!statOptions.codebook.isEmpty() &&
        (!statFormat || !statOptions.codebook.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)))
        throw ArgumentError(QStringLiteral("--codebook names a .xlsx workbook, with a .sav, .dta or .csv list"));
    if (parser.isSet(EncodingOption)) {
        const QString encoding = parser.value(EncodingOption).toLower();
        // Comparing the optional with Csv is false when statFormat is empty, so --encoding with
        // .xlsx or .mdb is refused as well.
        if (statFormat != exchange::StatFormat::Csv)
            throw ArgumentError(QStringLiteral("--encoding is for .csv files only"));
        // "utf8" is accepted as a spelling of utf-8; only gbk changes statOptions, UTF-8 being the
        // default.
        if (encoding != QLatin1String("gbk") && encoding != QLatin1String("utf-8") && encoding != QLatin1String("utf8"))
            throw ArgumentError(QStringLiteral("--encoding takes utf-8 or gbk, not ") + parser.value(EncodingOption));
        statOptions.gbk = encoding == QLatin1String("gbk");
    }

    QList<int> tables;
    // Table numbers are 1-based on the command line and kept 0-based: --tables 1,12,1 gives {0,
    // 11}, with empty parts skipped and repeats kept once in the order first seen.
    for (const QString &part : parser.value(TablesOption).split(u',', Qt::SkipEmptyParts)) {
        const qint64 n = number(part, QStringLiteral("--tables"));
        if (n < 1 || n > 12)
            throw ArgumentError(QStringLiteral("--tables takes table numbers from 1 to 12, not ") + part);
        if (!tables.contains(int(n - 1)))
            tables << int(n - 1);
    }

    // --range and --where take more than one word: the words after the
    // option's value are the positional arguments, in the order the options came.
    struct Where {
        QString field, op;
        qint64 number;
    };
    // The positional words are consumed strictly from the front by take, which reports the asking
    // option as incomplete once they run out.
    const QStringList rest = parser.positionalArguments();
    qsizetype next = 0;
    const auto take = [&](const QString &option) {
        if (next >= rest.size())
            throw ArgumentError(QStringLiteral("--") + option + QStringLiteral(" is incomplete"));
        return rest.at(next++);
    };
    std::optional<CodeRange> range;
    QList<Where> wheres;
    const QStringList rangeLows = parser.values(RangeOption), whereFields = parser.values(WhereOption);
    qsizetype ranges = 0, conditions = 0;
    // optionNames() gives the options in the order typed, repeats included, and rangeLows and
    // whereFields hold their values in that same order. For example, "--where c1 > 5 --range 10
    // 20" leaves rest as [">", "5", "20"]: the condition takes ">" and "5", and the range takes 10
    // and "20".
    for (const QString &name : parser.optionNames()) {
        if (name == RangeOption) {
            if (ranges > 0)
                throw ArgumentError(QStringLiteral("--range may be given once"));
            // The low code is the option's own value; the high code is the next positional word.
            const qint64 low = number(rangeLows.at(ranges++), QStringLiteral("--range"));
            const qint64 high = number(take(RangeOption), QStringLiteral("--range"));
            // When resolve yields no range, the user is told both codes must be non-zero.
            range = CodeRange::resolve(low, high);
            if (!range)
                throw ArgumentError(QStringLiteral("--range needs two codes, neither of them 0"));
        } else if (name == WhereOption) {
            Where w;
            w.field = whereFields.at(conditions++);
            w.op = take(WhereOption);
            w.number = number(take(WhereOption), QStringLiteral("--where"));
            wheres << w;
        }
    }
    // Words left after every option has taken its share belong to no option and are refused.
    if (next < rest.size())
        throw ArgumentError(QStringLiteral("unexpected argument ") + rest.at(next));

    Session session;
    CommonOptions::openDatabase(parser, session, ctx);
    db::Database &db = session.db();
    const db::FieldCatalogue catalogue = db::FieldCatalogue::load(db);
    const QStringList dataColumns = db.columnNames(QStringLiteral("dt_data"));
    // A condition names a field of the catalogue that the records have.
    QStringList fields;
    for (const db::CatalogueField &f : catalogue.fields()) {
        if (dataColumns.contains(f.fieldName, Qt::CaseInsensitive))
            fields << f.fieldName;
    }
    exchange::ListContent content;
    if (range)
        content.addRange(*range);
    // Each condition is checked by addComparison against that field list; any Error it raises is
    // re-raised as an ArgumentError prefixed with "--where:".
    for (const Where &w : wheres) {
        try {
            content.addComparison(w.field, w.op, w.number, fields);
        } catch (const Error &e) {
            throw ArgumentError(QStringLiteral("--where: ") + e.text());
        }
    }
    // The query's columns come from the chosen tables' fields that dt_data has, and its rows from
    // the range and conditions collected in content.
    const ListQuery query =
        exchange::ListExportQuery::build(exchange::ListExportQuery::fieldsOf(catalogue, dataColumns, tables), content);
    const QString title = exchange::ListExportQuery::titleFor(session.label());

    CliInteraction ui(ctx.err);
    if (statFormat) {
        // For statistics files and .mdb the rows are counted first, so an empty list raises before
        // anything is written. For .xlsx the StatementRows object used for writing is asked for
        // its count instead.
        if (exchange::StatementRows::countRows(db, query) == 0)
            throw Error(exchange::StatFileExport::emptyMessage());
        statOptions.format = *statFormat;
        exchange::StatFileExport::write(db, query, title, target, statOptions, ui);
    } else if (suffix == QLatin1String("xlsx")) {
        exchange::StatementRows rows(db, query);
        if (rows.rowCount() == 0)
            throw Error(exchange::ListExport::excelEmptyMessage());
        exchange::ListWorkbookWriter::write(rows, title, exchange::ListExport::allColumns(rows), target, ui);
    } else {
        if (exchange::StatementRows::countRows(db, query) == 0)
            throw Error(exchange::ListExport::accessEmptyMessage());
        exchange::ListTableWriter::write(db, query, title, target, ui);
    }
    // Paths are printed absolute with the platform's separators, so a script can use them from any
    // working folder.
    ctx.out << QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath()) << "\n";
    if (!statOptions.codebook.isEmpty())
        ctx.out << QDir::toNativeSeparators(QFileInfo(statOptions.codebook).absoluteFilePath()) << "\n";
    return ExitOk;
}

} // namespace tq::cli
