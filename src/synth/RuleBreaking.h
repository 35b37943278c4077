#pragma once

#include <vector>

namespace tq::synth {

class RecordBuilder;
class Rng;
class SurveyCatalogue;
struct LogicRule;
struct Record;

// Changes values of the rule's fields (never the cover) until its failure
// condition holds; false when no change within the budget did it.
bool breakRule(const SurveyCatalogue &catalogue, Record &r, Rng &g, const LogicRule &rule);

// Levels at which `rule` can be broken without touching fields that do not
// apply to the level.
std::vector<int> breakLevels(const RecordBuilder &builder, const LogicRule &rule, Rng &probe);

} // namespace tq::synth
