/*
 * Reads a survey database into what the generator needs, and throws SynthError when a part is
 * missing. loadFields checks dt_data's columns and turns the numeric rows of dt_fieldlist into
 * Fields. Each gets a slot after the three cover slots, plus a dense name index for fast lookup;
 * text rows are stored without a slot. It also builds the gates. loadCities then sorts CT_CityName
 * into provinces, prefectures and counties, with parks as a subset of counties. The constructor's
 * order matters, because the dense table must be filled before the gates are read.
 */
#include "SurveyCatalogue.h"

#include "RuleExpression.h"
#include "db/Database.h"
#include "entry/LevelRules.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace tq::synth {

namespace {

// Field names of the form letter + three digits ("z001", "c904") index a dense
// table, so that filling a record looks fields up without hashing.
constexpr int kDenseSize = 26 * 1000;

// Any other form gives -1. For example, "c904" gives 2 * 1000 + 904 = 2904, and the largest
// result, 25999, fits kDenseSize.
int denseIndex(QStringView name)
{
    if (name.size() != 4 || name[0] < u'a' || name[0] > u'z')
        return -1;
    int n = 0;
    for (int i = 1; i < 4; ++i) {
        if (!name[i].isDigit())
            return -1;
        n = n * 10 + name[i].digitValue();
    }
    return (name[0].unicode() - 'a') * 1000 + n;
}

// This version makes no checks. It is only for literal names already in the
// letter-plus-three-digits form.
int denseIndex(const char *name)
{
    return (name[0] - 'a') * 1000 + (name[1] - '0') * 100 + (name[2] - '0') * 10 + (name[3] - '0');
}

// The levels a catalogue Rule admits, read as the record editor reads its
// catalogue: trimmed, and a field without a rule applies everywhere.
LevelSet levelsOf(const QString &text)
{
    // An empty rule admits all 256 levels. Otherwise every level from 0 to 255 is tested against
    // the parsed rule.
    LevelSet set;
    const QString rule = text.trimmed();
    if (rule.isEmpty()) {
        set.set();
        return set;
    }
    const entry::LevelRule parsed = entry::LevelRule::parse(rule);
    for (int level = 0; level < int(set.size()); ++level)
        set.set(std::size_t(level), parsed.holds(level));
    return set;
}

// Size of a count per unit of its label, for a small county union.
double typicalForUnit(const QString &hint)
{
    // Captures the unit in a final half-width pair of parentheses. Full-width parentheses cannot
    // appear inside it. A label ending "(万元)" gives 20; no unit, or an unknown one, gives 10.
    static const QRegularExpression unitRe(QStringLiteral("\\(([^()（）]+)\\)\\s*$"));
    const QString unit = unitRe.match(hint).captured(1);
    static const QHash<QString, double> sizes = {
        {QStringLiteral("人"), 20},    {QStringLiteral("人次"), 300}, {QStringLiteral("户"), 100},
        {QStringLiteral("户次"), 150}, {QStringLiteral("万元"), 20},  {QStringLiteral("件"), 10},
        {QStringLiteral("次"), 5},     {QStringLiteral("个"), 2},     {QStringLiteral("家"), 30},
        {QStringLiteral("项"), 5},     {QStringLiteral("批次"), 1},   {QStringLiteral("起"), 1},
        {QStringLiteral("种"), 1},     {QStringLiteral("份"), 5},
    };
    return sizes.value(unit, 10);
}

// Coded answers are recognised by the catalogue: QueryType 3 is yes/no, and a
// label listing "1=...；2=...；..." names the codes of a choice.
int choicesFor(int queryType, const QString &hint)
{
    // For example, "1=是；2=否" with QueryType 2 gives 2, and "2=a；3=b" gives 0 because code 1 is
    // missing. QueryType 3 gives at least 2, even when the label lists no codes.
    static const QRegularExpression codeRe(QStringLiteral("(\\d+)\\s*="));
    int highest = 0;
    bool hasOne = false;
    for (auto it = codeRe.globalMatch(hint); it.hasNext();) {
        const int n = it.next().captured(1).toInt();
        highest = std::max(highest, n);
        hasOne = hasOne || n == 1;
    }
    if (queryType == 3)
        return std::max(2, highest);
    return hasOne && highest >= 2 ? highest : 0;
}

// These rows group divisions rather than name a place, so they are never used as a seat or as a
// parent name.
bool isPlaceholderName(const QString &name)
{
    return name == u"市辖区" || name == u"县" || name.endsWith(QStringLiteral("行政区划"));
}

bool looksLikePark(const QString &name)
{
    return name.contains(QStringLiteral("开发区")) || name.contains(QStringLiteral("园区")) ||
           name.contains(QStringLiteral("示范区")) || name.contains(QStringLiteral("产业园"));
}

} // namespace

SurveyCatalogue::SurveyCatalogue(db::Database &db) : m_dense(kDenseSize, -1)
{
    loadFields(db);
    loadCities(db);
}

// A name with no field maps to m_slotCount. That is the spare slot just past the last field, so
// writes to it are harmless.
int SurveyCatalogue::slotFor(const char *name) const
{
    const int s = m_dense[std::size_t(denseIndex(name))];
    return s >= 0 ? s : m_slotCount;
}

