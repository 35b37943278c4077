// The program as a statistics office gets it: installed into a staging folder
// the way the package lays it out, its own files out of the user's reach, run
// by a user with a fresh home folder.

#include "Fixtures.h"
#include "ScriptedInteraction.h"
#include "SyntheticGenerator.h"
#include "app/AppPaths.h"
#include "app/DatabaseCommands.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "app/TMainForm.h"
#include "db/DefaultDataBuilder.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace tq;

namespace {

// Root ignores file modes: the program runs as "nobody" then, so that a
// write into its own folder fails as it would for any user.
constexpr uid_t kNobody = 65534;

bool asRoot()
{
    // Decides whether runs drop to uid 65534 through setpriv and chown, or rely only on removed
    // write bits.
    return ::geteuid() == 0;
}

// This path, relative to HOME, is where the program is expected to create the user's working
// database.
const QString kUsersDatabase = QStringLiteral(".local/share/Corvenlo/Tallowmere/2009NB_tq.mdb");

// Every file under `root` with its content's hash and mode.
QMap<QString, QByteArray> snapshot(const QString &root)
{
    // Keys are paths relative to root. Each value is the SHA-256 hex of the content, or
    // "unreadable", followed by Qt's permission flags in octal, so a change to either the content
    // or the permissions changes the value.
    QMap<QString, QByteArray> files;
    // Hidden and System bring in dotfiles and special files; directories are not entries
    // themselves.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        QByteArray sum = "unreadable";
        if (f.open(QIODevice::ReadOnly)) {
            QCryptographicHash hash(QCryptographicHash::Sha256);
            hash.addData(&f);
            sum = hash.result().toHex();
        }
        files.insert(QDir(root).relativeFilePath(path), sum + ' ' + QByteArray::number(uint(f.permissions()), 8));
    }
    return files;
}

// Adds or takes away every write bit under `root`.
void setWritable(const QString &root, bool writable)
{
    // The list starts with root itself, and NoDotAndDotDot keeps "." and ".." out of it.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList paths{root};
    while (it.hasNext())
        paths << it.next();
    for (const QString &p : paths) {
        struct stat st {};
        const QByteArray name = QFile::encodeName(p);
        // Entries lstat cannot read are skipped, and so are symlinks, since chmod would follow
        // them and change their targets. Making writable adds only the owner bit; taking
        // writability away clears the owner, group and other write bits.
        if (::lstat(name.constData(), &st) != 0 || S_ISLNK(st.st_mode))
            continue;
        ::chmod(name.constData(),
                writable ? (st.st_mode | S_IWUSR) : (st.st_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)));
    }
}

qint64 recordsIn(const QString &path)
{
    // Opens the database at path and counts its dt_data rows.
    return db::Database::open(path).scalar(QStringLiteral("SELECT count(*) FROM dt_data")).toLongLong();
}

QString surveyDatabase(const QString &path, int records)
{
    // The old file is removed so the build always starts from the default data. With 0 records the
    // database stays as built; otherwise generated records are added with markStates off. The path
    // is returned so calls can be chained.
    QFile::remove(path);
    db::DefaultDataBuilder(test::dataDir()).build(path);
    if (records > 0) {
        db::Database d = db::Database::open(path);
        synth::Options o;
        o.count = records;
        o.markStates = false;
        synth::generate(d, o, QDir(test::dataDir()).filePath(QStringLiteral("logic_rules.tsv")));
    }
    return path;
}

// code stays -1 when the process timed out or did not exit normally; on a timeout err says so.
struct Run {
    int code = -1;
    QString out;
    QString err;
};

} // namespace

