/*
 * Lets the user choose which records to check (the selected ones, all of them, or a range of
 * organisation codes) and runs the batch check while the dialog shows its progress. tbCheckClick
 * runs the check inside its own call, with the dialog itself as the progress target of an
 * InteractionWithProgress; StartProgress and StepProgress move the bar, and a 100 ms timer turns a
 * spinner and refreshes the done and remaining texts from m_estimate. The check polls
 * m_stopRequested. 返回, Esc or closing the window during a check only request a stop and set
 * m_closeWhenDone, and tbCheckClick closes the dialog once the check has returned. The check fills
 * m_overview, which opens in TQualityOverviewForm when it is complete and has failures.
 */
#include "logic/TdlgCheckForm.h"

#include "app/CommandRunner.h"
#include "app/Session.h"
#include "common/ProgressScope.h"
#include "logic/BatchCheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace tq::gui {

namespace {
// Dialog heights without and with the progress box; the width is always 420.
constexpr int kIdleHeight = 172;
constexpr int kCheckingHeight = 255;

QToolButton *toolButton(const QString &caption, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumSize(72, 28);
    return b;
}
} // namespace

TdlgCheckForm::TdlgCheckForm(Session &session, Interaction &ui, QString reportFolder, Hooks hooks, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_session(session), m_ui(ui),
      m_folder(std::move(reportFolder)), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("TdlgCheckForm"));
    setWindowTitle(QStringLiteral("选择检查的方式"));
    QFont f(QStringLiteral("SimSun"));
    f.setPixelSize(12);
    setFont(f);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    auto *top = new QHBoxLayout;
    auto *choices = new QGroupBox(QStringLiteral("检查的内容"), this);
    choices->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(choices);
    m_selected = new QRadioButton(QStringLiteral("选中的数据"), choices);
    m_all = new QRadioButton(QStringLiteral("所有的数据"), choices);
    m_range = new QRadioButton(QStringLiteral("指定单位编号的范围"), choices);
    // "Selected data" is the starting choice.
    m_selected->setChecked(true);
    grid->addWidget(m_selected, 0, 0);
    grid->addWidget(m_all, 0, 1);
    grid->addWidget(m_range, 1, 0, 1, 2);
    auto *rangeRow = new QHBoxLayout;
    rangeRow->addWidget(new QLabel(QStringLiteral("从"), choices));
    m_low = new QLineEdit(choices);
    m_low->setObjectName(QStringLiteral("c901_1"));
    m_high = new QLineEdit(choices);
    m_high->setObjectName(QStringLiteral("c901_2"));
    for (QLineEdit *e : {m_low, m_high}) {
        // Accepts whole numbers from -9999999 to 9999999; 8 characters leave room for a sign and
        // seven digits.
        e->setValidator(new QIntValidator(-9999999, 9999999, e));
        e->setMaxLength(8);
        e->setFixedWidth(90);
        // Typing in either box picks the range option by itself.
        connect(e, &QLineEdit::textChanged, this, [this] { m_range->setChecked(true); });
    }
    rangeRow->addWidget(m_low);
    rangeRow->addWidget(new QLabel(QStringLiteral("到"), choices));
    rangeRow->addWidget(m_high);
    rangeRow->addStretch(1);
    grid->addLayout(rangeRow, 2, 0, 1, 2);
    m_changeState = new QCheckBox(QStringLiteral("标记逻辑合格的数据"), choices);
    m_changeState->setChecked(true);
    // Hidden but checked, so the all and range checks mark passed records and then refresh the
    // list.
    m_changeState->hide();
    top->addWidget(choices, 1);

    auto *buttons = new QVBoxLayout;
    m_tbCheck = toolButton(QStringLiteral("检  查"), this);
    m_tbPause = toolButton(QStringLiteral("暂  停"), this);
    m_tbResume = toolButton(QStringLiteral("继  续"), this);
    m_tbReturn = toolButton(QStringLiteral("返  回"), this);
    m_tbOverview = toolButton(QStringLiteral("质量概览"), this);
    m_tbOverview->setObjectName(QStringLiteral("tbOverview"));
    m_tbPause->setEnabled(false);
    m_tbResume->setEnabled(false);
    // Pause and resume wait for StartProgress; the overview waits for a finished check with
    // failures.
    m_tbOverview->setEnabled(false);
    // Five buttons in the height of the idle dialog.
    buttons->setSpacing(2);
    for (QToolButton *b : {m_tbCheck, m_tbPause, m_tbResume, m_tbReturn, m_tbOverview})
        buttons->addWidget(b);
    buttons->addStretch(1);
    top->addLayout(buttons);
    layout->addLayout(top);

    m_progressBox = new QGroupBox(QStringLiteral("检查进度"), this);
    m_progressBox->setObjectName(QStringLiteral("GroupBox2"));
    auto *pl = new QGridLayout(m_progressBox);
    m_bar = new QProgressBar(m_progressBox);
    m_bar->setObjectName(QStringLiteral("RzProgressBar1"));
    m_label1 = new QLabel(QStringLiteral("正在准备数据 ..."), m_progressBox);
    m_label2 = new QLabel(m_progressBox);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label3 = new QLabel(m_progressBox);
    m_label3->setObjectName(QStringLiteral("Label3"));
    m_spinner = new QLabel(m_progressBox);
    m_spinner->setFixedSize(32, 32);
    m_spinner->setAlignment(Qt::AlignCenter);
    QFont big = m_spinner->font();
    big.setPixelSize(22);
    m_spinner->setFont(big);
    pl->addWidget(m_spinner, 0, 0, 2, 1);
    pl->addWidget(m_bar, 0, 1, 1, 2);
    pl->addWidget(m_label1, 1, 1);
    // Shares a cell with m_label1: setChecking shows m_label1 and hides this one, and
    // StartProgress swaps them.
    pl->addWidget(m_label2, 1, 1);
    pl->addWidget(m_label3, 1, 2, Qt::AlignRight);
    m_progressBox->hide();
    layout->addWidget(m_progressBox);

    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &TdlgCheckForm::Timer1Timer);
    connect(m_tbCheck, &QToolButton::clicked, this, &TdlgCheckForm::tbCheckClick);
    connect(m_tbPause, &QToolButton::clicked, this, &TdlgCheckForm::tbPauseClick);
    connect(m_tbResume, &QToolButton::clicked, this, &TdlgCheckForm::tbResumeClick);
    connect(m_tbReturn, &QToolButton::clicked, this, &TdlgCheckForm::tbReturnClick);
    connect(m_tbOverview, &QToolButton::clicked, this, &TdlgCheckForm::tbOverviewClick);
    setFixedSize(420, kIdleHeight);
    // Centres the fixed-size dialog on the screen it opens on.
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void TdlgCheckForm::setChecking(bool checking)
{
    // Set first, so that 返回 or a close during the check is deferred instead of closing the dialog
    // at once.
    m_checking = checking;
    for (QWidget *w : std::initializer_list<QWidget *>{m_selected, m_all, m_range, m_low, m_high})
        w->setEnabled(!checking);
    if (checking) {
        m_bar->setValue(0);
        m_label1->show();
        m_label2->hide();
        m_label3->hide();
        m_progressBox->show();
        setFixedSize(420, kCheckingHeight);
        m_tbCheck->setEnabled(false);
        m_tbPause->setEnabled(false);
        m_tbReturn->setEnabled(false);
        m_tbOverview->setEnabled(false);
        // Lets the enlarged dialog and its progress box paint before the check takes over this
        // call.
        QApplication::processEvents();
    } else {
        m_timer.stop();
        m_progressBox->hide();
        setFixedSize(420, kIdleHeight);
        m_tbCheck->setEnabled(true);
        m_tbReturn->setEnabled(true);
        m_tbCheck->setFocus();
        m_tbPause->setEnabled(false);
        m_tbResume->setEnabled(false);
        // An empty overview, or one without failures, leaves the overview button disabled.
        m_tbOverview->setEnabled(m_overview.isComplete() && m_overview.failedRecords() > 0);
    }
}

