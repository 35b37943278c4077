/*
 * Tests the grouping store and the exchange of groupings between database files. GroupStore
 * validates and edits the ct_group groupings and their DT_GroupItem ranges in one survey database.
 * GroupExchange copies both tables from the default database into an exchange file, and from such
 * a file into the open database. It asks for the file through a test::ScriptedInteraction, which
 * replays prepared answers and records dialogs, messages and progress. The groupings and items
 * helpers flatten a table into one ordered string, so each check compares a whole table at once.
 */
#include "Fixtures.h"
#include "ScriptedInteraction.h"
#include "db/Database.h"
#include "summary/GroupExchange.h"
#include "summary/GroupStore.h"

#include <QtTest>

using namespace tq;
using namespace tq::summary;

namespace {

// Gives each grouping as id:name, ordered by id and joined by spaces, for example "1:it's 2:乙".
QString groupings(db::Database &db)
{
    return db
        .scalar(QStringLiteral("SELECT group_concat(id || ':' || name, ' ') FROM (SELECT * FROM ct_group "
                               "ORDER BY id)"))
        .toString();
}

// Gives each range as id:GroupID:Title: followed by the low symbol and bound and the high symbol
// and bound with no separators, so item 11 below reads "11:5:一级:>=100<200".
QString items(db::Database &db)
{
    return db
        .scalar(QStringLiteral("SELECT group_concat(id || ':' || GroupID || ':' || Title || ':' || LowSymbol || "
                               "LowBoundary || HighSymbol || HighBoundary, ' ') FROM (SELECT * FROM DT_GroupItem "
                               "ORDER BY id)"))
        .toString();
}

} // namespace

class TestGroups : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Each call creates a new survey database file under the given name in the test folder, so
    // tests do not share rows.
    db::Database fresh(const QString &name) { return db::Database::open(test::newSurveyDatabase(m_dir, name)); }

