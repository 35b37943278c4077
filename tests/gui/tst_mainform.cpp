/*
 * Tests the main window and the about box. They cover the title, status and clock texts, opening
 * another database, backup and compaction, which dialog each query command opens, where commands
 * sit in the menus and side bar, the hidden override in the about box and the splash timer. init
 * runs before every test function: it points the program folder at m_program and creates a fresh
 * default database, so each test starts from an empty default file. Settings and extra files go to
 * m_other, and prompts are answered by a ScriptedInteraction. The helpers act and entries find
 * commands by object name and render menus as text.
 */
#include "Fixtures.h"
#include "ScriptedInteraction.h"
#include "app/AppPaths.h"
#include "app/Session.h"
#include "app/TMainForm.h"
#include "app/TdlgAboutForm.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QTableView>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>
#include <QtTest>

using namespace tq;

// Commands are found by their object names, as a user finds them by caption.
static QAction *act(const QWidget &w, const QString &name)
{
    // Returns null when no action of that name exists.
    return w.findChild<QAction *>(name);
}

// A menu as the user reads it: captions with their shortcuts, "-" for a
// separator, a hidden entry in brackets.
static QStringList entries(const QList<QAction *> &actions)
{
    QStringList items;
    for (const QAction *a : actions) {
        // For example, a visible action with shortcut Ctrl+L becomes "caption Ctrl+L", a hidden
        // one "[caption]", and a separator "-". PortableText keeps the shortcut text the same on
        // every platform.
        QString item = a->isSeparator() ? QStringLiteral("-") : a->text();
        if (!a->shortcut().isEmpty())
            item += u' ' + a->shortcut().toString(QKeySequence::PortableText);
        items << (a->isVisible() ? item : u'[' + item + u']');
    }
    return items;
}

class TestMainForm : public QObject {
    Q_OBJECT

    QTemporaryDir m_program;
    // Holds each test's settings file and the extra files it makes, apart from the program folder.
    QTemporaryDir m_other;

private slots:
    void init()
    {
        // Runs before each test function, so every test gets its own fresh default database in
        // m_program.
        AppPaths::setProgramDir(m_program.path());
        tq::test::newDefaultDatabase();
    }

    void titleStatusAndLabel()
    {
        Session s;
        s.openDatabase();
        Settings settings(m_other.filePath(QStringLiteral("s.ini")));
        test::ScriptedInteraction ui;
        Preferences prefs;
        gui::TMainForm w(s, settings, ui, prefs);
        // The title is a fixed prefix, " - " and the open database's label; the fresh default
        // database reads 默认数据库.
        QCOMPARE(w.windowTitle(), QStringLiteral("2009年度全国工会统计年报--基层以上工会调查表 - 默认数据库"));
        QCOMPARE(w.statusText(), QStringLiteral("开发单位：Corvenlo　软件版本：1.3.3 (Build 632)"));
        // The clock label shows today's date as year, month and day with leading zeros.
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lblClock"))->text(),
                 QDate::currentDate().toString(QStringLiteral("yyyy年MM月dd日")));

        // The queued answer is the new label asked for by actLabel, and the title follows it at
        // once.
        ui.answer(QStringLiteral("某市总工会"));
        act(w, QStringLiteral("actLabel"))->trigger();
        QCOMPARE(w.windowTitle(), QStringLiteral("2009年度全国工会统计年报--基层以上工会调查表 - 某市总工会"));

