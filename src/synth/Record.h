#pragma once

#include <QString>

#include <vector>

namespace tq::synth {

// One record being built: a value for every slot of the catalogue (the cover's
// numbers first) and the cover's texts.
struct Record {
    std::vector<qint64> v;
    int level = 0;
    QString name, person, phone, stats;
};

} // namespace tq::synth
