/*
 * Turns explanation templates into readable text. RenderExplanation walks the template as GBK
 * bytes, cuts out field codes and bracketed tokens, and hands each token to RenderToken.
 * RenderToken turns comparison operators into words and known field codes into their hint in
 * brackets. renderCached stores each result under the pointer it is given, so the same text at
 * another address is rendered again.
 */
#include "logic/ExplanationRenderer.h"

#include "common/Gbk.h"
#include "common/Interaction.h"
#include "db/Database.h"
#include "db/FieldHints.h"

namespace tq::logic {

ExplanationRenderer::ExplanationRenderer(db::Database &db, db::FieldHints &hints, Interaction *ui)
    : m_db(db), m_hints(hints), m_ui(ui)
{
}

QString ExplanationRenderer::RenderToken(const QString &tokenIn)
{
    // Hints are loaded from the database on the first render only.
    if (!m_hints.isLoaded())
        m_hints.load(m_db); // a failure here ends the caller's operation
    QString token = tokenIn;
    // One leading '[' and one trailing ']' are removed, so "[<=]" and "<=" give the same word.
    if (token.startsWith(QLatin1Char('[')))
        token.remove(0, 1);
    if (token.endsWith(QLatin1Char(']')))
        token.chop(1);
    if (token.isEmpty())
        return {};
    if (token == QLatin1String("<="))
        return QStringLiteral("不能大于");
    if (token == QLatin1String(">="))
        return QStringLiteral("不能小于");
    if (token == QLatin1String("="))
        return QStringLiteral("必须等于");
    if (token == QLatin1String(">"))
        return QStringLiteral("必须大于");
    if (token == QLatin1String("<"))
        return QStringLiteral("必须小于");
    // A code with a hint becomes "[" + hint + "]"; a code without one comes back unchanged.
    if (const QString *h = m_hints.hint(token))
        return QLatin1Char('[') + *h + QLatin1Char(']');
    return token;
}

QString ExplanationRenderer::RenderExplanation(const QString &templateText)
{
    // Outside copies text through; Name collects a letter and the letters and digits after it;
    // Bracket collects everything up to ']', a blank or an arithmetic sign.
    enum Mode { Outside, Name, Bracket };
    // Working on GBK bytes lets a double-byte character be handled as one unit below.
    const QByteArray bytes = Gbk::encode(templateText);
    QByteArray out;
    QByteArray token;
    Mode mode = Outside;
    const auto emitToken = [&] {
        out += Gbk::encode(RenderToken(Gbk::decode(token)));
        token.clear();
    };
    const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        // A double-byte character is one "other" unit: its trail byte may look
        // like a letter or a bracket, but it never is one.
        const bool wide = (static_cast<unsigned char>(c) >= 0x81) && i + 1 < bytes.size();
        const QByteArray unit = wide ? bytes.mid(i, 2) : QByteArray(1, c);
        if (wide)
            ++i;
        // Trace of "z002[<=]z001": the letters and digits build "z002", '[' emits it and opens a
        // bracket, '<' and '=' are collected, ']' emits "<=" as "不能大于", and "z001" is emitted
        // after the loop.
        if (!wide && c == '[') {
            if (mode == Name)
                emitToken();
            mode = Bracket;
        } else if (!wide && isLetter(c)) {
            token += c;
            mode = Name;
        } else if (!wide && isDigit(c)) {
            if (mode == Outside)
                out += c;
            else
                token += c;
        } else if (mode == Name) {
            emitToken();
            // A ']' that ends a name is dropped because it closed that name's bracket; any other
            // character is kept.
            if (wide || c != ']')
                out += unit;
            mode = Outside;
        } else if (mode == Bracket) {
            // Inside a bracket, a blank or arithmetic sign ends the token and is kept as text.
            if (!wide && (c == ' ' || c == '(' || c == ')' || c == '*' || c == '+' || c == '-' || c == '/')) {
                emitToken();
                out += c;
                mode = Outside;
            } else if (!wide && c == ']') {
                emitToken();
                mode = Outside;
            } else {
                token += unit;
            }
        } else {
            out += unit;
        }
    }
    // This flushes a token still open at the end, such as a trailing field code.
    if (mode != Outside && !token.isEmpty())
        emitToken();
    return Gbk::decode(out);
}

QString ExplanationRenderer::renderCached(const char *templateUtf8)
{
    const auto it = m_cache.constFind(templateUtf8);
    if (it != m_cache.constEnd())
        return *it;
    const QString text = RenderExplanation(QString::fromUtf8(templateUtf8));
    m_cache.insert(templateUtf8, text);
    return text;
}

} // namespace tq::logic
