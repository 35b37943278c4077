/*
 * Writes the rows of a data list query to an SPSS, Stata or CSV file, and optionally to a codebook
 * workbook beside it. save() is the interactive path: it refuses an empty list, gets the file name
 * from askFile, confirms replacing an existing codebook, then calls write() and reports. write()
 * opens a ReadSnapshot, builds the VariableCatalogue and the StatementRows, and passes each row's
 * cells, converted by CellReader, to the writer that writerFor picked. It then finishes the file,
 * writes the codebook and commits the writer. The snapshot must exist before the catalogue and the
 * rows are read.
 */
#include "exchange/StatFileExport.h"

#include "app/AppPaths.h"
#include "common/Error.h"
#include "common/FileNames.h"
#include "common/Interaction.h"
#include "common/ProgressScope.h"
#include "db/Database.h"
#include "exchange/Codebook.h"
#include "exchange/CsvListWriter.h"
#include "exchange/ExportProgress.h"
#include "exchange/ExportRows.h"
#include "exchange/ListExport.h"
#include "exchange/ReadStatWriter.h"
#include "exchange/VariableCatalogue.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <memory>

namespace tq::exchange {

namespace {

// The count, the text widths and the rows are read from one state of the
// file, even if another program writes to it meanwhile.
class ReadSnapshot {
public:
    explicit ReadSnapshot(db::Database &db) : m_db(db)
    {
        // Only a transaction begun here is ended here; when the caller already has one open, the
        // snapshot reads inside it and leaves it to the caller.
        if (!m_db.inTransaction()) {
            m_db.execScript(QStringLiteral("BEGIN DEFERRED"));
            m_began = true;
        }
    }
    ~ReadSnapshot()
    {
        // The transaction may already have ended, so COMMIT runs only while one is still open.
        if (m_began && m_db.inTransaction()) {
            try {
                m_db.execScript(QStringLiteral("COMMIT"));
            } catch (...) {
                // nothing was written: there is nothing to lose
            }
        }
    }
    ReadSnapshot(const ReadSnapshot &) = delete;
    ReadSnapshot &operator=(const ReadSnapshot &) = delete;

private:
    db::Database &m_db;
    bool m_began = false;
};

// Csv and any value outside the switch get the CSV writer; the gbk option matters only there.
std::unique_ptr<StatFileWriter> writerFor(const QString &path, const StatFileOptions &options)
{
    switch (options.format) {
    case StatFormat::Sav:
        return std::make_unique<ReadStatWriter>(ReadStatWriter::Format::Sav, path);
    case StatFormat::Dta:
        return std::make_unique<ReadStatWriter>(ReadStatWriter::Format::Dta, path);
    case StatFormat::Csv:
        break;
    }
    return std::make_unique<CsvListWriter>(path,
                                           options.gbk ? CsvListWriter::Encoding::Gbk : CsvListWriter::Encoding::Utf8);
}

// One cell of the row stepped to, as its variable takes it.
class CellReader {
public:
    // m_code is the index of column c901, or negative when the query has none; it is used only to
    // name the record in an error.
    CellReader(const ExportRows &rows, const VariableCatalogue &variables)
        : m_rows(rows), m_variables(variables), m_code(rows.columnIndex(QStringLiteral("c901")))
    {
    }

