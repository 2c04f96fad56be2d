#include "eval/weights.h"

namespace veskar {

EvalWeights eval_weights = {
    WeightUnit, WeightUnit, WeightUnit, WeightUnit,   // every weight at 100 percent
    WeightUnit, WeightUnit, WeightUnit, WeightUnit,
    true, 200, 125,                          // lazy evaluation
    20, 30, 10,                              // material corrections
};

}  // namespace veskar
