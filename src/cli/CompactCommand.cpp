/*
 * Implements the compact command. It opens the chosen database, notes the file's size, and has
 * DatabaseMaintenance rewrite the open file in place. It then prints a success line, the path, and
 * the size before and after. Plain words are refused before anything is opened.
 */
#include "CompactCommand.h"

#include "CliInteraction.h"
#include "CommonOptions.h"
#include "app/Session.h"
#include "exchange/DatabaseMaintenance.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace tq::cli {

QString CompactCommand::summary() const
{
    return QStringLiteral("rewrite the database file compactly, giving back the space of deleted records");
}

QString CompactCommand::description() const
{
    return QStringLiteral("The file is replaced only by a whole, checked copy; on an error it stays as it was. "
                          "Prints the file and its size before and after. Exit 0 on success, 2 on an error.");
}

void CompactCommand::configure(QCommandLineParser &parser)
{
    CommonOptions::addDatabase(parser);
}

int CompactCommand::run(const QCommandLineParser &parser, CommandContext &ctx)
{
    if (!parser.positionalArguments().isEmpty())
        throw ArgumentError(QStringLiteral("unexpected argument ") + parser.positionalArguments().first());
    Session session;
    CommonOptions::openDatabase(parser, session, ctx);
    const QString path = session.path();
    // The size is taken before compaction because the same path is measured again afterwards for
    // the before-and-after line.
    const qint64 before = QFileInfo(path).size();
    CliInteraction ui(ctx.out);
    try {
        exchange::DatabaseMaintenance(session, ui).compactOpenFile();
    } catch (const Error &e) {
        throw Error(QStringLiteral("运行中发生错误：") + e.text());
    }
    // For example, a 4096-byte file rewritten to 2048 bytes prints "size: 4096 -> 2048 bytes".
    ctx.out << "压缩操作成功\n"
            << QDir::toNativeSeparators(path) << "\n"
            << "size: " << before << " -> " << QFileInfo(path).size() << " bytes\n";
    return ExitOk;
}

} // namespace tq::cli