// initTestCase installs once into a staging folder and locks it. Each test then runs the installed
// program as a separate user with its own home, and cleanupTestCase checks that the staged files
// still match the snapshot taken at install.
class TestInstalled : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    QString m_stage; // what DESTDIR receives
    // Taken after install, after the extra database and after locking, and compared in
    // cleanupTestCase.
    QMap<QString, QByteArray> m_installed;

    // Install uses prefix /usr inside the stage, so installed("bin/x") gives <stage>/usr/bin/x.
    QString installed(const QString &relative) const { return m_stage + QStringLiteral("/usr/") + relative; }

    // A folder that belongs to the user who runs the program.
    QString usersFolder(const QString &name)
    {
        // Running as root, the folder is handed to uid 65534 so the program can write there; a
        // failed chown only warns, and the later checks then fail.
        const QString path = m_root.filePath(name);
        QDir().mkpath(path);
        if (asRoot() && ::chown(QFile::encodeName(path).constData(), kNobody, kNobody) != 0)
            qWarning("cannot hand %s over", qPrintable(path));
        return path;
    }
    static void handOver(const QString &file)
    {
        // Hands over a single file the test made, such as the source database.
        if (asRoot() && ::chown(QFile::encodeName(file).constData(), kNobody, kNobody) != 0)
            qWarning("cannot hand %s over", qPrintable(file));
    }

    // Starts `program` as that user, with `home` and nothing else of the
    // environment this test runs in.
    static void start(QProcess &p, const QString &program, const QStringList &args, const QString &home)
    {
        // An empty environment plus these entries: the offscreen platform needs no display, and
        // the splash variable turns the splash screen off.
        QProcessEnvironment env;
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TALLOWMERE_NO_SPLASH"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(home);
        // setpriv sets real and effective uid and gid to 65534 and drops supplementary groups. The
        // program and its arguments come after "--", so setpriv never reads them as its own
        // options.
        if (asRoot())
            p.start(QStringLiteral("setpriv"),
                    QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                QStringLiteral("--clear-groups"), QStringLiteral("--"), program} +
                        args);
        else
            p.start(program, args);
    }
    static Run run(const QString &program, const QStringList &args, const QString &home)
    {
        QProcess p;
        start(p, program, args, home);
        Run r;
        // After 120 seconds the process is killed and reaped, and the run reports the timeout.
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            r.err = QStringLiteral("did not finish");
            return r;
        }
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    Run tallowmere(const QStringList &args, const QString &home) const
    {
        // Always runs the staged executable, never the build copy.
        return run(installed(QStringLiteral("bin/tallowmere")), args, home);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_stage = m_root.filePath(QStringLiteral("stage"));
        QProcess install;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The install output is merged into one channel so a failing install prints all of it.
        // TQ_CMAKE and TQ_BUILD_DIR are macros set by the build.
        env.insert(QStringLiteral("DESTDIR"), m_stage);
        install.setProcessEnvironment(env);
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(TQ_CMAKE), {QStringLiteral("--install"), QStringLiteral(TQ_BUILD_DIR),
                                                 QStringLiteral("--prefix"), QStringLiteral("/usr")});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitCode() == 0, install.readAll().constData());

        // Records beside the installed executable are nobody's: an installed
        // program never looks there.
        surveyDatabase(installed(QStringLiteral("bin/2009NB_tq.mdb")), 2);

        // The permissions make the root rwxr-xr-x, so uid 65534 can enter it and read below it but
        // cannot create files in it.
        QFile(m_root.path())
            .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                            QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        // Without root, stripping the write bits makes this process's own writes fail; as root,
        // the drop to uid 65534 does that job.
        if (!asRoot())
            setWritable(m_stage, false);
        m_installed = snapshot(m_stage);
    }

    void cleanupTestCase()
    {
        // Nothing the program did changed, added or removed a file of its own.
        const QMap<QString, QByteArray> now = snapshot(m_stage);
        // value() of a missing key returns an empty QByteArray, which never equals a real entry,
        // so an added file fails here. The size comparison catches removed files.
        for (auto it = now.cbegin(); it != now.cend(); ++it)
            QVERIFY2(m_installed.value(it.key()) == it.value(), qPrintable(it.key()));
        QCOMPARE(now.size(), m_installed.size());
        // Write bits are restored so QTemporaryDir can delete the tree.
        setWritable(m_root.path(), true);
    }

    void layout_data()
    {
        QTest::addColumn<QString>("path");
        // One row per file the package must contain, each named by its path.
        for (const char *p :
             {"bin/tallowmere", "share/tallowmere/2009NB_tq.mdb", "share/tallowmere/view.dll",
              "share/tallowmere/OldVersion.ini", "share/tallowmere/sumtable.tq", "share/tallowmere/exporttable.tq",
              "share/tallowmere/2009基层以上汇总表.xltx", "share/tallowmere/2009打印表.xltx",
              "share/tallowmere/2008打印表.xltx", "share/tallowmere/notes/TableNotesTQ-13.rtf",
              "share/applications/org.corvenlo.Tallowmere.desktop",
              "share/metainfo/org.corvenlo.Tallowmere.metainfo.xml",
              "share/icons/hicolor/scalable/apps/org.corvenlo.Tallowmere.svg",
              "share/icons/hicolor/48x48/apps/org.corvenlo.Tallowmere.png", "share/man/man1/tallowmere.1.gz",
              "share/doc/tallowmere/copyright", "share/doc/tallowmere/changelog.gz"})
            QTest::newRow(p) << QString::fromUtf8(p);
    }
    void layout()
    {
        QFETCH(QString, path);
        QVERIFY2(QFileInfo(installed(path)).isFile(), qPrintable(installed(path)));
    }

    void onlyTheFilesystemTree()
    {
        // Every staged file must lie under usr/bin or usr/share.
        for (const QString &file : m_installed.keys())
            QVERIFY2(file.startsWith(QLatin1String("usr/bin/")) || file.startsWith(QLatin1String("usr/share/")),
                     qPrintable(file));
        // The shipped database holds no records; the two records beside the executable are in a
        // separate file.
        QCOMPARE(recordsIn(installed(QStringLiteral("share/tallowmere/2009NB_tq.mdb"))), 0);
    }

    void validators_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("desktop entry") << "desktop-file-validate"
                                       << QStringList{installed("share/applications/org.corvenlo.Tallowmere.desktop")};
        QTest::newRow("metadata") << "appstreamcli"
                                  << QStringList{"validate", "--no-net",
                                                 installed("share/metainfo/org.corvenlo.Tallowmere.metainfo.xml")};
    }
    void validators()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        // A missing validator skips the row instead of failing it.
        if (QStandardPaths::findExecutable(program).isEmpty())
            QSKIP(qPrintable(program + QStringLiteral(" is not installed")));
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        QVERIFY(p.waitForFinished(60000));
        const QByteArray said = p.readAll();
        QVERIFY2(p.exitCode() == 0, said.constData());
        // The validator's output is logged even on success.
        qInfo("%s", said.trimmed().constData());
    }

    // A new user's first command makes the working database from the shipped
    // one; the commands find their templates among the program's files and
    // write only into the user's folders; the next run finds the records.
    void headlessCommandsForANewUser()
    {
        const QString home = usersFolder(QStringLiteral("home-a"));
        const QString work = usersFolder(QStringLiteral("work-a"));
        // The county database with 12 records is handed to the running user so the program can
        // open it.
        const QString source = surveyDatabase(work + QStringLiteral("/county.mdb"), 12);
        handOver(source);
        const QString usersDb = home + u'/' + kUsersDatabase;

        // The first run creates the user's database from the shipped empty one and names it on
        // stderr, so it starts with 0 records, not the 2 records beside the executable.
        Run r = tallowmere({QStringLiteral("info")}, home);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.err.contains(usersDb), qPrintable(r.err));
        QVERIFY2(
            r.out.contains(QStringLiteral("database: ") + usersDb + QStringLiteral("\nlabel: 默认数据库\nrecords: 0")),
            qPrintable(r.out));

        // the records come as a report file from below
        r = tallowmere(
            {QStringLiteral("check"), QStringLiteral("--db"), source, QStringLiteral("--report-folder"), work}, home);
        // check prepares the source, report writes the upload file, and import brings its 12
        // records into the user's database.
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        const QString upload = work + QStringLiteral("/up.mdb");
        r = tallowmere({QStringLiteral("report"), QStringLiteral("--db"), source, QStringLiteral("--label"),
                        QStringLiteral("甲县总工会"), QStringLiteral("--out"), upload},
                       home);
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        r = tallowmere({QStringLiteral("import"), upload}, home);
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));

        r = tallowmere({QStringLiteral("info")}, home);
        // An empty stderr shows that nothing was created again on this run.
        QVERIFY2(r.code == 0 && r.err.isEmpty(), qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("database: ") + usersDb + QStringLiteral("\n")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("records: 12")), qPrintable(r.out));

        r = tallowmere({QStringLiteral("check"), QStringLiteral("--all")}, home);
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        // The last line of output is taken as the result file's path, which must lie under the
        // home's Documents folder.
        const QString resultFile = r.out.trimmed().split(u'\n').last();
        QVERIFY2(resultFile.startsWith(home + QStringLiteral("/Documents/")) && QFileInfo::exists(resultFile),
                 qPrintable(r.out));
        // summary and print each write an .xlsx into home; print also gets an extra argument.
        for (const QString &command : {QStringLiteral("summary"), QStringLiteral("print")}) {
            const QString out = home + u'/' + command + QStringLiteral(".xlsx");
            QStringList args{command, QStringLiteral("--out"), out};
            if (command == QLatin1String("print"))
                args << QStringLiteral("100001");
            r = tallowmere(args, home);
            QVERIFY2(r.code == 0, qPrintable(command + u' ' + r.out + r.err));
            QVERIFY2(QFileInfo(out).size() > 0, qPrintable(out));
        }
        // The test checks the user's database directly after all the commands ran.
        QCOMPARE(recordsIn(usersDb), 12);
    }

    // A build tree's database that still holds the records of before is
    // copied into the user's folder once, and left as it was.
    void buildTreeRecordsAreTakenOverOnce()
    {
        // A copy of the built executable next to a database with 4 records stands in for a build
        // tree.
        const QString tree = m_root.filePath(QStringLiteral("buildtree/bin"));
        QVERIFY(QDir().mkpath(tree));
        const QString program = tree + QStringLiteral("/tallowmere");
        QVERIFY(QFile::copy(test::binDir() + QStringLiteral("/tallowmere"), program));
        const QString old = surveyDatabase(tree + QStringLiteral("/2009NB_tq.mdb"), 4);
        // The buildtree folder becomes rwx---r-x, so uid 65534 reaches it only through the other
        // bits.
        QFile(m_root.filePath(QStringLiteral("buildtree")))
            .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                            QFile::ExeOther);
        if (!asRoot())
            setWritable(m_root.filePath(QStringLiteral("buildtree")), false);
        // Taken before any run so any change to the tree shows.
        const auto before = snapshot(tree);
        const QString home = usersFolder(QStringLiteral("home-b"));

        // The first run reports the old database, its 4 records and the new user database on
        // stderr.
        Run r = run(program, {QStringLiteral("info")}, home);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.err.contains(old) && r.err.contains(QStringLiteral("4 条记录")) &&
                     r.err.contains(home + u'/' + kUsersDatabase),
                 qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("records: 4")), qPrintable(r.out));

        // The second run prints nothing on stderr and still finds 4 records, so the copy happened
        // once; the equal snapshot shows the old database was left untouched.
        r = run(program, {QStringLiteral("info")}, home);
        QVERIFY2(r.code == 0 && r.err.isEmpty(), qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("records: 4")), qPrintable(r.out));
        QVERIFY(snapshot(tree) == before);
    }

    void windowProgramStartsFromTheInstalledTree()
    {
        // The installed executable comes up and stays up, and its start made
        // the new user's database.
        const QString home = usersFolder(QStringLiteral("home-c"));
        QProcess window;
        // With no arguments the program starts its window.
        start(window, installed(QStringLiteral("bin/tallowmere")), {}, home);
        QVERIFY(window.waitForStarted());
        // waitForFinished returning false means the program was still running after 4 seconds; if
        // it exited early, its stderr is shown.
        QVERIFY2(!window.waitForFinished(4000), window.readAllStandardError().constData());
        window.kill();
        window.waitForFinished();
        QVERIFY(QFileInfo::exists(home + u'/' + kUsersDatabase));

        // The same program in this process, on the installed files: the
        // summary dialog keeps its list in the user's folder.
        QTemporaryDir user;
        // Qt's standard paths on Linux follow these variables, so this process writes its user
        // files into the temporary folder.
        qputenv("XDG_DATA_HOME", QFile::encodeName(user.filePath(QStringLiteral("data"))));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(user.filePath(QStringLiteral("cache"))));
        // The program folder points at the staged share folder so templates are found there; it is
        // reset at the end.
        AppPaths::setProgramDir(installed(QStringLiteral("share/tallowmere")));
        Session session;
        Settings settings(user.filePath(QStringLiteral("s.ini")));
        test::ScriptedInteraction ui;
        Preferences prefs;
        // Starting the session creates a new database and reports its location once.
        QVERIFY(startSession(session, settings, ui, prefs));
        QCOMPARE(ui.messages.size(), 1); // where the new database is
        QVERIFY(session.path().startsWith(user.path()));
        gui::TMainForm main(session, settings, ui, prefs);
        QString opened;
        // The zero timer fires inside the modal dialog's event loop; it records the dialog's
        // object name and closes it so trigger() returns.
        QTimer::singleShot(0, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                opened = modal->objectName();
                modal->close();
            }
        });
        main.findChild<QAction *>(QStringLiteral("actSum"))->trigger();
        QCOMPARE(opened, QStringLiteral("TdlgSumForm"));
        // Opening the dialog added no message, and its list file exists under the user's folder.
        QCOMPARE(ui.messages.size(), 1);
        const QString list = AppPaths::summaryListPath();
        QVERIFY2(list.startsWith(user.path()) && QFileInfo::exists(list), qPrintable(list));
        AppPaths::setProgramDir(QString());
    }
};

QTEST_MAIN(TestInstalled)
#include "tst_installed.moc"
