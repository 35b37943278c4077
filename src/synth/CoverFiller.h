#pragma once

namespace tq::synth {

class Rng;
class SurveyCatalogue;
struct Record;

// The cover of a record of level `r.level`: a seat of the level's kind
// (province, prefecture or county), a name that fits 60 bytes, a filler and a
// telephone number of the seat's province.
void fillCover(const SurveyCatalogue &catalogue, Record &r, Rng &g);

} // namespace tq::synth
