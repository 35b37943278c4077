/*
 * Generates the survey-table values of one synthetic record. fillSurvey first gives every
 * catalogue field a generic value by its kind: yes/no for two-choice fields, a uniform code for
 * other coded fields, and a level-scaled amount otherwise. It then runs six table fillers in a
 * fixed order, and each overwrites its own fields. The order matters because fillLaw and
 * fillFinance read the cadre counts z001 and z007 that fillOrganisation sets. fillFinance also
 * reads w001, which only the generic pass fills. All randomness comes through the shared Filler,
 * whose amount() spreads a typical value between half and double, scaled by the record's level.
 */
#include "TableFillers.h"

#include <array>

namespace tq::synth {

namespace {

// Each table is filled so that its consistency rules hold by construction:
// parts never exceed their wholes, pairs that are both zero or both positive are
// drawn together, and fields behind a "no" are zero. Fields no rule ties get
// the generic value from their unit.

// Tables 1 to 3: cadres, their supervision and training.
void fillOrganisation(const Filler &f)
{
    // At levels 7 and up, about 30% of records get no full-time cadres. Otherwise amount(5) with
    // scale 2 and a mid draw (real 0.5) gives 5·2·2⁰ = 10.
    f["z001"] = (f.level >= 7 && f.chance(0.3)) ? 0 : f.amount(5);
    f["z007"] = f.amount(6);
    // Guarantees at least one cadre, so the clamps below that use cadres as an upper bound never
    // get a bound below 1.
    if (f["z001"] + f["z007"] <= 0)
        f["z007"] = f.g.range(1, 4);
    const qint64 cadres = f["z001"] + f["z007"];
    // part() clamps to [0, total], so z002 never exceeds z001.
    f["z002"] = f.part(f["z001"], 0.25, 0.6);
    // split hands out z001 exactly, so z003 to z006 always sum to z001, even when z001 is zero.
    f.split(f["z001"], {{"z003", 0.06}, {"z004", 0.45}, {"z005", 0.32}, {"z006", 0.17}});
    f["z008"] = f.part(f["z007"], 0.2, 0.6);
    f["z009"] = f.yn(0.9);
    // The follow-up question is answered only when z009 is yes; otherwise it takes the "no" code
    // 2.
    f["z010"] = f["z009"] == 1 ? f.yn(0.6) : 2;
    // Zeroed first so that a "no" in z009, or a failed chance below, leaves these four at zero.
    f["z011"] = f["z012"] = f["z013"] = f["z014"] = 0;
    if (f["z009"] == 1) {
        const qint64 women = std::clamp<qint64>(f.part(cadres, 0.05, 0.3), 1, cadres);
        // Caps the full-time share at z001. z012 then takes the rest, so the two always add up to
        // women.
        f["z011"] = std::min(f["z001"], f.part(women, 0.2, 0.8));
        f["z012"] = women - f["z011"];
        if (f.chance(0.8)) {
            f["z013"] = f.positive(0.6);
            // z014 is a whole multiple of z013 and is zero exactly when z013 is.
            f["z014"] = f["z013"] * f.g.range(15, 60);
        }
    }

    // Leadership: a handful of members, never more than the cadres.
    if (f.level >= 4 && f.chance(0.1))
        f["x001"] = 0;
    else
        f["x001"] = std::clamp<qint64>(f.level == 1 ? f.g.range(10, 20) : f.g.range(3, 12), 1, cadres);
    // Taking parts of parts keeps the chain x007, x008, x009 ≤ x002 ≤ x001 ≤ cadres.
    f["x002"] = f.part(f["x001"], 0.3, 1.0);
    f["x003"] = f.yn(0.85);
    f["x004"] = f.yn(0.7);
    f["x005"] = f.yn(0.8);
    f["x006"] = f.yn(0.5);
    f["x007"] = f.part(f["x002"], 0.5, 1.0);
    f["x008"] = f.part(f["x002"], 0.5, 1.0);
    f["x009"] = f.part(f["x002"], 0.1, 0.4);

    f["p001"] = f.amount(3);
    // p002 is p001 times a per-item figure of 20 to 80, so it is zero whenever p001 is.
    f["p002"] = f["p001"] * f.g.range(20, 80);
    f["p003"] = f.part(f["p002"], 0.2, 0.6);
    f["p004"] = f.amount(0.4);
    f["p005"] = f.part(f["p004"], 0.3, 1.0);
    f["p006"] = f.amount(4);
}

// Table 4: hardship relief, mutual insurance, training and jobs.
void fillSecurity(const Filler &f)
{
    // gate() returns 1 outright when openGates is set, so records meant to break rules always
    // carry values behind b001.
    f["b001"] = f.gate(f.level <= 3 ? 0.9 : 0.4);
    // Cleared before the gate so that a "no" leaves every dependent field at zero.
    for (const char *n : {"b002", "b003", "b004", "b005", "b006", "b007", "b008"})
        f[n] = 0;
    if (f["b001"] == 1) {
        f["b002"] = f.positive(400);
        f["b003"] = f.part(f["b002"], 0.2, 0.5);
        f["b004"] = f.part(f["b003"], 0.05, 0.3);
        // At least 1, so b005 is positive whenever the gate is open.
        f["b005"] = std::max<qint64>(1, f.part(f["b002"], 0.5, 1.0));
        f["b006"] = f.part(f["b005"], 0.1, 0.5);
        f["b007"] = f.amount(80);
        // part() clamps its result to b005 even with hi 1.5, so b008 lies between b005 and 2·b005.
        // For example, b005 = 10 with a draw giving 12 is clamped to 10, making b008 = 20.
        f["b008"] = f["b005"] + f.part(f["b005"], 0.0, 1.5);
    }
    // One draw decides both fields, so they are zero together or positive together.
    const bool visits = f.chance(0.95);
    f["b009"] = visits ? f.positive(800) : 0;
    f["b010"] = visits ? f.positive(40) : 0;
    f["b011"] = f.yn(0.8);
    // The amount is kept only when b011 is yes (1), and is zero otherwise.
    f["b012"] = f["b011"] == 1 ? f.amount(100) : 0;

    // Mutual insurance, training and job placement (county level and above).
    f["b013"] = f.amount(1500);
    f["b014"] = f.part(f["b013"], 0.1, 0.4);
    f["b016"] = f.amount(100);
    f["b017"] = f.part(f["b016"], 0.2, 0.7);
    f["b018"] = f.part(f["b016"], 0.3, 0.9);
    f["b019"] = f.part(f["b018"], 0.1, 0.5);
    f["b020"] = f.amount(50);
    f["b021"] = f.part(f["b020"], 0.3, 0.9);
    f["b023"] = f.amount(1500);
    f["b024"] = f.part(f["b023"], 0.2, 0.6);
    f["b025"] = f.part(f["b023"], 0.3, 0.8);
    f["b026"] = f.part(f["b025"], 0.2, 0.6);
    f["b027"] = f.part(f["b025"], 0.4, 0.9);
    f["b028"] = f.chance(0.7) ? f.amount(200) : 0;
    f["b029"] = f.part(f["b028"], 0.1, 0.5);
    f["b031"] = f.chance(0.6) ? f.positive(80) : 0;
    f["b032"] = f.part(f["b031"], 0.3, 0.9);
    // When b031 is positive, b033 is at least b031 + 1, so it is strictly larger. When b031 is
    // zero, b033 is zero.
    f["b033"] = f["b031"] > 0 ? f["b031"] + 1 + f.part(f["b031"], 0.5, 3.0) : 0;
    const bool bases = f.chance(0.5);
    f["b034"] = bases ? f.positive(2) : 0;
    f["b035"] = bases ? f.positive(100) : 0;
    // b036 and b038 are each drawn from b035 alone, so each stays within b035. They are zero when
    // the bases draw fails.
    f["b036"] = f.part(f["b035"], 0.2, 0.6);
    f["b037"] = f["b036"] > 0 ? f.positive(10) : 0;
    f["b038"] = f.part(f["b035"], 0.2, 0.6);
    // Built on top of b027, so b040 is never below it.
    f["b040"] = f["b027"] + f.amount(500);

    // A single draw covers both wage fields, keeping them zero or positive together.
    const bool wages = f.chance(0.8);
    f["b041"] = wages ? f.positive(300) : 0;
    f["b042"] = wages ? f.positive(80) : 0;
    f["b043"] = f.yn(0.6);
    f["b044"] = f.yn(0.3);
    f["b045"] = f["b044"] == 1 ? f.positive(50) : 0;
    f["b046"] = f.part(f["b045"], 0.1, 0.6);
    // The same strictly-greater construction as b033, applied to b046.
    f["b047"] = f["b046"] > 0 ? f["b046"] + 1 + f.part(f["b046"], 0.5, 3.0) : 0;
    f["b048"] = f["b044"] == 1 ? f.amount(50) : 0;
}

// Tables 5 and 6: legal work and labour protection.
void fillLaw(const Filler &f)
{
    f["f001"] = f.amount(5);
    f["f002"] = f.part(f["f001"], 0.3, 1.0);
    f["f003"] = f.yn(0.85);
    f["f004"] = f["f003"] == 1 ? f.amount(400) : 0;
    f["f005"] = f.part(f["f004"], 0.3, 0.6);
    // Drawn from what f004 leaves after f005, so f005 + f006 never exceeds f004.
    f["f006"] = f.part(f["f004"] - f["f005"], 0.3, 0.9);
    f["f008"] = f.yn(0.8);
    f["f009"] = f["f008"] == 1 ? f.positive(0.6) : 0;
    f["f010"] = f["f008"] == 1 ? f.amount(60) : 0;
    f["f011"] = f.part(f["f010"], 0.3, 0.8);
    // Reads z001 from fillOrganisation, which must already have run.
    f["f012"] = f.part(f["z001"], 0.0, 0.15);
    f["f013"] = f.part(f["f012"], 0.0, 0.5);
    f["f014"] = f["f013"] > 0 ? f.amount(5) : 0;
    f["f015"] = f.yn(0.7);
    f["f016"] = f.yn(0.7);
    f["f017"] = f["f016"] == 1 ? f.positive(5) : 0;
    f["f018"] = f["f016"] == 1 ? f.amount(100) : 0;
    f["f019"] = f.part(f["f018"], 0.4, 0.8);
    // f019 + f020 stays within f018.
    f["f020"] = f.part(f["f018"] - f["f019"], 0.2, 0.9);
    // A share of all cadres, full-time plus part-time.
    f["f022"] = f.part(f["z001"] + f["z007"], 0.05, 0.3);
    f["f023"] = f.part(f["f022"], 0.2, 0.8);
    f["f024"] = f.yn(0.75);
    f["f025"] = f["f024"] == 1 ? f.positive(60) : 0;
    f["f026"] = f.part(f["f025"], 0.3, 0.9);
    f["f028"] = f["f024"] == 1 ? f.amount(80) : 0;
    // Splits f028 exactly across four fields. When f024 is no, all four are zero.
    f.split(f["f028"], {{"f029", 0.35}, {"f030", 0.35}, {"f031", 0.2}, {"f032", 0.1}});
    f["f033"] = f.part(f["f028"], 0.5, 1.0);
    f["f034"] = f["f024"] == 1 ? f.amount(10) : 0;

    f["l001"] = f.yn(0.8);
    f["l002"] = f["l001"] == 1 ? f.amount(50) : 0;
    f["l003"] = f["l001"] == 1 ? f.amount(20) : 0;
    f["l004"] = f.amount(1.5);
    f["l005"] = f.part(f["l004"], 0.0, 0.3);
}

// Tables 7 and 8: collective contracts and technical work.
void fillParticipation(const Filler &f)
{
    f["h001"] = f.yn(0.85);
    f["h002"] = f.yn(0.7);
    f["h003"] = f["h004"] = f["h005"] = 0;
    if (f.chance(0.6)) { // contracts < enterprises covered < workers covered
        f["h003"] = f.positive(10);
        // above() adds at least 1, so h004 > h003 ≥ 1.
        f["h004"] = f.above(f["h003"], 40);
        // The +1 keeps h005 > h004, even for the smallest multiplier.
        f["h005"] = f["h004"] + 1 + f["h004"] * f.g.range(20, 80);
    }

    f["j002"] = f.amount(50);
    f["j003"] = f.part(f["j002"], 0.3, 0.7);
    // Drawn from j002 minus j003, so j003 + j004 never exceeds j002.
    f["j004"] = f.part(f["j002"] - f["j003"], 0.0, 0.4);
    f["j005"] = f.amount(5000);
    const bool innovations = f.chance(0.6);
    f["j006"] = innovations ? f.positive(30) : 0;
    f["j007"] = innovations ? f.positive(200) : 0;
    f["j008"] = f.amount(500);
    f["j009"] = f.part(f["j008"], 0.2, 0.6);
    f["j010"] = f.yn(0.4);
    // Code 2 when j010 is no, mirroring z010.
    f["j011"] = f["j010"] == 1 ? f.yn(0.7) : 2;
    // Services can be positive only when j011 is yes.
    const bool services = f["j011"] == 1 && f.chance(0.85);
    f["j012"] = services ? f.positive(20) : 0;
    f["j013"] = services ? f.positive(50) : 0;
}

// Tables 9 to 11: finance and audit, culture, international work.
void fillFinance(const Filler &f)
{
    const qint64 cadres = f["z001"] + f["z007"];
    f["s001"] = f.yn(0.7);
    f["s002"] = f.yn(0.9);
    if (f["s002"] == 1) {
        // An audit office needs room below the cadre total for its staff.
        f["s003"] = cadres >= 2 ? f.yn(0.6) : 2;
        f["s006"] = f.yn(0.7);
        f["s007"] = f.yn(0.9);
        f["s008"] = f.yn(0.8);
        f["s009"] = f.yn(0.9);
        f["s010"] = f.yn(0.6);
    } else {
        f["s003"] = 2;
        f["s006"] = 0; // the committee's chair question is left unanswered
        f["s007"] = f["s008"] = f["s009"] = f["s010"] = 2;
    }
    // Cleared so that records without an audit office keep zero staff.
    f["s004"] = f["s005"] = 0;
    if (f["s003"] == 1) {
        // With cadres = 10 and a draw of 0.2, the share is 2; the clamp keeps staff between 1 and
        // 9.
        const qint64 staff = std::clamp<qint64>(f.part(cadres, 0.05, 0.3), 1, cadres - 1);
        // s004 is capped by z001, and s005 takes the rest, so their sum is always staff.
        f["s004"] = std::min(f["z001"], f.part(staff, 0.0, 1.0));
        f["s005"] = staff - f["s004"];
    }

    // w001 comes only from the generic pass in fillSurvey.
    f["w002"] = f["w001"] * f.g.range(30, 150);
    const bool events = f.chance(0.9);
    f["w004"] = events ? f.positive(20) : 0;
    // w005 is strictly above w004 when events occur, and both are zero otherwise.
    f["w005"] = events ? f["w004"] + 1 + f["w004"] * f.g.range(20, 100) : 0;
    f["w006"] = f.amount(1.5);
    f["w007"] = f.part(f["w006"], 0.3, 1.0);

    // International work is mostly a matter of the higher levels.
    static constexpr std::array<double, kMaxLevel + 1> share = {0,    0.9,  0.6, 0.15, 0.5, 0.2,
                                                                0.05, 0.02, 0.1, 0.02, 0.03};
    // Each pair is a first count and a larger second count, drawn together.
    static const char *const pairs[][2] = {{"g001", "g002"}, {"g003", "g004"}, {"g005", "g006"}, {"g007", "g008"}};
    for (const auto &p : pairs) {
        // One draw per pair, using the level's share. The level indexes share directly, so it must
        // lie in 0..kMaxLevel.
        const bool any = f.chance(share[std::size_t(f.level)]);
        // Grows only with the square root of the scale, and is at least 1. With scale 4 and a mid
        // draw, amount(1.0) is 4, and dividing by √4 gives 2.
        f[p[0]] = any ? std::max<qint64>(1, std::llround(f.amount(1.0) / std::sqrt(f.scale))) : 0;
        // The second value is first·(1 + k) plus 0 to 5, so it is at least twice the first. For
        // example, first 2, k 3 and extra 1 give 9.
        f[p[1]] = any ? f[p[0]] + f.g.range(1, 4) * f[p[0]] + f.g.range(0, 5) : 0;
    }
}

// Table 12: harmonious enterprises and industrial parks.
void fillHarmony(const Filler &f)
{
    f["c001"] = f.gate(0.8);
    // Cleared before the gate for the same reason as in fillSecurity.
    for (const char *n : {"c002", "c003", "c004", "c005", "c006", "c007", "c008"})
        f[n] = 0;
    if (f["c001"] == 1) {
        const double x = f.g.real();
        // Weighted codes: 1 for 50% of draws, 2 for 20%, 3 for 10% and 4 for the remaining 20%.
        f["c002"] = x < 0.5 ? 1 : x < 0.7 ? 2 : x < 0.8 ? 3 : 4;
        f["c003"] = f.g.range(1, 4);
        f["c004"] = f.yn(0.7);
        f["c005"] = f.amount(120);
        f["c006"] = f.part(f["c005"], 0.2, 0.6);
        f["c007"] = f.part(f["c006"], 0.5, 0.9);
        f["c008"] = f.part(f["c006"], 0.5, 1.0);
    }
    f["c009"] = f.gate(0.8);
    for (const char *n :
         {"c010", "c011", "c012", "c013", "c014", "c015", "c016", "c017", "c018", "c019", "c020", "c021"})
        f[n] = 0;
    if (f["c009"] == 1) {
        f["c010"] = f.positive(150);
        f["c011"] = f.part(f["c010"], 0.4, 0.95);
        // Nested parts keep c012 ≤ c011 ≤ c010 and c015 ≤ c014 ≤ c011.
        f["c012"] = f.part(f["c011"], 0.5, 1.0);
        f["c013"] = f.part(f["c010"], 0.1, 0.4);
        f["c014"] = f.part(f["c011"], 0.3, 0.9);
        f["c015"] = f.part(f["c014"], 0.3, 0.9);
        // c016 is at least c010 + 1 plus a large multiple, so it always exceeds c010. c017 to c019
        // are each a share of it.
        f["c016"] = f["c010"] + 1 + f["c010"] * f.g.range(30, 200);
        f["c017"] = f.part(f["c016"], 0.5, 0.95);
        f["c018"] = f.part(f["c016"], 0.2, 0.7);
        f["c019"] = f.part(f["c016"], 0.3, 0.5);
        f["c020"] = f.amount(8);
        f["c021"] = f.part(f["c020"], 0.3, 0.9);
    }
}

} // namespace

void fillSurvey(const Filler &f)
{
    // Gives every field a value first, so fields that no table filler touches still get one.
    for (const Field &fd : f.catalogue.fields()) {
        if (fd.choices == 2)
            f.r.v[std::size_t(fd.slot)] = f.yn(0.6);
        else if (fd.choices > 0)
            f.r.v[std::size_t(fd.slot)] = f.g.range(1, fd.choices);
        else
            f.r.v[std::size_t(fd.slot)] = f.amount(fd.typical);
    }
    // The order is required: later fillers read cadre counts set here.
    fillOrganisation(f);
    fillSecurity(f);
    fillLaw(f);
    fillParticipation(f);
    fillFinance(f);
    fillHarmony(f);
}

} // namespace tq::synth
