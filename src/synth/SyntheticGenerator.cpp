/*
 * Writes a requested number of synthetic survey records into dt_data. A chosen share of them fail
 * a consistency rule. generate first checks the options and builds a RecordBuilder. When any
 * record is to break, it probes which candidate rules can be broken and at which levels. A
 * separate seeded stream picks exactly which record positions break. Each record is then built
 * from its own seed and checked, or broken. It is bound in the column order fixed above the loop
 * and inserted, inside a transaction opened here unless one is already open.
 */
#include "SyntheticGenerator.h"

#include "RecordBuilder.h"
#include "Rng.h"
#include "RuleBreaking.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace tq::synth {

// Counts UTF-16 units, ASCII as 1 and anything else as 2. For example, "A工会" gives 5.
int gbkLength(const QString &text)
{
    int n = 0;
    for (const QChar c : text)
        n += c.unicode() < 0x80 ? 1 : 2;
    return n;
}

namespace {

using tq::db::Database;

// The largest record code the range check accepts.
constexpr qint64 kMaxCode = 9999999;

// Independent stream per record, so that a record does not depend on how many
// came before it or which of them were broken.
quint64 recordSeed(quint32 seed, int index)
{
    // The seed sits in the high 32 bits and the index in the low 32. The probe streams at -1 and
    // -2 become 0xFFFFFFFF and 0xFFFFFFFE in the low bits, which no record index below INT_MAX
    // reaches.
    return (quint64(seed) << 32) ^ quint64(quint32(index)) ^ 0xA5A5A5A5ULL;
}

} // namespace

