/*
 * Tests the data-exchange windows: the clash review form, the batch import dialog, the two-file
 * compare and the main window's import and export commands. Each test builds throwaway survey
 * databases in a temporary folder and, where needed, turns them into report files through
 * ReportExport. The forms are then driven with a ScriptedInteraction, which hands out queued
 * answers to prompts and file dialogs and records the messages, dialogs and viewed files they
 * produce. Results are checked in the target database, in those records and in the forms' own
 * widgets.
 */
#include "Fixtures.h"
#include "ScriptedInteraction.h"
#include "app/AppPaths.h"
#include "app/Session.h"
#include "app/TMainForm.h"
#include "automation/Workbook.h"
#include "automation/Worksheet.h"
#include "exchange/ChangeReport.h"
#include "exchange/FileCompare.h"
#include "exchange/ImportLog.h"
#include "exchange/ReportExport.h"
#include "exchange/TClashReviewForm.h"
#include "exchange/TImportLogForm.h"
#include "exchange/TdlgMultiExportForm.h"
#include "exchange/WholeFileImport.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

using namespace tq;

class TestExchangeForms : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // One counter is shared by database, report and renamedReport, so every file made in m_dir
    // gets its own number; report() first makes db1.mdb and then writes report2.mdb.
    int m_serial = 0;

    // Creates a survey database whose label rows all carry the given label, with one record per
    // code: name 单位, c904 set to 5 and RecordState 1. Returns the file's path.
    QString database(const QString &label, const QList<int> &codes)
    {
        const QString path = test::newSurveyDatabase(m_dir, QStringLiteral("db%1.mdb").arg(++m_serial));
        db::Database db = db::Database::open(path);
        db.exec(QStringLiteral("update ct_label set db_name = ?"), {label});
        for (int c : codes)
            db.exec(QStringLiteral("INSERT INTO dt_data (c901, c902, c904, RecordState) VALUES (?, '单位', 5, 1)"),
                    {c});
        return path;
    }
    // Opens a fresh database holding these codes in its own Session and writes it out as a report
    // file, using view.dll from the test binaries folder. Returns the report's path, which is
    // numbered after the database it came from.
    QString report(const QString &label, const QList<int> &codes)
    {
        Session s;
        s.openDatabase(database(label, codes));
        test::ScriptedInteraction ui;
        const QString target = m_dir.filePath(QStringLiteral("report%1.mdb").arg(++m_serial));
        exchange::ReportExport(s, ui).write(target, label,
                                            QDir(tq::test::binDir()).filePath(QStringLiteral("view.dll")));
        return target;
    }

    // A report whose record 12 has another name than here, 11 the same.
    QString renamedReport(QString *here)
    {
        *here = database(QStringLiteral("市"), {11, 12});
        // Against here's 11 and 12, the county's 11 is identical, its 12 gets a new name just
        // below, and its 14 is new to here.
        const QString county = database(QStringLiteral("甲县"), {11, 12, 14});
        // The rename goes straight to the file before the Session opens it, so the exported report
        // carries 新名 for record 12.
        db::Database::open(county).exec(QStringLiteral("UPDATE dt_data SET c902 = '新名' WHERE c901 = 12"));
        Session s;
        s.openDatabase(county);
        test::ScriptedInteraction ui;
        const QString target = m_dir.filePath(QStringLiteral("report%1.mdb").arg(++m_serial));
        exchange::ReportExport(s, ui).write(target, QStringLiteral("甲县"),
                                            QDir(tq::test::binDir()).filePath(QStringLiteral("view.dll")));
        return target;
    }

