/*
 * Drives the quality overview three ways. A batch check fills a logic::QualityOverview that the
 * overview form renders as summary, rule, record and level tables and a chart. The main window's
 * command checks every record and walks from the overview through the record list into the editor.
 * The check dialog offers its overview only after a run that found errors. Most tests seed the
 * same four organisations through insertFour, and modal windows are driven by whenShown, which
 * queues a step to run inside the next modal loop.
 */
#include "Fixtures.h"
#include "ScriptedInteraction.h"
#include "app/AppPaths.h"
#include "app/Session.h"
#include "app/TMainForm.h"
#include "entry/TdlgSurveyDataForm.h"
#include "logic/BatchCheck.h"
#include "logic/TQualityOverviewForm.h"
#include "logic/TdlgCheckForm.h"
#include "query/TdlgQueryListForm.h"

#include <QAction>
#include <QApplication>
#include <QBarSet>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace tq;

namespace {

// Four organisations, two of them with failures:
//   1 (level 5): rules 2 and 17    2 (level 5): clean
//   3 (level 3): rules 10 and 17   4 (level 3): clean
void insertFour(db::Database &db)
{
    // The five leading placeholders bind c901, c902, c904, z003 and x001; appending rule17 or
    // clean fills b001 to b005 and b008.
    const QString insert = QStringLiteral(
        "INSERT INTO dt_data (c901, c902, c903, c905, c906, c904, z001, z006, z003, x001, b001, b002, b003, b004, "
        "b005, b008, RecordState) VALUES (?, ?, 110000, '张三', '12345678', ?, 10, 10, ?, ?, ?, ?, ?, ?, ?, ?, 0)");
    const QVariantList rule17{1, 2, 3, 3, 2, 2}, clean{0, 0, 0, 0, 0, 0};
    db.exec(insert, QVariantList{1, "甲", 5, 1, 0} + rule17);
    db.exec(insert, QVariantList{2, "乙", 5, 0, 0} + clean);
    db.exec(insert, QVariantList{3, "丙", 3, 0, 0} + rule17);
    db.exec(insert, QVariantList{4, "丁", 3, 0, 5} + clean);
}

// Runs `step` once the next modal window is up, with that window.
template <typename W, typename F> void whenShown(F step)
{
    // A zero-delay timer fires from the next event loop that runs, which is the modal loop of the
    // window the caller is about to open, so the step must be queued before the call that shows
    // that window.
    QTimer::singleShot(0, [step] {
        auto *w = qobject_cast<W *>(QApplication::activeModalWidget());
        // QVERIFY2 only returns from this lambda, so a missing or wrong window skips the step
        // while QtTest records the failure.
        QVERIFY2(w, "the expected window is not up");
        step(w);
    });
}

} // namespace

// init runs before every slot, so each test starts from a newly created default database with the
// program folder set to m_program.
class TestOverviewForm : public QObject {
    Q_OBJECT

    QTemporaryDir m_program;
    // Kept apart from the program folder: the batch check writes here, and the settings file and
    // its report folder point here.
    QTemporaryDir m_other;

private slots:
    void init()
    {
        AppPaths::setProgramDir(m_program.path());
        tq::test::newDefaultDatabase();
    }

    void tablesChartAndTheRuleAsked()
    {
        Session s;
        s.openDatabase();
        insertFour(s.db());
        test::ScriptedInteraction ui;
        logic::QualityOverview overview;
        // The overview must be attached before RunBatchCheck, because the check fills it as it
        // runs over every record.
        logic::BatchCheck check(s, m_other.path(), ui);
        check.setOverview(&overview);
        check.RunBatchCheck(RecordSelection::all(), true);

        QList<QList<qint64>> asked;
        QStringList boxes;
        // The first callback records the codes and box name of each drill-down; the second is left
        // empty.
        gui::TQualityOverviewForm form(
            overview, ui,
            {[&](const RecordSelection &r, const QString &box) { asked << r.codeList(), boxes << box; }, {}});
        // Four organisations, two failing, four failures in all (two each for organisations 1 and
        // 3) over three distinct rules: 2, 10 and 17.
        QCOMPARE(form.summaryLabel()->text(),
                 QStringLiteral("共检查4个单位，其中2个单位的数据存在逻辑错误，共有4个逻辑错误项，涉及3条规则。"));
        QAbstractItemModel *rules = form.rulesView()->model();
        QCOMPARE(rules->rowCount(), 3);
        // The top row is rule 17, the only rule broken twice (by 1 and 3), so 2 of 4 shows as
        // 50.00% in column 4.
        QCOMPARE(rules->index(0, 0).data().toInt(), 17);
        QCOMPARE(rules->index(0, 4).data().toString(), QStringLiteral("50.00%"));
        QCOMPARE(form.recordsView()->model()->rowCount(), 2);
        QCOMPARE(form.levelsView()->model()->index(0, 1).data().toString(), QStringLiteral("县（市、区、旗）总工会"));

        // The chart's top bar is the rule broken most.
        QCOMPARE(form.chartRules(), (QList<int>{9, 1, 16}));
        QCOMPARE(form.chartBars()->at(2), 2.0);

        // Row 0 is rule 17 here, so the callback gets records 1 and 3 and box b003.
        form.showRuleRecords(0);
        // Sorted by rule number, the first row is rule 2.
        form.rulesView()->sortByColumn(0, Qt::AscendingOrder);
        // After the ascending sort, row 0 is rule 2, which asks for record 1 and box z003.
        form.showRuleRecords(0);
        // Bar 0 is chart entry 9, rule 10, broken only by record 3, with box x001.
        emit form.chartBars()->doubleClicked(0);
        QCOMPARE(asked, (QList<QList<qint64>>{{1, 3}, {1}, {3}}));
        QCOMPARE(boxes, (QStringList{"b003", "z003", "x001"}));
    }

