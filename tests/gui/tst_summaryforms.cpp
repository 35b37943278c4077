/*
 * Drives the grouping item editor, the grouping list and the summary form against a fresh survey
 * database for each test. A scripted interaction object stands in for message boxes, questions and
 * input prompts: tests queue answers on it, then compare what it recorded. Each test starts with
 * one grouping that holds a single range and a second grouping with none. items() renders the
 * DT_GroupItem table as one string, so a whole table state fits in one QCOMPARE. The summary-form
 * tests also share a list file in the temporary folder, deleted before each test so the first form
 * built finds none.
 */
#include "Fixtures.h"
#include "ScriptedInteraction.h"
#include "db/Database.h"
#include "summary/TdlgGroupItemForm.h"
#include "summary/TdlgGroupListForm.h"
#include "summary/TdlgSumForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

using namespace tq;

class TestSummaryForms : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Replaced in init by a newly opened database, so no test sees rows another test wrote.
    db::Database m_db;
    // Reset in init so recorded messages, questions, inputs and queued answers never leak from one
    // test into the next.
    test::ScriptedInteraction m_ui;

    QString items()
    {
        // Each row becomes GroupID:Title:LowSymbolLowBoundaryHighSymbolHighBoundary, with rows
        // joined by a space in id order; the seeded row gives "1:一级:>100<=200". In SQLite a NULL
        // operand makes the whole || chain NULL, so a row without symbols drops out of the string.
        // With no rows at all group_concat returns NULL, which toString turns into an empty
        // string.
        return m_db
            .scalar(QStringLiteral("SELECT group_concat(GroupID || ':' || Title || ':' || LowSymbol || LowBoundary || "
                                   "HighSymbol || HighBoundary, ' ') FROM (SELECT * FROM DT_GroupItem ORDER BY id)"))
            .toString();
    }
    // The list file lives in the test's temporary folder, so every summary-form test reads and
    // writes the same path.
    QString listPath() const { return m_dir.filePath(QStringLiteral("sumtable.tq")); }