private slots:
    // The review lists every clashing record; identical ones cannot be
    // taken; the selected record's differing fields show with captions.
    void reviewWindow()
    {
        // Three cases: code 1 is identical on both sides, code 2 changes its name and two fields,
        // and code 3 differs only in field b030.
        QList<exchange::ChangedRecord> records(3);
        records[0].code = 1;
        records[0].nameBefore = records[0].nameAfter = QStringLiteral("甲");
        records[1].code = 2;
        records[1].nameBefore = QStringLiteral("乙");
        records[1].nameAfter = QStringLiteral("乙二");
        records[1].fields = {{QStringLiteral("c902"), QStringLiteral("乙"), QStringLiteral("乙二")},
                             {QStringLiteral("z001"), qint64(6), QVariant()}};
        records[2].code = 3;
        records[2].fields = {{QStringLiteral("b030"), qint64(21), qint64(22)}};
        // The caption map gives z001 a table and a caption, and the field table's first column
        // shows the second entry, 专职干部.
        gui::TClashReviewForm form(QStringLiteral("/in/county.mdb"), records,
                                   {{QStringLiteral("z001"), {QStringLiteral("表一"), QStringLiteral("专职干部")}}});
        QCOMPARE(form.windowTitle(), QStringLiteral("编号冲突的记录"));
        QTableWidget *t = form.recordTable();
        QCOMPARE(t->rowCount(), 3);
        // The identical record reads 相同 in column 5 and, as checked two lines down, gets no
        // checkbox, so it cannot be taken.
        QCOMPARE(t->item(0, 5)->text(), QStringLiteral("相同"));
        QCOMPARE(t->item(1, 4)->text(), QStringLiteral("2"));
        QVERIFY(!(t->item(0, 0)->flags() & Qt::ItemIsUserCheckable));
        // Refusing is the default button, so pressing Enter keeps this database's records.
        QVERIFY(form.refuseButton()->isDefault());

        form.selectRecord(1);
        // Record 2 has two differing fields; row 1 is z001, shown with its caption, the old value
        // 6 and an empty new value.
        QCOMPARE(form.fieldTable()->rowCount(), 2);
        QCOMPARE(form.fieldTable()->item(1, 0)->text(), QStringLiteral("专职干部"));
        QCOMPARE(form.fieldTable()->item(1, 2)->text(), QStringLiteral("6"));
        QCOMPARE(form.fieldTable()->item(1, 3)->text(), QString());

        QTest::mouseClick(form.takeAllButton(), Qt::LeftButton);
        // Taking all selects only the differing codes 2 and 3, never the identical code 1.
        QCOMPARE(form.taken(), (QSet<qint64>{2, 3}));
        QTest::mouseClick(form.keepAllButton(), Qt::LeftButton);
        QCOMPARE(form.taken(), QSet<qint64>());
        // Space on a record takes it; on an identical one it does nothing.
        t->setFocus();
        // Space on row 2 takes code 3; the same key on identical row 0 changes nothing, so the set
        // ends as {3}.
        t->setCurrentCell(2, 1);
        QTest::keyClick(t, Qt::Key_Space);
        t->setCurrentCell(0, 1);
        QTest::keyClick(t, Qt::Key_Space);
        QCOMPARE(form.taken(), (QSet<qint64>{3}));
        QTest::mouseClick(form.okButton(), Qt::LeftButton);
        // OK turns the taken set into choices(); after reject() choices() is empty, meaning the
        // review was refused.
        QCOMPARE(form.choices(), std::optional(QSet<qint64>{3}));
        form.reject();
        QCOMPARE(form.choices(), std::nullopt);
    }

    // A batch file with clashes opens the review; what is taken lands, the
    // change report is shown and the log window lists the import.
    void batchDialogOpensTheReview_data()
    {
        QTest::addColumn<bool>("take");
        QTest::newRow("take the file's") << true;
        QTest::newRow("refuse the file") << false;
    }
    void batchDialogOpensTheReview()
    {
        QFETCH(bool, take);
        QString here;
        // The file's records against here: 11 is an identical clash, 12 a changed clash and 14
        // new.
        const QString file = renamedReport(&here);
        Session s;
        s.openDatabase(here);
        test::ScriptedInteraction ui;
        gui::TdlgMultiExportForm dlg(s, ui, m_dir.path(), [] {});
        // The answer is queued before the browse so the file dialog inside btnBrowseClick takes
        // it.
        ui.answer(QStringList{file});
        dlg.btnBrowseClick();
        int reviews = 0;
        // A zero timer fires once the import's modal loop is running and acts on the review form
        // there. If no review is open it returns without counting, so reviews stays 0.
        QTimer::singleShot(0, [&] {
            auto *form = qobject_cast<gui::TClashReviewForm *>(QApplication::activeModalWidget());
            if (!form)
                return;
            ++reviews;
            // Both clashes are listed, identical 11 and changed 12; the new record 14 is not a
            // clash.
            QCOMPARE(form->recordTable()->rowCount(), 2);
            if (take) {
                QTest::mouseClick(form->takeAllButton(), Qt::LeftButton);
                QTest::mouseClick(form->okButton(), Qt::LeftButton);
            } else {
                form->reject();
            }
        });
        QTest::mouseClick(dlg.importButton(), Qt::LeftButton);
        QCOMPARE(reviews, 1);
        // Names ordered by code. Taking gives 11 单位, 12 新名 and 14 单位. Refusing leaves only 11 and
        // 12 and brings in nothing, not even the new 14.
        QCOMPARE(
            s.db()
                .scalar(QStringLiteral("SELECT group_concat(c902, ',') FROM (SELECT c902 FROM dt_data ORDER BY c901)"))
                .toString(),
            take ? QStringLiteral("单位,新名,单位") : QStringLiteral("单位,单位"));
        QCOMPARE(ui.messages.size(), 1);
        if (take) {
            QVERIFY(ui.messages.first().startsWith(QStringLiteral("数据已经被正确地导入!")));
            QVERIFY(ui.messages.first().contains(
                QStringLiteral("新增 1 个记录，替换 1 个记录，保留 1 个编号冲突的记录。")));
            QCOMPARE(ui.viewed.size(), 1);
            auto book = automation::Workbook::open(ui.viewed.first());
            // The change report workbook names the changed field c902 in row 2, column 4, with its
            // new value in column 7.
            QCOMPARE(book->sheet(1).text(2, 4), QStringLiteral("c902"));
            QCOMPARE(book->sheet(1).text(2, 7), QStringLiteral("新名"));
            // The same file again: every clash is identical, nothing to ask.
            ui.messages.clear();
            // Importing the same file again finds 11, 12 and 14 all identical, so no review opens
            // and all three are reported as kept.
            QTest::mouseClick(dlg.importButton(), Qt::LeftButton);
            QCOMPARE(reviews, 1);
            QCOMPARE(ui.messages.size(), 1);
            QVERIFY(ui.messages.first().contains(
                QStringLiteral("新增 0 个记录，替换 0 个记录，保留 3 个编号冲突的记录。")));
        } else {
            // A refusal reports the failure together with the clash list written beside the
            // database folder.
            QCOMPARE(ui.messages.first(), exchange::WholeFileImport::failureMessage(
                                              QDir(m_dir.path()).filePath(QStringLiteral("数据导入编号冲突.txt"))));
        }

        // One log row per import: two after taking and importing twice, one after a refusal. The
        // first row names the file in native separators.
        gui::TImportLogForm log(s.db());
        QCOMPARE(log.windowTitle(), QStringLiteral("导入记录"));
        QCOMPARE(log.table()->rowCount(), take ? 2 : 1);
        QCOMPARE(log.table()->item(0, 1)->text(), QDir::toNativeSeparators(file));
        QCOMPARE(log.table()->item(log.table()->rowCount() - 1, 4)->text(),
                 take ? QStringLiteral("1") : QStringLiteral("0"));
    }

    // The main window's compare: two files chosen, the summary told, the
    // workbook shown when they differ.
    void compareCommand()
    {
        QString here;
        const QString file = renamedReport(&here);
        test::ScriptedInteraction ui;
        // The two answers are used in order by the two file dialogs: first this database, then the
        // report.
        ui.answer(here);
        ui.answer(file);
        exchange::FileCompare::CompareFiles(ui, m_dir.path());
        QCOMPARE(ui.dialogs.size(), 2);
        QCOMPARE(ui.viewed.size(), 1);
        // Nothing only in the first file, 14 only in the second, 12 changed and 11 the same.
        QVERIFY(ui.messages.value(0).startsWith(
            QStringLiteral("只在第一个文件中 0 个，只在第二个文件中 1 个，有变化 1 个，相同 1 个")));
        test::ScriptedInteraction cancelled;
        // A null answer cancels the first dialog; no message is given and no workbook is shown.
        cancelled.answer(QVariant());
        exchange::FileCompare::CompareFiles(cancelled, m_dir.path());
        QVERIFY(cancelled.messages.isEmpty() && cancelled.viewed.isEmpty());
    }

    void batchDialogBrowsesAndImports()
    {
        const QString a = report(QStringLiteral("甲县"), {11, 12});
        const QString b = report(QStringLiteral("乙县"), {13});
        Session s;
        // Imports two county reports, with codes 11 and 12 and with code 13, into a city database
        // that already holds code 1.
        s.openDatabase(database(QStringLiteral("市"), {1}));
        test::ScriptedInteraction ui;
        int refreshes = 0;
        gui::TdlgMultiExportForm dlg(s, ui, m_dir.path(), [&] { ++refreshes; });
        QCOMPARE(dlg.windowTitle(), QStringLiteral("数据批量导入"));
        QVERIFY(!dlg.importButton()->isEnabled()); // nothing chosen yet

        ui.answer(QStringList{a, b});
        dlg.btnBrowseClick();
        // The memo joins the files' labels with " || " and the path edit joins the paths with ';'.
        QCOMPARE(dlg.labelMemo()->toPlainText(), QStringLiteral("甲县 || 乙县"));
        QCOMPARE(dlg.pathEdit()->text(), a + QLatin1Char(';') + b);
        QVERIFY(dlg.pathEdit()->isReadOnly() && dlg.labelMemo()->isReadOnly());
        QVERIFY(dlg.importButton()->isEnabled());

        ui.answer(QVariant()); // a cancelled browse keeps the choice
        dlg.btnBrowseClick();
        QCOMPARE(dlg.chosenFiles(), (QStringList{a, b}));

        QTest::mouseClick(dlg.importButton(), Qt::LeftButton);
        QCOMPARE(dlg.bar()->value(), 100);
        // the bare records, sent as checked, fail this program's checks
        QCOMPARE(ui.messages,
                 QStringList{QStringLiteral("数据已经被正确地导入!") + exchange::WholeFileImport::markedNote(3)});
        QCOMPARE(refreshes, 1);
        QCOMPARE(s.db().scalar(QStringLiteral("SELECT group_concat(c901) FROM dt_data")).toString(),
                 QStringLiteral("1,11,12,13"));
        // Both buttons are enabled again after the import.
        QVERIFY(dlg.importButton()->isEnabled() && dlg.cancelButton()->isEnabled());
    }

    void mainWindowCommandsReachTheirWork()
    {
        // Pointing the program folder at the temporary folder makes the default database and the
        // report folder setting live there.
        AppPaths::setProgramDir(m_dir.path());
        test::newDefaultDatabase();
        Session s;
        s.openDatabase();
        Settings settings(m_dir.filePath(QStringLiteral("s.ini")));
        settings.writeString(QString(), QStringLiteral("ReportFolder"), m_dir.path());
        test::ScriptedInteraction ui;
        Preferences prefs;
        gui::TMainForm w(s, settings, ui, prefs);
        const QString file = report(QStringLiteral("甲县"), {21, 22, 23});

        // The first answer is the file to import; the second answers the confirmation that
        // follows.
        ui.answer(file);
        ui.answer(false); // declined: nothing changes
        w.findChild<QAction *>(QStringLiteral("actFastImport"))->trigger();
        QCOMPARE(w.recordList().rowCount(), 0);
        ui.answer(file);
        ui.answer(true);
        w.findChild<QAction *>(QStringLiteral("actFastImport"))->trigger();
        QCOMPARE(w.recordList().rowCount(), 3); // the list follows the import
        QVERIFY(w.findChild<QAction *>(QStringLiteral("actModify"))->isEnabled());

        // Putting record 22 back to RecordState 0 is enough for the export command to refuse the
        // whole report with a message.
        s.db().exec(QStringLiteral("UPDATE dt_data SET RecordState = 0 WHERE c901 = 22"));
        ui.messages.clear();
        w.findChild<QAction *>(QStringLiteral("actExport"))->trigger();
        QCOMPARE(ui.messages, QStringList{QStringLiteral("存在临时保存或逻辑错误的数据，不能上报!")});
    }
};

QTEST_MAIN(TestExchangeForms)
#include "tst_exchangeforms.moc"
