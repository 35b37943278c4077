/*
 * Shows the outcome of a batch check as a dialog with three sortable tables (by rule, by
 * organisation, by level) and a horizontal bar chart of the rules with the most failing records.
 * The constructor builds the widgets, writes the summary line, then calls fillTables and
 * buildChart, which read a QualityOverview held by reference. A double-click on a rule row or on
 * its bar both end in showRecordsOfRule, which hands the failing codes to the showRecords hook.
 * exportWorkbook gives the same overview to QualityOverviewWriter. checkAllAndShow runs a full
 * check first and opens the dialog only when that check ends with failures.
 */
#include "logic/TQualityOverviewForm.h"

#include "common/CodeRangeBoxes.h"

#include "app/AppPaths.h"
#include "app/CommandRunner.h"
#include "common/Interaction.h"
#include "common/ProgressScope.h"
#include "logic/BatchCheck.h"
#include "logic/OverviewTableModel.h"
#include "logic/QualityOverviewWriter.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <memory>

namespace tq::gui {

namespace {

using Kind = OverviewTableModel::Kind;

// The dialogs' button, a little wider for this window's longer captions.
QToolButton *button(const QString &caption, const QString &name, QWidget *parent)
{
    // Starts from the shared dialog button and only raises its minimum width.
    QToolButton *b = dialogButton(caption, name, parent);
    b->setMinimumWidth(96);
    return b;
}

// Builds a read-only table on the given model in which one whole row is selected at a time, with
// sorting on; each row is as high as the font plus 8 pixels.
QTableView *tableView(const QString &name, OverviewTableModel *model, QWidget *parent)
{
    auto *v = new QTableView(parent);
    v->setObjectName(name);
    v->setModel(model);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setAlternatingRowColors(true);
    v->setWordWrap(false);
    v->verticalHeader()->setDefaultSectionSize(v->fontMetrics().height() + 8);
    v->verticalHeader()->hide();
    v->horizontalHeader()->setHighlightSections(false);
    v->setSortingEnabled(true);
    return v;
}

// The check behind the main window's command: the overview takes the place of
// the result file in the text viewer.
class WithoutViewer : public InteractionWithProgress {
public:
    // Keeps the base interaction and its progress; only openInViewer is replaced, by a method that
    // does nothing.
    explicit WithoutViewer(Interaction &base) : InteractionWithProgress(base, base.progress(), nullptr) {}
    void openInViewer(const QString &) override {}
};

} // namespace

TQualityOverviewForm::TQualityOverviewForm(const logic::QualityOverview &overview, Interaction &ui, Hooks hooks,
                                           QWidget *parent)
    : QDialog(parent), m_overview(overview), m_ui(ui), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("TQualityOverviewForm"));
    setWindowTitle(QStringLiteral("数据质量概览"));
    resize(1200, 680);
    auto *layout = new QVBoxLayout(this);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("lblSummary"));
    layout->addWidget(m_summary);

    auto *split = new QSplitter(Qt::Horizontal, this);
    m_tabs = new QTabWidget(split);
    m_rules = new OverviewTableModel(this);
    m_records = new OverviewTableModel(this);
    m_levels = new OverviewTableModel(this);
    m_rulesView = tableView(QStringLiteral("gridRules"), m_rules, m_tabs);
    m_recordsView = tableView(QStringLiteral("gridRecords"), m_records, m_tabs);
    m_levelsView = tableView(QStringLiteral("gridLevels"), m_levels, m_tabs);
    m_tabs->addTab(m_rulesView, QStringLiteral("按规则"));
    m_tabs->addTab(m_recordsView, QStringLiteral("按单位"));
    m_tabs->addTab(m_levelsView, QStringLiteral("按级别"));
    m_chartView = new QChartView(split);
    m_chartView->setObjectName(QStringLiteral("chartRules"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setMinimumWidth(380);
    split->addWidget(m_tabs);
    split->addWidget(m_chartView);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    // Starting widths in the same 3:2 ratio as the stretch factors set just above.
    split->setSizes({760, 440});
    layout->addWidget(split, 1);

    auto *bottom = new QHBoxLayout;
    auto *hint = new QLabel(QStringLiteral("双击一条规则（或它的条形），列出违反该规则的单位。"), this);
    bottom->addWidget(hint, 1);
    m_tbExport = button(QStringLiteral("导出为Excel文件"), QStringLiteral("tbExport"), this);
    m_tbResultFile = button(QStringLiteral("打开检查结果文件"), QStringLiteral("tbResultFile"), this);
    m_tbReturn = button(QStringLiteral("返  回"), QStringLiteral("tbReturn"), this);
    // Stays hidden until setResultFile gets a non-empty path.
    m_tbResultFile->hide();
    for (QToolButton *b : {m_tbExport, m_tbResultFile, m_tbReturn})
        bottom->addWidget(b);
    layout->addLayout(bottom);

    connect(m_tbExport, &QToolButton::clicked, this, &TQualityOverviewForm::exportWorkbook);
    connect(m_tbResultFile, &QToolButton::clicked, this, &TQualityOverviewForm::openResultFile);
    connect(m_tbReturn, &QToolButton::clicked, this, &QDialog::reject);
    // Only the rules table reacts to a double-click; the row given is the displayed row, which
    // showRuleRecords maps back to the overview.
    connect(m_rulesView, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { showRuleRecords(i.row()); });

    // Records checked, records with errors, total error items, and the number of rules listed in
    // the overview.
    m_summary->setText(
        QStringLiteral("共检查%1个单位，其中%2个单位的数据存在逻辑错误，共有%3个逻辑错误项，涉及%4条规则。")
            .arg(overview.checked())
            .arg(overview.failedRecords())
            .arg(overview.failures())
            .arg(overview.rules().size()));
    fillTables();
    buildChart();
}

TQualityOverviewForm::~TQualityOverviewForm() = default;

// Each model gets a list of columns (header, kind, getter of a source row) and a row count; the
// getters read the overview through a pointer when a cell is asked for, so its rows must not
// change while the window is open.
void TQualityOverviewForm::fillTables()
{
    // The models read the overview, which outlives this window.
    const logic::QualityOverview *o = &m_overview;
    const auto rule = [o](int r) -> const auto &
    {
        // Row r is always below rules().size(), because that size is the row count given to the
        // model.
        return o->rules()[std::size_t(r)];
    };
    m_rules->setRows(
        {
            {QStringLiteral("规则号"), Kind::Number, [rule](int r) { return QVariant(rule(r).no); }},
            {QStringLiteral("逻辑关系"), Kind::Text, [rule](int r) { return QVariant(rule(r).ruleText); }},
            {QStringLiteral("规则说明"), Kind::Text, [rule](int r) { return QVariant(rule(r).explanation); }},
            {QStringLiteral("错误单位数"), Kind::Number, [rule](int r) { return QVariant(rule(r).records); }},
            {QStringLiteral("占检查单位"), Kind::Percent, [rule](int r) { return QVariant(rule(r).share); }},
        },
        int(o->rules().size()));

    // Built once from the level table so each level-name cell is a hash lookup; the shared_ptr
    // keeps the hash alive for as long as any copy of the getter exists.
    auto levelNames = std::make_shared<QHash<qint64, QString>>();
    for (const auto &l : o->levels())
        levelNames->insert(l.level, l.name);
    const auto record = [o](int r) -> const auto &
    {
        return o->records()[std::size_t(r)];
    };
    m_records->setRows(
        {
            {QStringLiteral("单位编号"), Kind::Number,
             [record](int r) {
                 const auto &rec = record(r);
                 // With wholeCode set the numeric codeNumber is shown, otherwise the code text as
                 // it is.
                 return rec.wholeCode ? QVariant(rec.codeNumber) : QVariant(rec.code);
             }},
            {QStringLiteral("单位名称"), Kind::Text, [record](int r) { return QVariant(record(r).name); }},
            {QStringLiteral("级别代码"), Kind::Number, [record](int r) { return QVariant(record(r).level); }},
            {QStringLiteral("级别名称"), Kind::Text,
             [record, levelNames](int r) { return QVariant(levelNames->value(record(r).level)); }},
            {QStringLiteral("逻辑错误项数"), Kind::Number, [record](int r) { return QVariant(record(r).failures); }},
        },
        int(o->records().size()));

    const auto level = [o](int r) -> const auto &
    {
        return o->levels()[std::size_t(r)];
    };
    m_levels->setRows(
        {
            {QStringLiteral("级别代码"), Kind::Number, [level](int r) { return QVariant(level(r).level); }},
            {QStringLiteral("级别名称"), Kind::Text, [level](int r) { return QVariant(level(r).name); }},
            {QStringLiteral("检查单位数"), Kind::Number, [level](int r) { return QVariant(level(r).checked); }},
            {QStringLiteral("有错误的单位数"), Kind::Number,
             [level](int r) { return QVariant(level(r).failedRecords); }},
            {QStringLiteral("逻辑错误项数"), Kind::Number, [level](int r) { return QVariant(level(r).failures); }},
            {QStringLiteral("有错误单位比例"), Kind::Percent,
             [level](int r) {
                 const auto &l = level(r);
                 // A fraction for the Percent column: 3 failing of 12 checked gives 0.25. A level
                 // with no checked records shows 0 instead of dividing by zero.
                 return QVariant(l.checked > 0 ? double(l.failedRecords) / double(l.checked) : 0.0);
             }},
        },
        int(o->levels().size()));

    // The rules come sorted by their records, the organisations are sorted
    // by their failures; the levels keep the order of the level table.
    m_rulesView->horizontalHeader()->setSortIndicator(3, Qt::DescendingOrder);
    // Column 3 is the failing-record count of a rule and column 4 the error items of an
    // organisation; with sorting enabled, setting the indicator also sorts the view.
    m_recordsView->horizontalHeader()->setSortIndicator(4, Qt::DescendingOrder);
    m_levelsView->horizontalHeader()->setSortIndicatorShown(false);
    // Long texts are cut rather than making a row of screens.
    for (QTableView *v : {m_rulesView, m_recordsView, m_levelsView}) {
        // Each column starts as wide as its header text plus 32 pixels, and the user can then drag
        // it.
        QHeaderView *h = v->horizontalHeader();
        h->setSectionResizeMode(QHeaderView::Interactive);
        for (int c = 0; c < v->model()->columnCount(); ++c)
            h->resizeSection(
                c, h->fontMetrics().horizontalAdvance(v->model()->headerData(c, Qt::Horizontal).toString()) + 32);
    }
    // The counts stay in sight beside the two texts.
    m_rulesView->setColumnWidth(1, 190);
    m_rulesView->setColumnWidth(2, 260);
    m_recordsView->setColumnWidth(1, 240);
    m_recordsView->setColumnWidth(3, 200);
    m_levelsView->setColumnWidth(1, 220);
}

void TQualityOverviewForm::buildChart()
{
    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("错误单位数最多的规则"));
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    const auto &rules = m_overview.rules();
    // Takes rules from the front of the list, which is sorted by failing records. For example,
    // with 4 rules and a limit of 10, shown is 4.
    const int shown = int(std::min<std::size_t>(rules.size(), logic::QualityOverviewWriter::kChartRules));
    // m_chartRules is rebuilt with the bars, so bar i and m_chartRules[i] always describe the same
    // rule.
    m_chartRules.clear();
    if (shown > 0) {
        // Horizontal bars grow upwards from the first category: the rule
        // broken most goes last, to stand at the top.
        auto *series = new QHorizontalBarSeries;
        m_bars = new QBarSet(QStringLiteral("错误单位数"));
        QStringList categories;
        qint64 most = 0;
        // With shown = 3 the bars are added as rules[2], rules[1], rules[0], so rules[0] ends up
        // as the last category, drawn at the top.
        for (int i = shown - 1; i >= 0; --i) {
            const auto &r = rules[std::size_t(i)];
            *m_bars << double(r.records);
            categories << QStringLiteral("规则%1").arg(r.no);
            m_chartRules << r.index;
            most = std::max(most, r.records);
        }
        series->append(m_bars);
        series->setLabelsVisible(true);
        series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
        m_bars->setLabelColor(Qt::black); // beside the bar, not on it
        series->setBarWidth(0.7);
        chart->addSeries(series);
        auto *categoryAxis = new QBarCategoryAxis;
        categoryAxis->append(categories);
        chart->addAxis(categoryAxis, Qt::AlignLeft);
        series->attachAxis(categoryAxis);
        auto *valueAxis = new QValueAxis;
        // Room to the right of the longest bar for its label.
        valueAxis->setRange(0, double(most) * 1.15 + 1);
        valueAxis->setLabelFormat(QStringLiteral("%d"));
        valueAxis->applyNiceNumbers();
        chart->addAxis(valueAxis, Qt::AlignBottom);
        series->attachAxis(valueAxis);
        // The signal gives the bar's category index; it is mapped through m_chartRules to the
        // rule's catalogue index, and an index outside that list is ignored.
        connect(m_bars, &QBarSet::doubleClicked, this, [this](int index) {
            if (index >= 0 && index < m_chartRules.size())
                showRecordsOfRule(m_chartRules[index]);
        });
    }
    // QChartView releases ownership of a chart it replaces, so the old chart is deleted here once
    // the new one is set. With no rules, the new chart has a title and no series.
    QChart *old = m_chartView->chart();
    m_chartView->setChart(chart);
    delete old;
}