        // actImport exists but is hidden.
        QVERIFY(!act(w, QStringLiteral("actImport"))->isVisible());
    }

    void openAnotherDatabaseRetitlesTheWindow()
    {
        const QString other = tq::test::newSurveyDatabase(m_other, QStringLiteral("other.mdb"));
        db::Database::open(other).exec(QStringLiteral("update ct_label set db_name='乙库'"));
        Session s;
        s.openDatabase();
        Settings settings(m_other.filePath(QStringLiteral("s.ini")));
        test::ScriptedInteraction ui;
        Preferences prefs;
        gui::TMainForm w(s, settings, ui, prefs);
        // The answer is the file actOpenDB asks for; the session then holds its absolute path and
        // the title uses that file's label.
        ui.answer(other);
        act(w, QStringLiteral("actOpenDB"))->trigger();
        QCOMPARE(w.windowTitle(), Session::windowTitleFor(QStringLiteral("乙库")));
        QCOMPARE(s.path(), QFileInfo(other).absoluteFilePath());
    }

    void overrideNeedsCtrlAltWithoutShift_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("passed");
        // Only Ctrl+Alt without Shift runs the override, which sets both records to state 1, so 2
        // count as passed; any other combination passes 0.
        QTest::newRow("ctrl+alt") << int(Qt::ControlModifier | Qt::AltModifier) << 2;
        QTest::newRow("ctrl+alt+shift") << int(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier) << 0;
        QTest::newRow("ctrl only") << int(Qt::ControlModifier) << 0;
    }
    void overrideNeedsCtrlAltWithoutShift()
    {
        QFETCH(int, modifiers);
        QFETCH(int, passed);
        Session s;
        s.openDatabase();
        // The two records start in states 0 and 2, so none is in state 1 until the handler runs.
        s.db().exec(QStringLiteral("INSERT INTO dt_data (c901, RecordState) VALUES (1, 0), (2, 2)"));
        int calls = 0;
        // false opens the box as an about box rather than a splash, so its progress bar stays
        // hidden.
        gui::TdlgAboutForm about(VersionInfo::current(), false);
        about.setOverrideHandler([&] {
            ++calls;
            s.db().exec(QStringLiteral("update dt_data set RecordState=1"));
        });
        about.show();
        QTest::mouseDClick(about.productLabel(), Qt::LeftButton, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(s.db().scalar(QStringLiteral("SELECT count(*) FROM dt_data WHERE RecordState=1")).toInt(), passed);
        QCOMPARE(calls, passed ? 1 : 0);
        // Running the override also closes the box; otherwise it stays open.
        QCOMPARE(about.isVisible(), passed == 0); // the override closes the box
        QVERIFY(!about.progressBar()->isVisible());
    }

    void backupAndCompactionBringTheListBack()
    {
        Session s;
        s.openDatabase();
        s.db().exec(
            QStringLiteral("INSERT INTO dt_data (c901, RecordState) VALUES (11, 0), (12, 1), (13, 2), (14, 1)"));
        Settings settings(m_other.filePath(QStringLiteral("s.ini")));
        test::ScriptedInteraction ui;
        Preferences prefs;
        gui::TMainForm w(s, settings, ui, prefs);
        // Rows follow code order, so row 2 is code 13.
        w.recordGrid()->selectRow(2);
        QCOMPARE(w.recordList().currentCode(), 13);

        // the backup comes back on the record it left
        ui.answer(m_other.filePath(QStringLiteral("copy.mdb")));
        act(w, QStringLiteral("actBackup"))->trigger();
        QCOMPARE(ui.messages, QStringList{QStringLiteral("备份成功")});
        QVERIFY(s.isOpen());
        QCOMPARE(w.recordList().currentCode(), 13);
        QCOMPARE(w.recordGrid()->currentIndex().row(), 2);

        // a copy that cannot be written says why, with the database open again
        ui.messages.clear();
        // The folder does not exist, so the copy fails; the message names it, and the database and
        // current record are kept.
        ui.answer(m_other.filePath(QStringLiteral("no such folder/copy.mdb")));
        act(w, QStringLiteral("actBackup"))->trigger();
        QCOMPARE(ui.messages.size(), 1);
        QVERIFY2(ui.messages.first().contains(QStringLiteral("no such folder")), qPrintable(ui.messages.first()));
        QVERIFY(s.isOpen());
        QCOMPARE(w.recordList().currentCode(), 13);

        // the compacted file is shown from its first record
        ui.messages.clear();
        // Compaction reopens the file with all four records, positioned on the first one, code 11
        // in row 0.
        act(w, QStringLiteral("actCompress"))->trigger();
        QCOMPARE(ui.messages, QStringList{QStringLiteral("压缩操作成功")});
        QVERIFY(s.isOpen());
        QCOMPARE(w.recordList().rowCount(), 4);
        QCOMPARE(w.recordList().currentCode(), 11);
        QCOMPARE(w.recordGrid()->currentIndex().row(), 0);
    }

    // The query and list commands open their windows instead of a placeholder.
    void queryCommandsOpenTheirWindows_data()
    {
        // Each row pairs an action's object name with the object name of the modal window it must
        // open.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("window");
        QTest::newRow("delete") << "actDelete"
                                << "TdlgDeleteForm";
        QTest::newRow("list export") << "actSaveList"
                                     << "TdlgSaveListForm";
        QTest::newRow("indicator query") << "actConditionSearch"
                                         << "TdlgDataSearchForm";
        QTest::newRow("code range search") << "actSearch"
                                           << "TdlgSearchForm";
        QTest::newRow("locate") << "actLocate"
                                << "TdlgLocateForm";
        QTest::newRow("column chooser") << "actRecordGrid"
                                        << "TdlgShowForm";
    }
    void queryCommandsOpenTheirWindows()
    {
        QFETCH(QString, action);
        QFETCH(QString, window);
        Session s;
        s.openDatabase();
        s.db().exec(QStringLiteral("INSERT INTO dt_data (c901, c902) VALUES (1, '甲'), (2, '乙')"));
        Settings settings(m_other.filePath(QStringLiteral("s.ini")));
        test::ScriptedInteraction ui;
        Preferences prefs;
        gui::TMainForm w(s, settings, ui, prefs);
        // the list export reads its tables from beside the program
        const QString tables = AppPaths::inProgramDir(QStringLiteral("exporttable.tq"));
        QFile::remove(tables);
        QVERIFY(QFile::copy(QDir(test::binDir()).filePath(QStringLiteral("exporttable.tq")), tables));
        QString opened;
        // Queued before the trigger, this fires inside the modal window's event loop, records the
        // window's name and closes it so the trigger returns.
        QTimer::singleShot(0, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                opened = modal->objectName();
                modal->close();
            }
        });
        act(w, action)->trigger();
        QCOMPARE(opened, window);
        // No message means the command did not fall back to a placeholder notice.
        QCOMPARE(ui.messages, QStringList());
    }

    // Where the commands are: the menu bar and its menus, the record list's
    // context menu, and the side bar's groups with their (two-line) captions.
    void commandsAreWhereTheUserLooks_data()
    {
        // place is "menu bar", "context menu", "side bar" or the caption of a menu or side-bar
        // group; items is what that place must show, in order.
        QTest::addColumn<QString>("place");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("menu bar") << "menu bar" << QStringList{"文件",     "数据记录", "查找", "逻辑检查", "数据处理",
                                                               "导入导出", "工具",     "关于", "退出"};
        QTest::newRow("文件") << "文件" << QStringList{"打开其它数据库", "打开默认数据库"};
        QTest::newRow("数据记录") << "数据记录"
                                  << QStringList{"添加新记录", "修改选中的记录", "删除记录", "打印选中记录的年报表"};
        QTest::newRow("查找") << "查找" << QStringList{"按条件查找定位数据 Ctrl+L", "按编号范围查找数据 Ctrl+F"};
        QTest::newRow("逻辑检查") << "逻辑检查" << QStringList{"检查选中数据的逻辑", "检查数据的逻辑", "数据质量概览"};
        QTest::newRow("数据处理") << "数据处理" << QStringList{"数据分组", "数据汇总"};
        QTest::newRow("导入导出") << "导入导出"
                                  << QStringList{"数据备份",   "数据上报", "-",        "数据导入",
                                                 "[逐条导入]", "-",        "导入记录", "比较两个数据文件"};
        QTest::newRow("工具") << "工具"
                              << QStringList{"修改数据库标识", "参数设置", "压缩数据库文件", "自定义列表显示"};
        QTest::newRow("context menu") << "context menu"
                                      << QStringList{"添加新记录",
                                                     "修改选中的记录",
                                                     "删除记录",
                                                     "-",
                                                     "按条件查找定位数据 Ctrl+L",
                                                     "按编号范围查找数据 Ctrl+F",
                                                     "-",
                                                     "检查选中数据的逻辑",
                                                     "-",
                                                     "自定义列表显示",
                                                     "打印选中记录的年报表"};
        QTest::newRow("side bar") << "side bar" << QStringList{"数据操作", "备份与上报", "系统工具"};
        QTest::newRow("数据操作") << "数据操作" << QStringList{"添加新记录",
                                                               "修改选中的\n记录",
                                                               "删除记录",
                                                               "检查数据的\n逻辑",
                                                               "数据质量\n概览",
                                                               "指标查询",
                                                               "数据汇总",
                                                               "数据分组",
                                                               "导出数据\n列表",
                                                               "[逐条导入]",
                                                               "打印选中记录\n的年报表"};
        QTest::newRow("备份与上报") << "备份与上报" << QStringList{"数据导入", "数据批量\n导入",   "数据上报",
                                                                   "数据备份", "[数据分组\n导入]", "[数据分组\n导出]"};
        QTest::newRow("系统工具") << "系统工具"
                                  << QStringList{"打开其它\n数据库", "打开默认\n数据库", "修改数据库\n标识",
                                                 "压缩数据库\n文件", "参数设置",         "自定义列表\n显示"};
    }
    void commandsAreWhereTheUserLooks()
    {
        QFETCH(QString, place);
        QFETCH(QStringList, items);
        Session s;
        s.openDatabase();
        Settings settings(m_other.filePath(QStringLiteral("s.ini")));
        test::ScriptedInteraction ui;
        Preferences prefs;
        gui::TMainForm w(s, settings, ui, prefs);
        auto *sideBar = w.findChild<QToolBox *>(QStringLiteral("GroupBar"));
        QVERIFY(sideBar);
        // The side bar opens on its first group.
        QCOMPARE(sideBar->currentIndex(), 0); // the first group is open at start

        QStringList found;
        if (place == QLatin1String("menu bar")) {
            found = entries(w.menuBar()->actions());
        } else if (place == QLatin1String("context menu")) {
            // Emitting the signal directly opens the grid's context menu, which is then found as
            // the active popup.
            w.recordGrid()->customContextMenuRequested(QPoint(5, 5));
            auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(popup);
            found = entries(popup->actions());
            popup->close();
        } else if (place == QLatin1String("side bar")) {
            for (int i = 0; i < sideBar->count(); ++i)
                found << sideBar->itemText(i);
        } else {
            // Any other place is looked up both as a menu caption and as a side-bar group caption;
            // either match fills found, hidden buttons in brackets.
            for (QAction *m : w.menuBar()->actions())
                if (m->menu() && m->text() == place)
                    found = entries(m->menu()->actions());
            for (int i = 0; i < sideBar->count(); ++i) {
                if (sideBar->itemText(i) != place)
                    continue;
                for (const QToolButton *b : sideBar->widget(i)->findChildren<QToolButton *>())
                    found << (b->isHidden() ? u'[' + b->text() + u']' : b->text());
            }
        }
        QCOMPARE(found, items);
    }

    // The bar fills in about two seconds of its timer and then closes the
    // splash; the timer is stepped here rather than waited for.
    void splashClosesItselfInAboutTwoSeconds()
    {
        // true opens the form as a splash, with the progress bar and the running splashTimer.
        gui::TdlgAboutForm splash(VersionInfo::current(), true);
        splash.show();
        QVERIFY(splash.progressBar()->isVisible());
        auto *timer = splash.findChild<QTimer *>(QStringLiteral("splashTimer"));
        QVERIFY(timer && timer->isActive());
        int ticks = 0;
        // Timer events are sent by hand until the splash closes. The 1000-tick cap stops the loop
        // if it never does.
        while (splash.isVisible() && ticks < 1000) {
            QTimerEvent tick(timer->timerId());
            QCoreApplication::sendEvent(timer, &tick);
            ++ticks;
        }
        QVERIFY(!splash.isVisible());
        QVERIFY(!timer->isActive());
        QCOMPARE(splash.progressBar()->value(), 100);
        // Elapsed time is ticks times the timer interval; for example 40 ticks at 50 ms gives 2000
        // ms, within the allowed 1500 to 2500 ms.
        const int elapsed = ticks * timer->interval();
        QVERIFY2(elapsed >= 1500 && elapsed <= 2500, qPrintable(QString::number(elapsed)));
    }
};

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
