/*
 * Exercises the small input and picker widgets: TKvValidEdit's character filter, TNumberEdit's
 * acceptance rules, the TCityNameForm region picker, the code menu of a TButtonBox, and
 * TMessageListWinForm's rows, placement and jumps. initTestCase replaces CT_CityName once with
 * three provinces, so every picker test sees the same codes. During a page switch, FakeEditor
 * clears and refills the list and can fire a second double-click, which exercises the list's guard
 * against a nested jump. The helpers read column 0 of a QTableWidget and drive real mouse clicks,
 * so current-row handling runs as it would for a user.
 */
#include "Fixtures.h"
#include "common/CodeMenu.h"
#include "common/TButtonBox.h"
#include "common/TNumberEdit.h"
#include "db/Database.h"
#include "entry/TCityNameForm.h"
#include "entry/TKvValidEdit.h"
#include "logic/TMessageListWinForm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QtTest>

using namespace tq;
using namespace tq::gui;

namespace {

// Stands in for the data-entry window: a page change refills the list the
// way the editor's page-change handling does while a jump is in progress.
class FakeEditor : public MessageJumpTarget {
public:
    // Holds a reference to the list it refills, so the list must outlive it.
    explicit FakeEditor(TMessageListWinForm &list) : m_list(list) {}
    // Every switchToPage and focusBoxByName call in order, recorded as "page N" or "focus NAME".
    QStringList calls;
    // What JumpInProgress reported while the page switch ran.
    bool flagDuringSwitch = false;
    // When set, switchToPage fires GridDblClick again mid-switch, so a test can check that the
    // nested jump is ignored.
    bool clickAgain = false;

    void switchToPage(int index) override
    {
        calls << QStringLiteral("page %1").arg(index);
        // Sampled before the refill, so it reflects the jump that called this method.
        flagDuringSwitch = m_list.JumpInProgress();
        if (clickAgain)
            m_list.GridDblClick(); // a second double-click while the first is switching
        // After the jump the list holds one entry, pointing at box b002 on the page just switched
        // to.
        m_list.ClearList();
        m_list.AddMessage(QStringLiteral("target rule"), QStringLiteral("说明"), index, QStringLiteral("b002"));
    }
    void focusBoxByName(const QString &name) override { calls << QStringLiteral("focus ") + name; }

private:
    TMessageListWinForm &m_list;
};

// Returns the first row whose column-0 text equals name, or -1 if there is none; every row must
// have an item in column 0.
int rowOf(QTableWidget *grid, const QString &name)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0)->text() == name)
            return r;
    return -1;
}

// Column-0 texts from top to bottom, so grid contents can be compared in one step.
QStringList names(QTableWidget *grid)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->item(r, 0)->text();
    return out;
}

