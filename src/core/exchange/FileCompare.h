#pragma once

#include "exchange/ChangeReport.h"
#include "exchange/RecordDifference.h"

#include <QHash>

#include <QList>
#include <QString>

namespace tq {
class Interaction;
}

namespace tq::exchange {

// Two survey databases or report files side by side, record by record by
// code: the records only in the first, only in the second, and those in both
// whose fields differ (as the import's review tells them apart: the check
// state and the statistics column do not count). Each file is read on a
// private copy with its header restored, as the import reads it, so neither
// file is touched.
class FileCompare {
public:
    struct Record {
        qint64 code = 0;
        QString name;
    };
    struct Result {
        QList<Record> onlyFirst;
        QList<Record> onlySecond;
        QList<ChangedRecord> changed; // before: the first file, after: the second
        qint64 equal = 0;
        QHash<QString, ChangeReport::Place> places; // the first file's fields, for the workbook
        bool same() const { return onlyFirst.isEmpty() && onlySecond.isEmpty() && changed.isEmpty(); }
        // "只在甲中 1 个，只在乙中 2 个，有变化 3 个，相同 4 个" in the files' own words.
        QString summary() const;
    };

    // Raises tq::Error (the import's words) for a file that cannot be read as
    // a survey file, or when the two files' record columns differ.
    static Result compare(const QString &first, const QString &second);
    // The result as a workbook of four sheets, captions from the first
    // file's field catalogue (read by compare()).
    static void write(const Result &result, const QString &first, const QString &second, const QString &path);

    // The main window's command: two files chosen, compared, the summary
    // told and, when they differ, the workbook written under a new name in
    // `reportFolder` and shown. A cancelled choice ends it without a word.
    static void CompareFiles(Interaction &ui, const QString &reportFolder);
};

} // namespace tq::exchange