void TQualityOverviewForm::setResultFile(const QString &path)
{
    m_resultFile = path;
    // An empty path clears the file and hides its button again.
    m_tbResultFile->setVisible(!path.isEmpty());
}

void TQualityOverviewForm::showRuleRecords(int row)
{
    // A row that is not shown in the table does nothing.
    if (row < 0 || row >= m_rules->rowCount())
        return;
    // sourceRow turns the sorted, displayed row into a position in rules(); that rule's catalogue
    // index is then looked up as on a bar click.
    showRecordsOfRule(m_overview.rules()[std::size_t(m_rules->sourceRow(row))].index);
}

void TQualityOverviewForm::showRecordsOfRule(int index)
{
    const auto &rules = m_overview.rules();
    // A linear search by catalogue index; an unknown index, or no showRecords hook, does nothing.
    const auto it = std::find_if(rules.begin(), rules.end(), [index](const auto &r) { return r.index == index; });
    if (it == rules.end() || !m_hooks.showRecords)
        return;
    // The codes that break this rule become the selection, and the rule's field is passed on as
    // the box.
    m_hooks.showRecords(RecordSelection::codes(m_overview.codesFailing(index)), it->field);
}

void TQualityOverviewForm::exportWorkbook()
{
    const QString docs = AppPaths::documentsDir();
    QDir().mkpath(docs);
    // Proposes the title, a hyphen, today's date as yyyy-MM-dd, and .xlsx, inside the documents
    // folder, which is created first if it is missing.
    const QString proposed = QDir(docs).filePath(
        exportTitle() + u'-' + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".xlsx"));
    const QString chosen =
        m_ui.saveFileName(QStringLiteral("导出文件存放为"), QStringLiteral("Excel 文件(*.xlsx)"), proposed);
    // A cancelled dialog, or a name of only spaces, exports nothing.
    if (chosen.trimmed().isEmpty())
        return;
    QString path = chosen;
    // The suffix is compared without case: "report" becomes "report.xlsx", while "report.XLSX" is
    // kept as it is.
    if (QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0) {
        path += QStringLiteral(".xlsx");
        // The dialog asked about the name typed, not about this one.
        if (QFileInfo::exists(path) &&
            !m_ui.confirm(QStringLiteral("文件“%1”已经存在，要替换它吗？").arg(QDir::toNativeSeparators(path))))
            return;
    }
    // The confirmation appears only when runCommand returns true.
    if (runCommand(m_ui, [&] { logic::QualityOverviewWriter::writeWorkbook(m_overview, path); }))
        m_ui.message(QStringLiteral("数据质量概览已经导出到：") + QDir::toNativeSeparators(path));
}