void TdlgCheckForm::runCheck(const RecordSelection &selection, bool markPassed)
{
    // The stop test reads m_stopRequested each time it is called, so 返回 or a close takes effect
    // while the check runs.
    InteractionWithProgress ui(m_ui, *this, [this] { return m_stopRequested; });
    runCommand(ui, [&] {
        logic::BatchCheck check(m_session, m_folder, ui);
        check.setOverview(&m_overview);
        check.RunBatchCheck(selection, markPassed);
    });
}

void TdlgCheckForm::tbCheckClick()
{
    // Each check starts from an empty overview, so earlier results never mix with this one.
    m_overview.clear();
    setChecking(true);
    m_paused = false;
    m_stopRequested = false;
    if (m_selected->isChecked()) {
        // With no selection hook, or nothing selected, no check runs and the dialog just returns
        // to idle below.
        const RecordSelection marked = m_hooks.selection ? m_hooks.selection() : RecordSelection::codes({});
        if (!marked.isEmpty())
            runCheck(marked, true);
    } else if (m_all->isChecked()) {
        runCheck(RecordSelection::all(), m_changeState->isChecked());
    } else {
        const auto range =
            CodeRange::resolve(m_low->text().trimmed().toLongLong(), m_high->text().trimmed().toLongLong());
        // When no range can be resolved from the two boxes, the user is asked for one and the
        // dialog goes back to idle.
        if (!range) {
            m_ui.message(QStringLiteral("请输入逻辑检查的范围"));
            setChecking(false);
            return;
        }
        // When the upper bound was raised, the upper box is shown with the lower box's text; the
        // blocker keeps textChanged from running its handler for this change.
        if (range->highRaised) {
            const QSignalBlocker block(m_high);
            m_high->setText(m_low->text());
        }
        runCheck(RecordSelection::range(*range), m_changeState->isChecked());
    }
    // The list is refreshed only when the hidden mark option is checked, even after a check of
    // selected data, which always marks.
    if (m_changeState->isChecked() && m_hooks.refreshList)
        m_hooks.refreshList();
    setChecking(false);
    // Closes now if 返回 or a close was asked for while the check ran.
    if (m_closeWhenDone)
        QDialog::reject();
}

