#pragma once

#include "exchange/ExportRows.h"

#include <QList>
#include <QString>

namespace tq {
class Interaction;
}

namespace tq::exchange {

// One column of a list written to a workbook: the query column, the caption
// over it, and whether it is written at all.
struct ExportColumn {
    QString field;
    QString caption;
    bool exported = true;
};

// A list of survey records as a new workbook of one sheet, named after the
// title: row 2 the export date, row 3 the captions, rows from 5 on the
// records, each column in the number format of its field type, fitted to its
// contents. Failures raise tq::Error.
class ListWorkbookWriter {
public:
    static void write(ExportRows &rows, const QString &title, const QList<ExportColumn> &columns, const QString &path,
                      Interaction &ui);
    // The number formats of the columns by field type.
    static QString numberFormatFor(FieldType type);
    // Code columns (c901, c903, c904) are plain numbers, without separators.
    static bool isCodeColumn(const QString &field);
};

} // namespace tq::exchange