// A click first makes the row current, as a user's first click of a double-click does.
void doubleClickRow(QTableWidget *grid, int row)
{
    // Clicks use viewport coordinates, aimed at the centre of the row's first cell.
    const QPoint at = grid->visualItemRect(grid->item(row, 0)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

QString current(QTableWidget *grid)
{
    // An empty string stands for no current row, so a comparison with a name fails instead of
    // dereferencing a null item.
    return grid->currentRow() < 0 ? QString() : grid->item(grid->currentRow(), 0)->text();
}

} // namespace

class TestPickers : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Opened once in initTestCase and shared by every slot, so no test may change CT_CityName.
    db::Database m_db;

private slots:
    void initTestCase()
    {
        // Each row is code, province number, city number, county number, name and combined name.
        // Hebei's city 2 is inserted before city 1, so the grids must order by number; Chongqing
        // has no city 1; and 130202's combined name ends in a space.
        m_db = db::Database::open(test::newSurveyDatabase(m_dir));
        // A small division table: Beijing; Hebei with two cities; a province whose cities start at 2.
        m_db.exec(QStringLiteral("DELETE FROM CT_CityName"));
        m_db.execScript(
            QStringLiteral("INSERT INTO CT_CityName VALUES (110000, 11, 0, 0, '北京市', '北京市');"
                           "INSERT INTO CT_CityName VALUES (110100, 11, 1, 0, '市辖区', '北京市市辖区');"
                           "INSERT INTO CT_CityName VALUES (110101, 11, 1, 1, '东城区', '北京市东城区');"
                           "INSERT INTO CT_CityName VALUES (130000, 13, 0, 0, '河北省', '河北省');"
                           "INSERT INTO CT_CityName VALUES (130200, 13, 2, 0, '唐山市', '河北省唐山市');"
                           "INSERT INTO CT_CityName VALUES (130202, 13, 2, 2, '路南区', '河北省唐山市路南区 ');"
                           "INSERT INTO CT_CityName VALUES (130203, 13, 2, 3, '路北区', '河北省唐山市路北区');"
                           "INSERT INTO CT_CityName VALUES (130100, 13, 1, 0, '石家庄市', '河北省石家庄市');"
                           "INSERT INTO CT_CityName VALUES (130102, 13, 1, 2, '长安区', '河北省石家庄市长安区');"
                           "INSERT INTO CT_CityName VALUES (500000, 50, 0, 0, '重庆市', '重庆市');"
                           "INSERT INTO CT_CityName VALUES (500200, 50, 2, 0, '县', '重庆市县');"
                           "INSERT INTO CT_CityName VALUES (500229, 50, 2, 29, '城口县', '重庆市城口县');"));
    }

    // Each row gives the check type, the character set for it, the keys typed and the text
    // expected: in forbid mode an empty set forbids nothing, and in validate mode an empty set
    // accepts nothing.
    void validEditFiltersTyping_data()
    {
        QTest::addColumn<int>("checkType");
        QTest::addColumn<QString>("chars");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        const QString quotes = QStringLiteral("'\"`");
        QTest::newRow("quotes refused") << int(TKvValidEdit::tcForbid) << quotes << "a'b\"c`d"
                                        << "abcd";
        QTest::newRow("nothing forbidden") << int(TKvValidEdit::tcForbid) << QString() << "a'b"
                                           << "a'b";
        QTest::newRow("only digits valid") << int(TKvValidEdit::tcValidate) << "0123456789"
                                           << "12a3-"
                                           << "123";
        QTest::newRow("nothing valid") << int(TKvValidEdit::tcValidate) << QString() << "abc"
                                       << "";
    }

    void validEditFiltersTyping()
    {
        QFETCH(int, checkType);
        QFETCH(QString, chars);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        TKvValidEdit edit;
        // The enum travels through the data table as an int and is cast back here.
        edit.setCheckType(TKvValidEdit::CheckType(checkType));
        // Only the set that matches the check type is filled; the other stays empty.
        if (checkType == TKvValidEdit::tcForbid)
            edit.setForbidChars(chars);
        else
            edit.setValidChars(chars);
        QTest::keyClicks(&edit, typed);
        QCOMPARE(edit.text(), shown);

        // Backspace always passes; text set by the program is not filtered.
        edit.setText(QStringLiteral("x'y"));
        // setText put x'y in even where a quote is forbidden or only digits are valid; one
        // backspace then removes the y in every row.
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.text(), QStringLiteral("x'"));
    }

    void validEditFiltersInputMethodButNotPaste()
    {
        TKvValidEdit edit;
        edit.setForbidChars(QStringLiteral("'\"`"));
        QCOMPARE(edit.checkType(), TKvValidEdit::tcForbid);
        // A committed input-method string is filtered like typing: the quote between the two
        // characters is dropped.
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("张'三"));
        QApplication::sendEvent(&edit, &commit);
        QCOMPARE(edit.text(), QStringLiteral("张三"));

        // Paste is not filtered: the cursor sits at the end after the commit, so the pasted text,
        // quote included, is appended.
        QApplication::clipboard()->setText(QStringLiteral("'李"));
        edit.setFocus();
        edit.paste();
        QCOMPARE(edit.text(), QStringLiteral("张三'李"));
    }

    // A minus sign is taken only in front and only by a box whose minimum is
    // negative; separators are ignored, one decimal point where decimals are allowed.
    void numberBoxTyping_data()
    {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<bool>("decimals");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("acceptable");
        // Each row gives the minimum, whether decimals are allowed, the text and whether
        // acceptable() takes it.
        QTest::newRow("empty") << 0 << false << "" << true;
        QTest::newRow("sign refused") << 0 << false << "-" << false;
        QTest::newRow("negative refused") << 0 << false << "-5" << false;
        // With a negative minimum, a lone minus sign is accepted as text still being typed.
        QTest::newRow("sign alone while typing") << -10 << false << "-" << true;
        QTest::newRow("negative taken") << -10 << false << "-5" << true;
        QTest::newRow("sign behind digits") << -10 << false << "5-" << false;
        QTest::newRow("two signs") << -10 << false << "--5" << false;
        // The separator is skipped, so 1,234 is read as 1234.
        QTest::newRow("separators ignored") << 0 << false << "1,234" << true;
        QTest::newRow("decimals refused") << 0 << false << "1.5" << false;
        QTest::newRow("decimal point") << 0 << true << "1.5" << true;
        QTest::newRow("two decimal points") << 0 << true << "1.2.3" << false;
        // With only the minimum changed, 100000000 is above the box's default maximum.
        QTest::newRow("above the maximum") << 0 << false << "100000000" << false;
    }

    void numberBoxTyping()
    {
        QFETCH(int, minimum);
        QFETCH(bool, decimals);
        QFETCH(QString, typed);
        QFETCH(bool, acceptable);
        TNumberEdit box;
        box.setMinimum(minimum);
        box.setAllowDecimals(decimals);
        // acceptable() judges the whole text at once rather than key by key.
        QCOMPARE(box.acceptable(typed), acceptable);
    }

    void regionPickerStart_data()
    {
        // Each row gives the start code, the province, city and county rows that must be current,
        // and the county grid's contents.
        QTest::addColumn<qint64>("start");
        QTest::addColumn<QString>("province");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("county");
        QTest::addColumn<QStringList>("counties");
        // Code 0 matches nothing, so the picker opens on the first province and its city 1. The
        // county grid lists the city's own row first, so that row is also the current county.
        QTest::newRow("no code starts at 110100") << qint64(0) << "北京市"
                                                  << "市辖区"
                                                  << "市辖区" << QStringList{"市辖区", "东城区"};
        // 130202 is province 13, city 2, county 2: all three grids land on it, and the county grid
        // lists the city row and its two counties.
        QTest::newRow("a county") << qint64(130202) << "河北省"
                                  << "唐山市"
                                  << "路南区" << QStringList{"唐山市", "路南区", "路北区"};
        // County 99 of city 2 does not exist, so the current county stays on the city's own row.
        QTest::newRow("unknown county") << qint64(130299) << "河北省"
                                        << "唐山市"
                                        << "唐山市" << QStringList{"唐山市", "路南区", "路北区"};
        // City 11 of province 13 does not exist, so the city grid stays on its first row, city 1,
        // which was inserted second but is ordered first.
        QTest::newRow("unknown city follows the first row") << qint64(131100) << "河北省"
                                                            << "石家庄市"
                                                            << "石家庄市" << QStringList{"石家庄市", "长安区"};
    }

    void regionPickerStart()
    {
        QFETCH(qint64, start);
        QFETCH(QString, province);
        QFETCH(QString, city);
        QFETCH(QString, county);
        QFETCH(QStringList, counties);
        // The start code is the only input; the grids are filled from m_db before the form is
        // shown.
        TCityNameForm form(m_db, start);
        QCOMPARE(form.windowTitle(), QStringLiteral("中华人民共和国行政区划"));
        // All three provinces are listed whatever the start code.
        QCOMPARE(names(form.provinceGrid()), (QStringList{"北京市", "河北省", "重庆市"}));
        QCOMPARE(current(form.provinceGrid()), province);
        QCOMPARE(current(form.cityGrid()), city);
        QCOMPARE(current(form.countyGrid()), county);
        QCOMPARE(names(form.countyGrid()), counties);
    }

    void regionPickerNavigation()
    {
        // Without a start code, like the 0 row above; the form must be shown so that mouse and key
        // events reach it.
        TCityNameForm form(m_db);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        // A province click preselects its city number 1.
        QTableWidget *provinces = form.provinceGrid();
        const int hebei = rowOf(provinces, QStringLiteral("河北省"));
        QTest::mouseClick(provinces->viewport(), Qt::LeftButton, {},
                          provinces->visualItemRect(provinces->item(hebei, 0)).center());
        QCOMPARE(names(form.cityGrid()), (QStringList{"石家庄市", "唐山市"}));
        QCOMPARE(current(form.cityGrid()), QStringLiteral("石家庄市"));
        QCOMPARE(names(form.countyGrid()), (QStringList{"石家庄市", "长安区"}));
        // city() reports the number of the current city, not its code.
        QCOMPARE(form.city(), 1);

        // An arrow key in the city grid moves to the next city and refills the counties.
        form.cityGrid()->setFocus();
        // Down from city 1 moves to city 2, whose counties replace city 1's.
        QTest::keyClick(form.cityGrid(), Qt::Key_Down);
        QCOMPARE(current(form.cityGrid()), QStringLiteral("唐山市"));
        QCOMPARE(names(form.countyGrid()), (QStringList{"唐山市", "路南区", "路北区"}));

        // And in the province grid; a province without city 1 falls back to its first city.
        provinces->setFocus();
        // Chongqing follows Hebei; it has no city 1, so its first city, number 2, is shown.
        QTest::keyClick(provinces, Qt::Key_Down);
        QCOMPARE(current(provinces), QStringLiteral("重庆市"));
        QCOMPARE(current(form.cityGrid()), QStringLiteral("县"));
        QCOMPARE(names(form.countyGrid()), (QStringList{"县", "城口县"}));

        // A double-click on a county chooses it.
        QTableWidget *counties = form.countyGrid();
        // Row 1 is the first county below the city's own row; double-clicking it accepts the
        // dialog with that county's code and combined name.
        doubleClickRow(counties, 1);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.ID(), qint64(500229));
        QCOMPARE(form.CombName(), QStringLiteral("重庆市城口县"));
    }

    void regionPickerEnds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("name");
        // All three rows start on 130202; only the OK button accepts, and ID stays 130202 in every
        // row.
        QTest::newRow("确认选择") << "ok" << int(QDialog::Accepted) << qint64(130202) << "河北省唐山市路南区";
        QTest::newRow("取消选择") << "cancel" << int(QDialog::Rejected) << qint64(130202) << "北京市";
        QTest::newRow("Esc") << "esc" << int(QDialog::Rejected) << qint64(130202) << "北京市";
    }

    void regionPickerEnds()
    {
        QFETCH(QString, how);
        QFETCH(int, result);
        QFETCH(qint64, id);
        QFETCH(QString, name);
        TCityNameForm form(m_db, 130202);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The first two rows click the dialog's buttons; the third sends Esc through the county
        // grid.
        if (how == u"ok")
            QTest::mouseClick(form.okButton(), Qt::LeftButton);
        else if (how == u"cancel")
            QTest::mouseClick(form.cancelButton(), Qt::LeftButton);
        else
            QTest::keyClick(form.countyGrid(), Qt::Key_Escape);
        QCOMPARE(form.result(), result);
        // Every way out also hides the dialog.
        QVERIFY(!form.isVisible());
        QCOMPARE(form.ID(), id); // the combined name is trimmed
        QCOMPARE(form.CombName(), name);
    }

    void codeMenu()
    {
        QWidget parent;
        // The box sits at 20,40 in its parent and measures 200 by 24; tag 2 makes the entry coded
        // 2 start checked.
        TButtonBox box(&parent);
        box.setGeometry(20, 40, 200, 24);
        box.setTag(2);
        const CodeList list{{1, QStringLiteral("省级")}, {2, QStringLiteral(" 地市级 ")}, {10, QStringLiteral("其他")}};
        QList<qint64> called;
        // The callback receives the code of the entry that is triggered.
        QMenu *menu = ShowCodeMenu(&box, list, [&](qint64 code) { called << code; });
        // The menu point is 10 left of the box's right edge and 30 above its bottom: 20+200-10 =
        // 210 and 40+24-30 = 34, mapped to global coordinates.
        QCOMPARE(codeMenuPoint(&box), parent.mapToGlobal(QPoint(20 + 200 - 10, 40 + 24 - 30)));
        QCOMPARE(menu->actions().size(), 3);
        QStringList checked;
        for (QAction *a : menu->actions())
            checked << QStringLiteral("%1:%2").arg(a->text()).arg(a->isChecked());
        // Action texts keep their spaces exactly as given; only the entry that matches the tag is
        // checked.
        QCOMPARE(checked, (QStringList{"省级:0", " 地市级 :1", "其他:0"}));

        menu->actions().at(1)->trigger();
        // Triggering sets the box text trimmed and the tag to the entry's code, then calls the
        // callback once with 2.
        QCOMPARE(box.text(), QStringLiteral("地市级"));
        QCOMPARE(box.tag(), qint64(2));
        QCOMPARE(called, QList<qint64>{2});
        menu->hide();

        // The plain form: the same menu, rebuilt, with the new tag checked and no callback.
        QMenu *again = ShowCodeMenuPlain(&box, list);
        // The plain form reuses the same QMenu and rebuilds its actions: three again, not six.
        QCOMPARE(again, menu);
        QCOMPARE(again->actions().size(), 3);
        again->actions().at(2)->trigger();
        QCOMPARE(box.text(), QStringLiteral("其他"));
        QCOMPARE(box.tag(), qint64(10));
        // There is no callback this time, so called still holds only 2.
        QCOMPARE(called, QList<qint64>{2});
        again->hide();
    }

    void messageListAddAndClear()
    {
        TMessageListWinForm list;
        QCOMPARE(list.windowTitle(), QStringLiteral("逻辑错误列表"));
        // An empty list has two rows: header row 0 and one blank entry row.
        QCOMPARE(list.RowCount(), 2);
        QVERIFY(list.IsListEmpty());
        // Cells takes the column first, then the row: these are header cells of columns 1 and 4.
        QCOMPARE(list.Cells(1, 0), QStringLiteral("逻辑关系"));
        QCOMPARE(list.Cells(4, 0), QStringLiteral("变量"));
        QCOMPARE(list.ColWidths(0), 32);
        QCOMPARE(list.ColWidths(2), 321);

        list.AddMessage(QStringLiteral("z002<=z001"), QStringLiteral("说明一"), 1, QStringLiteral("z002"));
        QCOMPARE(list.RowCount(), 2); // the first entry reuses row 1
        QVERIFY(!list.IsListEmpty());
        list.AddMessage(QStringLiteral("b003<=b002"), QStringLiteral("说明二"), 4, QStringLiteral("b003"));
        QCOMPARE(list.RowCount(), 3);
        // Columns 1 to 4 of row 2 hold the rule, the description, the page as text and the box
        // name.
        QCOMPARE((QStringList{list.Cells(1, 2), list.Cells(2, 2), list.Cells(3, 2), list.Cells(4, 2)}),
                 (QStringList{"b003<=b002", "说明二", "4", "b003"}));

        list.ShowList();
        QVERIFY(list.isVisible());
        // ClearList also hides the window and leaves the header plus one blank row.
        list.ClearList();
        QVERIFY(!list.isVisible());
        QVERIFY(list.IsListEmpty());
        QCOMPARE(list.RowCount(), 2);
        QCOMPARE(list.Cells(1, 1), QString());
        QCOMPARE(list.Cells(4, 1), QString());
    }

    // The list opens beside the editor when there is room, else inside it
    // above the tabs and notes; a place the user chose is kept.
    void messageListOpensClearOfTheEditor()
    {
        struct Target : MessageJumpTarget {
            void switchToPage(int) override {}
            void focusBoxByName(const QString &) override {}
            QList<QRect> areasToKeepClear() const override { return {QRect(0, 500, 800, 100)}; }
        } target;
        // The editor goes to the top-left of the available screen area at 400 by 300, leaving room
        // to its right.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget editor;
        editor.setGeometry(screen.left(), screen.top(), 400, 300);
        editor.show();
        TMessageListWinForm list;
        list.setJumpTarget(&target);
        list.setOwnerWindow(&editor);
        list.resize(300, 150);
        list.AddMessage(QStringLiteral("z002<=z001"), QStringLiteral("说明"), 1, QStringLiteral("z002"));
        list.ShowList();
        // With room beside the editor, the list's left frame edge lies one pixel past the editor's
        // right frame edge.
        QCOMPARE(list.frameGeometry().left(), editor.frameGeometry().right() + 1);
        list.hide();

        // the editor fills the screen: the list sits inside it, clear of the tabs
        editor.setGeometry(screen);
        list.ShowList();
        // The area to keep clear starts at y 500, so the list must end above it.
        QVERIFY(list.frameGeometry().bottom() < 500);
        QVERIFY(!list.frameGeometry().intersects(target.areasToKeepClear().first()));
        list.hide();
    }

    void messageListRowsOnlyGrow()
    {
        TMessageListWinForm list;
        // Two hundred wide characters wrap onto many lines in the description column.
        const QString longText = QString(200, QChar(u'长'));
        list.AddMessage(QStringLiteral("r"), longText, 2, QStringLiteral("x001"));
        const int tall = list.RowHeights(1);
        // The row grows to fit them, past three default row heights.
        QVERIFY2(tall > 3 * TMessageListWinForm::kDefaultRowHeight, qPrintable(QString::number(tall)));
        list.AddMessage(QStringLiteral("r"), QStringLiteral("短"), 2, QStringLiteral("x002"));
        // A short text gets a lower row of its own, while the tall row above keeps its height.
        QVERIFY(list.RowHeights(2) < tall);

        list.ClearList();
        list.AddMessage(QStringLiteral("r"), QStringLiteral("短"), 3, QStringLiteral("p001"));
        // After ClearList, row 1 is reused and keeps the height it had for the long text even with
        // short text: rows grow but never shrink.
        QCOMPARE(list.RowHeights(1), tall);
    }

    void messageListJump()
    {
        TMessageListWinForm list;
        FakeEditor editor(list);
        list.setJumpTarget(&editor);
        list.AddMessage(QStringLiteral("z002<=z001"), QStringLiteral("说明"), 1, QStringLiteral("z002"));
        list.AddMessage(QStringLiteral("b002<=b001"), QStringLiteral("说明"), 4, QStringLiteral("b002"));
        // Shown so that mouse clicks reach the grid's viewport.
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));

        editor.clickAgain = true;
        QTableWidget *grid = list.grid();
        // Row 1 is the entry for page 4 and box b002; the first click makes it current.
        doubleClickRow(grid, 1);
        // Only one page switch happens: the nested double-click fired from switchToPage is refused
        // while a jump is in progress.
        QCOMPARE(editor.calls, (QStringList{"page 4", "focus b002"}));
        QVERIFY(editor.flagDuringSwitch);
        QVERIFY(!list.JumpInProgress());
        // The header plus the single entry FakeEditor added.
        QCOMPARE(list.RowCount(), 2); // refilled by the page change
        // After the jump, the current cell is the top-left one.
        QCOMPARE(grid->currentRow(), 0);
        QCOMPARE(grid->currentColumn(), 0);

        // The blank row of an empty list sends the editor nowhere.
        list.ClearList();
        editor.calls.clear();
        // Row 1 of a cleared list has no page or box, so no call reaches the editor.
        list.GridDblClick();
        QVERIFY(editor.calls.isEmpty());
    }
};

QTEST_MAIN(TestPickers)
#include "tst_pickers.moc"