void TdlgCheckForm::StartProgress(int total, int done)
{
    m_label1->hide();
    m_paused = false;
    m_stopRequested = false;
    m_tbPause->setEnabled(true);
    m_tbReturn->setEnabled(true);
    m_tbPause->setFocus();
    // At least 1, so a total of 0 still gives the bar a range instead of min equal to max.
    m_bar->setRange(0, std::max(total, 1));
    m_bar->setValue(done);
    m_estimate.start(total, done);
    m_label2->setText(m_estimate.doneText());
    m_label3->setText(m_estimate.leftText());
    m_label2->show();
    m_label3->show();
    m_timer.start();
    // Zero makes the first StepProgress paint at once.
    m_lastPaint = 0;
}

void TdlgCheckForm::StepProgress()
{
    m_estimate.advance();
    // With total 3, the third advance makes done 3, so the timer stops and the final counts are
    // drawn.
    if (m_estimate.done() >= m_estimate.total()) {
        // The timer refreshes the counts; its last round is done here, so the
        // finished check shows its true counts under the full bar.
        m_timer.stop();
        refreshCounts();
        return;
    }
    showProgress(false);
}

void TdlgCheckForm::showProgress(bool force)
{
    // The bar follows every record, but repaints a few times a second only:
    // painting 100,000 times would cost more than the check itself.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // With a record every 10 ms, the bar is painted at 0 ms, then skipped until 50 ms have passed;
    // a forced call, or the last record, always paints.
    if (!force && now - m_lastPaint < 50 && m_estimate.done() < m_estimate.total())
        return;
    m_lastPaint = now;
    m_bar->setValue(m_estimate.done());
}

void TdlgCheckForm::refreshCounts()
{
    // Brings the estimate up to the present before its texts are read.
    m_estimate.tick();
    m_label2->setText(m_estimate.doneText());
    m_label3->setText(m_estimate.leftText());
    showProgress(true);
}

void TdlgCheckForm::Timer1Timer()
{
    static const QString frames[] = {QStringLiteral("◐"), QStringLiteral("◓"), QStringLiteral("◑"),
                                     QStringLiteral("◒")};
    // The frame changes on every second timeout: with the 100 ms timer, every 200 ms, and the four
    // frames turn in 800 ms.
    m_spinner->setText(frames[(m_spin++ / 2) % 4]);
    refreshCounts();
}

// The key that paused the run resumes it: the focus goes to the button that
// undoes what was pressed, before the pressed one is disabled.
void TdlgCheckForm::tbPauseClick()
{
    m_timer.stop();
    m_paused = true;
    // A paused run shows how far it really got: the timer's round is done
    // now, not up to a tenth of a second ago.
    refreshCounts();
    m_tbResume->setEnabled(true);
    m_tbResume->setFocus();
    m_tbPause->setEnabled(false);
}

void TdlgCheckForm::tbResumeClick()
{
    m_paused = false;
    m_timer.start();
    m_tbPause->setEnabled(true);
    m_tbPause->setFocus();
    m_tbResume->setEnabled(false);
}

void TdlgCheckForm::tbReturnClick()
{
    // Set in both cases, so a running check is asked to stop.
    m_stopRequested = true;
    if (m_checking)
        m_closeWhenDone = true; // the running check ends first
    else
        QDialog::reject();
}

void TdlgCheckForm::tbOverviewClick()
{
    // The same condition that enables the button, checked again here.
    if (m_checking || !m_overview.isComplete() || m_overview.failedRecords() == 0)
        return;
    // The form reads this dialog's m_overview, which outlives the modal exec.
    TQualityOverviewForm form(m_overview, m_ui, m_hooks.overview, this);
    form.exec();
    // Records may have been corrected from the lists of the overview.
    if (m_hooks.overview.refreshList)
        m_hooks.overview.refreshList();
}

void TdlgCheckForm::reject()
{
    // Esc or the close button during a check stops it like 返回.
    tbReturnClick();
}

void TdlgCheckForm::closeEvent(QCloseEvent *event)
{
    // A close during a check is refused for now and turned into a stop; tbCheckClick closes the
    // dialog when the check ends.
    if (m_checking) {
        m_stopRequested = true;
        m_closeWhenDone = true;
        event->ignore();
        return;
    }
    // When idle, the window closes as usual.
    QDialog::closeEvent(event);
}

} // namespace tq::gui