    // Fills `cell` from column c of the current row. Null is always Missing, even for text. Text
    // variables take the engine's text. Numeric variables pass stored integers and reals through,
    // and parse anything else from its trimmed text: "42" gives Integer 42, " 3.5" gives Real 3.5,
    // a blank gives Missing, and "abc" raises an Error.
    void read(int c, StatCell &cell) const
    {
        const StatVariable &v = m_variables.variables()[std::size_t(c)];
        const ExportRows::Kind kind = m_rows.kind(c);
        if (kind == ExportRows::Kind::Null) {
            cell.kind = StatCell::Kind::Missing;
            return;
        }
        if (!v.isNumeric()) {
            // The engine's own text of the value, the one its width was measured by.
            cell.kind = StatCell::Kind::Text;
            cell.text = m_rows.text(c).toUtf8();
            // cut never splits a character, so the text ends at or below `width` bytes.
            if (cell.text.size() > v.width) // bytes that are no UTF-8 grew on the way
                cell.text = StatFileWriter::cut(QString::fromUtf8(cell.text), v.width);
            return;
        }
        if (kind == ExportRows::Kind::Integer) {
            cell.kind = StatCell::Kind::Integer;
            cell.integer = m_rows.integer(c);
            return;
        }
        if (kind == ExportRows::Kind::Real) {
            cell.kind = StatCell::Kind::Real;
            cell.real = m_rows.real(c);
            return;
        }
        // A number kept as text by a program that wrote the file before us.
        const QString text = m_rows.text(c).trimmed();
        bool ok = false;
        if (text.isEmpty()) {
            cell.kind = StatCell::Kind::Missing;
        } else if (const qint64 whole = text.toLongLong(&ok); ok) {
            cell.kind = StatCell::Kind::Integer;
            cell.integer = whole;
        } else if (const double real = text.toDouble(&ok); ok && std::isfinite(real)) {
            cell.kind = StatCell::Kind::Real;
            cell.real = real;
        } else {
            // The record is named by its c901 text, or by "?" when the list has no such column.
            throw Error(QStringLiteral("编号为 %1 的记录中“%2”的值“%3”不是数字")
                            .arg(m_code >= 0 ? m_rows.text(m_code) : QStringLiteral("?"), v.name, text));
        }
    }

private:
    const ExportRows &m_rows;
    const VariableCatalogue &m_variables;
    int m_code;
};

} // namespace

// Matches the lower-cased suffix with a dot against each extension: "DATA.SAV" gives Sav, while
// "x.gz" or a name without a suffix gives none.
std::optional<StatFormat> StatFileExport::formatOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (StatFormat f : {StatFormat::Sav, StatFormat::Dta, StatFormat::Csv}) {
        if (u'.' + suffix == extension(f))
            return f;
    }
    return std::nullopt;
}

QString StatFileExport::extension(StatFormat format)
{
    switch (format) {
    case StatFormat::Sav:
        return QStringLiteral(".sav");
    case StatFormat::Dta:
        return QStringLiteral(".dta");
    case StatFormat::Csv:
        break;
    }
    return QStringLiteral(".csv");
}

QStringList StatFileExport::extensions()
{
    return {extension(StatFormat::Sav), extension(StatFormat::Dta), extension(StatFormat::Csv)};
}

QString StatFileExport::filter(StatFormat format)
{
    switch (format) {
    case StatFormat::Sav:
        return QStringLiteral("SPSS 文件(*.sav)");
    case StatFormat::Dta:
        return QStringLiteral("Stata 文件(*.dta)");
    case StatFormat::Csv:
        break;
    }
    return QStringLiteral("CSV 文件(*.csv)");
}

QString StatFileExport::codebookBeside(const QString &path)
{
    const QFileInfo file(path);
    return file.dir().filePath(
        FileNames::compose(QString(), file.completeBaseName(), QStringLiteral("-变量说明.xlsx")));
}

QString StatFileExport::writtenMessage(StatFormat format, const QString &path, const QString &codebook)
{
    // Indexed by the enum's value, so the order must stay Sav, Dta, Csv.
    static const QString kinds[] = {QStringLiteral("SPSS"), QStringLiteral("Stata"), QStringLiteral("CSV")};
    QString text =
        kinds[int(format)] + QStringLiteral("文件已经正确导出到：'") + QDir::toNativeSeparators(path) + u'\'';
    if (!codebook.isEmpty())
        text += QStringLiteral("\n变量说明：'") + QDir::toNativeSeparators(codebook) + u'\'';
    return text;
}

