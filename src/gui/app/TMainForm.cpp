/*
 * Runs the main window. Commands from MainCommands fill the left side bar and the menus; on the
 * right is a record list (a QTableView over RecordListModel, which reads the RecordList m_list)
 * that can be swapped for a painted backdrop. Each act…Execute slot opens a dialog or runs an
 * exchange, check, summary or maintenance object, mostly through run(), which hands the work to
 * runCommand and can requery the list afterwards. The list is rebuilt from the session's field
 * catalogue whenever a database opens or the visible columns change. Requeries bring the grid's
 * selection back to the list's current record. Keys pressed and released on the grid become
 * commands through forListKey, and command enabling follows listHasRows and whether the list is
 * shown.
 */
#include "app/TMainForm.h"

#include "app/AppPaths.h"
#include "app/CommandRunner.h"
#include "app/DatabaseCommands.h"
#include "app/InputMethods.h"
#include "app/MainCommands.h"
#include "app/Session.h"
#include "app/TdlgAboutForm.h"
#include "app/TdlgOptionSetupForm.h"
#include "app/UserFiles.h"
#include "common/Error.h"
#include "common/Interaction.h"
#include "common/ProgressScope.h"
#include "common/RecordGrid.h"
#include "common/RecordListModel.h"
#include "entry/OpenAtBox.h"
#include "entry/RecordPrintout.h"
#include "entry/TdlgSurveyDataForm.h"
#include "exchange/ClashReviewChooser.h"
#include "exchange/DatabaseMaintenance.h"
#include "exchange/FileCompare.h"
#include "exchange/RecordByRecordImport.h"
#include "exchange/RecordDeletion.h"
#include "exchange/ReportExport.h"
#include "exchange/TImportLogForm.h"
#include "exchange/TdlgDeleteForm.h"
#include "exchange/TdlgMultiExportForm.h"
#include "exchange/TdlgSaveListForm.h"
#include "exchange/WholeFileImport.h"
#include "logic/BatchCheck.h"
#include "logic/TQualityOverviewForm.h"
#include "logic/TdlgCheckForm.h"
#include "query/TdlgDataSearchForm.h"
#include "query/TdlgLocateForm.h"
#include "query/TdlgQueryListForm.h"
#include "query/TdlgSearchForm.h"
#include "query/TdlgShowForm.h"
#include "summary/GroupExchange.h"
#include "summary/TdlgGroupListForm.h"
#include "summary/TdlgSumForm.h"

#include <QAction>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace tq::gui {

namespace {

// What lies under the record list: a quiet picture with the survey's name.
class Backdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The gradient runs from top to bottom, and the text pen has alpha 160, so the backdrop
        // stays faint.
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(232, 240, 250));
        g.setColorAt(1, QColor(196, 214, 238));
        p.fillRect(rect(), g);
        QFont f = font();
        f.setPointSize(20);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(40, 72, 120, 160));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("2009年度全国工会统计年报\n基层以上工会调查表"));
    }
};

} // namespace

TMainForm::TMainForm(Session &session, Settings &settings, Interaction &ui, Preferences &prefs, QWidget *parent)
    : QMainWindow(parent), m_session(session), m_settings(settings), m_ui(ui), m_prefs(prefs),
      m_version(VersionInfo::current())
{
    setObjectName(QStringLiteral("TMainForm"));
    resize(1200, 760);
    // MainCommands must exist before createCentre, which asks it for the side bar and uses it for
    // double-clicks.
    m_commands = std::make_unique<MainCommands>(*this);
    m_commands->fillMenuBar(menuBar());
    m_contextMenu = m_commands->createContextMenu(this);
    createCentre();
    createStatusBar();

    connect(&m_session, &Session::labelChanged, this, [this] { setWindowTitle(m_session.windowTitle()); });
    connect(&m_session, &Session::databaseOpened, this, &TMainForm::buildRecordList);
    setWindowTitle(m_session.windowTitle());
    // setListShown, reached through buildRecordList, writes this value back and sets the command
    // enabling.
    m_listShown = m_settings.get(SettingKeys::ShowGrid) == 1;
    buildRecordList();
    // The list's keys (Insert, Enter, Delete) work from the first moment.
    if (m_listShown)
        m_grid->setFocus();
}

