/*
 * Tests how a session starts, which database file it opens, and how user settings are stored.
 * Before each test slot, init points the program folder at a temporary directory and makes fresh
 * shipped and working databases, so every slot starts from the same files. ScriptedInteraction
 * takes the user's part: answers queued with answer are handed to dialogs, and the messages,
 * dialogs and inputs it records are compared with the expected texts. The settings tests use
 * kStoredSettings, whose rows each pair a typed key with the exact INI bytes that one write of it
 * leaves, so a renamed key or group fails.
 */
#include "Fixtures.h"
#include "ScriptedInteraction.h"
#include "app/AppPaths.h"
#include "app/DatabaseCommands.h"
#include "app/InputMethods.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "app/UserFiles.h"
#include "app/VersionInfo.h"
#include "common/AtomicFile.h"
#include "db/CodeCheck.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tq;

// One stored setting: what its key reads on an empty store, what it writes
// and the settings file that write leaves behind.
struct StoredSetting {
    const char *title;
    // Reads the key through its typed getter and wraps the result in a QVariant, so rows of
    // different types compare alike.
    std::function<QVariant(const Settings &)> read;
    std::function<void(Settings &)> write;
    QVariant missing;
    QVariant written;
    // The whole settings file expected after a single write into an empty store, byte for byte.
    QByteArray file;
};

template <typename T>
static StoredSetting stored(const char *title, const SettingKey<T> &key, const QVariant &missing, const T &written,
                            const char *file)
{
    // The key is captured by pointer, so it must outlive the returned row; the written value is
    // captured by copy.
    const SettingKey<T> *k = &key;
    return {title,
            [k](const Settings &s) { return QVariant::fromValue(s.get(*k)); },
            [k, written](Settings &s) { s.set(*k, written); },
            missing,
            QVariant::fromValue(written),
            file};
}

// Other installations have these groups, names and defaults on disk.
static const StoredSetting kStoredSettings[] = {
    stored("Version", SettingKeys::Version, "000", QStringLiteral("1.3"), "[General]\nVersion=1.3\n"),
    stored("ServicePack", SettingKeys::ServicePack, "", QStringLiteral("None"), "[General]\nServicePack=None\n"),
    stored("FilePath", SettingKeys::FilePath, "", QStringLiteral("/opt/tq"), "[General]\nFilePath=/opt/tq\n"),
    stored("AppTyp", SettingKeys::AppTyp, 0, 1, "[General]\nAppTyp=1\n"),
    stored("ShowGrid", SettingKeys::ShowGrid, 1, 0, "[General]\nShowGrid=0\n"),
    stored("UpdateUrl", SettingKeys::UpdateUrl, "", QStringLiteral("http://tq.example/TQVersion.txt"),
           "[General]\nUpdateUrl=http://tq.example/TQVersion.txt\n"),
    stored("ReportFolder", SettingKeys::ReportFolder, "", QStringLiteral("/srv/tq"),
           "[General]\nReportFolder=/srv/tq\n"),
    stored("Stat-Annals", SettingKeys::StatAnnals, "", QStringLiteral("/srv/annals"),
           "[General]\nStat-Annals=/srv/annals\n"),
    stored("ImePrefer", SettingKeys::ImePrefer, "", QStringLiteral("libpinyin"),
           "[Options]\nEnvSetting\\ImePrefer=libpinyin\n"),
    stored("InputWndStyle", SettingKeys::InputWndStyle, 0, 1, "[Options]\nEnvSetting\\InputWndStyle=1\n"),
    stored("OrganisationName", SettingKeys::OrganisationName, "", QString(),
           "[Options]\nEnvSetting\\OrganisationName=\n"),
    stored("ImportPrinciple", SettingKeys::ImportPrinciple, 0, 1, "[Options]\nEnvSetting\\ImportPrinciple=1\n"),
    stored("AppLastCity", SettingKeys::AppLastCity, 0, 130102, "[Options]\nEnvSetting\\AppLastCity=130102\n"),
    stored("c905", SettingKeys::LastFiller, "", QStringLiteral("Wang"), "[Data]\nc905=Wang\n"),
    stored("c906", SettingKeys::LastPhone, "", QStringLiteral("0311-86000000"), "[Data]\nc906=0311-86000000\n"),
    stored("CheckBox1", SettingKeys::ExportShownOnly, false, true, "[Data]\nCheckBox1=1\n"),
};

