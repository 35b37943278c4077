#include "exchange/StatFileWriter.h"

namespace tq::exchange {

QByteArray StatFileWriter::cut(const QString &text, int maxBytes, int maxChars)
{
    qsizetype end = 0;
    int bytes = 0, chars = 0;
    while (end < text.size() && (maxChars < 0 || chars < maxChars)) {
        const char32_t c = text.at(end).unicode();
        // A pair of surrogates is one character of four bytes; a lone one
        // becomes the three bytes of the replacement character.
        const bool pair = QChar::isHighSurrogate(c) && end + 1 < text.size() && text.at(end + 1).isLowSurrogate();
        const int size = pair ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        ++chars;
        end += pair ? 2 : 1;
    }
    return text.left(end).toUtf8();
}

} // namespace tq::exchange
