/*
 * Lists and switches input methods by running the desktop's input-method tools and reading their
 * files. installed() tries IBus first: it runs "ibus list-engine", parses the indented engine
 * lines, and marks as enabled the ids found in the preload-engines GSettings array. When no ibus
 * program is found but fcitx5-remote is, it reads the Fcitx 5 profile and takes each method's
 * readable name from its description file. Either list then goes through sortForChoosing. switchTo
 * picks the daemon in the same order and starts its tool detached.
 */
#include "app/InputMethods.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

namespace tq {

namespace {

QString ibus()
{
    return QStandardPaths::findExecutable(QStringLiteral("ibus"));
}
QString fcitx5()
{
    return QStandardPaths::findExecutable(QStringLiteral("fcitx5-remote"));
}

// A helper program's standard output, or nothing when it fails or hangs.
QString outputOf(const QString &exe, const QStringList &args)
{
    if (exe.isEmpty())
        return {};
    QProcess p;
    p.start(exe, args);
    // A run longer than 3 seconds, a crash or a nonzero exit code all give an empty string, which
    // the parsers turn into no methods.
    if (!p.waitForFinished(3000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The engines the user has put in IBus's own list.
QStringList ibusEnabled()
{
    // The output looks like "['xkb:us::eng', 'pinyin']"; without a gsettings program the empty exe
    // gives empty output, so no engine is marked enabled.
    return InputMethods::fromStringArray(outputOf(
        QStandardPaths::findExecutable(QStringLiteral("gsettings")),
        {QStringLiteral("get"), QStringLiteral("org.freedesktop.ibus.general"), QStringLiteral("preload-engines")}));
}

// Fcitx 5's readable name of a method, from the method's description file.
QString fcitx5Name(const QString &id)
{
    const QString conf = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                QStringLiteral("fcitx5/inputmethod/%1.conf").arg(id));
    QFile f(conf);
    if (conf.isEmpty() || !f.open(QIODevice::ReadOnly | QIODevice::Text))
        return id;
    // The first "Name=" line with a value wins; a missing or unreadable file, or one without such
    // a line, falls back to the id.
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1String("Name=")) && line.size() > 5)
            return line.mid(5).trimmed();
    }
    return id;
}

// Fcitx 5 keeps the methods the user has set up in its profile, one
// "Name=" entry per method of each group; all of them are enabled.
QList<InputMethod> fcitx5Methods()
{
    const QString profile = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                                .filePath(QStringLiteral("fcitx5/profile"));
    QFile f(profile);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QList<InputMethod> methods;
    QStringList seen;
    bool inItem = false;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // Every section header resets inItem, so a group section such as "[Groups/0]" has its own
        // Name= skipped, while "[Groups/0/Items/0]" counts.
        if (line.startsWith(QLatin1Char('[')))
            inItem = line.contains(QLatin1String("/Items/"));
        else if (inItem && line.startsWith(QLatin1String("Name="))) {
            const QString id = line.mid(5).trimmed();
            // An id listed in more than one group is kept once, in its first place.
            if (!id.isEmpty() && !seen.contains(id)) {
                seen << id;
                methods.append({id, fcitx5Name(id), true});
            }
        }
    }
    return methods;
}

} // namespace

QList<InputMethod> InputMethods::fromIbusList(const QString &output, const QStringList &enabled)
{
    QList<InputMethod> methods;
    QStringList seen;
    for (const QString &raw : output.split(QLatin1Char('\n'))) {
        // Engine lines are indented under their language's line.
        if (raw.isEmpty() || !raw.front().isSpace())
            continue;
        const QString line = raw.trimmed();
        qsizetype dash = line.indexOf(QLatin1String(" - "));
        // Examples: "  pinyin - Pinyin" gives id "pinyin" and name "Pinyin"; "  xkb:us::eng -" has
        // no " - " once trimmed, so the dash is set at its end and the empty name falls back to
        // the id; a line with no dash at all is all id.
        if (dash < 0 && line.endsWith(QLatin1String(" -"))) // a name left empty
            dash = line.size() - 2;
        const QString id = (dash < 0 ? line : line.left(dash)).trimmed();
        if (id.isEmpty() || seen.contains(id))
            continue;
        seen << id;
        const QString name = dash < 0 ? QString() : line.mid(dash + 2).trimmed();
        methods.append({id, name.isEmpty() ? id : name, enabled.contains(id)});
    }
    return methods;
}

QStringList InputMethods::fromStringArray(const QString &text)
{
    QStringList ids;
    // Each single-quoted run is one id; empty or blank quotes are dropped.
    static const QRegularExpression quoted(QStringLiteral("'([^']*)'"));
    for (auto it = quoted.globalMatch(text); it.hasNext();)
        if (const QString id = it.next().captured(1).trimmed(); !id.isEmpty())
            ids << id;
    return ids;
}

void InputMethods::sortForChoosing(QList<InputMethod> &methods)
{
    // The users read Chinese: Chinese names come first, by their pinyin.
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    // Enabled methods sort before the others, then by collated name in numeric mode (so "2" comes
    // before "10"), then by id, which makes equal names come out in a fixed order.
    std::stable_sort(methods.begin(), methods.end(), [&](const InputMethod &a, const InputMethod &b) {
        if (a.enabled != b.enabled)
            return a.enabled;
        if (const int c = collator.compare(a.name, b.name); c != 0)
            return c < 0;
        return a.id < b.id;
    });
}

QList<InputMethod> InputMethods::installed()
{
    QList<InputMethod> methods;
    // When both daemons are present only IBus is consulted.
    if (const QString exe = ibus(); !exe.isEmpty())
        methods = fromIbusList(outputOf(exe, {QStringLiteral("list-engine")}), ibusEnabled());
    else if (!fcitx5().isEmpty())
        methods = fcitx5Methods();
    sortForChoosing(methods);
    return methods;
}

bool InputMethods::switchTo(const QString &id)
{
    if (id.trimmed().isEmpty())
        return false;
    // Fire and forget: typing must never wait for the input-method daemon.
    if (const QString exe = ibus(); !exe.isEmpty())
        return QProcess::startDetached(exe, {QStringLiteral("engine"), id.trimmed()});
    if (const QString exe = fcitx5(); !exe.isEmpty())
        return QProcess::startDetached(exe, {QStringLiteral("-s"), id.trimmed()});
    return false;
}

} // namespace tq