TMainForm::~TMainForm() = default;

// runCommand's result is ignored here, so the requery also runs after work that failed.
void TMainForm::run(const std::function<void()> &work, bool changesRecords)
{
    runCommand(m_ui, work);
    if (changesRecords)
        requeryAndReturn();
}

// The list area's page order matters: setListShown switches to index 0 for the grid and to index 1
// for the Backdrop.
void TMainForm::createCentre()
{
    m_sideBar = m_commands->createSideBar(this);
    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);

    auto *strip = new QWidget(right);
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(6, 1, 1, 1);
    m_hiddenHint = new QLabel(QStringLiteral("点击右侧的按钮返回数据列表"), strip);
    m_hiddenHint->setObjectName(QStringLiteral("lblHiddenHint"));
    m_hiddenHint->hide();
    stripLayout->addStretch(1);
    stripLayout->addWidget(m_hiddenHint);
    m_toggle = new QToolButton(strip);
    m_toggle->setObjectName(QStringLiteral("btnToggleList"));
    // The "X" text means the list is shown; setListShown swaps it for an icon while the list is
    // hidden.
    m_toggle->setText(QStringLiteral("X"));
    m_toggle->setFixedSize(22, 20);
    m_toggle->setToolTip(QStringLiteral("显示或隐藏数据列表"));
    connect(m_toggle, &QToolButton::clicked, this, &TMainForm::toggleList);
    stripLayout->addWidget(m_toggle);
    rightLayout->addWidget(strip);

    m_listArea = new QStackedWidget(right);
    m_grid = new QTableView(m_listArea);
    m_grid->setObjectName(QStringLiteral("RecordGrid"));
    // The model stays detached until buildRecordList and setListShown attach it to m_list.
    m_model = new RecordListModel(this);
    setUpRecordGrid(m_grid);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter, eventFilter below, turns key releases in the grid into commands.
    m_grid->installEventFilter(this);
    connect(m_grid, &QTableView::customContextMenuRequested, this, &TMainForm::showContextMenu);
    // A double-click does what Enter does.
    connect(m_grid, &QTableView::doubleClicked, this, [this] { m_commands->forListKey(Qt::Key_Return)->trigger(); });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // Sorting runs inside run() so that failures are reported. The current row can move when
        // the list is sorted, so the selection is set to it again afterwards.
        run([&] { m_model->sortByColumn(section); });
        syncCurrentToGrid();
    });
    m_listArea->addWidget(m_grid);
    m_listArea->addWidget(new Backdrop(m_listArea));
    rightLayout->addWidget(m_listArea, 1);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(m_sideBar);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    // The side bar starts 108 pixels wide, and the stretch factor gives any extra width to the
    // list.
    split->setSizes({108, 1000});
    split->setChildrenCollapsible(false);
    setCentralWidget(split);
}

void TMainForm::createStatusBar()
{
    m_statusInfo = new QLabel(statusText(), this);
    m_statusInfo->setObjectName(QStringLiteral("lblStatusInfo"));
    statusBar()->addWidget(m_statusInfo, 1);
    m_clock = new QLabel(this);
    m_clock->setObjectName(QStringLiteral("lblClock"));
    statusBar()->addPermanentWidget(m_clock);
    // Checking the date every minute makes a new day show within a minute of midnight.
    const auto showDate = [this] { m_clock->setText(QDate::currentDate().toString(QStringLiteral("yyyy年MM月dd日"))); };
    showDate();
    m_clockTimer = new QTimer(this);
    connect(m_clockTimer, &QTimer::timeout, this, showDate);
    m_clockTimer->start(60 * 1000);
}

QString TMainForm::statusText() const
{
    return QStringLiteral("开发单位：Corvenlo　软件版本：") + m_version.version +
           QStringLiteral(" (Build %1)").arg(m_version.build);
}

// ---------------------------------------------------------------------------
// The record list

void TMainForm::buildRecordList()
{
    // The model and the grid let go of the list before it closes, so no view reads a closed query.
    // If the loading below fails, the list stays closed and setListShown attaches nothing.
    m_model->attach(nullptr);
    m_grid->setModel(nullptr);
    m_list.close();
    run([this] {
        m_catalogue = db::FieldCatalogue::load(m_session.db());
        m_model->setColumns(m_catalogue);
        m_list.setQuery(RecordList::surveyListQuery(m_session.db(), m_catalogue));
        m_list.open(m_session.db());
    });
    setListShown(m_listShown);
}

