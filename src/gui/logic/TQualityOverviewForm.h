#pragma once

#include "app/RecordSelection.h"
#include "logic/QualityOverview.h"

#include <QDialog>
#include <functional>

class QBarSet;
class QChartView;
class QLabel;
class QTabWidget;
class QTableView;
class QToolButton;

namespace tq {
class Interaction;
class Session;
} // namespace tq

namespace tq::gui {

class OverviewTableModel;

// 数据质量概览: the outcome of a check by rule, by organisation and by level,
// with a chart of the rules broken most. A double-click on a rule (or its
// bar) lists the records that break it.
class TQualityOverviewForm : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        // The records in a result list, from which the record editor opens
        // at the page of `box`.
        std::function<void(const RecordSelection &records, const QString &box)> showRecords;
        // The main list after records were checked or corrected.
        std::function<void()> refreshList;
    };

    TQualityOverviewForm(const logic::QualityOverview &overview, Interaction &ui, Hooks hooks,
                         QWidget *parent = nullptr);
    ~TQualityOverviewForm() override;

    // Checks every record (the progress window follows it) and marks them,
    // then shows the overview when some failed; a clean check says so.
    static void checkAllAndShow(Session &session, Interaction &ui, const QString &reportFolder, const Hooks &hooks,
                                QWidget *parent);

    // The check's result file, which the window can then open.
    void setResultFile(const QString &path);

    // The records that break the rule of the table row `row` (as shown).
    void showRuleRecords(int row);
    // The same for the rule with catalogue index `index`.
    void showRecordsOfRule(int index);
    void exportWorkbook();
    void openResultFile();

    QLabel *summaryLabel() const { return m_summary; }
    QTabWidget *tabs() const { return m_tabs; }
    QTableView *rulesView() const { return m_rulesView; }
    QTableView *recordsView() const { return m_recordsView; }
    QTableView *levelsView() const { return m_levelsView; }
    QChartView *chartView() const { return m_chartView; }
    QBarSet *chartBars() const { return m_bars; }
    // The catalogue indices of the rules the chart shows, in its category order.
    const QList<int> &chartRules() const { return m_chartRules; }
    QToolButton *exportButton() const { return m_tbExport; }
    QToolButton *resultFileButton() const { return m_tbResultFile; }

    static QString exportTitle() { return QStringLiteral("数据质量概览"); }

private:
    void fillTables();
    void buildChart();

    const logic::QualityOverview &m_overview;
    Interaction &m_ui;
    Hooks m_hooks;
    QString m_resultFile;
    QLabel *m_summary;
    QTabWidget *m_tabs;
    QTableView *m_rulesView, *m_recordsView, *m_levelsView;
    OverviewTableModel *m_rules, *m_records, *m_levels;
    QChartView *m_chartView;
    QBarSet *m_bars = nullptr;
    QList<int> m_chartRules;
    QToolButton *m_tbExport, *m_tbResultFile, *m_tbReturn;
};

} // namespace tq::gui