class TestSession : public QObject {
    Q_OBJECT

    QTemporaryDir m_program; // stands for the folder of the program's own files
    // m_other holds files a test makes for itself, such as settings files and other databases.
    // Both folders last as long as the test object.
    QTemporaryDir m_other;

    // Returns an empty array when the file cannot be opened.
    static QByteArray bytesOf(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static qint64 recordsIn(const QString &path)
    {
        return db::Database::open(path).scalar(QStringLiteral("SELECT count(*) FROM dt_data")).toLongLong();
    }

    // Creates or replaces a file in m_other and returns its path.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString p = m_other.filePath(name);
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return p;
    }

private slots:
    // Runs before each test slot. Program folder, shipped database and working copy are set up
    // again, so whatever one slot removes or damages does not carry over to the next.
    void init()
    {
        AppPaths::setProgramDir(m_program.path());
        tq::test::newSurveyDatabase(m_program); // the shipped one
        tq::test::newDefaultDatabase();         // the user's working copy
    }

    // The user's working copy is made from the shipped database once; the
    // build tree's database with records is taken over, and nothing that is
    // there is ever replaced.
    void usersCopyOfTheDefaultDatabase_data()
    {
        QTest::addColumn<int>("shippedRecords");
        QTest::addColumn<int>("usersRecords"); // -1: the user has no copy yet
        QTest::addColumn<bool>("besideExecutable");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("records"); // in the user's copy afterwards
        // With nothing recorded in the shipped file, a new copy is Created even beside the
        // executable. Records in a shipped file beside the executable are TakenOver. An existing
        // user copy is Present and keeps its own records.
        QTest::newRow("first start") << 0 << -1 << false << int(UserFiles::DefaultDatabase::Created) << 0;
        QTest::newRow("first start in the build tree")
            << 0 << -1 << true << int(UserFiles::DefaultDatabase::Created) << 0;
        QTest::newRow("build tree's records taken over")
            << 3 << -1 << true << int(UserFiles::DefaultDatabase::TakenOver) << 3;
        QTest::newRow("user's copy kept") << 3 << 1 << true << int(UserFiles::DefaultDatabase::Present) << 1;
    }
    void usersCopyOfTheDefaultDatabase()
    {
        QFETCH(int, shippedRecords);
        QFETCH(int, usersRecords);
        QFETCH(bool, besideExecutable);
        QFETCH(int, outcome);
        QFETCH(int, records);
        QTemporaryDir user;
        const QString shipped = AppPaths::shippedDatabasePath();
        // Each record is inserted through a freshly opened Database.
        for (int c = 1; c <= shippedRecords; ++c)
            db::Database::open(shipped).exec(QStringLiteral("INSERT INTO dt_data (c901) VALUES (?)"), {c});
        // The copy sits two folders deep under a fresh directory, so when no copy exists
        // prepareDefaultDatabase must create those folders itself.
        const QString target = user.filePath(QStringLiteral("Corvenlo/Tallowmere/2009NB_tq.mdb"));
        if (usersRecords >= 0) {
            QDir().mkpath(QFileInfo(target).path());
            QVERIFY(QFile::copy(tq::test::newSurveyDatabase(m_other, QStringLiteral("u.mdb")), target));
            // User records take codes from 101 up, so they cannot be mistaken for shipped ones,
            // which start at 1.
            for (int c = 1; c <= usersRecords; ++c)
                db::Database::open(target).exec(QStringLiteral("INSERT INTO dt_data (c901) VALUES (?)"), {100 + c});
        }
        const QByteArray shippedBefore = bytesOf(shipped);

        const auto made = UserFiles::prepareDefaultDatabase(shipped, target, besideExecutable);
        QCOMPARE(int(made.outcome), outcome);
        QCOMPARE(recordsIn(target), records);
        // Whatever the outcome, the shipped file must be left byte for byte as it was.
        QVERIFY(bytesOf(shipped) == shippedBefore);
        const QString notice = made.notice();
        // A notice comes exactly when the copy was made or taken over, and it names the copy's
        // path. A takeover notice also names the shipped file and its record count, here 3.
        QCOMPARE(notice.isEmpty(), outcome == UserFiles::DefaultDatabase::Present);
        if (!notice.isEmpty())
            QVERIFY2(notice.contains(target), qPrintable(notice));
        if (outcome == UserFiles::DefaultDatabase::TakenOver)
            QVERIFY2(notice.contains(shipped) && notice.contains(QStringLiteral("3 条记录")), qPrintable(notice));

        // the next start finds the same copy with what was put in it
        db::Database::open(target).exec(QStringLiteral("INSERT INTO dt_data (c901) VALUES (999)"));
        // A second call now finds the copy Present and keeps the record inserted above, so records
        // + 1 are counted.
        QCOMPARE(int(UserFiles::prepareDefaultDatabase(shipped, target, besideExecutable).outcome),
                 int(UserFiles::DefaultDatabase::Present));
        QCOMPARE(recordsIn(target), records + 1);
    }