void TMainForm::setListShown(bool shown)
{
    m_listShown = shown;
    if (shown) {
        // A list that failed to open leaves the grid with no rows.
        m_model->attach(m_list.isOpen() ? &m_list : nullptr);
        showRecordModel(m_grid, m_model, m_list, this);
        syncCurrentToGrid();
        m_listArea->setCurrentIndex(0);
        m_toggle->setIcon(QIcon());
        m_toggle->setText(QStringLiteral("X"));
        m_hiddenHint->hide();
    } else {
        m_model->attach(nullptr);
        m_listArea->setCurrentIndex(1);
        m_toggle->setText(QString());
        m_toggle->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
        m_hiddenHint->show();
    }
    // The choice is saved, and the constructor reads it at the next start.
    m_settings.set(SettingKeys::ShowGrid, shown ? 1 : 0);
    updateActions();
}

// Selects the whole current row. The current index goes to the first visible column, so it does
// not sit on a hidden one; for example, with columns 0 and 1 hidden it goes to column 2. Nothing
// happens while the list is hidden, the grid shows another model, or there is no current row (-1).
void TMainForm::syncCurrentToGrid()
{
    if (!m_listShown || m_grid->model() != m_model || m_list.currentRow() < 0)
        return;
    int column = 0;
    while (column < m_model->columnCount() && m_grid->isColumnHidden(column))
        ++column;
    const QModelIndex at = m_model->index(m_list.currentRow(), column);
    m_grid->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_grid->scrollTo(at);
}

void TMainForm::requeryAndReturn()
{
    // A list that is not open, for example after a load that failed, is rebuilt from scratch
    // instead of requeried.
    if (!m_list.isOpen()) {
        buildRecordList();
        return;
    }
    run([this] { m_list.requery(m_session.db()); });
    if (m_listShown)
        m_model->reload();
    syncCurrentToGrid();
    updateActions();
}

// NoUpdate moves only the current index and keeps the marked rows as they are. The current column
// is kept when there is one; otherwise the first visible column is used, stopping at the last
// column so the index stays in range.
void TMainForm::showCurrentKeepingMarks()
{
    if (!m_listShown || m_grid->model() != m_model || m_list.currentRow() < 0)
        return;
    int column = m_grid->currentIndex().column();
    if (column < 0) {
        column = 0;
        while (column < m_model->columnCount() - 1 && m_grid->isColumnHidden(column))
            ++column;
    }
    const QModelIndex at = m_model->index(m_list.currentRow(), column);
    m_grid->selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
    m_grid->scrollTo(at);
}

void TMainForm::requeryQuietly()
{
    // Errors are swallowed without a message, and in that case the model is not reloaded and the
    // selection and enabling are left as they were.
    try {
        if (m_list.isOpen())
            m_list.requery(m_session.db());
    } catch (const Error &) {
        return;
    }
    if (m_listShown)
        m_model->reload();
    syncCurrentToGrid();
    updateActions();
}

void TMainForm::updateActions()
{
    m_commands->updateEnabling(listHasRows(), m_listShown);
}

// With more than one marked row, this gives the codes of all marked rows sorted ascending (marks
// on codes 30 and 12 give {12, 30}). Otherwise it gives only the current record's code, and
// nothing when the list is empty.
QList<qint64> TMainForm::selectedCodes() const
{
    QList<qint64> codes;
    if (!listHasRows())
        return codes;
    if (m_listShown && m_grid->selectionModel()) {
        const QModelIndexList rows = m_grid->selectionModel()->selectedRows();
        if (rows.size() > 1) {
            for (const QModelIndex &i : rows)
                codes << m_list.codeAt(i.row());
            std::sort(codes.begin(), codes.end());
            return codes;
        }
    }
    if (const auto code = m_list.currentCode())
        codes << *code;
    return codes;
}

