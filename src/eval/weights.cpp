#include "eval/weights.h"

namespace veskar {

EvalWeights eval_weights = {
    256, 256, 256, 256, 256, 256, 256, 256,  // every weight at 100 percent
    true, 200, 125,                          // lazy evaluation
    20, 30, 10,                              // material corrections
};

}  // namespace veskar