private slots:
    void itemValidation_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<qint64>("low");
        QTest::addColumn<qint64>("high");
        QTest::addColumn<QString>("message");
        // An empty expected message means the item passes validation.
        QTest::newRow("no title") << "" << qint64(1) << qint64(2) << "必须输入本组数据的名称！";
        // The high bound must be strictly above the low one: equal bounds fail, and bounds one
        // apart are already enough.
        QTest::newRow("equal bounds") << "甲" << qint64(100) << qint64(100) << "上限必须大于下限！";
        QTest::newRow("reversed bounds") << "甲" << qint64(200) << qint64(100) << "上限必须大于下限！";
        QTest::newRow("one apart") << "甲" << qint64(100) << qint64(101) << "";
    }

    void itemValidation()
    {
        QFETCH(QString, title);
        QFETCH(qint64, low);
        QFETCH(qint64, high);
        QFETCH(QString, message);
        QCOMPARE(GroupStore::validate({title, low, high}), message);
    }

    // Names and titles are stored as typed, quotes included; removing a
    // grouping takes its ranges with it.
    void storeKeepsTextsAndRemovesWhole()
    {
        db::Database db = fresh(QStringLiteral("store.mdb"));
        GroupStore store(db);
        // On a fresh database the two groupings get ids 1 and 2, as the groupings check below
        // shows; the quoted name goes to the store unchanged.
        const qint64 a = store.addGrouping(QStringLiteral("O'Brien \"市\""));
        const qint64 b = store.addGrouping(QStringLiteral("乙"));
        store.renameGrouping(a, QStringLiteral("it's"));
        const qint64 item =
            store.addItem(a, {QStringLiteral("'一'"), 1, 99, QStringLiteral(">"), QStringLiteral("<=")});
        store.addItem(b, {QStringLiteral("二"), 100, 200});
        // Equal bounds make addItem throw, and the itemCount check shows the refused item was not
        // stored.
        QVERIFY_THROWS_EXCEPTION(Error, store.addItem(a, {QStringLiteral("三"), 5, 5}));
        QCOMPARE(groupings(db), QStringLiteral("1:it's 2:乙"));
        QCOMPARE(store.itemCount(a), 1);
        QCOMPARE(store.items(a).front().title, QStringLiteral("'一'"));
        // The update gives no symbols, and the stored item then reads >= and < instead of the >
        // and <= it was added with.
        store.updateItem(item, a, {QStringLiteral("一"), 1, 50});
        QCOMPARE(items(db), QStringLiteral("1:1:一:>=1<50 2:2:二:>=100<200"));
        // Removing grouping 1 also deletes item 1, which belongs to it, while grouping 2 and its
        // item stay.
        store.removeGrouping(a);
        QCOMPARE(groupings(db), QStringLiteral("2:乙"));
        QCOMPARE(items(db), QStringLiteral("2:2:二:>=100<200"));
        // 2 is the id of grouping b's only item, so this leaves b empty.
        store.removeItem(2);
        QCOMPARE(store.itemCount(b), 0);
    }

    void fileNameRule_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("used");
        // .mdb is appended unless the name already ends in it.
        QTest::newRow("no extension") << "/d/groups"
                                      << "/d/groups.mdb";
        // A name only four characters long, no longer than the extension, comes back unchanged
        // even without .mdb.
        QTest::newRow("four characters") << "a.md"
                                         << "a.md";
        // The ending is compared with case, so x.MDB gets a second extension.
        QTest::newRow("upper case") << "/d/x.MDB"
                                    << "/d/x.MDB.mdb";
        // Blanks around the name are trimmed before the check, and a name of blanks only gives an
        // empty result.
        QTest::newRow("already .mdb") << " /d/x.mdb "
                                      << "/d/x.mdb";
        QTest::newRow("blank") << "   "
                               << "";
    }

    void fileNameRule()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, used);
        QCOMPARE(GroupExchange::applyFileNameRule(chosen), used);
    }

    void exportThenImport()
    {
        // The default database beside the program holds the groupings to share.
        const QString source = test::newSurveyDatabase(m_dir, QStringLiteral("source.mdb"));
        {
            db::Database db = db::Database::open(source);
            // Ids 5, 9, 11 and 12 differ from what a fresh database would assign, so keeping them
            // on import can be seen. O''Neil is SQL quoting for a single apostrophe.
            db.execScript(QStringLiteral(
                "INSERT INTO ct_group (id, name) VALUES (5, '甲'), (9, 'O''Neil');"
                "INSERT INTO DT_GroupItem (id, GroupID, Title, LowBoundary, HighBoundary, LowSymbol, HighSymbol) "
                "VALUES (11, 5, '一级', 100, 200, '>=', '<'), (12, 9, '二级', 1, 9, '>', '<=');"));
        }
        // The folder does not exist yet; the export creates it.
        const QString folder = m_dir.filePath(QStringLiteral("annals"));
        const QString target = folder + QStringLiteral("/x.MDB");
        test::ScriptedInteraction ui;
        // The chosen path ends in .MDB, so by the file-name rule the file written is x.MDB.mdb.
        ui.answer(target);
        GroupExchange(ui, folder).ExportGroups(source);
        QVERIFY(QDir(folder).exists());
        // Each recorded dialog is its title and its file filter joined by a bar.
        QCOMPARE(ui.dialogs, QStringList{QStringLiteral("导出文件存放为|Access文件(*.mdb)")});
        QCOMPARE(ui.messages,
                 QStringList{QStringLiteral("数据已经被正确导出到：'") + target +
                             QStringLiteral(".mdb'！\n导出的是默认数据库中的分组：'") + source + QStringLiteral("'")});
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("x.MDB.mdb")});
        {
            // Exporting again replaces both tables.
            db::Database db = db::Database::open(source);
            // Removing item 12 from the source shows that the second export replaces the item
            // table rather than adding to it.
            db.exec(QStringLiteral("DELETE FROM DT_GroupItem WHERE id = 12"));
            test::ScriptedInteraction again;
            again.answer(target + QStringLiteral(".mdb"));
            GroupExchange(again, folder).ExportGroups(source);
            db::Database file = db::Database::open(target + QStringLiteral(".mdb"));
            QCOMPARE(items(file), QStringLiteral("11:5:一级:>=100<200"));
            // Item 12 is put back into the exchange file by hand, with its symbols set by an
            // update, so the import below also carries an item whose symbols are not the defaults.
            file.exec(QStringLiteral("INSERT INTO DT_GroupItem (id, GroupID, Title, LowBoundary, HighBoundary) "
                                     "VALUES (12, 9, '二级', 1, 9)"));
            file.exec(QStringLiteral("UPDATE DT_GroupItem SET LowSymbol = '>', HighSymbol = '<=' WHERE id = 12"));
        }

        // The default database is never overwritten by its own export.
        test::ScriptedInteraction self;
        self.answer(source);
        // Choosing the source itself as the export target throws, and the check after it shows the
        // source's groupings unchanged.
        QVERIFY_THROWS_EXCEPTION(Error, GroupExchange(self, folder).ExportGroups(source));
        // groupings takes a non-const reference, which a temporary Database cannot bind to;
        // dereferencing the unique_ptr gives an lvalue for the check.
        QCOMPARE(groupings(*std::make_unique<db::Database>(db::Database::open(source))),
                 QStringLiteral("5:甲 9:O'Neil"));

        // Import replaces the open database's groupings and keeps the ids.
        db::Database open = fresh(QStringLiteral("open.mdb"));
        // The open database starts with grouping 1 and one item, so the import can be seen to
        // replace them.
        open.execScript(QStringLiteral("INSERT INTO ct_group (id, name) VALUES (1, '旧');"
                                       "INSERT INTO DT_GroupItem (GroupID, Title, LowBoundary, HighBoundary) "
                                       "VALUES (1, '旧项', 1, 2);"));
        test::ScriptedInteraction in;
        // The answer lacks .mdb, yet the import reads x.MDB.mdb, so the chosen name goes through
        // the same file-name rule.
        in.answer(folder + QStringLiteral("/x.MDB"));
        QVERIFY(GroupExchange(in, folder).ImportGroups(open));
        QCOMPARE(in.dialogs, QStringList{QStringLiteral("选择导入文件|Access文件(*.mdb)")});
        QCOMPARE(in.messages, QStringList{QStringLiteral("数据分组导入操作完成！")});
        QCOMPARE(groupings(open), QStringLiteral("5:甲 9:O'Neil"));
        // Grouping 1 and its item are gone, and the file's ids 5, 9, 11 and 12 are kept as they
        // were.
        QCOMPARE(items(open), QStringLiteral("11:5:一级:>=100<200 12:9:二级:>1<=9"));
        // Progress is finished exactly once for the whole import.
        QCOMPARE(in.recordedProgress.finishes, 1);
    }

    void importWithoutItemTable()
    {
        const QString path = m_dir.filePath(QStringLiteral("only-groups.mdb"));
        db::Database::createEmpty(path);
        {
            db::Database f = db::Database::open(path);
            // The file has the groupings table, its name differing only in case, which SQLite
            // treats as the same name, but no DT_GroupItem table.
            f.execScript(QStringLiteral("CREATE TABLE CT_Group (id INTEGER PRIMARY KEY, name TEXT);"
                                        "INSERT INTO CT_Group VALUES (3, '新');"));
        }
        db::Database open = fresh(QStringLiteral("open2.mdb"));
        open.execScript(QStringLiteral("INSERT INTO ct_group (id, name) VALUES (1, '旧');"
                                       "INSERT INTO DT_GroupItem (GroupID, Title, LowBoundary, HighBoundary) "
                                       "VALUES (1, '旧项', 1, 2);"));
        test::ScriptedInteraction ui;
        ui.answer(path);
        QVERIFY(GroupExchange(ui, m_dir.path()).ImportGroups(open));
        // A missing item table is only reported. The import goes on, returns true and still ends
        // with the completion message.
        QCOMPARE(ui.messages, (QStringList{QStringLiteral("您选择的文件中不存在名字为\"DT_GroupItem\"的数据表"),
                                           QStringLiteral("数据分组导入操作完成！")}));
        QCOMPARE(groupings(open), QStringLiteral("3:新"));
        // The groupings are replaced, but the open database keeps its own items, because the file
        // had no items to replace them with.
        QCOMPARE(items(open), QStringLiteral("1:1:旧项:>=1<2"));
    }

    void importRefusals()
    {
        db::Database open = fresh(QStringLiteral("open3.mdb"));
        open.exec(QStringLiteral("INSERT INTO ct_group (id, name) VALUES (1, '旧')"));

        test::ScriptedInteraction missing;
        missing.answer(m_dir.filePath(QStringLiteral("nothing")));
        // A path to no file returns false after one message, without throwing.
        QVERIFY(!GroupExchange(missing, m_dir.path()).ImportGroups(open));
        QCOMPARE(missing.messages, QStringList{QStringLiteral("您选择的文件并不存在，请选择其它文件。")});

        test::ScriptedInteraction cancelled;
        // A null answer, as from a cancelled dialog, returns false and shows nothing.
        cancelled.answer(QVariant()); // the file dialog cancelled
        QVERIFY(!GroupExchange(cancelled, m_dir.path()).ImportGroups(open));
        QCOMPARE(cancelled.messages, QStringList());

        // A file of another kind fails whole; the groupings stay.
        const QString foreign = m_dir.filePath(QStringLiteral("foreign.mdb"));
        QFile f(foreign);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 4096 bytes of text are not a database, so the import of this file throws.
        f.write(QByteArray(4096, 'x'));
        f.close();
        test::ScriptedInteraction bad;
        bad.answer(foreign);
        QVERIFY_THROWS_EXCEPTION(Error, GroupExchange(bad, m_dir.path()).ImportGroups(open));
        QCOMPARE(groupings(open), QStringLiteral("1:旧"));
        // Nor can the open database be its own exchange file.
        test::ScriptedInteraction self;
        self.answer(open.path());
        // Choosing the open database's own file also throws, and the groupings are the same after
        // both failures.
        QVERIFY_THROWS_EXCEPTION(Error, GroupExchange(self, m_dir.path()).ImportGroups(open));
        QCOMPARE(groupings(open), QStringLiteral("1:旧"));
        // No transaction is left open after the thrown imports, and every progress start for the
        // foreign file has its finish.
        QVERIFY(!open.inTransaction());
        QCOMPARE(bad.recordedProgress.starts, bad.recordedProgress.finishes);
    }
};

QTEST_GUILESS_MAIN(TestGroups)
#include "tst_groups.moc"
