/*
 * Writes SPSS or Stata data files into an AtomicFile through the ReadStat library. The caller runs
 * begin, writeRow for each record, finish and then commit, in that order. begin declares the label
 * sets and variables and starts the file. ReadStat then pushes bytes through sink, which gathers
 * them in m_buffer and writes them to the file in large pieces. Exceptions that the file raises
 * inside sink are kept in m_failure and raised by check once the ReadStat call returns; check also
 * turns ReadStat error codes into FileError.
 */
#include "exchange/ReadStatWriter.h"

#include "common/Error.h"
#include "exchange/VariableCatalogue.h"

#include <QDir>

#include <algorithm>
#include <ctime>
#include <new>
#include <readstat.h>
#include <utility>

namespace tq::exchange {

namespace {

// Bytes gathered before they go to the file: ReadStat hands over its headers
// in pieces of a few bytes.
constexpr std::size_t kBuffer = std::size_t(1) << 18;

QString kindOf(ReadStatWriter::Format format)
{
    // The same wording names the file for AtomicFile and in the error messages of check.
    return format == ReadStatWriter::Format::Sav ? QStringLiteral("SPSS 数据文件") : QStringLiteral("Stata 数据文件");
}

} // namespace

ReadStatWriter::Limits ReadStatWriter::limits(Format format)
{
    // SPSS keeps a variable label in 255 bytes, a value label in 120 and the
    // file label in 64; Stata (release 118) counts 80 characters for variable
    // and file labels and allows long value labels.
    if (format == Format::Sav)
        return {255, -1, 120, 64, -1};
    // The values follow the order of Limits: variable label bytes, variable label characters,
    // value label bytes, file label bytes and file label characters; for SPSS, -1 means that only
    // bytes count.
    return {320, 80, 32000, 256, 80};
}

ReadStatWriter::ReadStatWriter(Format format, const QString &path) : m_format(format), m_file(path, kindOf(format))
{
}

ReadStatWriter::~ReadStatWriter()
{
    readstat_writer_free(m_writer);
}

ssize_t ReadStatWriter::sink(const void *data, std::size_t size, void *self)
{
    // `self` is the ReadStatWriter passed as user data to readstat_begin_writing_sav or
    // readstat_begin_writing_dta in begin.
    auto *w = static_cast<ReadStatWriter *>(self);
    try {
        const char *bytes = static_cast<const char *>(data);
        w->m_buffer.insert(w->m_buffer.end(), bytes, bytes + size);
        // kBuffer is 2^18 = 262144 bytes, so the many small header pieces reach the file in few
        // writes.
        if (w->m_buffer.size() >= kBuffer)
            w->flush();
        return ssize_t(size);
    } catch (...) {
        // ReadStat only sees that fewer bytes went out than it gave; the
        // cause is raised once it returns.
        w->m_failure = std::current_exception();
        // Returning 0 makes the count fall short of `size`, so ReadStat fails the call; check then
        // raises the stored exception in place of that error.
        return 0;
    }
}

void ReadStatWriter::flush()
{
    m_file.write(m_buffer.data(), qint64(m_buffer.size()));
    // clear keeps the capacity reserved in begin, so the buffer does not grow again.
    m_buffer.clear();
}

void ReadStatWriter::check(int error)
{
    // The stored exception goes first because it caused any error code that the same call
    // returned; exchange clears it, so it is raised only once.
    if (m_failure)
        std::rethrow_exception(std::exchange(m_failure, nullptr));
    if (error != READSTAT_OK)
        throw FileError(QStringLiteral("无法写入%1 %2：%3")
                            .arg(kindOf(m_format), QDir::toNativeSeparators(m_file.path()),
                                 QString::fromUtf8(readstat_error_message(readstat_error_t(error)))));
}

void ReadStatWriter::begin(const VariableCatalogue &variables, int rows, const QString &title)
{
    m_file.open();
    m_buffer.reserve(kBuffer);
    m_writer = readstat_writer_init();
    if (!m_writer)
        throw std::bad_alloc();
    readstat_set_data_writer(m_writer, &ReadStatWriter::sink);
    const Limits limit = limits(m_format);
    check(readstat_writer_set_file_label(m_writer, cut(title, limit.fileLabelBytes, limit.fileLabelChars).constData()));
    check(readstat_writer_set_file_timestamp(m_writer, std::time(nullptr)));
    // Stata gets release 118 and SPSS gets row compression; neither format receives the other's
    // setting.
    if (m_format == Format::Dta)
        check(readstat_writer_set_file_format_version(m_writer, 118));
    else
        check(readstat_writer_set_compression(m_writer, READSTAT_COMPRESS_ROWS));

    // The label sets are added before the variables because each variable refers to its set by its
    // position in labelSets, through `sets`.
    std::vector<readstat_label_set_t *> sets;
    for (const ValueLabelSet &set : variables.labelSets()) {
        readstat_label_set_t *s = readstat_add_label_set(m_writer, READSTAT_TYPE_INT32, set.name.toUtf8().constData());
        if (!s)
            throw std::bad_alloc();
        for (const auto &[value, text] : set.labels)
            readstat_label_int32_value(s, value, cut(text, limit.valueLabelBytes).constData());
        sets.push_back(s);
    }

    for (const StatVariable &v : variables.variables()) {
        // Text variables get a width of at least 1, and numbers pass 0.
        readstat_variable_t *var = readstat_add_variable(m_writer, v.name.toUtf8().constData(),
                                                         v.isNumeric() ? READSTAT_TYPE_DOUBLE : READSTAT_TYPE_STRING,
                                                         v.isNumeric() ? 0 : std::size_t(std::max(v.width, 1)));
        if (!var)
            throw std::bad_alloc();
        readstat_variable_set_label(var,
                                    cut(v.label(), limit.variableLabelBytes, limit.variableLabelChars).constData());
        readstat_variable_set_measure(var, v.measure() == Measure::Scale ? READSTAT_MEASURE_SCALE
                                                                         : READSTAT_MEASURE_NOMINAL);
        if (v.isNumeric()) {
            // Whole numbers without decimals; amounts have up to fourteen digits.
            const bool amount = v.measure() == Measure::Scale;
            if (m_format == Format::Sav) {
                readstat_variable_set_format(var, amount ? "F16.0" : "F8.0");
                readstat_variable_set_display_width(var, amount ? 12 : 8);
            } else {
                readstat_variable_set_format(var, amount ? "%16.0g" : "%9.0g");
            }
        } else {
            // Example: a text of width 100 gets A100 with a display width of 40 in SPSS and
            // "%-40s" in Stata; a width of 3 gets A3 with a display width of 8.
            const int shown = std::min(v.width, 40);
            if (m_format == Format::Sav) {
                // The print format of a text is its whole width; the column shown may be narrower.
                readstat_variable_set_format(var, ("A" + QByteArray::number(std::max(v.width, 1))).constData());
                readstat_variable_set_display_width(var, std::max(shown, 8));
            } else {
                readstat_variable_set_format(var, ("%-" + QByteArray::number(shown) + 's').constData());
            }
        }
        // labelSet is an index into labelSets, or negative when the variable has no set.
        if (v.labelSet >= 0)
            readstat_variable_set_label_set(var, sets[std::size_t(v.labelSet)]);
        // m_variables keeps the catalogue order, which writeRow pairs with the cells by position.
        m_variables.push_back(var);
    }
    // The row count is handed to ReadStat here, before any row is written.
    check(m_format == Format::Sav ? readstat_begin_writing_sav(m_writer, this, rows)
                                  : readstat_begin_writing_dta(m_writer, this, rows));
}

void ReadStatWriter::writeRow(const std::vector<StatCell> &cells)
{
    check(readstat_begin_row(m_writer));
    // Cells beyond the last variable, and variables beyond the last cell, get nothing in this row.
    for (std::size_t i = 0; i < m_variables.size() && i < cells.size(); ++i) {
        const StatCell &cell = cells[i];
        readstat_variable_t *var = m_variables[i];
        switch (cell.kind) {
        case StatCell::Kind::Missing:
            check(readstat_insert_missing_value(m_writer, var));
            break;
        case StatCell::Kind::Integer:
        case StatCell::Kind::Real:
            // Integers and reals both go in as doubles, which matches the READSTAT_TYPE_DOUBLE
            // variables declared in begin.
            check(readstat_insert_double_value(m_writer, var, cell.number()));
            break;
        case StatCell::Kind::Text:
            check(readstat_insert_string_value(m_writer, var, cell.text.constData()));
            break;
        }
    }
    check(readstat_end_row(m_writer));
}

void ReadStatWriter::finish()
{
    check(readstat_end_writing(m_writer));
    // The bytes still held in the buffer after end_writing reach the file here.
    flush();
}

void ReadStatWriter::commit()
{
    // commit is kept apart from finish, so the caller decides when the written file takes its
    // place.
    m_file.commit();
}

} // namespace tq::exchange
