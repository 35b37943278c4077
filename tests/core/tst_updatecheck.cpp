/*
 * Tests the update check: reading the installed version mark from an INI-style file, turning the
 * configured address into the published file's URL and the site address, and the outcome of a run
 * against a loopback TCP server that returns a canned HTTP reply, stalls, or is absent. Before
 * each test and each data row, init wipes and recreates the program and cache folders, so files
 * written by one row never reach the next. A run leaves the downloaded mark in the cache folder
 * only when it reports Outdated, and never in the program folder. The last test drives
 * startSession to show that a differing mark ends start-up before the session opens.
 */
#include "Fixtures.h"
#include "ScriptedInteraction.h"
#include "app/AppPaths.h"
#include "app/DatabaseCommands.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "app/UpdateCheck.h"
#include "common/Gbk.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace tq;

namespace {

// A web server on the loopback address that answers every request with one
// canned response ("stall": it takes the connection and never answers).
class CannedServer : public QObject {
public:
    // The server listens on a port the system picks, and url() reads that port back, so each test
    // gets its own server without fixed port numbers.
    explicit CannedServer(QByteArray response) : m_response(std::move(response))
    {
        m_server.listen(QHostAddress::LocalHost);
        // The inner loop drains every pending connection, because one newConnection signal can
        // stand for several queued sockets.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                // The socket is the context object, so this handler goes away with the socket.
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // Request bytes accumulate across readyRead calls into one shared buffer, and
                    // the reply is sent only once the blank line ending the headers has arrived;
                    // with "stall" the connection stays open and unanswered, which the run must
                    // end on its own.
                    m_request += s->readAll();
                    if (!m_request.contains("\r\n\r\n") || m_response == "stall")
                        return;
                    s->write(m_response);
                    // disconnectFromHost closes only after the queued reply is written, so the
                    // client still receives the whole response.
                    s->disconnectFromHost();
                });
            }
        });
    }
    // The default path is the file name the check test expects in the request line.
    QUrl url(const QString &path = QStringLiteral("/TQVersion.txt")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    const QByteArray &request() const { return m_request; }

    // Content-Length counts bytes of the body, and "Connection: close" matches the server closing
    // the socket after the reply.
    static QByteArray ok(const QByteArray &body)
    {
        return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }

private:
    QTcpServer m_server;
    QByteArray m_response;
    QByteArray m_request;
};

// A failing QVERIFY here returns from this helper only; the failure is still recorded for the
// running test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// %1 is filled with the server's port, so the expected message names the same local site the run
// contacted.
const QString kUpdateMessage =
    QStringLiteral("软件有更新，请到全总统计网站上(http://127.0.0.1:%1)下载更新版本补丁,并安装在原安装路径下!");

} // namespace

class TestUpdateCheck : public QObject {
    Q_OBJECT

    QTemporaryDir m_program; // the program's own files: the installed mark
    QTemporaryDir m_cache;   // the user's cache folder: the download
    QString programFile(const QString &name) const { return m_program.filePath(name); }
    QString cacheFile(const QString &name) const { return m_cache.filePath(name); }

private slots:
    // setProgramDir points AppPaths at the temporary program folder; removing and recreating both
    // folders gives every test and data row empty ones.
    void init()
    {
        AppPaths::setProgramDir(m_program.path());
        for (const QTemporaryDir *d : {&m_program, &m_cache}) {
            QDir(d->path()).removeRecursively();
            QDir().mkpath(d->path());
        }
    }

