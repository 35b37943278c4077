#pragma once

#include <QByteArray>
#include <QString>

namespace tq::logic {

class QualityOverview;

// The overview of a check as a file: a workbook with a sheet each for the
// rules, the organisations and the levels and a bar chart of the rules that
// fail most, or a tab-separated table of the rules for scripts. The file
// appears under its name only when it is complete. Raises tq::Error, or
// tq::FileError when the file cannot be written.
class QualityOverviewWriter {
public:
    // How many rules the chart shows at most.
    static constexpr int kChartRules = 15;

    // By the name's extension: ".xlsx" a workbook, ".tsv" the table.
    static void write(const QualityOverview &overview, const QString &path);
    static void writeWorkbook(const QualityOverview &overview, const QString &path);
    static void writeTsv(const QualityOverview &overview, const QString &path);

    // UTF-8: the line "rule", "records", "share" and one line per rule that
    // failed, most records first: its number, the records that break it and
    // their share of the records checked, four decimals.
    static QByteArray tsv(const QualityOverview &overview);

    // Sheet names and the titles of their columns.
    static QString rulesSheet() { return QStringLiteral("规则"); }
    static QString recordsSheet() { return QStringLiteral("单位"); }
    static QString levelsSheet() { return QStringLiteral("级别"); }
};

} // namespace tq::logic
