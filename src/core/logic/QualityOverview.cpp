/*
 * Collects failure counts per rule, per record and per level as a check reports each record
 * through addPassed or addFailed. finish then builds the rule rows, sorted with rendered
 * explanations and first fields, and names and orders the levels from the level table. Rule
 * indices are single bytes that index fixed arrays of kRuleCount entries. m_failing holds
 * positions in m_records, so codesFailing can list the codes per rule. clear resets all of this by
 * assigning a fresh object.
 */
#include "logic/QualityOverview.h"

#include "db/Database.h"
#include "logic/ExplanationRenderer.h"
#include "logic/RuleCatalogue.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace tq::logic {

// The rule indices passed to addFailed are quint8, so the catalogue may hold at most 256 rules.
static_assert(kRuleCount <= std::numeric_limits<quint8>::max() + 1, "rule indices are held in one byte");

void QualityOverview::clear()
{
    *this = QualityOverview();
}

// This returns the entry for a level code, creating it if needed. The previous record's level is
// tried first, then a linear search.
QualityOverview::LevelCount &QualityOverview::level(qint64 code)
{
    // Records come in runs of one level more often than not.
    if (m_lastLevel >= 0 && m_levels[std::size_t(m_lastLevel)].level == code)
        return m_levels[std::size_t(m_lastLevel)];
    auto it = std::find_if(m_levels.begin(), m_levels.end(), [code](const LevelCount &l) { return l.level == code; });
    if (it == m_levels.end()) {
        // A new level starts with the largest sequence, so a level missing from the level table
        // sorts after all named ones.
        m_levels.push_back(LevelCount{code, {}, std::numeric_limits<int>::max(), 0, 0, 0});
        it = m_levels.end() - 1;
    }
    // An index is kept instead of a pointer, because push_back may move the entries.
    m_lastLevel = int(it - m_levels.begin());
    return *it;
}

void QualityOverview::addPassed(qint64 levelCode)
{
    ++m_checked;
    ++level(levelCode).checked;
}

void QualityOverview::addFailed(qint64 levelCode, const QString &code, const QString &name,
                                std::span<const quint8> rules)
{
    ++m_checked;
    LevelCount &l = level(levelCode);
    ++l.checked;
    // A record reported with no rules counts as checked but not as failed, just as with addPassed.
    if (rules.empty())
        return;
    ++l.failedRecords;
    l.failures += qint64(rules.size());
    m_failures += qint64(rules.size());

    RecordCount r;
    r.code = code;
    // A code such as "A12" sets wholeCode to false and leaves codeNumber 0, so codesFailing skips
    // it.
    r.codeNumber = code.toLongLong(&r.wholeCode);
    r.name = name;
    r.level = levelCode;
    r.failures = int(rules.size());
    // This is the position the new record is about to take in m_records.
    const auto at = quint32(m_records.size());
    m_records.push_back(std::move(r));
    for (quint8 i : rules) {
        ++m_ruleRecords[i];
        m_failing[i].push_back(at);
    }
}

void QualityOverview::finish(db::Database &db, ExplanationRenderer &renderer, bool complete)
{
    m_complete = complete;
    const auto &catalogue = RuleCatalogue::rules();
    m_rules.clear();
    // Only rules with at least one failing record get a row.
    for (std::size_t i = 0; i < kRuleCount; ++i) {
        if (m_ruleRecords[i] == 0)
            continue;
        RuleCount c;
        c.index = int(i);
        c.no = catalogue[i].no;
        c.ruleText = QString::fromUtf8(catalogue[i].ruleText);
        c.explanation = renderer.renderCached(catalogue[i].explainTemplate);
        c.field = firstField(c.ruleText);
        c.records = m_ruleRecords[i];
        // For example, 30 failing records of 1200 checked give 0.025; with nothing checked the
        // share is 0.
        c.share = m_checked > 0 ? double(c.records) / double(m_checked) : 0;
        m_rules.push_back(std::move(c));
    }
    // The stable sort keeps catalogue order among rules with equal counts.
    std::stable_sort(m_rules.begin(), m_rules.end(),
                     [](const RuleCount &a, const RuleCount &b) { return a.records > b.records; });

    // A database made elsewhere may lack the level table: the levels are then
    // shown by their codes alone.
    if (db.hasTable(QStringLiteral("CT_LevelCode"))) {
        QHash<qint64, std::pair<QString, int>> names;
        db::Statement st = db.prepare(QStringLiteral("SELECT ID, Name, Sequence FROM CT_LevelCode"));
        while (st.step())
            names.insert(st.intValue(0), {st.textValue(1), int(st.intValue(2))});
        for (LevelCount &l : m_levels) {
            if (const auto it = names.constFind(l.level); it != names.constEnd()) {
                l.name = it->first;
                l.sequence = it->second;
            }
        }
    }
    // Levels sort by table sequence, then by code.
    std::stable_sort(m_levels.begin(), m_levels.end(), [](const LevelCount &a, const LevelCount &b) {
        return a.sequence != b.sequence ? a.sequence < b.sequence : a.level < b.level;
    });
    // The sort moved the entries, so the last-level guess is dropped.
    m_lastLevel = -1;
}

QList<qint64> QualityOverview::codesFailing(int index) const
{
    QList<qint64> codes;
    // An index outside the catalogue gives an empty list.
    if (index < 0 || std::size_t(index) >= kRuleCount)
        return codes;
    const std::vector<quint32> &failing = m_failing[std::size_t(index)];
    codes.reserve(qsizetype(failing.size()));
    for (quint32 r : failing) {
        const RecordCount &rec = m_records[r];
        if (rec.wholeCode)
            codes << rec.codeNumber;
    }
    return codes;
}

QString QualityOverview::firstField(const QString &ruleText)
{
    QString first;
    // A name is an ASCII letter followed by three digits, with no letter or digit on either side.
    // For "c904=2 and Z002>0", "c904" is kept only as a fallback and "z002" is returned in lower
    // case. A rule naming only c904 gets "c904".
    for (qsizetype i = 0; i + 3 < ruleText.size(); ++i) {
        const QChar c = ruleText[i];
        const bool starts = c.isLetter() && c.unicode() < 128 && (i == 0 || !ruleText[i - 1].isLetterOrNumber());
        if (!starts || !ruleText[i + 1].isDigit() || !ruleText[i + 2].isDigit() || !ruleText[i + 3].isDigit())
            continue;
        if (i + 4 < ruleText.size() && ruleText[i + 4].isLetterOrNumber())
            continue;
        const QString name = ruleText.mid(i, 4).toLower();
        if (name == QLatin1String("c904")) {
            if (first.isEmpty())
                first = name;
            continue;
        }
        return name;
    }
    return first;
}

} // namespace tq::logic
