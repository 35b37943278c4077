/*
 * Makes survey records and checks them against the rules and the level restrictions. The
 * constructor loads the catalogue of the database and the rule list, resolving rule field names to
 * value slots. It also makes a fixed set of machine signatures. build fills the cover, the machine
 * signature and the survey values from one Rng, then zeroes what the level or a closed gate
 * excludes. firstFailure and restrictionFault check the finished record.
 */
#include "RecordBuilder.h"

#include "CoverFiller.h"
#include "Rng.h"
#include "TableFillers.h"

#include <array>

namespace tq::synth {

namespace {

// Share of each level among the organisations above the grassroots: a few dozen
// provincial federations, hundreds of prefectures, thousands of counties and
// tens of thousands of township, regional and other unions.
constexpr std::array<double, kMaxLevel + 1> kLevelWeight = {0, 0.5, 3, 22, 2, 6, 6, 30, 6, 17, 7.5};
// How big an organisation of each level is, relative to a small county union.
constexpr std::array<double, kMaxLevel + 1> kLevelScale = {1, 30, 8, 2.5, 4, 1.5, 0.8, 0.4, 1, 0.5, 0.4};

} // namespace

RecordBuilder::RecordBuilder(db::Database &db, const QString &rulesFile) : m_catalogue(db)
{
    // Rule field names are looked up in lower case. A name the catalogue lacks resolves to -1.
    m_rules = loadLogicRules(rulesFile, [this](const QString &name) { return m_catalogue.slotByName(name.toLower()); });
    // Maps a rule's number to its position. If two rules share a number, the later one wins,
    // because QHash::insert overwrites.
    for (std::size_t i = 0; i < m_rules.size(); ++i)
        m_ruleIndex.insert(m_rules[i].no, int(i));

    // A handful of machines saved the records, as in a real collection.
    Rng g(0x5EED5EEDULL);
    // The list is drawn from its own fixed seed, so it is the same for every run and every
    // generation seed. The record seeds only choose among its 8 entries. Each entry is one listed
    // prefix plus 24 random hex digits.
    static const char *const families[] = {"000306A9", "000306C3", "000206A7", "000906EA", "00A20F12", "000806EC"};
    for (int i = 0; i < 8; ++i) {
        QString s = QLatin1StringView(g.pick(families));
        for (int k = 0; k < 24; ++k)
            s += QChar(u"0123456789ABCDEF"[g.range(0, 15)]);
        m_machines.push_back(s);
    }
}

QString RecordBuilder::makeStats(Rng &g) const
{
    return m_machines[std::size_t(g.range(0, qint64(m_machines.size()) - 1))];
}

// This is a roulette pick over the weights of `levels`. For example, with {1, 3} the total is
// 22.5: x below 0.5 gives 1, otherwise 3. Returning levels.back() covers rounding that leaves x
// just at or above zero after the last weight.
int RecordBuilder::pickLevel(Rng &g, const std::vector<int> &levels) const
{
    double total = 0;
    for (int l : levels)
        total += kLevelWeight[std::size_t(l)];
    double x = g.real() * total;
    for (int l : levels) {
        x -= kLevelWeight[std::size_t(l)];
        if (x < 0)
            return l;
    }
    return levels.back();
}

// Fields outside the level are zeroed first, so a gate zeroed that way then counts as closed and
// clears its dependents too.
void RecordBuilder::restrict(Record &r) const
{
    for (const Field &fd : m_catalogue.fields())
        if (!fd.levels.test(std::size_t(r.level)))
            r.v[std::size_t(fd.slot)] = 0;
    for (const Gate &g : m_catalogue.gates())
        if (r.v[std::size_t(g.gate)] != 1)
            for (int d : g.dependents)
                r.v[std::size_t(d)] = 0;
}

// There is one slot beyond slotCount, the spare that slotFor hands out for names the catalogue
// lacks. The level is set before fillCover because fillCover reads it. restrict runs last so that
// it overrides whatever the fillers wrote.
void RecordBuilder::build(Record &r, Rng &g, int level, bool openGates) const
{
    r.v.assign(std::size_t(m_catalogue.slotCount()) + 1, 0);
    r.level = level;
    r.v[SlotLevel] = level;
    fillCover(m_catalogue, r, g);
    r.stats = makeStats(g);
    Filler f{m_catalogue, r, g, level, kLevelScale[std::size_t(level)], openGates};
    fillSurvey(f);
    restrict(r);
}

// A rule's condition describes failure, so a rule whose condition holds is failed. Rules are
// tested in list order.
int RecordBuilder::firstFailure(const Record &r) const
{
    for (std::size_t i = 0; i < m_rules.size(); ++i)
        if (m_rules[i].condition.holds(r.v.data()))
            return int(i);
    return -1;
}

// Makes the same two checks as restrict but reports instead of clearing, e.g. "b003 is closed but
// b005 holds 4".
QString RecordBuilder::restrictionFault(const Record &r) const
{
    for (const Field &fd : m_catalogue.fields())
        if (!fd.levels.test(std::size_t(r.level)) && r.v[std::size_t(fd.slot)] != 0)
            return QStringLiteral("%1 does not apply to level %2 but holds %3")
                .arg(fd.name)
                .arg(r.level)
                .arg(r.v[std::size_t(fd.slot)]);
    for (const Gate &g : m_catalogue.gates())
        if (r.v[std::size_t(g.gate)] != 1)
            for (int d : g.dependents)
                if (r.v[std::size_t(d)] != 0)
                    return QStringLiteral("%1 is closed but %2 holds %3")
                        .arg(m_catalogue.fieldAt(g.gate).name, m_catalogue.fieldAt(d).name)
                        .arg(r.v[std::size_t(d)]);
    return {};
}

} // namespace tq::synth
