/*
 * Checks two pieces of file handling: composing file names that stay within the byte limit for one
 * name, and AtomicFile, which writes new content under a temporary name beside the target and puts
 * it in place only on commit. Each test works in its own QTemporaryDir and reads results back with
 * plain QFile, so the checks do not pass through the code under test. The leftovers helper finds
 * any temporary file a write has left behind. A scoped test::FileSizeLimit makes writes fail
 * part-way, to show that a failure keeps the older content.
 */
#include "FileSizeLimit.h"
#include "automation/Workbook.h"
#include "common/AtomicFile.h"
#include "common/Error.h"
#include "common/FileNames.h"

#include <QtTest>

#include <cstring>

using namespace tq;

namespace {

// Yields a marker text rather than an empty array when the file cannot be opened, so a missing
// file never passes as an empty one.
QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Hidden files are listed too, so temporary files with hidden names are found; only names
// AtomicFile itself calls temporary are kept, so an empty list means no write left anything
// behind.
QStringList leftovers(const QString &folder)
{
    QStringList names;
    for (const QString &n : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        if (AtomicFile::isTemporaryName(n))
            names << n;
    }
    return names;
}

} // namespace

class TestFiles : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Sets the target's earlier content directly through QFile. A failed open ends only this
    // helper, because QVERIFY returns from the function it is written in.
    void writePlain(const QString &p, const QByteArray &bytes)
    {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private slots:
    void namesFitTheFileSystem_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("kept"); // the part as it appears in the name
        const QString prefix = QStringLiteral("2009基层以上-"), suffix = QStringLiteral("-逻辑检查结果.txt");
        // In UTF-8 the prefix takes 17 bytes and the suffix 23, so the figure follows from a limit
        // of 255 bytes for one name.
        const int room = FileNames::kMaxNameBytes - FileNames::byteLength(prefix + suffix); // 215 bytes here
        const QString han200(200, QChar(0x5de5));                                           // 工 x 200
        QTest::newRow("short label") << QStringLiteral("市总工会") << QStringLiteral("市总工会");
        // Each of these characters takes three bytes, so 215 / 3 = 71 whole characters (213 bytes)
        // are kept.
        QTest::newRow("200 Chinese characters") << han200 << han200.left(room / 3);
        QTest::newRow("71 characters fit") << han200.left(71) << han200.left(71);
        // A 72nd character would bring the part to 216 bytes, one more than the room.
        QTest::newRow("72 need a cut") << han200.left(72) << han200.left(71);
        // a character of four bytes is kept whole or dropped whole
        const QString emoji = QString(70, QChar(0x5de5)) + QStringLiteral("ab\U0001F600");
        // Seventy characters and two letters take 212 bytes; the emoji needs four more, making
        // 216, so both halves of its surrogate pair go and the name never ends in half a
        // character.
        QTest::newRow("surrogate pair at the cut") << emoji << QString(70, QChar(0x5de5)) + QStringLiteral("ab");
        // 213 letters and one more e reach 214 bytes and the combining accent adds two, making
        // 216; the e is dropped together with its accent rather than kept bare at 214.
        QTest::newRow("letter with its accent") << QString(213, u'e') + QStringLiteral("e\u0301") << QString(213, u'e');
        // Slash, colon, backslash, asterisk, question mark, double quote, both angle brackets, bar
        // and tab each become one underscore, so the part keeps its length.
        QTest::newRow("characters no name may hold")
            << QStringLiteral("省/市:总\\工*会?\"<>|\t") << QStringLiteral("省_市_总_工_会______");
    }
    void namesFitTheFileSystem()
    {
        QFETCH(QString, part);
        QFETCH(QString, kept);
        const QString name =
            FileNames::compose(QStringLiteral("2009基层以上-"), part, QStringLiteral("-逻辑检查结果.txt"));
        QCOMPARE(name, QStringLiteral("2009基层以上-") + kept + QStringLiteral("-逻辑检查结果.txt"));
        QVERIFY(FileNames::byteLength(name) <= FileNames::kMaxNameBytes);
        // and the file system takes it
        AtomicFile::writeFile(path(name), "x");
        // Reading back what AtomicFile wrote shows the file system accepted the composed name, not
        // only that its byte count fits.
        QCOMPARE(contentOf(path(name)), QByteArray("x"));
        QFile::remove(path(name));
    }

    // Until commit the target keeps its old content, the new one lies under a
    // temporary name in the same folder, and a discarded file leaves nothing.
    void contentAppearsOnlyWhenComplete()
    {
        const QString target = path(QStringLiteral("result.txt"));
        writePlain(target, "previous run");
        {
            AtomicFile file(target);
            file.open();
            file.write("new ");
            // The temporary file lies in the target's own folder, so putting it in place on commit
            // is a rename within one file system.
            QCOMPARE(QFileInfo(file.temporaryPath()).absolutePath(), QFileInfo(target).absolutePath());
            QVERIFY(AtomicFile::isTemporaryName(QFileInfo(file.temporaryPath()).fileName()));
            // The bytes written so far have reached only the temporary file.
            QCOMPARE(contentOf(target), QByteArray("previous run"));
            file.write("content");
            file.commit();
        }
        QCOMPARE(contentOf(target), QByteArray("new content"));
        {
            AtomicFile dropped(target);
            dropped.write("half");
        } // destroyed without commit
        QCOMPARE(contentOf(target), QByteArray("new content"));
        QVERIFY(leftovers(m_dir.path()).isEmpty());
    }

    // A write that the system refuses part-way reports the system's reason
    // and the file's name, and leaves the target as it was.
    void failedWritesSayWhy()
    {
        const QString target = path(QStringLiteral("big.txt"));
        writePlain(target, "previous run");
        const QByteArray big(256 * 1024, 'x');
        try {
            // The limit lasts only for this try block. When the write throws, the limit is
            // destroyed during unwinding, before the catch runs, so the checks below write without
            // it. 256 KiB against a 64 KiB limit makes the write fail part-way with EFBIG.
            test::FileSizeLimit limit(64 * 1024);
            AtomicFile::writeFile(target, big, QStringLiteral("逻辑检查结果文件"));
            QFAIL("the write should have failed");
        } catch (const FileError &e) {
            QVERIFY2(e.text().contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(e.text()));
            // The label given to writeFile comes first in the text, then one space, then the path
            // in the platform's separators.
            QVERIFY2(e.text().contains(QStringLiteral("逻辑检查结果文件 ") + QDir::toNativeSeparators(target)),
                     qPrintable(e.text()));
        }
        QCOMPARE(contentOf(target), QByteArray("previous run"));
        QVERIFY(leftovers(m_dir.path()).isEmpty());

        // the same for a workbook
        const QString book = path(QStringLiteral("print.xlsx"));
        writePlain(book, "previous workbook");
        auto wb = automation::Workbook::create();
        // Three thousand rows of text, each ending in a different base-36 number, make the saved
        // workbook larger than the 4 KiB limit below.
        for (int r = 1; r <= 3000; ++r)
            wb->sheet(1).setText(r, 1, QStringLiteral("第%1行 %2").arg(r).arg(QString::number(qint64(r) * 7919, 36)));
        try {
            test::FileSizeLimit limit(4 * 1024);
            wb->save(book);
            QFAIL("the save should have failed");
        } catch (const FileError &e) {
            QVERIFY2(e.text().contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(e.text()));
            QVERIFY2(e.text().contains(QDir::toNativeSeparators(book)), qPrintable(e.text()));
        }
        QCOMPARE(contentOf(book), QByteArray("previous workbook"));
        QVERIFY(leftovers(m_dir.path()).isEmpty());
        // Once the limit is gone, the same workbook object saves again. Reopening the file shows
        // the last row complete.
        wb->save(book); // and without the limit it is saved whole
        // left(6) keeps the row label up to the blank before its number.
        QCOMPARE(automation::Workbook::open(book)->sheet(1).text(3000, 1).left(6), QStringLiteral("第3000行"));
    }
};

QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
