#include "common/Gbk.h"

#include "common/Error.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

namespace tq {

namespace {

// Without the codec every text file the program writes would come out in
// another code page than the one its readers expect; nothing is written then.
Error missingCodec()
{
    return Error(QStringLiteral("系统中没有GBK（936）字符编码，无法读写中文文本文件"));
}

} // namespace

QByteArray Gbk::encode(const QString &text)
{
    QStringEncoder enc("GBK");
    if (!enc.isValid())
        throw missingCodec();
    return enc.encode(text);
}

QString Gbk::decode(const QByteArray &bytes)
{
    QStringDecoder dec("GBK");
    if (!dec.isValid())
        throw missingCodec();
    return dec.decode(bytes);
}

int Gbk::byteLength(const QString &text)
{
    return int(encode(text).size());
}

QByteArray Gbk::lines(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines) {
        out += encode(l);
        out += "\r\n";
    }
    return out;
}

} // namespace tq
