#pragma once

#include "common/AtomicFile.h"
#include "exchange/StatFileWriter.h"

#include <QByteArray>

namespace tq::exchange {

// Comma-separated text for a spreadsheet program or R: a line of field codes,
// then one line per record, lines ended by CR LF, an empty field for a
// missing value. UTF-8 starts with a byte-order mark, by which spreadsheet
// programs know the Chinese texts; GBK is for those that expect the code page.
class CsvListWriter : public StatFileWriter {
public:
    enum class Encoding { Utf8, Gbk };

    CsvListWriter(const QString &path, Encoding encoding);

    void begin(const VariableCatalogue &variables, int rows, const QString &title) override;
    void writeRow(const std::vector<StatCell> &cells) override;
    void finish() override;
    void commit() override;

    // One field as it stands in a line: quoted when it holds a separator, a
    // quote, a line break or blanks at either end, a quote inside doubled.
    static QByteArray field(const QByteArray &text);

private:
    QByteArray encoded(const QByteArray &utf8) const;
    void flushIfFull();

    Encoding m_encoding;
    AtomicFile m_file;
    QByteArray m_buffer;
};

} // namespace tq::exchange
