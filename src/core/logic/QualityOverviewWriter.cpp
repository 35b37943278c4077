/*
 * Writes a QualityOverview to disk, either as a tab-separated table of the rules or as a streamed
 * workbook, and picks the format from the path's extension. The TSV text is built in memory by
 * tsv() and handed to AtomicFile in one piece. The workbook goes through a single XlsxStreamWriter
 * that writes forward only. That means the rules, organisations and levels sheets are written in
 * that order, each row after the one before, and finish() comes last. Both routes only read the
 * overview's rules, records and levels lists.
 */
#include "logic/QualityOverviewWriter.h"

#include "automation/BarChartPart.h"
#include "automation/XlsxStreamWriter.h"
#include "common/AtomicFile.h"
#include "common/Error.h"
#include "logic/QualityOverview.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <numeric>

namespace tq::logic {

void QualityOverviewWriter::write(const QualityOverview &overview, const QString &path)
{
    // The suffix is lowercased, so "Report.XLSX" also gives a workbook; a name with no extension
    // gives an empty suffix and is refused.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xlsx"))
        writeWorkbook(overview, path);
    else if (suffix == QLatin1String("tsv"))
        writeTsv(overview, path);
    else
        throw Error(QStringLiteral("概览文件的扩展名必须是 .xlsx 或 .tsv：%1").arg(path));
}

QByteArray QualityOverviewWriter::tsv(const QualityOverview &overview)
{
    // Rules are written in the order overview.rules() gives them; nothing is sorted here.
    QByteArray out = "rule\trecords\tshare\n";
    for (const QualityOverview::RuleCount &r : overview.rules()) {
        out += QByteArray::number(r.no);
        out += '\t';
        out += QByteArray::number(r.records);
        out += '\t';
        // Fixed four decimals, so a share of 0.25 is written as "0.2500".
        out += QByteArray::number(r.share, 'f', 4);
        out += '\n';
    }
    return out;
}

void QualityOverviewWriter::writeTsv(const QualityOverview &overview, const QString &path)
{
    AtomicFile::writeFile(path, tsv(overview), QStringLiteral("概览文件"));
}

void QualityOverviewWriter::writeWorkbook(const QualityOverview &overview, const QString &path)
{
    automation::XlsxStreamWriter w(path);
    automation::CellFormat head;
    head.bold = true;
    head.horizontal = automation::HorizontalAlignment::Center;
    // Style ids come from the writer and must be registered before any cell uses them.
    const int headStyle = w.addStyle(head);
    automation::CellFormat percent;
    percent.numberFormat = QStringLiteral("0.00%");
    const int percentStyle = w.addStyle(percent);
    // Writes the titles into row 1, starting at column 1, one column per title, all in the bold
    // centred style.
    const auto headings = [&](std::initializer_list<const char16_t *> titles) {
        w.beginRow(1);
        int c = 0;
        for (const char16_t *t : titles)
            w.addText(++c, QString::fromUtf16(t), headStyle);
    };
    // A whole code is written as an integer cell from `number`; any other code is written as its
    // text.
    const auto code = [&](int column, const QString &text, qint64 number, bool whole) {
        if (whole)
            w.addInteger(column, number);
        else
            w.addText(column, text);
    };

    // The rules, most records first; the chart is drawn beside the table over
    // the first rows.
    w.setSheetName(rulesSheet());
    // The two texts can be long: they are cut on the screen, not in the cell.
    w.fitColumns(1, 5, 60);
    headings({u"规则号", u"逻辑关系", u"规则说明", u"错误单位数", u"占检查单位比例"});
    const auto &rules = overview.rules();
    // Rule i goes to row i + 2, below the headings in row 1.
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const QualityOverview::RuleCount &r = rules[i];
        w.beginRow(int(i) + 2);
        w.addInteger(1, r.no);
        w.addText(2, r.ruleText);
        w.addText(3, r.explanation);
        w.addInteger(4, r.records);
        // The share is stored as a fraction and shown through the 0.00% format, so 0.125 displays
        // as 12.50%.
        w.addNumber(5, r.share, percentStyle);
    }
    if (!rules.empty()) {
        automation::BarChart chart;
        // The chart takes at most kChartRules rules from the top of the list. Its title speaks of
        // the rules with most errors, so it relies on rules() already being in that order. With 4
        // rules, shown is 4 and the chart reads rows 2 to 5.
        const int shown = int(std::min<std::size_t>(rules.size(), kChartRules));
        chart.title = QStringLiteral("错误单位数最多的%1条规则").arg(shown);
        chart.sheetName = rulesSheet();
        chart.categoryColumn = 1;
        chart.valueColumn = 4;
        chart.firstRow = 2;
        // The first rule sits in row 2, so the last charted row is shown + 1.
        chart.lastRow = shown + 1;
        chart.seriesName = QStringLiteral("错误单位数");
        for (int i = 0; i < shown; ++i) {
            chart.categories << QString::number(rules[std::size_t(i)].no);
            chart.values.push_back(double(rules[std::size_t(i)].records));
        }
        chart.categoryAxisTitle = QStringLiteral("规则号");
        chart.valueAxisTitle = QStringLiteral("错误单位数");
        chart.horizontal = true;
        // The table ends at column 5, so anchoring at column 7 leaves column 6 empty between the
        // table and the chart.
        chart.fromColumn = 7;
        chart.fromRow = 2;
        chart.toColumn = 16;
        chart.toRow = 26;
        w.addChart(chart);
    }

    // The organisations, most failures first, then in the order checked.
    w.addSheet(recordsSheet());
    w.fitColumns(1, 5, 60);
    headings({u"单位编号", u"单位名称", u"级别代码", u"级别名称", u"逻辑错误项数"});
    // Level names are looked up by code for each record; a record whose level is not in levels()
    // gets an empty name.
    QHash<qint64, QString> levelNames;
    for (const QualityOverview::LevelCount &l : overview.levels())
        levelNames.insert(l.level, l.name);
    const auto &records = overview.records();
    // Indices are sorted instead of the records. stable_sort keeps records with equal failures in
    // the order the overview lists them.
    std::vector<quint32> order(records.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](quint32 a, quint32 b) { return records[a].failures > records[b].failures; });
    // Starts at 1 so that the pre-increment puts the first record in row 2.
    int row = 1;
    for (quint32 i : order) {
        const QualityOverview::RecordCount &r = records[i];
        w.beginRow(++row);
        code(1, r.code, r.codeNumber, r.wholeCode);
        w.addText(2, r.name);
        w.addInteger(3, r.level);
        w.addText(4, levelNames.value(r.level));
        w.addInteger(5, r.failures);
    }

    w.addSheet(levelsSheet());
    w.fitColumns(1, 6, 60);
    headings({u"级别代码", u"级别名称", u"检查单位数", u"有错误的单位数", u"逻辑错误项数", u"有错误单位比例"});
    row = 1;
    for (const QualityOverview::LevelCount &l : overview.levels()) {
        w.beginRow(++row);
        w.addInteger(1, l.level);
        w.addText(2, l.name);
        w.addInteger(3, l.checked);
        w.addInteger(4, l.failedRecords);
        w.addInteger(5, l.failures);
        // A level with no checked records shows 0% instead of dividing by zero.
        w.addNumber(6, l.checked > 0 ? double(l.failedRecords) / double(l.checked) : 0.0, percentStyle);
    }
    // Completes the workbook file; no row may be added after this.
    w.finish();
}

} // namespace tq::logic
