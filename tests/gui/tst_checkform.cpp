/*
 * Qt Test suite for the logic-check window, run against a fresh survey database seeded with five
 * records. Each test builds the window with hooks that supply the selected record codes and count
 * list refreshes. It then starts a check and reads each record's RecordState back through SQL to
 * see which records the check reached. ScriptedInteraction stands in for message boxes and can run
 * test code while the window pumps events, which is how pausing, resuming and returning are driven
 * mid-check. init recreates the database and resets the shared interaction and counter before
 * every test.
 */
#include "Fixtures.h"
#include "ScriptedInteraction.h"
#include "app/Session.h"
#include "logic/TdlgCheckForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

using namespace tq;

namespace {

// The check window, with a hand that clicks 暂停 once `pauseAt` records are
// done.
class PausingCheckForm : public gui::TdlgCheckForm {
public:
    using TdlgCheckForm::TdlgCheckForm;
    // Runs the base step first, so the click lands after the record it has just finished; with
    // pauseAt left at -1 the counter, which starts at 0 and only grows, never matches and no pause
    // happens.
    void advance() override
    {
        TdlgCheckForm::advance();
        // Pre-increment: with pauseAt = 2 the pause comes after the second record, which is why
        // records 1 and 2 are held at 1 while the rest stay 0.
        if (++steps == pauseAt)
            pauseButton()->click();
    }
    int steps = 0, pauseAt = -1;
};

} // namespace

class TestCheckForm : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Session> m_session;
    test::ScriptedInteraction m_ui;
    int m_refreshes = 0;

    // The selection is captured by value, so the hook still holds it after this call returns; the
    // default empty list gives a window with nothing selected.
    std::unique_ptr<gui::TdlgCheckForm> dialog(QList<qint64> selection = {})
    {
        return std::make_unique<gui::TdlgCheckForm>(
            *m_session, m_ui, m_dir.path(),
            gui::TdlgCheckForm::Hooks{[selection] { return RecordSelection::codes(selection); },
                                      [this] { ++m_refreshes; }});
    }
    // Ordering by c901 makes the string stable, e.g. "1:0 2:0 3:0 50:0 60:0" straight after init.
    QString states()
    {
        return m_session->db()
            .scalar(QStringLiteral("SELECT group_concat(c901 || ':' || RecordState, ' ') FROM "
                                   "(SELECT * FROM dt_data ORDER BY c901)"))
            .toString();
    }

