/*
 * Reads a catalogue level rule text into a LevelRule and answers whether an organisation level
 * satisfies it. parse picks the list form or the comparison form and stores either a 256-bit
 * membership set or one number with a comparison kind; holds only reads those fields.
 * LevelRuleHolds parses the text afresh on every call.
 */
#include "entry/LevelRules.h"

#include <QRegularExpression>
#include <QStringList>

namespace tq::entry {

LevelRule LevelRule::parse(const QString &rule)
{
    LevelRule r;
    // Any occurrence of "in" selects the list form before comparisons are tried, and a list
    // without a '[' stays Nobody.
    if (rule.contains(QLatin1String("in"))) {
        const qsizetype open = rule.indexOf(QLatin1Char('['));
        if (open < 0)
            return r;
        r.m_kind = Kind::List;
        QString body = rule.mid(open + 1);
        // Without a closing ']' the whole tail after '[' is read as the list.
        const qsizetype close = body.lastIndexOf(QLatin1Char(']'));
        if (close >= 0)
            body.truncate(close);
        static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
        for (const QString &item : body.trimmed().split(separators, Qt::SkipEmptyParts)) {
            bool ok = false;
            const int member = item.toInt(&ok);
            // Items that are not whole numbers or fall outside 0..255 are dropped silently: "in
            // [1, 300, x]" admits only level 1.
            if (ok && member >= 0 && member <= 255)
                r.m_members.set(std::size_t(member));
        }
        return r;
    }
    qsizetype n = 0;
    // The operator is the leading run of '<', '=' and '>' characters: ">=4" gives op ">=" and
    // number 4, so holds(4) is true and holds(3) false.
    while (n < rule.size() && (rule[n] == u'<' || rule[n] == u'=' || rule[n] == u'>'))
        ++n;
    const QString op = rule.left(n);
    bool ok = false;
    r.m_number = rule.mid(n).trimmed().toLongLong(&ok);
    if (!ok)
        return r; // a comparison with something that is no whole number applies to nobody
    static const struct {
        const char *op;
        Kind kind;
    } comparisons[] = {{">", Kind::Greater},  {"=", Kind::Equal},   {"<", Kind::Less},
                       {">=", Kind::AtLeast}, {"<=", Kind::AtMost}, {"<>", Kind::Unequal}};
    // An operator that matches none of the six, such as "=>" or none at all in "5", leaves
    // Kind::Nobody even though the number was read.
    for (const auto &c : comparisons) {
        if (op == QLatin1String(c.op))
            r.m_kind = c.kind;
    }
    return r;
}

bool LevelRule::holds(int level) const
{
    switch (m_kind) {
    case Kind::Nobody:
        return false;
    case Kind::List:
        // The range check comes first because a negative or too large level would make
        // bitset::test throw std::out_of_range.
        return level >= 0 && level <= 255 && m_members.test(std::size_t(level));
    case Kind::Greater:
        return level > m_number;
    case Kind::Equal:
        return level == m_number;
    case Kind::Less:
        return level < m_number;
    case Kind::AtLeast:
        return level >= m_number;
    case Kind::AtMost:
        return level <= m_number;
    case Kind::Unequal:
        return level != m_number;
    }
    return false;
}

bool LevelRuleHolds(int level, const QString &rule)
{
    return LevelRule::parse(rule).holds(level);
}

} // namespace tq::entry