    void firstStartSaysWhereTheRecordsAre()
    {
        // With no working copy, starting makes one and reports it in exactly one message that
        // names its path.
        QFile::remove(AppPaths::defaultDatabasePath());
        Session s;
        Settings settings(m_other.filePath(QStringLiteral("start.ini")));
        test::ScriptedInteraction ui;
        Preferences prefs;
        QVERIFY(startSession(s, settings, ui, prefs));
        QCOMPARE(ui.messages.size(), 1);
        QVERIFY2(ui.messages.first().contains(AppPaths::defaultDatabasePath()), qPrintable(ui.messages.first()));
        QCOMPARE(s.path(), QFileInfo(AppPaths::defaultDatabasePath()).absoluteFilePath());
    }

    void startUpOpensTheDefaultDatabase()
    {
        Session s;
        Settings settings(m_other.filePath(QStringLiteral("start.ini")));
        test::ScriptedInteraction ui;
        Preferences prefs;
        QVERIFY(startSession(s, settings, ui, prefs));
        // An existing working copy opens without any message, and the window title ends with " - "
        // and the database label.
        QVERIFY(ui.messages.isEmpty());
        QCOMPARE(s.label(), QStringLiteral("默认数据库"));
        QCOMPARE(s.path(), QFileInfo(AppPaths::defaultDatabasePath()).absoluteFilePath());
        QCOMPARE(s.windowTitle(), QStringLiteral("2009年度全国工会统计年报--基层以上工会调查表 - 默认数据库"));
    }

