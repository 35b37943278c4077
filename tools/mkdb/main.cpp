// Build tool: writes the program's own files -- the empty default database,
// the report template, the version mark, the check lists and the page notes --
// into the output folder the installation takes them from, and with --beside
// lays the same files beside the program in the build tree.
//
// Before the user's records moved to the user's folder, the build tree's
// default database was also the working one. Such a database is never
// deleted: while the user's folder holds no working database yet it stays,
// for the program's next start to take its records over; after that it is
// moved aside under a dated name before the empty one replaces it.

#include "common/Gbk.h"
#include "common/SheetList.h"
#include "db/Database.h"
#include "db/DefaultDataBuilder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>

using tq::db::Database;
using tq::db::DbError;

namespace {

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

// Builds into a temporary name first, so that a failed build never leaves a
// broken file under the real name.
void buildFresh(const tq::db::DefaultDataBuilder &builder, const QString &target)
{
    const QString tmp = target + QStringLiteral(".new");
    QFile::remove(tmp);
    builder.build(tmp);
    QFile::remove(target);
    if (!QFile::rename(tmp, target))
        throw DbError(QStringLiteral("cannot move %1 to %2").arg(tmp, target));
}

qint64 recordCount(const QString &path)
{
    Database db = Database::open(path);
    return db.scalar(QStringLiteral("SELECT count(*) FROM dt_data")).toLongLong();
}

void copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw DbError(QStringLiteral("cannot copy %1 to %2").arg(from, to));
}

// A check list beside the program: its text source is UTF-8, the file the
// program reads is GBK with CR LF line ends.
void writeCheckList(const QString &from, const QString &to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("cannot read %1").arg(from));
    const QStringList lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList trimmed;
    for (const QString &l : lines)
        trimmed << QString(l).remove(QLatin1Char('\r'));
    const QByteArray bytes = tq::Gbk::lines(trimmed);
    const QString tmp = to + QStringLiteral(".new");
    QFile out(tmp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() || !out.flush())
        throw DbError(QStringLiteral("cannot write %1").arg(tmp));
    out.close();
    QFile::remove(to);
    if (!QFile::rename(tmp, to))
        throw DbError(QStringLiteral("cannot move %1 to %2").arg(tmp, to));
}

// Where the program keeps the user's working default database: the name is
// the program's, the folder the user's (made by the program, never here).
QString usersWorkingDatabase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Corvenlo"));
    QCoreApplication::setApplicationName(QStringLiteral("Tallowmere"));
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("2009NB_tq.mdb"));
}

// Puts the fresh default database beside the program in the build tree,
// keeping what an older program stored there (see the top of this file).
void placeDefaultDatabase(const QString &fresh, const QString &target)
{
    if (QFileInfo::exists(target)) {
        qint64 records = -1;
        try {
            records = recordCount(target);
        } catch (const DbError &) {
        }
        if (records == 0) {
            copyFile(fresh, target);
            return;
        }
        const QString working = usersWorkingDatabase();
        if (records > 0 && !QFileInfo::exists(working)) {
            err() << "tq_mkdb: keeping " << target << ": its " << records << " records go to " << working
                  << " at the program's next start\n";
            return;
        }
        const QString aside =
            target + QDateTime::currentDateTime().toString(QStringLiteral(".yyyyMMdd-HHmmss")) + QStringLiteral(".bak");
        if (!QFile::rename(target, aside))
            throw DbError(QStringLiteral("cannot move %1 to %2").arg(target, aside));
        err() << "tq_mkdb: " << target << " held records of its own; kept as " << aside << "\n";
    }
    copyFile(fresh, target);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("data"), QStringLiteral("Folder of the text sources."), QStringLiteral("dir")});
    parser.addOption(
        {QStringLiteral("out"), QStringLiteral("Folder of the program's files to install."), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("beside"), QStringLiteral("The build tree's program folder to lay them in too."),
                      QStringLiteral("dir")});
    parser.process(app);
    const QString dataDir = parser.value(QStringLiteral("data"));
    const QString outDir = parser.value(QStringLiteral("out"));
    const QString besideDir = parser.value(QStringLiteral("beside"));
    if (dataDir.isEmpty() || outDir.isEmpty()) {
        err() << "usage: tq_mkdb --data DIR --out DIR [--beside DIR]\n";
        return 2;
    }
    try {
        QDir().mkpath(outDir);
        const QDir out(outDir);
        const tq::db::DefaultDataBuilder builder(dataDir);

        buildFresh(builder, out.filePath(QStringLiteral("view.dll")));
        buildFresh(builder, out.filePath(QStringLiteral("2009NB_tq.mdb")));
        copyFile(QDir(dataDir).filePath(QStringLiteral("OldVersion.ini")),
                 out.filePath(QStringLiteral("OldVersion.ini")));
        writeCheckList(QDir(dataDir).filePath(QStringLiteral("exporttable.txt")),
                       out.filePath(QStringLiteral("exporttable.tq")));
        // The summary dialog's list as the user first sees it.
        tq::SheetList::builtIn().write(out.filePath(tq::SheetList::fileName()));
        const QDir notes(QDir(dataDir).filePath(QStringLiteral("notes")));
        out.mkpath(QStringLiteral("notes"));
        QStringList files{QStringLiteral("view.dll"), QStringLiteral("OldVersion.ini"),
                          QStringLiteral("exporttable.tq"), tq::SheetList::fileName()};
        for (const QFileInfo &f : notes.entryInfoList(QDir::Files)) {
            copyFile(f.absoluteFilePath(), out.filePath(QStringLiteral("notes/") + f.fileName()));
            files << QStringLiteral("notes/") + f.fileName();
        }

        if (!besideDir.isEmpty()) {
            QDir().mkpath(besideDir);
            const QDir beside(besideDir);
            beside.mkpath(QStringLiteral("notes"));
            for (const QString &f : files)
                copyFile(out.filePath(f), beside.filePath(f));
            placeDefaultDatabase(out.filePath(QStringLiteral("2009NB_tq.mdb")),
                                 beside.filePath(QStringLiteral("2009NB_tq.mdb")));
        }
    } catch (const tq::Error &e) {
        err() << "tq_mkdb: " << e.text() << "\n";
        return 1;
    }
    return 0;
}