// Unlike selectedCodes, this gives the marked rows only, in selection order and unsorted, and
// nothing while the list is hidden.
QList<qint64> TMainForm::markedCodes() const
{
    QList<qint64> codes;
    if (!listHasRows() || !m_listShown || !m_grid->selectionModel())
        return codes;
    for (const QModelIndex &i : m_grid->selectionModel()->selectedRows())
        codes << m_list.codeAt(i.row());
    return codes;
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        // A key acts on its release, but only when it was also pressed here:
        // the release of an Enter that confirmed a message box or a menu
        // elsewhere must not open the editor.
        auto *key = static_cast<QKeyEvent *>(event);
        // Auto-repeated presses do not overwrite the key that was first pressed.
        if (!key->isAutoRepeat())
            m_pressedInList = key->key();
    } else if (watched == m_grid && event->type() == QEvent::FocusOut) {
        // Losing focus forgets the press, so a release after the focus returns does not start
        // anything.
        m_pressedInList = 0;
    } else if (watched == m_grid && event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool pressedHere = m_pressedInList == key->key();
        if (!key->isAutoRepeat())
            m_pressedInList = 0;
        // Keys held with a modifier, such as Ctrl+Delete, pass on to the grid.
        if (!key->isAutoRepeat() && key->modifiers() == Qt::NoModifier && pressedHere) {
            if (QAction *command = m_commands->forListKey(key->key())) {
                if (command->isEnabled())
                    command->trigger();
                // The event is consumed even when the command is disabled, so the grid does not
                // act on the key as well. For example, an Enter pressed in a message box and
                // released over the grid finds m_pressedInList at 0 and does nothing.
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::showContextMenu(const QPoint &pos)
{
    // customContextMenuRequested gives a position in the viewport, hence the viewport's mapping to
    // global coordinates.
    m_contextMenu->popup(m_grid->viewport()->mapToGlobal(pos));
}

void TMainForm::showSplash()
{
    TdlgAboutForm splash(m_version, true, this);
    splash.exec();
}

// ---------------------------------------------------------------------------
// Database and program commands

void TMainForm::actOpenDBExecute()
{
    DatabaseCommands(m_session, m_ui).openOther();
}

void TMainForm::actOpenDefaultExecute()
{
    // Only the EndProgram outcome closes the window, after endRequested is emitted.
    if (DatabaseCommands(m_session, m_ui).openDefault() == DatabaseCommands::Outcome::EndProgram) {
        emit endRequested();
        close();
    }
}

void TMainForm::actLabelExecute()
{
    DatabaseCommands(m_session, m_ui).editLabel();
}

void TMainForm::actAboutExecute()
{
    TdlgAboutForm about(m_version, false, this);
    // The override marks every record as passed, and the true argument requeries the list so it
    // shows the new states.
    about.setOverrideHandler([this] { run([this] { DatabaseCommands(m_session, m_ui).markAllPassed(); }, true); });
    about.exec();
}

void TMainForm::actExitExecute()
{
    close();
}

void TMainForm::actOptionsExecute()
{
    TdlgOptionSetupForm dlg(m_settings, m_prefs, &InputMethods::installed, this);
    dlg.exec();
}

// ---------------------------------------------------------------------------
// Backup and compaction

void TMainForm::actBackupExecute()
{
    bool reopened = true; // unless the user cancelled, the connection was closed and opened again
    run([&] { reopened = exchange::DatabaseMaintenance(m_session, m_ui).backup(); });
    if (reopened)
        requeryAndReturn();
}

void TMainForm::actCompressExecute()
{
    run([&] { exchange::DatabaseMaintenance(m_session, m_ui).compact(); });
    // The rewritten file is shown from its first record.
    m_list.first();
    requeryAndReturn();
}

// ---------------------------------------------------------------------------
// Logic check

void TMainForm::actCheckExecute()
{
    TdlgCheckForm dlg(m_session, m_ui, AppPaths::reportFolder(m_settings),
                      {[this] { return selection(); }, [this] { requeryAndReturn(); }, overviewHooks()}, this);
    dlg.exec();
}

void TMainForm::actQualityOverviewExecute()
{
    TQualityOverviewForm::checkAllAndShow(m_session, m_ui, AppPaths::reportFolder(m_settings), overviewHooks(), this);
}

TQualityOverviewForm::Hooks TMainForm::overviewHooks()
{
    return {
        [this](const RecordSelection &records, const QString &box) {
            const QString where = records.condition();
            // An empty condition becomes an empty string with no "where", which leaves the results
            // unfiltered.
            showQueryResults({where.isEmpty() ? QString() : QStringLiteral("where ") + where, records.params()}, box);
        },
        [this] { requeryAndReturn(); }};
}

void TMainForm::actCheckSelectedExecute()
{
    const RecordSelection marked = selection();
    if (marked.isEmpty())
        return;
    // Checking the marked rows shows no progress window, as it never has.
    NullProgress quiet;
    InteractionWithProgress ui(m_ui, quiet, nullptr);
    // The states just written belong in the list too.
    run([&] { logic::BatchCheck(m_session, AppPaths::reportFolder(m_settings), ui).RunBatchCheck(marked, true); },
        true);
}

// ---------------------------------------------------------------------------
// Record editor and print-out

TdlgSurveyDataForm *TMainForm::surveyForm()
{
    // The editor is built once and reused. Its record list is set again on every call, because
    // editRecordsOf points it at a query's list.
    if (!m_surveyForm) {
        m_surveyForm = new TdlgSurveyDataForm(m_session, m_settings, m_ui, m_prefs, this);
        m_surveyForm->setCatalogue(&m_catalogue);
        m_surveyForm->setPrinter(
            [this](qint64 code) { printRecord(entry::RecordPrintout::editorTemplate(), code, false); });
    }
    m_surveyForm->setRecordList(m_list, [this] { requeryAndReturn(); });
    return m_surveyForm;
}

void TMainForm::openEditor(bool adding)
{
    TdlgSurveyDataForm *form = surveyForm();
    form->setAdding(adding);
    // With no current record, the print code is 0.
    if (!adding)
        form->setPrintCode(m_list.currentCode().value_or(0));
    form->exec();
    // The list follows the editor to the record it was left on.
    if (!adding)
        if (const auto code = form->recordList().currentCode())
            m_list.setCurrentCode(*code);
    requeryAndReturn();
}

void TMainForm::actAddNewExecute()
{
    openEditor(true);
}

void TMainForm::actModifyExecute()
{
    if (listHasRows())
        openEditor(false);
}

void TMainForm::printRecord(const QString &templatePath, qint64 code, bool activateFirstSheet)
{
    run([&] {
        entry::RecordPrintout(m_session.db(), m_ui).show(templatePath, QString::number(code), activateFirstSheet);
    });
}

void TMainForm::actPrintExecute()
{
    // Printing needs both a current code and a non-empty list.
    if (const auto code = m_list.currentCode(); code && listHasRows())
        printRecord(entry::RecordPrintout::mainWindowTemplate(), *code, true);
}

// ---------------------------------------------------------------------------
// Summary and groupings

void TMainForm::actSumExecute()
{
    // The ticks are the user's: the list lives in the user's folder.
    TdlgSumForm dlg(m_session.db(), m_ui, UserFiles::prepareSummaryList(), summary::SummaryWorkbook::defaultTemplate(),
                    this);
    dlg.exec();
}

void TMainForm::actGroupExecute()
{
    TdlgGroupListForm dlg(m_session.db(), m_ui,
                          {[this] { actGroupImportExecute(); }, [this] { actGroupExportExecute(); }}, this);
    dlg.exec();
}

void TMainForm::actGroupImportExecute()
{
    run([this] {
        summary::GroupExchange(m_ui, summary::GroupExchange::exchangeFolder(m_settings)).ImportGroups(m_session.db());
    });
}

void TMainForm::actGroupExportExecute()
{
    // Groupings are shared from the default database, whichever is open.
    run([this] {
        // Exporting always reads the default database, even when another one is open.
        summary::GroupExchange(m_ui, summary::GroupExchange::exchangeFolder(m_settings))
            .ExportGroups(AppPaths::defaultDatabasePath());
    });
}

// ---------------------------------------------------------------------------
// Report files

void TMainForm::actExportExecute()
{
    run([this] { exchange::ReportExport(m_session, m_ui).Export(); });
}

void TMainForm::actFastImportExecute()
{
    // A declined or failed import changed nothing: the list stays as it is.
    bool added = false;
    run([&] {
        exchange::WholeFileImport import(m_session, AppPaths::reportFolder(m_settings), m_ui);
        // The chooser lives on this lambda's stack, which lasts until FastImport returns.
        ClashReviewChooser review(m_session, this);
        import.setClashChooser(&review);
        added = import.FastImport();
    });
    if (added)
        requeryAndReturn();
}

void TMainForm::actMultiImportExecute()
{
    TdlgMultiExportForm dlg(
        m_session, m_ui, AppPaths::reportFolder(m_settings), [this] { requeryAndReturn(); }, this);
    dlg.exec();
}

void TMainForm::actImportLogExecute()
{
    TImportLogForm(m_session.db(), this).exec();
}

void TMainForm::actCompareExecute()
{
    run([this] { exchange::FileCompare::CompareFiles(m_ui, AppPaths::reportFolder(m_settings)); });
}

void TMainForm::actImportExecute()
{
    run([this] { exchange::RecordByRecordImport(m_session, m_ui).ImportRecords(m_prefs.importPrinciple); }, true);
}

// ---------------------------------------------------------------------------
// Deletion, list export, queries and the column chooser

void TMainForm::actDeleteExecute()
{
    TdlgDeleteForm dlg(m_session, m_ui,
                       {[this] {
                            if (!m_list.isOpen())
                                return;
                            // The marks are read before the deletion starts, while the grid still
                            // shows them.
                            const QList<qint64> marked = markedCodes();
                            runCommand(m_ui, [&] {
                                exchange::RecordDeletion(m_session.db(), m_ui)
                                    .DeleteSelectedRecords(m_list, marked, QStringLiteral("dt_data"),
                                                           QStringLiteral("c901"), [this](bool reread) {
                                                               // After a reread, the grid is reloaded and the
                                                               // selection moves to the current record. Without
                                                               // one, only the current index moves and the
                                                               // remaining marks stay.
                                                               if (reread && m_listShown)
                                                                   m_model->reload();
                                                               if (reread)
                                                                   syncCurrentToGrid();
                                                               else
                                                                   showCurrentKeepingMarks();
                                                           });
                            });
                        },
                        [this] { requeryAndReturn(); }},
                       this);
    dlg.exec();
}

void TMainForm::actSaveListExecute()
{
    TdlgSaveListForm dlg(m_session, m_settings, m_ui, this);
    dlg.exec();
}

void TMainForm::editRecordsOf(RecordList &list, const QString &box)
{
    TdlgSurveyDataForm *form = surveyForm();
    // The empty callback means edits do not requery this query list; the next surveyForm call
    // points the editor back at m_list.
    form->setRecordList(list, [] {});
    form->setAdding(false);
    form->setPrintCode(list.currentCode().value_or(0));
    openAtBox(*form, box);
    form->exec();
    if (const auto code = form->recordList().currentCode())
        list.setCurrentCode(*code);
}

void TMainForm::showQueryResults(const query::SqlCondition &condition, const QString &box)
{
    TdlgQueryListForm dlg(m_session, m_ui, {[this, box](RecordList &list) { editRecordsOf(list, box); }}, this);
    // If the query cannot be opened, the failure goes through runCommand and the dialog is not
    // shown.
    if (!runCommand(m_ui, [&] { dlg.open(condition); }))
        return;
    dlg.exec();
}

void TMainForm::actConditionSearchExecute()
{
    TdlgDataSearchForm dlg(
        m_session, m_ui, {[this](const query::SqlCondition &c) { showQueryResults(c); }, [this] { requeryQuietly(); }},
        this);
    dlg.exec();
}

void TMainForm::actSearchExecute()
{
    if (!listHasRows())
        return;
    TdlgSearchForm dlg(
        m_ui, {[this](const query::SqlCondition &c) { showQueryResults(c); }, [this] { requeryQuietly(); }}, this);
    dlg.exec();
}

void TMainForm::actLocateExecute()
{
    if (!listHasRows())
        return;
    TdlgLocateForm dlg(
        m_session, m_ui, m_prefs, m_list, [this] { syncCurrentToGrid(); }, this);
    dlg.exec();
}

void TMainForm::actRecordGridExecute()
{
    if (!m_listShown)
        return;
    // The list reads only the visible fields: a new choice means a new list.
    TdlgShowForm dlg(
        m_session, m_ui, [this] { buildRecordList(); }, this);
    dlg.exec();
}

} // namespace tq::gui