    void startUpEndsWithoutAUsableDefault_data()
    {
        QTest::addColumn<QString>("damaged");  // "user", "shipped", "folder": the user's folder is a file
        QTest::addColumn<bool>("shipped");     // a shipped database is there
        QTest::addColumn<QString>("expected"); // empty: the system's text naming the user's copy
        QTest::newRow("nothing shipped") << "" << false << QStringLiteral("没有找到系统数据文件，请重新安装。");
        QTest::newRow("user's copy damaged")
            << "user" << true << QStringLiteral("软件安装不正确，请与软件提供者联系！");
        QTest::newRow("shipped file damaged")
            << "shipped" << true << QStringLiteral("软件安装不正确，请与软件提供者联系！");
        QTest::newRow("user's folder unusable") << "folder" << true << QString();
    }
    void startUpEndsWithoutAUsableDefault()
    {
        QFETCH(QString, damaged);
        QFETCH(bool, shipped);
        QFETCH(QString, expected);
        // 8192 identical bytes used to damage a database file.
        const QByteArray junk(8192, '\x5a');
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        QFile::remove(AppPaths::defaultDatabasePath());
        if (!shipped || damaged == QLatin1String("shipped"))
            QFile::remove(AppPaths::shippedDatabasePath());
        if (damaged == QLatin1String("shipped"))
            AtomicFile::writeFile(AppPaths::shippedDatabasePath(), junk);
        if (damaged == QLatin1String("user"))
            AtomicFile::writeFile(AppPaths::defaultDatabasePath(), junk);
        const QString blocker = m_other.filePath(QStringLiteral("not-a-folder"));
        // A regular file set as XDG_DATA_HOME leaves no folder in which the user's copy could be
        // made.
        if (damaged == QLatin1String("folder")) {
            AtomicFile::writeFile(blocker, "x");
            qputenv("XDG_DATA_HOME", QFile::encodeName(blocker));
        }
        // The path is read while the override is in force, so the message is checked against the
        // path the session actually tried.
        const QString usersCopy = AppPaths::defaultDatabasePath();
        Session s;
        Settings settings(m_other.filePath(QStringLiteral("start.ini")));
        test::ScriptedInteraction ui;
        Preferences prefs;
        const bool started = startSession(s, settings, ui, prefs);
        // Restored before the checks, because a failing QVERIFY leaves the slot at once.
        qputenv("XDG_DATA_HOME", dataHome);
        QVERIFY(!started);
        QCOMPARE(ui.messages.size(), 1);
        // Where no fixed text is expected, the single message must name the user's copy.
        if (expected.isEmpty())
            QVERIFY2(ui.messages.first().contains(usersCopy), qPrintable(ui.messages.first()));
        else
            QCOMPARE(ui.messages.first(), expected);
        QVERIFY(!s.isOpen());
        // a damaged shipped file never becomes the user's
        if (damaged != QLatin1String("user"))
            QVERIFY(!QFile::exists(usersCopy));
    }

