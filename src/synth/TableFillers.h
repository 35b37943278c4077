#pragma once

#include "Record.h"
#include "Rng.h"
#include "SurveyCatalogue.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

namespace tq::synth {

// Fills one record: helpers that size values for the record's level.
struct Filler {
    const SurveyCatalogue &catalogue;
    Record &r;
    Rng &g;
    int level;
    double scale;
    bool openGates;

    qint64 &operator[](const char *name) const { return r.v[std::size_t(catalogue.slotFor(name))]; }
    // A count around `typical` scaled to the level, spread over a factor of four.
    qint64 amount(double typical) const { return std::llround(typical * scale * std::exp2(2.0 * g.real() - 1.0)); }
    qint64 positive(double typical) const { return std::max<qint64>(1, amount(typical)); }
    // A share of `total`, between lo and hi of it.
    qint64 part(qint64 total, double lo, double hi) const
    {
        return std::clamp<qint64>(std::llround(double(total) * (lo + (hi - lo) * g.real())), 0, total);
    }
    qint64 above(qint64 base, double typical) const { return base + positive(typical); }
    qint64 yn(double pYes) const { return g.chance(pYes) ? 1 : 2; }
    bool chance(double p) const { return g.chance(p); }
    // A gate question; records meant to break a rule keep their gates open so
    // that the values behind them are there to be broken.
    qint64 gate(double pYes) const { return openGates ? 1 : yn(pYes); }
    // Distributes `total` exactly over the fields in proportion to the weights,
    // each weight jittered by up to half.
    void split(qint64 total, std::initializer_list<std::pair<const char *, double>> parts) const
    {
        double rest = 0;
        std::vector<double> w;
        for (const auto &p : parts) {
            w.push_back(p.second * (0.5 + g.real()));
            rest += w.back();
        }
        qint64 left = total;
        std::size_t i = 0;
        for (const auto &p : parts) {
            qint64 share = left;
            if (i + 1 < w.size()) {
                share = std::clamp<qint64>(std::llround(double(left) * w[i] / rest), 0, left);
                rest -= w[i];
            }
            (*this)[p.first] = share;
            left -= share;
            ++i;
        }
    }
};

// The survey tables of a record, after its cover: every field gets a value
// from its kind and unit, then each table is filled so that its consistency
// rules hold by construction. Fields the level or a closed gate does not take
// are cleared afterwards by the caller.
void fillSurvey(const Filler &f);

} // namespace tq::synth
