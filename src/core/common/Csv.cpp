/*
 * Splits comma-separated text into rows of fields, and reads a file's UTF-8 bytes into that form.
 * The parser is a single pass with one flag for being inside quotes.
 */
#include "common/Csv.h"

#include "common/Error.h"

#include <QFile>

namespace tq {

QList<QStringList> Csv::parse(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    // Set once the line has a quote, a comma or any character, so a line holding only "" still
    // yields one row with one empty field.
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        // A quote opens quoting wherever it falls, even in the middle of a field: ab"c,d" gives
        // one field abc,d.
        if (c == u'"') {
            quoted = true;
            any = true;
        } else if (c == u',') {
            row << field;
            field.clear();
            any = true;
        } else if (c == u'\n' || c == u'\r') {
            // CR LF counts as one line end; a lone CR or LF ends a line too.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            // A line with nothing on it adds no row, so blank lines vanish: "a\n\nb" gives two
            // rows.
            if (any || !field.isEmpty()) {
                row << field;
                rows << row;
            }
            row.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    // Text that does not end with a line break still hands over its last row.
    if (any || !field.isEmpty()) {
        row << field;
        rows << row;
    }
    return rows;
}

QList<QStringList> Csv::readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
    return parse(QString::fromUtf8(f.readAll()));
}

} // namespace tq