    void openOtherKeepsTheOpenDatabaseOnABadChoice_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message"); // empty: any text will do, but one must come
        QTest::newRow("cancelled") << "cancel"
                                   << "-";
        QTest::newRow("blank name") << "blank"
                                    << "-";
        QTest::newRow("not there") << "missing" << QStringLiteral("您选择的文件并不存在，请选择其它文件。");
        QTest::newRow("not sqlite") << "junk" << QString();
        QTest::newRow("sqlite, not a survey") << "foreign" << QString();
    }
    void openOtherKeepsTheOpenDatabaseOnABadChoice()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        Session s;
        s.openDatabase();
        const QString before = s.path();
        test::ScriptedInteraction ui;
        // The answer queued here is what the file dialog returns. A name of spaces only is treated
        // like a cancel, with no message.
        if (kind == QLatin1String("cancel"))
            ui.answer(QString());
        else if (kind == QLatin1String("blank"))
            ui.answer(QStringLiteral("   "));
        else if (kind == QLatin1String("missing"))
            ui.answer(m_other.filePath(QStringLiteral("nothing.mdb")));
        else if (kind == QLatin1String("junk"))
            ui.answer(writeFile(QStringLiteral("junk.mdb"), QByteArray("not a database\n").repeated(300)));
        else {
            // A valid SQLite file whose only table is an unrelated one, so it opens as a database
            // but has no survey tables.
            const QString p = m_other.filePath(QStringLiteral("foreign.mdb"));
            QFile::remove(p);
            db::Database::createEmpty(p);
            db::Database::open(p).exec(QStringLiteral("CREATE TABLE other (x)"));
            ui.answer(p);
        }
        // The spy is attached after the first open, so any count above zero would come from
        // openOther.
        QSignalSpy opened(&s, &Session::databaseOpened);
        QCOMPARE(DatabaseCommands(s, ui).openOther(), DatabaseCommands::Outcome::Unchanged);
        // The file dialog is shown once, with its title and filter, whatever the choice.
        QCOMPARE(ui.dialogs, QStringList{QStringLiteral("选择数据库文件|Access文件(*.mdb)")});
        if (message == QLatin1String("-"))
            QVERIFY(ui.messages.isEmpty());
        else if (message.isEmpty())
            QCOMPARE(ui.messages.size(), 1);
        else
            QCOMPARE(ui.messages, QStringList{message});
        QCOMPARE(opened.count(), 0);
        QVERIFY(s.isOpen());
        // The database that was open before stays open, with the same path and label.
        QCOMPARE(s.path(), before);
        QCOMPARE(s.db().scalar(QStringLiteral("SELECT db_name FROM ct_label")).toString(),
                 QStringLiteral("默认数据库"));
    }

    void openOtherAndBackToTheDefault()
    {
        const QString other = tq::test::newSurveyDatabase(m_other, QStringLiteral("other.mdb"));
        // The other file gets its own label, so the open message and the label show which file is
        // open.
        db::Database::open(other).exec(QStringLiteral("update ct_label set db_name = '某省总工会'"));
        Session s;
        s.openDatabase();
        QSignalSpy opened(&s, &Session::databaseOpened);
        test::ScriptedInteraction ui;
        ui.answer(other);
        QCOMPARE(DatabaseCommands(s, ui).openOther(), DatabaseCommands::Outcome::Opened);
        QCOMPARE(ui.messages, QStringList{QStringLiteral("已经打开您选择的数据库--某省总工会")});
        QCOMPARE(s.label(), QStringLiteral("某省总工会"));
        // opening the file that is open re-reads it like any other
        ui.answer(other);
        QCOMPARE(DatabaseCommands(s, ui).openOther(), DatabaseCommands::Outcome::Opened);
        QCOMPARE(DatabaseCommands(s, ui).openDefault(), DatabaseCommands::Outcome::Opened);
        QCOMPARE(ui.messages.last(), QStringLiteral("已经打开软件默认数据库--默认数据库"));
        // Three opens are signalled: the other file twice and the default once.
        QCOMPARE(opened.count(), 3);

        // a user who removed the working copy gets a new one, and is told
        QFile::remove(AppPaths::defaultDatabasePath());
        ui.messages.clear();
        QCOMPARE(DatabaseCommands(s, ui).openDefault(), DatabaseCommands::Outcome::Opened);
        // Two messages come; the first names the path of the newly made working copy.
        QCOMPARE(ui.messages.size(), 2);
        QVERIFY(ui.messages.first().contains(AppPaths::defaultDatabasePath()));

        QFile::remove(AppPaths::defaultDatabasePath());
        QFile::remove(AppPaths::shippedDatabasePath());
        // With neither the working copy nor the shipped file present, openDefault asks the program
        // to end.
        QCOMPARE(DatabaseCommands(s, ui).openDefault(), DatabaseCommands::Outcome::EndProgram);
        QCOMPARE(ui.messages.last(), QStringLiteral("没有找到系统数据文件，请重新安装。"));
    }

    // A file made elsewhere may hold codes that are not whole numbers: it
    // opens, and the user hears how many and where; the imports ask the same
    // of a file they have attached.
    void codesThatAreNotWholeAreReported()
    {
        const QString other = tq::test::newSurveyDatabase(m_other, QStringLiteral("odd.mdb"));
        {
            db::Database d = db::Database::open(other);
            d.exec(QStringLiteral("PRAGMA ignore_check_constraints = ON")); // as an older file would allow
            // Of these four codes, 100001 and 0 are whole numbers, while 100001.5 and 'x9' are
            // not, which gives the count of 2 below.
            d.exec(QStringLiteral("INSERT INTO dt_data (c901) VALUES (100001), (100001.5), ('x9'), (0)"));
        }
        Session s;
        s.openDatabase();
        test::ScriptedInteraction ui;
        ui.answer(other);
        QCOMPARE(DatabaseCommands(s, ui).openOther(), DatabaseCommands::Outcome::Opened);
        // Opening reports success first, then the count of odd codes with the file's native path.
        QCOMPARE(ui.messages,
                 (QStringList{QStringLiteral("已经打开您选择的数据库--默认数据库"),
                              QStringLiteral("数据库文件 ") + QDir::toNativeSeparators(s.path()) +
                                  QStringLiteral(" 中有 2 个记录的单位编号不是整数，请核对这些记录的单位编号。")}));
        // The odd records are reported but not removed: all four remain.
        QCOMPARE(s.db().scalar(QStringLiteral("SELECT count(*) FROM dt_data")).toInt(), 4);

        s.openDatabase();
        QCOMPARE(s.notWholeCodes(), 0);
        // Attached under the schema name aux, the count covers the attached file alone; the main
        // database, now the default, has none.
        s.db().attach(other, QStringLiteral("aux"));
        QCOMPARE(db::CodeCheck::countNotWhole(s.db(), QStringLiteral("aux")), 2);
        QCOMPARE(db::CodeCheck::countNotWhole(s.db()), 0);
    }

    void labelIsStoredAsTyped_data()
    {
        QTest::addColumn<QVariant>("answer"); // invalid: cancelled
        QTest::addColumn<QString>("label");
        // Quotes and backticks must reach the database unchanged.
        QTest::newRow("quotes") << QVariant(QStringLiteral("张三's \"工会\" `x`"))
                                << QStringLiteral("张三's \"工会\" `x`");
        QTest::newRow("default text is a label too")
            << QVariant(QStringLiteral("默认数据库")) << QStringLiteral("默认数据库");
        QTest::newRow("empty changes nothing") << QVariant(QString()) << QStringLiteral("默认数据库");
        QTest::newRow("cancel changes nothing") << QVariant() << QStringLiteral("默认数据库");
    }
    void labelIsStoredAsTyped()
    {
        QFETCH(QVariant, answer);
        QFETCH(QString, label);
        Session s;
        s.openDatabase();
        test::ScriptedInteraction ui;
        ui.answer(answer);
        QSignalSpy changed(&s, &Session::labelChanged);
        DatabaseCommands(s, ui).editLabel();
        // One prompt is shown: title, prompt text and the current label as the starting value.
        QCOMPARE(ui.inputs,
                 QStringList{QStringLiteral("设置数据库标识|请输入数据库的标识，长度不要超过200个汉字|默认数据库")});
        QCOMPARE(s.label(), label);
        QCOMPARE(s.db().scalar(QStringLiteral("SELECT db_name FROM ct_label")).toString(), label);
        QCOMPARE(s.windowTitle(), Session::windowTitleFor(label));
        // labelChanged fires for any non-empty answer, even one equal to the current label. An
        // empty or cancelled answer leaves the label, the title and the signal alone.
        QCOMPARE(changed.count(), answer.isValid() && !answer.toString().isEmpty() ? 1 : 0);
    }

    void overrideMarksEveryRecordPassed()
    {
        Session s;
        s.openDatabase();
        // States 0, 2 and 1 all end as 1.
        s.db().exec(QStringLiteral("INSERT INTO dt_data (c901, RecordState) VALUES (1, 0), (2, 2), (3, 1)"));
        test::ScriptedInteraction ui;
        DatabaseCommands(s, ui).markAllPassed();
        QCOMPARE(s.db().scalar(QStringLiteral("SELECT count(*) FROM dt_data WHERE RecordState = 1")).toInt(), 3);
    }

    // Check results and conflict reports go into the report folder, which a
    // fresh account may not have yet.
    void reportFolderIsMadeWhenMissing_data()
    {
        QTest::addColumn<QString>("chosen"); // the ReportFolder setting, under a fresh home
        QTest::addColumn<QString>("expected");
        QTest::newRow("documents folder") << QString() << QStringLiteral("Documents");
        QTest::newRow("chosen folder") << QStringLiteral("reports/2026") << QStringLiteral("reports/2026");
    }
    void reportFolderIsMadeWhenMissing()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        QTemporaryDir home;
        // HOME and XDG_CONFIG_HOME point into a fresh folder, so the documents folder resolves
        // there and does not exist yet.
        const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
        Settings settings(home.filePath(QStringLiteral("s.ini")));
        if (!chosen.isEmpty())
            settings.set(SettingKeys::ReportFolder, home.filePath(chosen));
        const QString folder = AppPaths::reportFolder(settings);
        // Restored before the checks, so a failure cannot leave them changed.
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);
        // Compared after cleanPath, so separators and dots in the returned path do not matter; the
        // folder must now exist.
        QCOMPARE(QDir::cleanPath(folder), home.filePath(expected));
        QVERIFY(QFileInfo(folder).isDir());
    }

    // The options dialog lists input methods by readable name, the ones the
    // user enabled first, each group sorted; what is stored is the id.
    void inputMethodsByReadableName_data()
    {
        QTest::addColumn<QString>("listed");  // as "ibus list-engine" prints them
        QTest::addColumn<QString>("enabled"); // as GSettings prints its array
        // id=name, in order (Chinese names first, by pinyin); * marks enabled
        QTest::addColumn<QStringList>("expected");
        // xkb:us::eng is listed under two languages but is expected only once.
        const QString list = QStringLiteral("language: Other\n"
                                            "  xkb:us::eng - English (US)\n"
                                            "  xkb:dz:ar:ara - Arabic (Algeria)\n"
                                            "language: Chinese\n"
                                            "  table:wubi-jidian86 - 五笔86\n"
                                            "  pinyin - 拼音\n"
                                            "  xkb:us::eng - English (US)\n");
        // @as [] is the GSettings form of an empty array. Chinese names sort by pinyin, so 拼音
        // comes before 五笔86, and both come before the Latin names.
        QTest::newRow("none enabled") << list << QStringLiteral("@as []")
                                      << QStringList{QStringLiteral("pinyin=拼音"),
                                                     QStringLiteral("table:wubi-jidian86=五笔86"),
                                                     QStringLiteral("xkb:dz:ar:ara=Arabic (Algeria)"),
                                                     QStringLiteral("xkb:us::eng=English (US)")};
        // Enabled engines come first and are sorted among themselves. 'gone' is enabled but not
        // listed, so it does not appear.
        QTest::newRow("enabled first") << list << QStringLiteral("['xkb:us::eng', 'table:wubi-jidian86', 'gone']")
                                       << QStringList{QStringLiteral("*table:wubi-jidian86=五笔86"),
                                                      QStringLiteral("*xkb:us::eng=English (US)"),
                                                      QStringLiteral("pinyin=拼音"),
                                                      QStringLiteral("xkb:dz:ar:ara=Arabic (Algeria)")};
        // An engine line without " - name", or with nothing after the dash, uses its id as the
        // name. A line without leading spaces is not an engine.
        QTest::newRow("no readable name")
            << QStringLiteral("language: x\n  anthy\n  mozc - \nnot an engine") << QStringLiteral("['mozc']")
            << QStringList{QStringLiteral("*mozc=mozc"), QStringLiteral("anthy=anthy")};
        // Empty ibus output and empty GSettings output give an empty list.
        QTest::newRow("nothing") << QString() << QString() << QStringList{};
    }
    void inputMethodsByReadableName()
    {
        QFETCH(QString, listed);
        QFETCH(QString, enabled);
        QFETCH(QStringList, expected);
        QList<InputMethod> methods = InputMethods::fromIbusList(listed, InputMethods::fromStringArray(enabled));
        InputMethods::sortForChoosing(methods);
        QStringList got;
        for (const InputMethod &m : methods)
            got << (m.enabled ? QStringLiteral("*") : QString()) + m.id + QLatin1Char('=') + m.name;
        QCOMPARE(got, expected);
    }

    void settingsPrimitivesAndFirstStart()
    {
        const QString ini = m_other.filePath(QStringLiteral("settings.ini"));
        QFile::remove(ini);
        {
            Settings st(ini);
            QCOMPARE(st.readString(Settings::MainKey, QStringLiteral("Version"), QStringLiteral("000")),
                     QStringLiteral("000"));
            // On an empty file, each read returns the default passed in.
            QCOMPARE(st.readInteger(Settings::MainKey, QStringLiteral("ShowGrid"), 1), 1);
            // The first call writes ServicePack, FilePath from its argument, AppTyp 1, an
            // ImePrefer entry and InputWndStyle 0.
            const Preferences p = initialiseSettings(st, QStringLiteral("/opt/tallowmere"));
            QVERIFY(p.imePrefer.isEmpty());
            QVERIFY(!p.inputWndStyle);
            QCOMPARE(st.readString(Settings::MainKey, QStringLiteral("ServicePack")), QStringLiteral("None"));
            QCOMPARE(st.readString(Settings::MainKey, QStringLiteral("FilePath")), QStringLiteral("/opt/tallowmere"));
            QCOMPARE(st.readInteger(Settings::MainKey, QStringLiteral("AppTyp"), 0), 1);
            QVERIFY(st.contains(Settings::EnvKey, QStringLiteral("ImePrefer")));
            QCOMPARE(st.readInteger(Settings::EnvKey, QStringLiteral("InputWndStyle"), 9), 0);

            // The first start leaves its mark, so the next start keeps the
            // input method and the window style the user chose since.
            QVERIFY(st.readString(Settings::MainKey, QStringLiteral("Version"), QStringLiteral("000")) !=
                    QStringLiteral("000"));
            st.writeString(Settings::EnvKey, QStringLiteral("ImePrefer"), QStringLiteral("pinyin"));
            st.writeInteger(Settings::EnvKey, QStringLiteral("InputWndStyle"), 1);
            // A second call with another folder keeps the input method and window style the user
            // chose, and the FilePath written the first time.
            const Preferences second = initialiseSettings(st, QStringLiteral("/x"));
            QCOMPARE(second.imePrefer, QStringLiteral("pinyin"));
            QVERIFY(second.inputWndStyle);
            QCOMPARE(st.readString(Settings::MainKey, QStringLiteral("FilePath")), QStringLiteral("/opt/tallowmere"));

            st.writeString(Settings::MainKey, QStringLiteral("Version"), QStringLiteral("1.3"));
            st.writeString(Settings::EnvKey, QStringLiteral("ImePrefer"), QStringLiteral("pinyin"));
            st.writeInteger(Settings::EnvKey, QStringLiteral("InputWndStyle"), 1);
            st.writeString(Settings::DataKey, QStringLiteral("c905"), QStringLiteral("王五"));
            // A non-numeric string under an integer key reads back as the default.
            st.writeString(Settings::EnvKey, QStringLiteral("AppLastCity"), QStringLiteral("abc"));
            st.writeBool(Settings::DataKey, QStringLiteral("CheckBox1"), true);
        }
        Settings again(ini); // written values are on disk
        const Preferences p = initialiseSettings(again, QStringLiteral("/x"));
        QCOMPARE(p.imePrefer, QStringLiteral("pinyin"));
        QVERIFY(p.inputWndStyle);
        QCOMPARE(again.readString(Settings::DataKey, QStringLiteral("c905")), QStringLiteral("王五"));
        QCOMPARE(again.readInteger(Settings::EnvKey, QStringLiteral("AppLastCity"), 0), 0); // not a number
        QCOMPARE(again.readInteger(Settings::DataKey, QStringLiteral("CheckBox1"), 0), 1);
    }

    void settingKeysKeepTheirStoredNames_data()
    {
        QTest::addColumn<int>("row");
        // One row per table entry, named by its title.
        for (int i = 0; i < int(std::size(kStoredSettings)); ++i)
            QTest::newRow(kStoredSettings[i].title) << i;
    }
    void settingKeysKeepTheirStoredNames()
    {
        QFETCH(int, row);
        const StoredSetting &key = kStoredSettings[row];
        const QString ini = m_other.filePath(QStringLiteral("keys.ini"));
        QFile::remove(ini);
        {
            Settings st(ini);
            // With no file present the key reads as its default. After one write, the file must
            // hold exactly the expected group and line, and a new Settings must read the written
            // value back.
            QCOMPARE(key.read(st), key.missing);
            key.write(st);
        }
        QFile file(ini);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), key.file);
        QCOMPARE(key.read(Settings(ini)), key.written);
    }

    void versionAndBuildComeFromTheFileVersion()
    {
        // The build number is the last field of the four-part file version; with no version text
        // it is -1.
        QCOMPARE(VersionInfo::parse(QStringLiteral("1.3.3"), QStringLiteral("1.3.3.632")).build, 632);
        QCOMPARE(VersionInfo::parse(QString(), QString()).build, -1);
        // The running program's own version and build, shown as "version (Build n)".
        QCOMPARE(VersionInfo::current().displayText(), QStringLiteral("1.3.3 (Build 632)"));
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
