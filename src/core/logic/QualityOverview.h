#pragma once

#include "logic/RuleFields.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>
#include <span>
#include <vector>

namespace tq::db {
class Database;
}

namespace tq::logic {

class ExplanationRenderer;

// Which rules a check found broken, how often, in which organisations and at
// which levels: the questions a federation asks after checking the records of
// all the organisations under it. The batch check fills it as it goes, from
// the same evaluation that writes the result file, so it counts exactly what
// that file lists.
class QualityOverview {
public:
    struct RuleCount {
        int index = 0; // in the rule catalogue
        int no = 0;
        QString ruleText;
        QString explanation; // rendered with the field captions
        QString field;       // the box to correct first
        qint64 records = 0;  // records that break the rule
        double share = 0;    // of the records checked
    };
    struct RecordCount {
        QString code; // as stored; a code made elsewhere need not be a whole number
        qint64 codeNumber = 0;
        bool wholeCode = true;
        QString name;
        qint64 level = 0;
        int failures = 0;
    };
    struct LevelCount {
        qint64 level = 0;
        QString name;
        int sequence = 0;
        qint64 checked = 0;
        qint64 failedRecords = 0;
        qint64 failures = 0;
    };

    // --- filled by the check
    void clear();
    void addPassed(qint64 level);
    // `rules` are catalogue indices, in rule order.
    void addFailed(qint64 level, const QString &code, const QString &name, std::span<const quint8> rules);
    // Renders the explanations of the rules that failed and reads the level
    // names. `complete` is false for a run that was stopped.
    void finish(db::Database &db, ExplanationRenderer &renderer, bool complete);

    // --- the overview
    bool isComplete() const { return m_complete; }
    qint64 checked() const { return m_checked; }
    qint64 failedRecords() const { return qint64(m_records.size()); }
    qint64 failures() const { return m_failures; }
    // The rules that failed, most records first (then in rule order).
    const std::vector<RuleCount> &rules() const { return m_rules; }
    // The records with failures, in the order they were checked.
    const std::vector<RecordCount> &records() const { return m_records; }
    // Every level met, in the order of the level table (unknown codes last).
    const std::vector<LevelCount> &levels() const { return m_levels; }
    // Records failing the catalogue rule `index`, by code; records whose code
    // is not a whole number cannot be looked up that way and are left out.
    QList<qint64> codesFailing(int index) const;
    // Records failing the rule `index` (its number of records, 0 when none).
    qint64 recordsFailing(int index) const { return m_ruleRecords[std::size_t(index)]; }

    // The first box a rule names that is not the level code (which only says
    // whether a rule applies): where a correction starts.
    static QString firstField(const QString &ruleText);

private:
    LevelCount &level(qint64 code);

    qint64 m_checked = 0;
    qint64 m_failures = 0;
    bool m_complete = false;
    std::array<qint64, kRuleCount> m_ruleRecords{};
    // The records (indices into m_records) that failed each rule.
    std::array<std::vector<quint32>, kRuleCount> m_failing;
    std::vector<RecordCount> m_records;
    std::vector<LevelCount> m_levels;
    int m_lastLevel = -1; // the level of the previous record, as a guess for the next
    std::vector<RuleCount> m_rules;
};

} // namespace tq::logic