    void readMark_data()
    {
        QTest::addColumn<QByteArray>("content"); // "<none>": no file
        QTest::addColumn<QString>("mark");
        QTest::newRow("plain") << QByteArray("[version]\r\nVer=2009-1.3.3\r\n") << "2009-1.3.3";
        // A missing file, a missing key and a key outside the version section all give the same
        // unknown-version text.
        QTest::newRow("no file") << QByteArray("<none>") << "未知版";
        QTest::newRow("no key") << QByteArray("[version]\r\nBuild=632\r\n") << "未知版";
        QTest::newRow("key in another section") << QByteArray("[patch]\r\nVer=9\r\n[version]\r\n") << "未知版";
        // Section and key names match in any case, surrounding spaces are trimmed, one pair of
        // quotes around the value is removed, and lines starting with ";" are skipped.
        QTest::newRow("names in any case, spaces, quotes")
            << QByteArray("; installed by setup\n[ Version ]\n ver = \"2009-1.3.4 补丁\" \n") << "2009-1.3.4 补丁";
        // A value in GBK bytes must decode back to the same text, and a UTF-8 byte-order mark must
        // not end up in the section name.
        QTest::newRow("GBK text") << (QByteArray("[version]\r\nVer=") + Gbk::encode(QStringLiteral("二〇〇九版")))
                                  << "二〇〇九版";
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF[version]\nVer=1.3.3\n") << "1.3.3";
    }
    void readMark()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, mark);
        const QString path = programFile(QStringLiteral("mark.ini"));
        if (content != "<none>")
            writeFile(path, content);
        QCOMPARE(UpdateCheck::readMark(path), mark);
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("published");
        QTest::addColumn<QString>("site");
        QTest::newRow("file address") << "http://tj.example.org/nb/TQVersion.txt"
                                      << "http://tj.example.org/nb/TQVersion.txt"
                                      << "http://tj.example.org";
        QTest::newRow("site only") << "http://tj.example.org"
                                   << "http://tj.example.org/TQVersion.txt"
                                   << "http://tj.example.org";
        QTest::newRow("folder, no scheme, port") << " tj.example.org:8080/nb/ "
                                                 << "http://tj.example.org:8080/nb/TQVersion.txt"
                                                 << "http://tj.example.org:8080";
        // An empty setting yields an invalid URL whose string form is empty, so no check can be
        // made.
        QTest::newRow("not set") << ""
                                 << ""
                                 << "";
    }
    void addresses()
    {
        QFETCH(QString, setting);
        QFETCH(QString, published);
        QFETCH(QString, site);
        const QUrl url = UpdateCheck::publishedUrl(setting);
        QCOMPARE(url.toString(), published);
        // Validity must match whether a published address is expected; siteAddress is only asked
        // of valid URLs.
        QCOMPARE(url.isValid(), !published.isEmpty());
        if (url.isValid())
            QCOMPARE(UpdateCheck::siteAddress(url), site);
    }

    // Each row pairs an installed mark with a canned reply, the expected Outcome, and whether
    // version.ini stays in the cache.
    void checkAgainstThePublishedMark_data()
    {
        QTest::addColumn<QByteArray>("installed"); // "<none>": no OldVersion.ini
        QTest::addColumn<QByteArray>("response");  // "<no server>": nothing listens
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("versionIniLeft");
        const QByteArray ini = "[version]\r\nVer=2009-1.3.3\r\n";
        using O = UpdateCheck::Outcome;
        QTest::newRow("equal mark") << ini << CannedServer::ok(ini) << int(O::Current) << false;
        QTest::newRow("differing mark") << ini << CannedServer::ok("[version]\r\nVer=2009-1.3.4\r\n")
                                        << int(O::Outdated) << true;
        // Marks compare case-sensitively: "v1.3.3" against "V1.3.3" counts as Outdated.
        QTest::newRow("marks differ in case")
            << QByteArray("[version]\r\nVer=v1.3.3\r\n") << CannedServer::ok("[version]\r\nVer=V1.3.3\r\n")
            << int(O::Outdated) << true;
        // A published file without the key reads as the unknown-version text, which differs from
        // an installed release.
        QTest::newRow("published without the key")
            << ini << CannedServer::ok("[version]\r\n") << int(O::Outdated) << true;
        // With nothing installed, both sides read as the unknown-version text, so the marks are
        // equal and the result is Current; a real published release makes it Outdated.
        QTest::newRow("nothing installed, unknown published")
            << QByteArray("<none>") << CannedServer::ok("[version]\r\nVer=未知版\r\n") << int(O::Current) << false;
        QTest::newRow("nothing installed, a release published")
            << QByteArray("<none>") << CannedServer::ok(ini) << int(O::Outdated) << true;
        QTest::newRow("no server") << ini << QByteArray("<no server>") << int(O::Unreachable) << false;
        // An HTTP error status counts as Unreachable rather than as an empty mark to compare.
        QTest::newRow("server error") << ini
                                      << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: "
                                                    "close\r\n\r\n")
                                      << int(O::Unreachable) << false;
        QTest::newRow("server that never answers") << ini << QByteArray("stall") << int(O::Unreachable) << false;
    }
    void checkAgainstThePublishedMark()
    {
        QFETCH(QByteArray, installed);
        QFETCH(QByteArray, response);
        QFETCH(int, outcome);
        QFETCH(bool, versionIniLeft);
        if (installed != "<none>")
            writeFile(programFile(QStringLiteral("OldVersion.ini")), installed);
        QUrl url;
        quint16 port = 0;
        std::unique_ptr<CannedServer> server;
        if (response == "<no server>") {
            // The probe takes a free port and is destroyed at the end of this block, so nothing
            // listens there when the run connects and the connection is refused.
            QTcpServer probe; // a port that was free a moment ago
            probe.listen(QHostAddress::LocalHost);
            port = probe.serverPort();
            url = QUrl(QStringLiteral("http://127.0.0.1:%1/TQVersion.txt").arg(port));
        } else {
            server = std::make_unique<CannedServer>(response);
            url = server->url();
            port = url.port();
        }

        test::ScriptedInteraction ui;
        QElapsedTimer clock;
        clock.start();
        // The fourth constructor argument, 400, is given only here; the elapsed-time check below
        // requires even the stalled row to finish within 3000 ms.
        const auto result = UpdateCheck(m_program.path(), m_cache.path(), url, ui, 400).run();
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(int(result), outcome);
        // Only Outdated shows a message, exactly one, naming the site with the server's port;
        // every other outcome stays silent.
        if (result == UpdateCheck::Outcome::Outdated)
            QCOMPARE(ui.messages, QStringList{kUpdateMessage.arg(port)});
        else
            QCOMPARE(ui.messages, QStringList());
        // The download lands in the cache folder and survives only when Outdated; the program
        // folder must never receive a version.ini.
        QCOMPARE(QFile::exists(cacheFile(QStringLiteral("version.ini"))), versionIniLeft);
        QVERIFY(!QFile::exists(programFile(QStringLiteral("version.ini"))));
        // When a server answered, the buffered request must be a GET for the published file.
        if (server)
            QVERIFY(server->request().startsWith("GET /TQVersion.txt HTTP/1.1\r\n"));
    }

    // A stale version.ini already in the cache must not survive: with matching marks the run
    // reports Current and the file is gone afterwards.
    void staleVersionIniIsOverwritten()
    {
        writeFile(programFile(QStringLiteral("OldVersion.ini")), "[version]\r\nVer=1\r\n");
        writeFile(cacheFile(QStringLiteral("version.ini")), "[version]\r\nVer=0\r\n");
        CannedServer server(CannedServer::ok("[version]\r\nVer=1\r\n"));
        test::ScriptedInteraction ui;
        QCOMPARE(UpdateCheck(m_program.path(), m_cache.path(), server.url(), ui).run(), UpdateCheck::Outcome::Current);
        QVERIFY(!QFile::exists(cacheFile(QStringLiteral("version.ini"))));
    }

    // A folder at the mark's path exists but cannot be read as a file; the run reports ReadError
    // and shows a single network-error message.
    void unreadableMarkSaysNetworkError()
    {
        // a folder where the file should be: there, but not readable as a file
        QVERIFY(QDir(m_program.path()).mkdir(QStringLiteral("OldVersion.ini")));
        CannedServer server(CannedServer::ok("[version]\r\nVer=1\r\n"));
        test::ScriptedInteraction ui;
        QCOMPARE(UpdateCheck(m_program.path(), m_cache.path(), server.url(), ui).run(),
                 UpdateCheck::Outcome::ReadError);
        QCOMPARE(ui.messages, QStringList{QStringLiteral("网络错误")});
    }

    void startUpEndsOnADifferingMarkBeforeOpeningTheDatabase_data()
    {
        QTest::addColumn<bool>("withAddress");
        QTest::newRow("address set") << true;
        QTest::newRow("no address: no check") << false;
    }
    // With UpdateUrl set and the marks differing, startSession returns false and leaves the
    // session closed after one message; without the address no check runs and the session opens on
    // the default database.
    void startUpEndsOnADifferingMarkBeforeOpeningTheDatabase()
    {
        QFETCH(bool, withAddress);
        test::newDefaultDatabase();
        writeFile(programFile(QStringLiteral("OldVersion.ini")), "[version]\r\nVer=2009-1.3.3\r\n");
        CannedServer server(CannedServer::ok("[version]\r\nVer=2009-1.3.4\r\n"));
        QTemporaryDir other;
        // The settings file lives in its own temporary folder, apart from the program folder that
        // init resets.
        Settings settings(other.filePath(QStringLiteral("s.ini")));
        if (withAddress)
            settings.writeString(Settings::MainKey, QStringLiteral("UpdateUrl"),
                                 server.url(QStringLiteral("/")).toString());
        Session session;
        test::ScriptedInteraction ui;
        Preferences prefs;
        QCOMPARE(startSession(session, settings, ui, prefs), !withAddress);
        QCOMPARE(session.isOpen(), !withAddress);
        QCOMPARE(ui.messages.size(), withAddress ? 1 : 0);
    }
};

// QTEST_GUILESS_MAIN supplies a core application and event loop, which the loopback server's
// signals need.
QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