    // The main window's command: every record checked, the overview shown,
    // a rule's records listed, one of them opened in the editor at the page
    // of the rule's box.
    void commandChecksAllAndDrillsDownToTheEditor()
    {
        Session s;
        s.openDatabase();
        insertFour(s.db());
        Settings settings(m_other.filePath(QStringLiteral("s.ini")));
        settings.writeString(Settings::MainKey, QStringLiteral("ReportFolder"), m_other.path());
        test::ScriptedInteraction ui;
        Preferences prefs;
        // A real main window with the report folder pointing at m_other; ScriptedInteraction
        // records what would have been shown.
        gui::TMainForm w(s, settings, ui, prefs);
        QAction *command = w.findChild<QAction *>(QStringLiteral("actQualityOverview"));
        QVERIFY(command);
        QCOMPARE(command->text(), QStringLiteral("数据质量概览"));
        QMenu *checks = nullptr;
        // The command must sit in this particular menu, not merely exist on the window.
        for (QAction *m : w.menuBar()->actions())
            if (m->text() == QStringLiteral("逻辑检查"))
                checks = m->menu();
        QVERIFY(checks && checks->actions().contains(command));

        QList<qint64> listed;
        int editorPage = -1;
        // The steps nest: each one queues the step for the next window before the call that opens
        // it, so the windows open as overview, list, editor and close in reverse.
        whenShown<gui::TQualityOverviewForm>([&](gui::TQualityOverviewForm *overview) {
            whenShown<gui::TdlgQueryListForm>([&](gui::TdlgQueryListForm *list) {
                // Collects the codes the list shows, expected to be the records breaking the
                // overview's top rule.
                for (int r = 0; r < list->recordList().rowCount(); ++r)
                    listed << list->recordList().codeAt(r);
                whenShown<gui::TdlgSurveyDataForm>([&](gui::TdlgSurveyDataForm *editor) {
                    // The jump comes once the editor has shown its record.
                    QTimer::singleShot(0, editor, [&, editor] {
                        editorPage = editor->currentPage();
                        editor->tbReturnClick();
                    });
                });
                // tbEditClick blocks in the editor's modal loop; once it returns, rejecting the
                // list unwinds back to the overview.
                list->tbEditClick();
                list->reject();
            });
            overview->showRuleRecords(0);
            overview->reject();
        });
        // trigger runs the check and blocks in the overview's modal loop until the queued steps
        // reject it.
        command->trigger();

        // Records 1 and 3, the ones breaking rule 17 in the overview's first row.
        QCOMPARE(listed, (QList<qint64>{1, 3}));
        QCOMPARE(editorPage, 4); // b003 lies on table 4
        // Every record was checked and marked; the overview replaced the text viewer.
        QCOMPARE(s.db()
                     .scalar(QStringLiteral(
                         "SELECT group_concat(RecordState, '') FROM (SELECT RecordState FROM dt_data ORDER BY c901)"))
                     .toString(),
                 QStringLiteral("2121"));
        QVERIFY(ui.viewed.isEmpty());
    }

    void aCleanCheckShowsItsMessageInstead()
    {
        Session s;
        s.openDatabase();
        Settings settings(m_other.filePath(QStringLiteral("s.ini")));
        settings.writeString(Settings::MainKey, QStringLiteral("ReportFolder"), m_other.path());
        test::ScriptedInteraction ui;
        Preferences prefs;
        gui::TMainForm w(s, settings, ui, prefs);
        // Had any modal window opened, the queued step would run inside its loop, note it and
        // close it; with no data, trigger returns without one.
        bool opened = false;
        QTimer::singleShot(0, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                opened = true;
                modal->close();
            }
        });
        w.findChild<QAction *>(QStringLiteral("actQualityOverview"))->trigger();
        QVERIFY(!opened);
        // A clean check is reported as this single message instead of a window.
        QCOMPARE(ui.messages, QStringList{QStringLiteral("恭喜你，所检查的数据没有逻辑错误")});
    }

    void checkDialogOffersTheOverviewOfItsLastRun()
    {
        Session s;
        s.openDatabase();
        insertFour(s.db());
        test::ScriptedInteraction ui;
        // The third argument is the report folder; the first callback supplies an empty code
        // selection.
        gui::TdlgCheckForm dlg(s, ui, m_other.path(), {[] { return RecordSelection::codes({}); }, {}, {}});
        // No run yet, so there is no overview to offer.
        QVERIFY(!dlg.overviewButton()->isEnabled());
        dlg.allChoice()->setChecked(true);
        dlg.tbCheckClick();
        QVERIFY(dlg.overviewButton()->isEnabled());
        // Organisations 1 and 3 failed.
        QCOMPARE(dlg.overview().failedRecords(), 2);
        QCOMPARE(dlg.height(), 172);

        // The range 4 to 4 checks organisation 4 alone, which is clean, so the button is disabled
        // again: the button reflects only the last run.
        dlg.rangeChoice()->setChecked(true);
        dlg.lowEdit()->setText(QStringLiteral("4"));
        dlg.highEdit()->setText(QStringLiteral("4"));
        dlg.tbCheckClick();
        QVERIFY(!dlg.overviewButton()->isEnabled());
    }
};

QTEST_MAIN(TestOverviewForm)
#include "tst_overviewform.moc"
