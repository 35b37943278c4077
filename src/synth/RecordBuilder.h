#pragma once

#include "Record.h"
#include "RuleExpression.h"
#include "SurveyCatalogue.h"

#include <QHash>
#include <QString>

#include <vector>

namespace tq::db {
class Database;
}

namespace tq::synth {

class Rng;

// Builds plausible records of a survey database: the catalogue and seats of
// the database, the consistency rules of a rule list, and the handful of
// machines that "saved" the records.
class RecordBuilder {
public:
    RecordBuilder(db::Database &db, const QString &rulesFile);

    const SurveyCatalogue &catalogue() const { return m_catalogue; }
    const std::vector<LogicRule> &rules() const { return m_rules; }
    int ruleIndex(int no) const { return m_ruleIndex.value(no, -1); }

    // One of `levels`, weighted by how common organisations of each level are.
    int pickLevel(Rng &g, const std::vector<int> &levels) const;
    // A record of `level` whose fields the level or a closed gate does not
    // take are 0; `openGates` answers every gate 1.
    void build(Record &r, Rng &g, int level, bool openGates) const;
    // Index of the first rule the record fails, or -1.
    int firstFailure(const Record &r) const;
    // Empty when every field that does not apply to the level and every field
    // behind a closed gate is 0; otherwise the first offender.
    QString restrictionFault(const Record &r) const;

private:
    void restrict(Record &r) const;
    // One of the machines' processor signatures.
    QString makeStats(Rng &g) const;

    SurveyCatalogue m_catalogue;
    std::vector<LogicRule> m_rules;
    QHash<int, int> m_ruleIndex;
    std::vector<QString> m_machines;
};

} // namespace tq::synth
