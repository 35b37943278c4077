#include "exchange/ReportSeal.h"

#include "db/Database.h"
#include "exchange/CopyColumns.h"

#include <QCryptographicHash>
#include <QStringList>

#include <algorithm>
#include <sqlite3.h>

namespace tq::exchange {

namespace {

const QString SealTable = QStringLiteral("ct_seal");

// Appends one value in its canonical form: a type letter, then the value.
// N: NULL; I: an integer in decimal; R: a real in its shortest round-trip
// form ("%!.17g"); T: a text in UTF-8 with backslash, tab and newline
// written as \\, \t and \n; B: a blob in lower-case hex.
void appendValue(QByteArray &out, sqlite3_stmt *st, int column)
{
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_NULL:
        out += 'N';
        return;
    case SQLITE_INTEGER:
        out += 'I';
        out += QByteArray::number(sqlite3_column_int64(st, column));
        return;
    case SQLITE_FLOAT:
        out += 'R';
        out += QByteArray::number(sqlite3_column_double(st, column), 'g', 17);
        return;
    case SQLITE_TEXT: {
        out += 'T';
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, column));
        const int n = sqlite3_column_bytes(st, column);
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
        const auto *p = static_cast<const char *>(sqlite3_column_blob(st, column));
        out += QByteArray(p, sqlite3_column_bytes(st, column)).toHex();
    }
    }
}

} // namespace

// The canonical text, hashed as it is made: a first line of the dt_data
// column names in lower case, sorted and joined by tabs; then one line per
// record in the order of c901 (then rowid), its values in the order of those
// names, joined by tabs, each line ended by "\n".
ReportSeal::Seal ReportSeal::compute(db::Database &db)
{
    QStringList names = db.columnNames(QStringLiteral("dt_data"));
    for (QString &n : names)
        n = n.toLower();
    std::sort(names.begin(), names.end());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(names.join(u'\t').toUtf8() + '\n');
    QStringList quoted;
    for (const QString &n : names)
        quoted << CopyColumns::quoted(n);
    db::Statement st = db.prepare(QStringLiteral("SELECT ") + quoted.join(u',') +
                                  QStringLiteral(" FROM main.dt_data ORDER BY c901, rowid"));
    Seal seal;
    QByteArray line;
    while (st.step()) {
        line.clear();
        for (int c = 0; c < int(names.size()); ++c) {
            if (c > 0)
                line += '\t';
            appendValue(line, st.handle(), c);
        }
        line += '\n';
        hash.addData(line);
        ++seal.records;
    }
    seal.sha256 = hash.result().toHex();
    return seal;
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