// Proposes a name in the documents folder. An empty or blank answer returns an empty string, which
// means the user cancelled.
QString StatFileExport::askFile(const QString &title, StatFormat format)
{
    const QString docs = AppPaths::documentsDir();
    QDir().mkpath(docs);
    const QString ext = extension(format);
    const QString chosen = m_ui.saveFileName(QStringLiteral("导出文件存放为"), filter(format),
                                             QDir(docs).filePath(ListExport::proposedName(title, ext)));
    if (chosen.trimmed().isEmpty())
        return {};
    // The format's extension is added when the typed name lacks it.
    const QString path = ListExport::withExtension(chosen, ext);
    // The shipped files (report template, workbook templates, default
    // database) are never a place for a list.
    AppPaths::checkMayReplace(path, {});
    // The dialog asked about the name typed, not about the name with the
    // extension added.
    if (path != chosen && QFileInfo::exists(path) &&
        !m_ui.confirm(QStringLiteral("文件“%1”已经存在，要替换它吗？").arg(QDir::toNativeSeparators(path))))
        return {};
    return path;
}

QString StatFileExport::save(db::Database &db, const ListQuery &query, const QString &title, StatFormat format,
                             bool gbk, bool codebook)
{
    // Counted before any dialog, so the user is not asked for a name for a list that cannot be
    // written.
    if (StatementRows::countRows(db, query) == 0) {
        m_ui.message(emptyMessage());
        return {};
    }
    const QString path = askFile(title, format);
    if (path.isEmpty())
        return {};
    StatFileOptions options;
    options.format = format;
    options.gbk = gbk;
    // The codebook's name comes from the final file name, so its clash is asked about only after
    // the file is settled.
    if (codebook) {
        options.codebook = codebookBeside(path);
        if (QFileInfo::exists(options.codebook) &&
            !m_ui.confirm(
                QStringLiteral("文件“%1”已经存在，要替换它吗？").arg(QDir::toNativeSeparators(options.codebook))))
            return {};
    }
    // write raises on failure, so the success message is reached only when both files are in
    // place.
    write(db, query, title, path, options, m_ui);
    m_ui.message(writtenMessage(format, path, options.codebook));
    return path;
}

void StatFileExport::write(db::Database &db, const ListQuery &query, const QString &title, const QString &path,
                           const StatFileOptions &options, Interaction &ui)
{
    // A directory at the path is refused before any database work.
    if (QFileInfo(path).isDir())
        throw FileError(QStringLiteral("“%1”不是一个文件").arg(QDir::toNativeSeparators(path)));
    // Declared first, so it is destroyed last: the snapshot outlives the writer, and on an
    // exception the uncommitted writer is discarded before the transaction ends.
    ReadSnapshot snapshot(db);
    const VariableCatalogue variables = VariableCatalogue::build(db, query);
    StatementRows rows(db, query);
    std::unique_ptr<StatFileWriter> writer = writerFor(path, options);
    std::optional<Codebook> codebook;
    if (!options.codebook.isEmpty())
        codebook.emplace(variables);

    ProgressScope closing(ui.progress());
    // The writer and the progress both take the count read inside the same snapshot as the rows.
    writer->begin(variables, rows.rowCount(), title);
    ExportProgress progress(ui, rows.rowCount());
    const CellReader reader(rows, variables);
    // One vector of cells is reused for every row; each read sets its kind and value again.
    std::vector<StatCell> cells(variables.variables().size());
    while (rows.next()) {
        for (int c = 0; c < int(cells.size()); ++c)
            reader.read(c, cells[std::size_t(c)]);
        writer->writeRow(cells);
        if (codebook)
            codebook->add(cells);
        progress.step();
    }
    // finish completes the file under its temporary name. The codebook is then written, and commit
    // comes last, so the statistics file appears under its own name only after the codebook is
    // there.
    writer->finish();
    // The codebook describes the file: it is in place before the file is.
    if (codebook)
        codebook->write(options.codebook);
    writer->commit();
}

} // namespace tq::exchange
