/*
 * Decides at start-up whether the installed program matches the published version mark. run reads
 * the mark from the installed INI file, then downloads the published file into the cache folder
 * with a bounded wait and size. It reads that file's mark the same way and compares the two
 * strings exactly; only a difference stops the program, through runUpdateCheck's false result. A
 * failed download passes silently, while errors raised reading the mark files, or the failure to
 * remove the matching download, produce a short message and let start-up continue.
 */
#include "app/UpdateCheck.h"

#include "app/AppPaths.h"
#include "app/Settings.h"
#include "common/Error.h"
#include "common/Gbk.h"
#include "common/Interaction.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTimer>

namespace tq {

namespace {

// A version mark is a line of text; anything much larger is not the file we
// asked for.
constexpr qint64 kMaxPublishedBytes = 64 * 1024;

QString decodeIni(QByteArray bytes)
{
    // A UTF-8 byte-order mark is dropped so it cannot become part of the first line's text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // The whole buffer is decoded at once; any invalid sequence sets hasError, and then the whole
    // file is decoded as GBK instead.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // Files written on the survey's older systems are in GBK.
    return utf8.hasError() ? Gbk::decode(bytes) : text;
}

QString unquoted(const QString &value)
{
    // Strips one matching pair of double or single quotes: "\"2.1\"" gives 2.1, while a lone quote
    // or a mismatched pair such as 'x" is kept.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

UpdateCheck::UpdateCheck(const QString &programDir, const QString &cacheDir, const QUrl &published, Interaction &ui,
                         int timeoutMs)
    : m_programDir(programDir), m_cacheDir(cacheDir), m_published(published), m_ui(ui), m_timeoutMs(timeoutMs)
{
}

QString UpdateCheck::readMark(const QString &iniPath)
{
    QFile file(iniPath);
    // A missing file is not an error: it yields the unknown mark, so two files that both lack a
    // mark compare equal.
    if (!file.exists())
        return unknownMark();
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(
            QStringLiteral("无法读取文件 %1：%2").arg(QDir::toNativeSeparators(iniPath), file.errorString()));
    const QByteArray bytes = file.readAll();
    // A read failure shows in the device's error state, so it is checked after the read as well as
    // after opening.
    if (file.error() != QFileDevice::NoError)
        throw FileError(
            QStringLiteral("无法读取文件 %1：%2").arg(QDir::toNativeSeparators(iniPath), file.errorString()));

    // The lines are views into the text: it must outlive the loop.
    const QString text = decodeIni(bytes);
    bool inSection = false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        // Trimming also removes the "\r" of Windows line ends, since the text is split on "\n"
        // only.
        line = line.trimmed();
        if (line.isEmpty() || line.front() == u';')
            continue;
        if (line.front() == u'[') {
            const qsizetype end = line.indexOf(u']');
            // Each header line decides anew whether the following lines belong to the version
            // section, so a later section ends it; "[ Version ]" matches, and a header without "]"
            // turns the section off.
            inSection = end > 0 && line.mid(1, end - 1).trimmed().compare(u"version", Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // The first "Ver" line in the section wins; eq > 0 skips lines with nothing before "=". A
        // "Ver =" line with no value returns an empty string, not the unknown mark.
        if (inSection && eq > 0 && line.left(eq).trimmed().compare(u"Ver", Qt::CaseInsensitive) == 0)
            return unquoted(line.mid(eq + 1).trimmed().toString());
    }
    return unknownMark();
}

QUrl UpdateCheck::publishedUrl(const QString &setting)
{
    const QString text = setting.trimmed();
    if (text.isEmpty())
        return {};
    // fromUserInput adds a scheme to a bare host name; a setting it cannot parse gives an invalid
    // address, which callers treat as no address.
    QUrl url = QUrl::fromUserInput(text);
    if (!url.isValid())
        return {};
    // A path "/dir/" resolves to "/dir/TQVersion.txt" and an empty path to "/TQVersion.txt"; a
    // path that names a file is kept as it is.
    if (url.path().isEmpty() || url.path().endsWith(u'/'))
        url = url.resolved(QUrl(QStringLiteral("TQVersion.txt")));
    return url;
}

QString UpdateCheck::siteAddress(const QUrl &published)
{
    // Without a host, as with a local file address, the whole address is shown; otherwise only
    // scheme, host and port remain.
    if (published.host().isEmpty())
        return published.toString();
    return published.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString();
}

bool UpdateCheck::download(const QString &target) const
{
    // Manager, loop and timer are local: each check makes one request and waits for it before
    // returning.
    QNetworkAccessManager network;
    QNetworkRequest request(m_published);
    // AlwaysNetwork bypasses any cached copy, so the mark read is the one published now.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = network.get(request);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    // Both the deadline and the size guard abort the reply; an aborted reply still emits finished,
    // which ends the loop, and carries an error, so the download counts as failed.
    QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxPublishedBytes)
            reply->abort();
    });
    // finished ends the wait; the loop is entered below only for an unfinished reply, since a
    // reply that had already finished would never quit it.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(m_timeoutMs);
    // The start-up window is not up yet; nothing the user does has to be
    // answered meanwhile.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // deleteLater rather than delete, because the reply is still read below in this function.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError)
        return false;
    const QByteArray body = reply->readAll();
    // The size is checked again on the whole body, which also covers a reply that finished without
    // reporting progress past the limit.
    if (body.size() > kMaxPublishedBytes)
        return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an earlier version.ini as it was.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(body);
    return file.commit();
}

UpdateCheck::Outcome UpdateCheck::run()
{
    if (!m_published.isValid())
        return Outcome::Skipped;
    const QString downloaded = QDir(m_cacheDir).filePath(QStringLiteral("version.ini"));
    try {
        // The installed mark is read before the download, so a local read error ends the check
        // without any network traffic.
        const QString installed = readMark(QDir(m_programDir).filePath(QStringLiteral("OldVersion.ini")));
        if (!download(downloaded))
            return Outcome::Unreachable;
        const QString published = readMark(downloaded);
        // The comparison is exact and case-sensitive: "1.3.3" and "1.3.4" differ, and so do
        // "1.3.3" and the unknown mark.
        if (installed != published) {
            // version.ini stays; the next start overwrites it.
            m_ui.message(QStringLiteral("软件有更新，请到全总统计网站上(") + siteAddress(m_published) +
                         QStringLiteral(")下载更新版本补丁,并安装在原安装路径下!"));
            return Outcome::Outdated;
        }
        // A matching download is removed; a failure to remove it becomes the same ReadError
        // outcome as a failed read.
        if (!QFile::remove(downloaded))
            throw FileError(QStringLiteral("无法删除文件 %1").arg(QDir::toNativeSeparators(downloaded)));
    } catch (const Error &) {
        // Whatever keeps the mark files from being read or removed has one
        // short message of its own, and start-up goes on.
        m_ui.message(QStringLiteral("网络错误"));
        return Outcome::ReadError;
    }
    return Outcome::Current;
}

bool runUpdateCheck(const Settings &settings, Interaction &ui)
{
    // An empty or invalid UpdateUrl skips the check and lets start-up go on.
    const QUrl published = UpdateCheck::publishedUrl(settings.get(SettingKeys::UpdateUrl));
    if (!published.isValid())
        return true;
    // Unreachable, Current and ReadError all let the program start; only Outdated returns false.
    return UpdateCheck(AppPaths::programDir(), AppPaths::userCacheDir(), published, ui).run() !=
           UpdateCheck::Outcome::Outdated;
}

} // namespace tq
