#include "exchange/ReportSeal.h"

#include "db/Database.h"
#include "exchange/CopyColumns.h"

#include "common/Error.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <string>

namespace tq::exchange {

namespace {

const QString SealTable = QStringLiteral("ct_seal");

// Appends one value in its canonical form: a type letter, then the value.
// N: NULL; I: an integer in decimal; R: a real in its shortest round-trip
// form ("%!.17g"); T: a text in UTF-8 with backslash, tab and newline
// written as \\, \t and \n; B: a blob in lower-case hex.
void appendValue(std::string &out, sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        out += 'N';
        return;
    case SQLITE_INTEGER: {
        char digits[24];
        digits[0] = 'I';
        const auto end = std::to_chars(digits + 1, digits + sizeof digits, sqlite3_value_int64(v)).ptr;
        out.append(digits, std::size_t(end - digits));
        return;
    }
    case SQLITE_FLOAT:
        out += 'R';
        out += QByteArray::number(sqlite3_value_double(v), 'g', 17).toStdString();
        return;
    case SQLITE_TEXT: {
        out += 'T';
        const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
        const int n = sqlite3_value_bytes(v);
        if (std::memchr(p, '\\', n) == nullptr && std::memchr(p, '\t', n) == nullptr &&
            std::memchr(p, '\n', n) == nullptr) {
            out.append(p, std::size_t(n));
            return;
        }
        for (int i = 0; i < n; ++i) {
            switch (p[i]) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += p[i];
            }
        }
        return;
    }
    default: {
        out += 'B';
        const auto *p = static_cast<const char *>(sqlite3_value_blob(v));
        out += QByteArray(p, sqlite3_value_bytes(v)).toHex().toStdString();
    }
    }
}

} // namespace

// The canonical text, hashed as it is made: a first line of the dt_data
// column names in lower case, sorted and joined by tabs; then one line per
// record in the order of c901 (then rowid), its values in the order of those
// names, joined by tabs, each line ended by "\n".
// Hashed by libcrypto, whose SHA-256 uses the processor's own instructions
// where it has them: several times the speed of a portable one, and the
// seal is computed over every value of every record on both ends.
ReportSeal::Hasher::Hasher(const QStringList &columns) : m_ctx(EVP_MD_CTX_new()), m_columns(int(columns.size()))
{
    if (m_ctx == nullptr || EVP_DigestInit_ex(m_ctx, EVP_sha256(), nullptr) != 1)
        throw Error(QStringLiteral("无法计算报送文件的校验值（SHA-256 不可用）。"));
    m_buffer.reserve(kChunk + 4096);
    m_buffer = columns.join(u'\t').toStdString();
    m_buffer += '\n';
}

ReportSeal::Hasher::~Hasher()
{
    EVP_MD_CTX_free(m_ctx);
}

void ReportSeal::Hasher::add(sqlite3_stmt *row)
{
    for (int c = 0; c < m_columns; ++c) {
        if (c > 0)
            m_buffer += '\t';
        appendValue(m_buffer, sqlite3_column_value(row, c));
    }
    m_buffer += '\n';
    ++m_records;
    if (m_buffer.size() >= kChunk)
        flush();
}

void ReportSeal::Hasher::flush()
{
    EVP_DigestUpdate(m_ctx, m_buffer.data(), m_buffer.size());
    m_buffer.clear();
}

ReportSeal::Seal ReportSeal::Hasher::result()
{
    flush();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_DigestFinal_ex(m_ctx, digest, &size);
    return {m_records, QByteArray(reinterpret_cast<const char *>(digest), int(size)).toHex()};
}

QStringList ReportSeal::canonicalColumns(db::Database &db)
{
    QStringList names = db.columnNames(QStringLiteral("dt_data"));
    for (QString &n : names)
        n = n.toLower();
    std::sort(names.begin(), names.end());
    return names;
}

ReportSeal::Seal ReportSeal::compute(db::Database &db)
{
    const QStringList names = canonicalColumns(db);
    QStringList quoted;
    for (const QString &n : names)
        quoted << CopyColumns::quoted(n);
    db::Statement st = db.prepare(QStringLiteral("SELECT ") + quoted.join(u',') +
                                  QStringLiteral(" FROM main.dt_data ORDER BY c901, rowid"));
    Hasher hasher(names);
    while (st.step())
        hasher.add(st.handle());
    return hasher.result();
}

void ReportSeal::write(db::Database &db)
{
    const Seal seal = compute(db);
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS main.ct_seal (records INTEGER NOT NULL, sha256 TEXT NOT NULL)"));
    db.exec(QStringLiteral("DELETE FROM main.ct_seal"));
    db.exec(QStringLiteral("INSERT INTO main.ct_seal (records, sha256) VALUES (?, ?)"),
            {seal.records, QString::fromLatin1(seal.sha256)});
}

std::optional<ReportSeal::Seal> ReportSeal::stored(db::Database &db)
{
    if (!db.hasTable(SealTable))
        return std::nullopt;
    db::Statement st = db.prepare(QStringLiteral("SELECT records, sha256 FROM main.ct_seal"));
    Seal seal;
    // A seal table without its row, or with more than one, is a damaged seal.
    seal.records = -1;
    if (st.step()) {
        seal.records = st.intValue(0);
        seal.sha256 = st.textValue(1).toLatin1();
        if (st.step())
            seal.records = -1;
    }
    return seal;
}

} // namespace tq::exchange