private slots:
    void init()
    {
        test::openNewSurvey(m_session, m_dir, QStringLiteral("c.mdb"));
        // The gap between 3 and 50 lets a range such as -5..3 reach only the first three records.
        // Every record starts at RecordState 0.
        for (int c : {1, 2, 3, 50, 60})
            m_session->db().exec(QStringLiteral("INSERT INTO dt_data (c901, c902, c904, z001, z006, RecordState) "
                                                "VALUES (?, '单位', 5, 10, 10, 0)"),
                                 {c});
        // Cleared so that messages and answers from the previous test cannot match this one's
        // expectations.
        m_ui = test::ScriptedInteraction();
        m_refreshes = 0;
    }

    void rangeChecks_data()
    {
        QTest::addColumn<QString>("low");
        QTest::addColumn<QString>("high");
        QTest::addColumn<QString>("states");
        QTest::addColumn<QString>("highAfter");
        QTest::addColumn<QString>("message");
        // A zero or blank bound stops the check before any record is touched, and only the range
        // prompt is shown.
        QTest::newRow("zero bound refused") << "0"
                                            << "100"
                                            << "1:0 2:0 3:0 50:0 60:0"
                                            << "100"
                                            << "请输入逻辑检查的范围";
        QTest::newRow("blank bound refused") << ""
                                             << "3"
                                             << "1:0 2:0 3:0 50:0 60:0"
                                             << "3"
                                             << "请输入逻辑检查的范围";
        // A negative start is accepted: -5..3 reaches codes 1, 2 and 3.
        QTest::newRow("negative start") << "-5"
                                        << "3"
                                        << "1:1 2:1 3:1 50:0 60:0"
                                        << "3"
                                        << "恭喜你，所检查的数据没有逻辑错误";
        // A reversed range is not swapped. The high box is reset to the low bound, so 50..50
        // checks record 50 alone.
        QTest::newRow("reversed") << "50"
                                  << "20"
                                  << "1:0 2:0 3:0 50:1 60:0"
                                  << "50"
                                  << "恭喜你，所检查的数据没有逻辑错误";
    }
    void rangeChecks()
    {
        QFETCH(QString, low);
        QFETCH(QString, high);
        QFETCH(QString, states);
        QFETCH(QString, highAfter);
        QFETCH(QString, message);
        auto dlg = dialog();
        // A new window starts on the selected-records choice.
        QVERIFY(dlg->selectedChoice()->isChecked());
        dlg->lowEdit()->setText(low);
        dlg->highEdit()->setText(high);
        QVERIFY(dlg->rangeChoice()->isChecked()); // typing a bound chooses the range
        dlg->tbCheckClick();
        QCOMPARE(m_ui.messages, QStringList{message});
        QCOMPARE(this->states(), states);
        QCOMPARE(dlg->highEdit()->text(), highAfter);
        QVERIFY(!dlg->isChecking());
        QCOMPARE(dlg->height(), 172);
        QVERIFY(dlg->checkButton()->isEnabled());
        QVERIFY(!dlg->pauseButton()->isEnabled());
    }

    void allAndSelected()
    {
        auto all = dialog();
        all->allChoice()->setChecked(true);
        all->tbCheckClick();
        QCOMPARE(states(), QStringLiteral("1:1 2:1 3:1 50:1 60:1"));
        // One refresh hook call for one finished check.
        QCOMPARE(m_refreshes, 1);
        // The finished check's counts, not those of its start.
        QVERIFY(all->findChild<QLabel *>(QStringLiteral("Label2"))->text().startsWith(QStringLiteral("已完成 5")));
        QVERIFY(all->findChild<QLabel *>(QStringLiteral("Label3"))->text().startsWith(QStringLiteral("待完成 0")));

        // Record 2 is taken back to unchecked with its values zeroed. Checking the selection {2,
        // 3} then leaves 3 at 1 but gives 2 the state 2 and one viewed entry.
        m_session->db().exec(QStringLiteral("UPDATE dt_data SET RecordState = 0, z001 = 0, z006 = 0 WHERE c901 = 2"));
        auto sel = dialog({2, 3});
        sel->tbCheckClick();
        QCOMPARE(states(), QStringLiteral("1:1 2:2 3:1 50:1 60:1"));
        QCOMPARE(m_ui.viewed.size(), 1);
    }

    // 暂停 holds a running check where it is; 继续 takes it to the end, 返回
    // ends it and closes the window.
    void pauseThenContinueOrReturn_data()
    {
        QTest::addColumn<bool>("giveUp");
        QTest::addColumn<QString>("states");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("continue") << false << "1:1 2:1 3:1 50:1 60:1"
                                  << QStringList{QStringLiteral("恭喜你，所检查的数据没有逻辑错误")};
        QTest::newRow("return") << true << "1:1 2:1 3:0 50:0 60:0" << QStringList{};
    }
    void pauseThenContinueOrReturn()
    {
        QFETCH(bool, giveUp);
        QFETCH(QString, states);
        QFETCH(QStringList, messages);
        // No selection hook is needed here because the all-records choice is used.
        PausingCheckForm dlg(*m_session, m_ui, m_dir.path(), gui::TdlgCheckForm::Hooks{{}, [this] { ++m_refreshes; }});
        dlg.pauseAt = 2;
        dlg.allChoice()->setChecked(true);
        dlg.show();
        int pausedPumps = 0;
        QString held, shown;
        m_ui.onEvents = [&] {
            // Waiting for three pumps while paused shows the check really holds: the states read
            // on the third pump are still those at the pause.
            if (!dlg.paused() || ++pausedPumps < 3)
                return;
            held = this->states();
            shown = dlg.doneLabel()->text();
            QVERIFY(!dlg.pauseButton()->isEnabled());
            QVERIFY(dlg.resumeButton()->isEnabled());
            (giveUp ? dlg.returnButton() : dlg.resumeButton())->click();
        };
        dlg.checkButton()->click();
        QCOMPARE(pausedPumps, 3);
        QCOMPARE(held, QStringLiteral("1:1 2:1 3:0 50:0 60:0"));
        QVERIFY2(shown.startsWith(QStringLiteral("已完成 2")), qPrintable(shown)); // not the last tick's count
        QCOMPARE(this->states(), states);
        QCOMPARE(m_ui.messages, messages);
        // Whether resumed or abandoned, the check refreshes the list exactly once.
        QCOMPARE(m_refreshes, 1);
        QVERIFY(!dlg.isChecking());
        QCOMPARE(dlg.isVisible(), !giveUp);
    }

    void pauseResumeAndReturn()
    {
        auto dlg = dialog();
        dlg->show();
        QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
        // the key that pauses resumes: the focus stays on the button for it
        dlg->StartProgress(10, 0);
        QVERIFY(dlg->pauseButton()->isEnabled());
        QVERIFY(!dlg->resumeButton()->isEnabled());
        QCOMPARE(QApplication::focusWidget(), dlg->pauseButton());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(dlg->paused());
        QVERIFY(dlg->resumeButton()->isEnabled());
        QCOMPARE(QApplication::focusWidget(), dlg->resumeButton());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(!dlg->paused());
        QCOMPARE(QApplication::focusWidget(), dlg->pauseButton());
        // Timer ticks alone do not advance the done count; only StepProgress does.
        for (int i = 0; i < 60; ++i)
            dlg->Timer1Timer();
        QCOMPARE(dlg->doneLabel()->text(), QStringLiteral("已完成 0"));
        for (int i = 0; i < 5; ++i)
            dlg->StepProgress();
        dlg->Timer1Timer();
        QCOMPARE(dlg->doneLabel()->text(), QStringLiteral("已完成 5 用时6秒"));
        // Five of the ten records started are done, which leaves 5 still to do.
        QCOMPARE(dlg->leftLabel()->text(), QStringLiteral("待完成 5 尚需7秒"));
        dlg->tbReturnClick();
        QVERIFY(dlg->stopRequested());
        QVERIFY(!dlg->isVisible());
    }
};

QTEST_MAIN(TestCheckForm)
#include "tst_checkform.moc"
