/*
 * Makes a record fail a chosen rule, and finds which levels allow that. breakRule changes only the
 * non-cover fields the rule reads, using candidate values. It keeps a change only when the failure
 * condition then holds, and otherwise restores the old values exactly. breakLevels narrows the
 * levels to those every read field applies to. It then tries records built with open gates at each
 * remaining level, drawing everything from one probe Rng.
 */
#include "RuleBreaking.h"

#include "RecordBuilder.h"
#include "Rng.h"

#include <algorithm>
#include <utility>

namespace tq::synth {

namespace {

// A new value for one field of a rule being broken: values near the field's
// own, near the other fields of the rule, or past their sum, which between
// them reach every kind of comparison the rules make.
qint64 candidate(const SurveyCatalogue &catalogue, int slot, const std::vector<qint64> &v, const std::vector<int> &vars,
                 Rng &g)
{
    // A coded field gets 0 (unanswered) one time in five, and otherwise a code from 1 to
    // `choices`.
    const Field &fd = catalogue.fieldAt(slot);
    if (fd.choices > 0)
        return g.chance(0.2) ? 0 : g.range(1, fd.choices);
    const qint64 own = v[std::size_t(slot)];
    // `other` may be the slot itself. `sum` and `top` cover only the other fields. For example,
    // with own 5 and others 3 and 4, sum is 7, top is 4, case 7 gives 8 and the default gives 1 to
    // 18.
    const qint64 other = v[std::size_t(vars[std::size_t(g.range(0, qint64(vars.size()) - 1))])];
    qint64 sum = 0, top = 0;
    for (int s : vars) {
        if (s != slot) {
            sum += v[std::size_t(s)];
            top = std::max(top, v[std::size_t(s)]);
        }
    }
    switch (g.range(0, 8)) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 2:
        return own + 1;
    case 3:
        return std::max<qint64>(0, own - 1);
    case 4:
        return other;
    case 5:
        return other + 1;
    case 6:
        return std::max<qint64>(0, other - 1);
    case 7:
        return sum + 1;
    default:
        return g.range(1, 2 * top + 10);
    }
}

} // namespace

bool breakRule(const SurveyCatalogue &catalogue, Record &r, Rng &g, const LogicRule &rule)
{
    std::vector<int> vars;
    for (int s : rule.condition.readSlots())
        if (s >= CoverSlots)
            vars.push_back(s);
    // A record that already fails is returned unchanged.
    if (rule.condition.holds(r.v.data()))
        return true;
    if (vars.empty())
        return false;
    // Few changes first: most rules break by moving one value.
    std::vector<int> pool = vars;
    std::vector<std::pair<int, qint64>> saved;
    // The number of fields changed per attempt, k, is 1 for attempts 0 to 59, 2 for 60 to 119, and
    // so on, capped at the number of fields. The partial shuffle gives k different positions of
    // `pool`. Each new value is worked out with the earlier changes already in place.
    for (int attempt = 0; attempt < 400; ++attempt) {
        const std::size_t k = std::min<std::size_t>(vars.size(), 1 + std::size_t(attempt / 60));
        saved.clear();
        for (std::size_t i = 0; i < k; ++i) {
            std::swap(pool[i], pool[std::size_t(g.range(qint64(i), qint64(pool.size()) - 1))]);
            const int s = pool[i];
            saved.emplace_back(s, r.v[std::size_t(s)]);
            r.v[std::size_t(s)] = candidate(catalogue, s, r.v, vars, g);
        }
        if (rule.condition.holds(r.v.data()))
            return true;
        // Restoring in reverse returns each slot to its original value, even when a slot recurs in
        // `pool`. After the last attempt the record is as it was at the call.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            r.v[std::size_t(it->first)] = it->second;
    }
    return false;
}

std::vector<int> breakLevels(const RecordBuilder &builder, const LogicRule &rule, Rng &probe)
{
    // Starts from levels 1 to kMaxLevel and keeps only those every read field applies to. Breaking
    // at other levels would write fields that restrict would clear.
    LevelSet allowed;
    for (int l = 1; l <= kMaxLevel; ++l)
        allowed.set(std::size_t(l));
    for (int s : rule.condition.readSlots())
        if (s >= CoverSlots)
            allowed &= builder.catalogue().fieldAt(s).levels;
    std::vector<int> levels;
    Record r;
    for (int l = 1; l <= kMaxLevel; ++l) {
        if (!allowed.test(std::size_t(l)))
            continue;
        // A level counts once one of five open-gate records breaks. Because `probe` is shared, the
        // result for each rule depends on the rules and levels probed before it.
        for (int attempt = 0; attempt < 5; ++attempt) {
            builder.build(r, probe, l, true);
            if (breakRule(builder.catalogue(), r, probe, rule)) {
                levels.push_back(l);
                break;
            }
        }
    }
    return levels;
}

} // namespace tq::synth