private slots:
    void init()
    {
        // QtTest runs init before every test function, so each one starts from the same two
        // groupings.
        m_db = db::Database::open(test::newSurveyDatabase(m_dir, QStringLiteral("forms.mdb")));
        // Grouping 1 gets one range, >100 to <=200; grouping 2 stays empty, which sumFormGroupings
        // needs for its disabled menu entry.
        m_db.execScript(QStringLiteral("INSERT INTO ct_group (id, name) VALUES (1, '甲组'), (2, '空组');"
                                       "INSERT INTO DT_GroupItem (GroupID, Title, LowBoundary, HighBoundary, "
                                       "LowSymbol, HighSymbol) VALUES (1, '一级', 100, 200, '>', '<=');"));
        m_ui = test::ScriptedInteraction();
        // With the file gone, the first TdlgSumForm in a test reports it missing and falls back to
        // the built-in list.
        QFile::remove(listPath());
    }

    void itemEditorEnabling_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("low");
        QTest::addColumn<QString>("high");
        QTest::addColumn<bool>("canSave");
        // Saving needs a title, both bounds and an upper bound above the lower one; equal bounds
        // count as refused.
        QTest::newRow("100 to 100") << "二级"
                                    << "100"
                                    << "100" << false;
        QTest::newRow("100 to 101") << "二级"
                                    << "100"
                                    << "101" << true;
        QTest::newRow("no title") << ""
                                  << "100"
                                  << "101" << false;
        QTest::newRow("no upper bound") << "二级"
                                        << "100"
                                        << "" << false;
    }

    void itemEditorEnabling()
    {
        QFETCH(QString, title);
        QFETCH(QString, low);
        QFETCH(QString, high);
        QFETCH(bool, canSave);
        // The editor opens on grouping 1 and loads its first range into the fields.
        gui::TdlgGroupItemForm f(m_db, m_ui, 1, QStringLiteral("甲组"));
        f.itemName()->setText(title);
        f.lowBoundary()->setText(low);
        f.highBoundary()->setText(high);
        // Add and edit follow the same rule, while remove stays enabled in every row whatever is
        // typed.
        QCOMPARE(f.addButton()->isEnabled(), canSave);
        QCOMPARE(f.editButton()->isEnabled(), canSave);
        QVERIFY(f.removeButton()->isEnabled());
    }

    void itemEditor()
    {
        gui::TdlgGroupItemForm f(m_db, m_ui, 1, QStringLiteral("甲组"));
        QCOMPARE(f.windowTitle(), QStringLiteral("自定义分组"));
        // Save belongs to the grouping's name and stays disabled until that name is changed.
        QVERIFY(!f.saveButton()->isEnabled());
        // The first item is in the editor, symbols with their codes.
        QCOMPARE(f.grid()->rowCount(), 1);
        // Column 1 shows the lower symbol joined to the lower bound.
        QCOMPARE(f.grid()->item(0, 1)->text(), QStringLiteral(">100"));
        QCOMPARE(f.itemName()->text(), QStringLiteral("一级"));
        // For the seeded '>' and '<=' the symbol combo boxes report codes 1 and 2.
        QCOMPARE(f.leftSymbolCode(), 1);
        QCOMPARE(f.rightSymbolCode(), 2);
        QVERIFY(!f.leftSymbol()->isEditable());

        // The two refusals, whatever the buttons say.
        f.itemName()->clear();
        // Calling the action directly bypasses the disabled button, so the check inside the action
        // is what refuses the empty title.
        f.actAddItemExecute();
        f.itemName()->setText(QStringLiteral("二级"));
        f.lowBoundary()->setText(QStringLiteral("100"));
        f.highBoundary()->setText(QStringLiteral("100"));
        // Equal bounds of 100 and 100 hit the second refusal.
        f.actAddItemExecute();
        QCOMPARE(m_ui.messages,
                 (QStringList{QStringLiteral("必须输入本组数据的名称！"), QStringLiteral("上限必须大于下限！")}));
        // Neither refusal wrote a row.
        QCOMPARE(items(), QStringLiteral("1:一级:>100<=200"));

        // A title with a quote is stored as typed.
        f.itemName()->setText(QStringLiteral("O'Neil"));
        f.highBoundary()->setText(QStringLiteral("101"));
        // As the stored string below shows, left index 1 is ">=" and right index 0 is "<".
        f.leftSymbol()->setCurrentIndex(1);
        f.rightSymbol()->setCurrentIndex(0);
        f.addButton()->click();
        // The new range is appended after the seeded one in id order.
        QCOMPARE(items(), QStringLiteral("1:一级:>100<=200 1:O'Neil:>=100<101"));
        QCOMPARE(f.grid()->rowCount(), 2);
        // After adding, the grid selects the new row.
        QCOMPARE(f.grid()->currentRow(), 1);

        // Moving in the grid loads the row; 修改 saves into it.
        QTest::keyClick(f.grid(), Qt::Key_Up);
        // The Up key moves to row 0, and the editor fields reload from that row.
        QCOMPARE(f.itemName()->text(), QStringLiteral("一级"));
        f.itemName()->setText(QStringLiteral("一级甲"));
        // Edit rewrites the selected row in place, so its id and position stay the same.
        f.editButton()->click();
        QCOMPARE(items(), QStringLiteral("1:一级甲:>100<=200 1:O'Neil:>=100<101"));

        // Delete acts as 除  去, after the question.
        m_ui.answer(true);
        QTest::keyClick(f.grid(), Qt::Key_Delete);
        // The recorded question joins its title and text with '|'.
        QCOMPARE(m_ui.questions.last(), QStringLiteral("提示：|数据将被彻底删除，确认么？"));
        QCOMPARE(items(), QStringLiteral("1:O'Neil:>=100<101"));

        // Renaming is enabled by typing and stores the name as typed.
        f.groupName()->setText(QStringLiteral("甲'组"));
        // An empty name is never savable, so clearing the field disables save again.
        QVERIFY(f.saveButton()->isEnabled());
        f.groupName()->clear();
        QVERIFY(!f.saveButton()->isEnabled());
    }

    void groupList()
    {
        // Both tables are emptied so the list starts with no rows and with remove and edit
        // disabled.
        m_db.execScript(QStringLiteral("DELETE FROM ct_group; DELETE FROM DT_GroupItem;"));
        gui::TdlgGroupListForm list(m_db, m_ui, {});
        QCOMPARE(list.grid()->rowCount(), 0);
        QVERIFY(!list.removeButton()->isEnabled());
        QVERIFY(!list.editButton()->isEnabled());

        // An empty name is asked again; the editor opens for the new grouping,
        // and a rename there shows in the list at once.
        QString seenInList;
        // The list calls runEditor instead of running the editor modally, which hands the live
        // editor to the test. The grid is read inside the callback, so the rename has to reach the
        // list before the editor is closed.
        list.runEditor = [&](gui::TdlgGroupItemForm &editor) {
            QCOMPARE(editor.groupName()->text(), QStringLiteral("新组"));
            editor.groupName()->setText(QStringLiteral("新组'二"));
            editor.saveButton()->click();
            seenInList = list.grid()->item(0, 0)->text();
        };
        // The empty answer is refused and the prompt repeats; the second answer supplies the name,
        // so two inputs are recorded.
        m_ui.answer(QString());
        m_ui.answer(QStringLiteral("新组"));
        list.addButton()->click();
        QCOMPARE(m_ui.inputs.size(), 2);
        // Title, prompt and default text are joined by '|', and the default text is empty.
        QCOMPARE(m_ui.inputs.first(), QStringLiteral("自定义分组|输入本种分组方式的名称|"));
        QCOMPARE(seenInList, QStringLiteral("新组'二"));
        QVERIFY(list.removeButton()->isEnabled());

        // Removing takes the grouping's ranges along.
        m_db.exec(QStringLiteral("INSERT INTO DT_GroupItem (GroupID, Title, LowBoundary, HighBoundary) "
                                 "VALUES (?, '项', 1, 2)"),
                  {list.currentId()});
        // A range is added to the new grouping by its id, so the removal can be seen taking ranges
        // with it. The yes answers the removal question.
        m_ui.answer(true);
        list.removeButton()->click();
        QCOMPARE(list.grid()->rowCount(), 0);
        QVERIFY(!list.editButton()->isEnabled());
        // An empty string means no DT_GroupItem row is left at all, because the seeded rows were
        // deleted at the start.
        QCOMPARE(items(), QString());
    }

    void sumFormGroupings()
    {
        // The template comes from the binary folder, and the list path has not been written yet.
        gui::TdlgSumForm f(m_db, m_ui, listPath(),
                           QDir(tq::test::binDir()).filePath(QStringLiteral("2009基层以上汇总表.xltx")));
        // No list file yet: its error, then the built-in list.
        QCOMPARE(m_ui.messages.size(), 1);
        QVERIFY(m_ui.messages.first().contains(QStringLiteral("sumtable.tq")));
        // The built-in list has 40 entries; sumFormListFile uses entries 0, 2 and 14 of the same
        // list.
        QCOMPARE(f.tableList()->count(), 40);
        // The first grouping is the chosen one; an empty grouping's entry is disabled.
        QVERIFY(f.byGroup()->isEnabled());
        // The first grouping in ct_group, id 1, is chosen by default.
        QCOMPARE(f.chosenGroupId(), 1);
        QCOMPARE(f.groupButton()->text(), QStringLiteral("甲组"));
        // Each grouping gets one menu action, in order; grouping 2 has no ranges, so its action is
        // disabled.
        QCOMPARE(f.groupMenu()->actions().size(), 2);
        QVERIFY(f.groupMenu()->actions()[0]->isEnabled());
        QVERIFY(!f.groupMenu()->actions()[1]->isEnabled());
        // By level is the default mode even when a grouping exists, and clicking the group button
        // switches the radio to by group.
        QVERIFY(f.byLevel()->isChecked());
        f.groupButton()->click();
        QVERIFY(f.byGroup()->isChecked());
        QCOMPARE(f.mode(), summary::SummaryMode::ByGroup);

        // With no groupings left, both grouping controls are disabled; an empty template path is
        // accepted.
        m_db.execScript(QStringLiteral("DELETE FROM ct_group;"));
        gui::TdlgSumForm none(m_db, m_ui, listPath(), QString());
        QVERIFY(!none.byGroup()->isEnabled());
        QVERIFY(!none.groupButton()->isEnabled());
    }

    void sumFormListFile()
    {
        {
            // The block scope destroys this form before the next one is built. Its list file is
            // written when the dialog is rejected, which must happen before the second form reads
            // it.
            gui::TdlgSumForm f(m_db, m_ui, listPath(),
                               QDir(tq::test::binDir()).filePath(QStringLiteral("2009基层以上汇总表.xltx")));
            // Double-clicking a header ticks its group.
            QListWidgetItem *header = f.tableList()->item(14);
            // Entries that begin with "//" are headers for the sheets that follow them.
            QCOMPARE(header->text(), QStringLiteral("//表五 工会法律工作"));
            // Emitting the signal stands in for a real double click, and the header ticks the four
            // sheets under it.
            emit f.tableList()->itemDoubleClicked(header);
            QCOMPARE(f.sheetList().tickedSheets(25), (std::vector<int>{11, 12, 13, 14}));
            f.Button1Click();
            QCOMPARE(f.sheetList().tickedCount(), 27);
            f.Button2Click();
            f.tableList()->item(0)->setCheckState(Qt::Checked);
            // Only the cover: a workbook of the cover alone is shown.
            f.sumButton()->click();
            // Summing builds the workbook and hands it to the interaction's viewer, which records
            // it in viewed.
            QCOMPARE(m_ui.viewed.size(), 1);
            // Entry 2 is ticked after summing and before reject, so the saved list holds the ticks
            // as they were at close.
            f.tableList()->item(2)->setCheckState(Qt::Checked);
            f.reject();
        }
        // The messages are cleared so only the second form's messages are compared; none means the
        // list file was found and read.
        m_ui.messages.clear();
        gui::TdlgSumForm again(m_db, m_ui, listPath(), QString());
        QCOMPARE(m_ui.messages, QStringList());
        // Entries 0 and 2 come back as sheets 1 and 2.
        QCOMPARE(again.sheetList().tickedSheets(25), (std::vector<int>{1, 2}));

        // A list file that cannot be written is reported; the dialog closes.
        gui::TdlgSumForm readOnly(m_db, m_ui, m_dir.filePath(QStringLiteral("no/folder/sumtable.tq")), QString());
        // The read failure during construction already left a message, and clearing it here leaves
        // only the write failure to count.
        m_ui.messages.clear();
        // The dialog is shown first so the visibility check after reject proves it closed even
        // though the write failed.
        readOnly.show();
        readOnly.reject();
        QCOMPARE(m_ui.messages.size(), 1);
        QVERIFY(m_ui.messages.first().contains(QStringLiteral("sumtable.tq")));
        QVERIFY(!readOnly.isVisible());
    }
};

QTEST_MAIN(TestSummaryForms)
#include "tst_summaryforms.moc"