// Column names are compared in lower case. The required columns are the cover columns plus
// RecordState and stats, which generate writes to every record.
void SurveyCatalogue::loadFields(db::Database &db)
{
    QSet<QString> columns;
    for (const QString &c : db.columnNames(QStringLiteral("dt_data")))
        columns.insert(c.toLower());
    for (const char *need : {"c901", "c902", "c903", "c904", "c905", "c906", "recordstate", "stats"})
        if (!columns.contains(QLatin1StringView(need)))
            throw SynthError(QStringLiteral("dt_data has no column %1").arg(QLatin1StringView(need)));

    // Only the numeric cover columns get slots. Because they are entered first, catalogue rows
    // naming them are skipped below.
    m_slotByName.insert(QStringLiteral("c901"), SlotCode);
    m_slotByName.insert(QStringLiteral("c903"), SlotCity);
    m_slotByName.insert(QStringLiteral("c904"), SlotLevel);
    m_dense[std::size_t(denseIndex("c901"))] = SlotCode;
    m_dense[std::size_t(denseIndex("c903"))] = SlotCity;
    m_dense[std::size_t(denseIndex("c904"))] = SlotLevel;
    m_fieldOfSlot.assign(CoverSlots, -1);

    db::Statement st = db.prepare(
        QStringLiteral("SELECT FieldName, Hint, QueryType, PageID, Rule FROM dt_fieldlist ORDER BY sequence, ID"));
    while (st.step()) {
        if (st.intValue(3) < 1) // the cover and the list-only rows
            continue;
        Field f;
        f.name = st.textValue(0).trimmed().toLower();
        // A name that already holds a slot is skipped, so the first numeric row for a name wins.
        if (f.name.isEmpty() || m_slotByName.contains(f.name))
            continue;
        if (!columns.contains(f.name))
            throw SynthError(QStringLiteral("the catalogue names %1, which dt_data lacks").arg(f.name));
        const QString hint = st.textValue(1);
        const int queryType = int(st.intValue(2));
        f.levels = levelsOf(st.textValue(4));
        // Text answers get no slot. They only join the inserted columns.
        if (queryType == 1) {
            m_textStore.push_back(f);
            continue;
        }
        f.choices = choicesFor(queryType, hint);
        f.typical = typicalForUnit(hint);
        // Slots are numbered in catalogue order from CoverSlots. m_fieldOfSlot grows in step, so
        // its index equals the slot.
        f.slot = m_slotCount++;
        m_slotByName.insert(f.name, f.slot);
        if (const int d = denseIndex(f.name); d >= 0)
            m_dense[std::size_t(d)] = f.slot;
        m_fieldOfSlot.push_back(int(m_fields.size()));
        m_fields.push_back(std::move(f));
    }
    // The pointers are taken only after m_textStore has stopped growing, so no later reallocation
    // can move what they point at. Copying the catalogue is deleted for the same reason.
    for (const Field &f : m_textStore)
        m_textFields.push_back(&f);
    if (m_fields.empty())
        throw SynthError(QStringLiteral("dt_fieldlist lists no survey fields"));

    // A gate answered other than 1 closes the fields behind it.
    static const char *const gates[][3] = {
        {"b001", "b002", "b008"}, {"c001", "c002", "c008"}, {"c009", "c010", "c021"}};
    // Each row gives a gate followed by the first and last dependents of an inclusive dense range.
    // For example, b002 to b008 covers indices 1002 to 1008. A missing gate drops the row, and
    // missing dependents are left out.
    for (const auto &g : gates) {
        Gate gate;
        gate.gate = m_dense[std::size_t(denseIndex(g[0]))];
        if (gate.gate < 0)
            continue;
        for (int d = denseIndex(g[1]); d <= denseIndex(g[2]); ++d)
            if (m_dense[std::size_t(d)] >= 0)
                gate.dependents.push_back(m_dense[std::size_t(d)]);
        m_gates.push_back(std::move(gate));
    }
}

void SurveyCatalogue::loadCities(db::Database &db)
{
    struct Row {
        int id, c1, c2, c3;
        QString name;
    };
    std::vector<Row> rows;
    QHash<int, QString> names;
    db::Statement st = db.prepare(QStringLiteral("SELECT ID, Code1, Code2, Code3, Name FROM CT_CityName ORDER BY ID"));
    while (st.step()) {
        Row r{int(st.intValue(0)), int(st.intValue(1)), int(st.intValue(2)), int(st.intValue(3)),
              st.textValue(4).trimmed()};
        // Only six-digit ids are kept. `names` maps every kept id so that parents can be looked up
        // below.
        if (r.id < 100000 || r.id > 999999 || r.name.isEmpty())
            continue;
        names.insert(r.id, r.name);
        rows.push_back(std::move(r));
    }
    for (const Row &r : rows) {
        City c;
        c.id = r.id;
        c.code1 = r.c1;
        c.name = r.name;
        // Code2 of 0 marks a province and Code3 of 0 a prefecture; anything else is a county.
        // Placeholder prefectures and counties are dropped.
        if (r.c2 == 0) {
            m_provinces.push_back(c);
        } else if (r.c3 == 0) {
            if (!isPlaceholderName(r.name))
                m_prefectures.push_back(c);
        } else {
            if (isPlaceholderName(r.name))
                continue;
            const QString city = names.value(r.id / 100 * 100);
            // The parent is the id with its last two digits zeroed, e.g. 320102 gives 320100. If
            // that is missing or a placeholder, the province is used instead, e.g. 320000.
            c.parent = city.isEmpty() || isPlaceholderName(city) ? names.value(r.id / 10000 * 10000) : city;
            c.park = looksLikePark(r.name);
            m_counties.push_back(c);
            if (c.park)
                m_parks.push_back(c);
        }
    }
    // Parks are counted among the counties, so an empty parks list alone is no error.
    if (m_provinces.empty() && m_prefectures.empty() && m_counties.empty())
        throw SynthError(QStringLiteral("CT_CityName holds no usable divisions"));
}

} // namespace tq::synth
