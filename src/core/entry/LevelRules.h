#pragma once

#include <QString>

#include <bitset>

namespace tq::entry {

// A catalogue level rule, read once: which organisation levels a field
// applies to. The rule is either a list ("in [1,2,3]", whenever "in" occurs)
// or a comparison (">=4", "<>10"); anything else applies to nobody. An empty
// rule is not asked about (the field applies everywhere).
class LevelRule {
public:
    static LevelRule parse(const QString &rule);
    bool holds(int level) const;

private:
    enum class Kind { Nobody, List, Greater, Equal, Less, AtLeast, AtMost, Unequal };
    Kind m_kind = Kind::Nobody;
    std::bitset<256> m_members; // Kind::List
    qint64 m_number = 0;        // the comparisons
};

// Whether a field applies to an organisation of the given level.
bool LevelRuleHolds(int level, const QString &rule);

} // namespace tq::entry
