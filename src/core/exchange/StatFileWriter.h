#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace tq::exchange {

class VariableCatalogue;

// One value of a record as a statistics file takes it. A missing value stays
// missing: it never becomes 0 or an empty text on the way.
struct StatCell {
    enum class Kind { Missing, Integer, Real, Text };
    Kind kind = Kind::Missing;
    qint64 integer = 0;
    double real = 0;
    QByteArray text; // UTF-8

    double number() const { return kind == Kind::Integer ? double(integer) : real; }
};

// A file of records for a statistics program: the variables first, then one
// row of cells (in the order of the variables) per record. The file is built
// under a temporary name and takes its own name at commit(); one that is not
// committed is thrown away. Failures raise tq::Error (tq::FileError when the
// file cannot be written).
class StatFileWriter {
public:
    virtual ~StatFileWriter() = default;

    // `rows` is the number of rows that follow; `title` names the data.
    virtual void begin(const VariableCatalogue &variables, int rows, const QString &title) = 0;
    virtual void writeRow(const std::vector<StatCell> &cells) = 0;
    // The file is complete (still under its temporary name).
    virtual void finish() = 0;
    virtual void commit() = 0;

    // `text` in UTF-8, cut to at most `maxBytes` bytes and `maxChars`
    // characters (-1: any number), never inside a character.
    static QByteArray cut(const QString &text, int maxBytes, int maxChars = -1);
};

} // namespace tq::exchange
