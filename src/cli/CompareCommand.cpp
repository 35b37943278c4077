/*
 * Implements the compare command. It checks that exactly two existing files were given and lets
 * exchange::FileCompare build the differences. It prints lines for records only in A, only in B
 * and changed, with each changed field indented below, and can also write the differences to a
 * workbook. It ends with a summary of counts, and Result::same() decides the exit code.
 */
#include "CompareCommand.h"

#include "exchange/FileCompare.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace tq::cli {

namespace {

// Formats a field value for the change lines. A null value gets a fixed marker, and strings are
// quoted so that an empty or space-padded string stays visible. Other types use QVariant's text,
// so the number 42 prints as 42 and the string "42" prints with quotes.
QString shownValue(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("(空)");
    if (v.typeId() == QMetaType::QString)
        return u'"' + v.toString() + u'"';
    return v.toString();
}

} // namespace

QString CompareCommand::summary() const
{
    return QStringLiteral("compare the records of two survey files");
}

QString CompareCommand::description() const
{
    return QStringLiteral(
        "Each file is a survey database or a report file, read on a private copy. Prints the records only in A, "
        "only in B and the changed ones field by field (the check state does not count), then a summary line. "
        "Exit 0 when the records are the same, 1 when they differ, 2 on an error.");
}

void CompareCommand::configure(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("A"), QStringLiteral("The first file."));
    parser.addPositionalArgument(QStringLiteral("B"), QStringLiteral("The second file."));
    parser.addOption({QStringLiteral("out"), QStringLiteral("Also write the differences to this workbook."),
                      QStringLiteral("FILE.xlsx")});
}

int CompareCommand::run(const QCommandLineParser &parser, CommandContext &ctx)
{
    const QStringList files = parser.positionalArguments();
    // Exactly two plain words are required. Each must be a regular file before anything is read,
    // so a folder name also fails here.
    if (files.size() != 2)
        throw ArgumentError(QStringLiteral("compare needs two files"));
    for (const QString &f : files)
        if (!QFileInfo(f).isFile())
            throw Error(QStringLiteral("您选择的文件名为【") + QDir::toNativeSeparators(f) +
                        QStringLiteral("】的文件并不存在，请选择其它文件。"));
    const QString out = parser.value(QStringLiteral("out"));
    // --out given empty is refused; when it is left out the value stays empty and no workbook is
    // written.
    if (parser.isSet(QStringLiteral("out")) && out.isEmpty())
        throw ArgumentError(QStringLiteral("--out needs a file name"));

    const exchange::FileCompare::Result r = exchange::FileCompare::compare(files.at(0), files.at(1));
    for (const auto &rec : r.onlyFirst)
        ctx.out << "only in A: " << rec.code << " " << rec.name << "\n";
    for (const auto &rec : r.onlySecond)
        ctx.out << "only in B: " << rec.code << " " << rec.name << "\n";
    for (const exchange::ChangedRecord &c : r.changed) {
        ctx.out << "changed: " << c.code << " " << c.nameAfter << "\n";
        for (const exchange::FieldChange &f : c.fields)
            ctx.out << "    " << f.field << ": " << shownValue(f.before) << " -> " << shownValue(f.after) << "\n";
    }
    // Writing the workbook before the summary keeps the summary as the last line of output.
    if (!out.isEmpty()) {
        exchange::FileCompare::write(r, files.at(0), files.at(1), out);
        ctx.out << QDir::toNativeSeparators(out) << "\n";
    }
    ctx.out << "summary: " << r.onlyFirst.size() << " only in A, " << r.onlySecond.size() << " only in B, "
            << r.changed.size() << " changed, " << r.equal << " equal\n";
    // ExitFindings is returned as soon as any record is only in one file or changed.
    return r.same() ? ExitOk : ExitFindings;
}

} // namespace tq::cli