Summary generate(Database &db, const Options &o, const QString &rulesFile)
{
    if (o.count < 0)
        throw SynthError(QStringLiteral("the record count must not be negative"));
    // For example, firstCode 9999990 with count 20 ends at 10000009 and throws. A count of 0
    // passes for any firstCode of 1 or more.
    if (o.firstCode < 1 || qint64(o.firstCode) + o.count - 1 > kMaxCode)
        throw SynthError(QStringLiteral("codes %1 to %2 do not fit 1 to %3")
                             .arg(o.firstCode)
                             .arg(qint64(o.firstCode) + o.count - 1)
                             .arg(kMaxCode));
    // The condition is written negated so that NaN is rejected as well.
    if (!(o.failShare >= 0.0 && o.failShare <= 1.0))
        throw SynthError(QStringLiteral("the share of broken records must lie between 0 and 1"));

    const RecordBuilder builder(db, rulesFile);
    const auto &rules = builder.rules();

    // Which rules broken records may break, and at which levels each can be.
    std::vector<int> candidates;
    if (o.failRules.isEmpty()) {
        for (std::size_t i = 0; i < rules.size(); ++i)
            candidates.push_back(int(i));
    } else {
        // Unknown rule numbers throw. Repeated numbers are kept once.
        for (int no : o.failRules) {
            const int i = builder.ruleIndex(no);
            if (i < 0)
                throw SynthError(QStringLiteral("there is no rule %1 in %2").arg(no).arg(rulesFile));
            if (std::find(candidates.begin(), candidates.end(), i) == candidates.end())
                candidates.push_back(i);
        }
    }
    // llround rounds halves away from zero, so a share of 0.1 of 25 records gives 3.
    const qint64 brokenCount = std::llround(o.failShare * o.count);
    std::vector<std::vector<int>> levelsOf(rules.size());
    // Rules that cannot be broken are dropped silently when all rules are candidates. When they
    // were named explicitly, such a rule throws.
    if (brokenCount > 0) {
        Rng probe(recordSeed(o.seed, -1));
        std::vector<int> usable;
        for (int i : candidates) {
            levelsOf[std::size_t(i)] = breakLevels(builder, rules[std::size_t(i)], probe);
            if (!levelsOf[std::size_t(i)].empty())
                usable.push_back(i);
            else if (!o.failRules.isEmpty())
                throw SynthError(
                    QStringLiteral("rule %1 cannot be broken by any level of record").arg(rules[std::size_t(i)].no));
        }
        candidates = std::move(usable);
        if (candidates.empty())
            throw SynthError(QStringLiteral("no rule of %1 can be broken").arg(rulesFile));
    }

    // Exactly round(share * count) records break, at positions the seed picks.
    std::vector<char> broken(std::size_t(o.count), 0);
    {
        // A partial Fisher–Yates shuffle that marks exactly brokenCount different positions.
        Rng pick(recordSeed(o.seed, -2));
        std::vector<int> order(std::size_t(o.count));
        for (int i = 0; i < o.count; ++i)
            order[std::size_t(i)] = i;
        for (qint64 i = 0; i < brokenCount; ++i) {
            std::swap(order[std::size_t(i)], order[std::size_t(pick.range(i, o.count - 1))]);
            broken[std::size_t(order[std::size_t(i)])] = 1;
        }
    }

    // This order must match the bind calls in the loop: six cover columns, numeric fields, text
    // fields, RecordState, stats.
    QStringList columns = {QStringLiteral("c901"), QStringLiteral("c902"), QStringLiteral("c903"),
                           QStringLiteral("c904"), QStringLiteral("c905"), QStringLiteral("c906")};
    for (const Field &f : builder.catalogue().fields())
        columns << f.name;
    for (const Field *f : builder.catalogue().textFields())
        columns << f->name;
    columns << QStringLiteral("RecordState") << QStringLiteral("stats");
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");

    // A transaction is opened only when the caller has none. Only that one is committed here.
    std::optional<db::Transaction> tx;
    if (!db.inTransaction())
        tx.emplace(db);
    db::Statement insert =
        db.prepare(QStringLiteral("INSERT INTO dt_data (%1) VALUES (%2)").arg(columns.join(u','), marks.join(u',')));

    std::vector<int> allLevels;
    for (int l = 1; l <= kMaxLevel; ++l)
        allLevels.push_back(l);

    Summary summary;
    Record r;
    for (int i = 0; i < o.count; ++i) {
        // Each record gets its own stream, so record i is the same whichever records are broken.
        Rng g(recordSeed(o.seed, i));
        const bool breakIt = broken[std::size_t(i)] != 0;
        if (!breakIt) {
            // Passing records are built with gates as the fillers answer them. Any rule failure or
            // restriction fault stops the run with SynthError.
            builder.build(r, g, builder.pickLevel(g, allLevels), false);
            if (const int bad = builder.firstFailure(r); bad >= 0)
                throw SynthError(QStringLiteral("record %1 (level %2) was built to pass but fails rule %3: %4")
                                     .arg(qint64(o.firstCode) + i)
                                     .arg(r.level)
                                     .arg(rules[std::size_t(bad)].no)
                                     .arg(rules[std::size_t(bad)].failsWhen));
            if (const QString fault = builder.restrictionFault(r); !fault.isEmpty())
                throw SynthError(QStringLiteral("record %1: %2").arg(qint64(o.firstCode) + i).arg(fault));
        } else {
            // A broken record picks a candidate rule, then a level where that rule can break. It
            // makes up to 20 open-gate builds before giving up.
            const int ri = candidates[std::size_t(g.range(0, qint64(candidates.size()) - 1))];
            const LogicRule &rule = rules[std::size_t(ri)];
            bool done = false;
            for (int attempt = 0; attempt < 20 && !done; ++attempt) {
                builder.build(r, g, builder.pickLevel(g, levelsOf[std::size_t(ri)]), true);
                done = breakRule(builder.catalogue(), r, g, rule);
            }
            if (!done)
                throw SynthError(
                    QStringLiteral("record %1: rule %2 could not be broken").arg(qint64(o.firstCode) + i).arg(rule.no));
        }
        // The code is written last: build resets every slot, so the code runs consecutively from
        // firstCode.
        r.v[SlotCode] = qint64(o.firstCode) + i;

        int col = 1;
        insert.bind(col++, r.v[SlotCode]);
        insert.bind(col++, r.name);
        insert.bind(col++, r.v[SlotCity]);
        insert.bind(col++, r.v[SlotLevel]);
        insert.bind(col++, r.person);
        insert.bind(col++, r.phone);
        for (const Field &f : builder.catalogue().fields())
            insert.bind(col++, r.v[std::size_t(f.slot)]);
        // Text fields are always written as empty strings.
        for (std::size_t t = 0; t < builder.catalogue().textFields().size(); ++t)
            insert.bind(col++, QStringLiteral(""));
        // RecordState is 2 for broken and 1 for passing records when markStates is set, and 0
        // otherwise.
        insert.bind(col++, o.markStates ? (breakIt ? 2 : 1) : 0);
        insert.bind(col++, r.stats);
        insert.step();
        // Resetting lets the one prepared insert be reused for the next record.
        insert.reset();
        ++summary.written;
        if (breakIt)
            ++summary.broken;
    }
    if (tx)
        tx->commit();
    return summary;
}

} // namespace tq::synth