void TQualityOverviewForm::openResultFile()
{
    // Does nothing while no result file is set.
    if (!m_resultFile.isEmpty())
        m_ui.openInViewer(m_resultFile);
}

void TQualityOverviewForm::checkAllAndShow(Session &session, Interaction &ui, const QString &reportFolder,
                                           const Hooks &hooks, QWidget *parent)
{
    // The overview lives in this frame, so it outlives the modal form created below, which reads
    // it by reference.
    logic::QualityOverview overview;
    logic::BatchCheck::Outcome outcome;
    WithoutViewer quiet(ui);
    // Every record is checked and passed records are marked; ran is false when runCommand reports
    // that the command did not complete.
    const bool ran = runCommand(ui, [&] {
        logic::BatchCheck check(session, reportFolder, quiet);
        check.setOverview(&overview);
        outcome = check.RunBatchCheck(RecordSelection::all(), true);
    });
    // Whatever happened, the states written so far belong in the list.
    if (hooks.refreshList)
        hooks.refreshList();
    // The dialog opens only when the check ran and its outcome is Failures; any other outcome
    // returns after the list refresh.
    if (!ran || outcome.kind != logic::BatchCheck::Outcome::Failures)
        return;
    TQualityOverviewForm form(overview, ui, hooks, parent);
    form.setResultFile(outcome.resultFile);
    form.exec();
    // Records may have been corrected from the lists of the overview.
    if (hooks.refreshList)
        hooks.refreshList();
}

} // namespace tq::gui
