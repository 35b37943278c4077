/*
 * Streams a statistical list as CSV. begin() opens the file and writes the heading line of
 * variable names. writeRow() appends one line per record to a buffer, and the buffer goes to the
 * file once it reaches 256 KiB. finish() writes what remains, and commit() is a separate last step
 * on the file. Texts pass through encoded() before field(), so quoting works on the bytes that are
 * actually written.
 */
#include "exchange/CsvListWriter.h"

#include "common/Error.h"
#include "common/Gbk.h"
#include "exchange/VariableCatalogue.h"

#include <charconv>

namespace tq::exchange {

namespace {

// 2^18 = 262144 bytes; the buffer is written out once a finished line leaves it at or above this
// size.
constexpr qsizetype kBuffer = qsizetype(1) << 18;

bool needsQuotes(const QByteArray &text)
{
    // An empty text stays an empty field, which reads the same as a missing value.
    if (text.isEmpty())
        return false;
    if (text.front() == ' ' || text.front() == '\t' || text.back() == ' ' || text.back() == '\t')
        return true;
    for (char c : text) {
        if (c == ',' || c == '"' || c == '\n' || c == '\r')
            return true;
    }
    return false;
}

} // namespace

CsvListWriter::CsvListWriter(const QString &path, Encoding encoding)
    : m_encoding(encoding), m_file(path, QStringLiteral("CSV 文件"))
{
}

QByteArray CsvListWriter::field(const QByteArray &text)
{
    if (!needsQuotes(text))
        return text;
    QByteArray quoted = text;
    quoted.replace('"', "\"\"");
    return '"' + quoted + '"';
}

QByteArray CsvListWriter::encoded(const QByteArray &utf8) const
{
    if (m_encoding == Encoding::Utf8)
        return utf8;
    const QString text = QString::fromUtf8(utf8);
    QByteArray gbk = Gbk::encode(text);
    // A character the code page lacks would come out as "?": the text would
    // not be the one in the database.
    if (Gbk::decode(gbk) != text)
        throw Error(QStringLiteral("“%1”中有 GBK 编码无法表示的字符，请以 UTF-8 编码导出").arg(text));
    return gbk;
}

void CsvListWriter::begin(const VariableCatalogue &variables, int, const QString &)
{
    m_file.open();
    // Room for one full buffer plus slack for the line that crosses the limit.
    m_buffer.reserve(kBuffer + 4096);
    if (m_encoding == Encoding::Utf8)
        m_buffer += "\xEF\xBB\xBF";
    bool first = true;
    for (const StatVariable &v : variables.variables()) {
        if (!first)
            m_buffer += ',';
        first = false;
        // Names go through the same encoding and quoting as texts, so a name GBK cannot hold
        // raises Error before any row is written.
        m_buffer += field(encoded(v.name.toUtf8()));
    }
    m_buffer += "\r\n";
}

void CsvListWriter::writeRow(const std::vector<StatCell> &cells)
{
    bool first = true;
    for (const StatCell &cell : cells) {
        if (!first)
            m_buffer += ',';
        first = false;
        switch (cell.kind) {
        case StatCell::Kind::Missing:
            // A missing cell leaves nothing between its commas.
            break;
        case StatCell::Kind::Integer:
        case StatCell::Kind::Real: {
            // Written in place: a national list has twenty million numbers.
            char digits[32];
            // std::to_chars writes without locale, so the decimal point is always '.'; for a
            // double it gives the shortest form that reads back to the same value.
            const std::to_chars_result end = cell.kind == StatCell::Kind::Integer
                                                 ? std::to_chars(digits, digits + sizeof digits, cell.integer)
                                                 : std::to_chars(digits, digits + sizeof digits, cell.real);
            m_buffer.append(digits, end.ptr - digits);
            break;
        }
        case StatCell::Kind::Text:
            m_buffer += field(encoded(cell.text));
            break;
        }
    }
    m_buffer += "\r\n";
    // Checked only after a whole line, so the buffer can grow past kBuffer by at most one line.
    flushIfFull();
}

void CsvListWriter::flushIfFull()
{
    if (m_buffer.size() < kBuffer)
        return;
    m_file.write(m_buffer);
    m_buffer.resize(0); // keeps its room for the next lines
}

void CsvListWriter::finish()
{
    // Writes whatever is left, possibly nothing; commit() remains a separate call.
    m_file.write(m_buffer);
    m_buffer.resize(0); // keeps its room for the next lines
}

void CsvListWriter::commit()
{
    m_file.commit();
}

} // namespace tq::exchange
