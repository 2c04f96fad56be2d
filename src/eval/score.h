// The score vocabulary of the engine: centipawns from the side to move's view, mate
// scores counted from the root, and the bound a searched score carries. The evaluation
// keeps its scores below the mate scores; the search, its table and its reports all
// speak these names.
#pragma once

namespace veskar {

constexpr int ScoreMate = 30000;        // mated at height h scores h - ScoreMate
constexpr int ScoreMateLimit = 29744;   // beyond it a score is a mate score
constexpr int ScoreNone = -32767;       // best score of a node before any move
// A position the endgame tables call won scores ScoreTablebaseWin - height, lost its
// negation: far above what the evaluation reaches with its weights near their defaults,
// below every mate score. A score above ScoreTablebaseLimit and at most ScoreTablebaseWin
// (or its negation) is a tablebase result.
constexpr int ScoreTablebaseWin = 29500;
constexpr int ScoreTablebaseLimit = ScoreTablebaseWin - 256;
constexpr int ScoreDraw = 0;

// What a stored or reported score says of the true value: at most (upper), at least
// (lower), or both. The two bits are independent, so exact is upper | lower; a root line
// that was reset carries BoundNone.
constexpr int BoundNone = 0;
constexpr int BoundUpper = 1;
constexpr int BoundLower = 2;
constexpr int BoundExact = BoundUpper | BoundLower;

inline bool score_is_mate(int v) {
    return static_cast<unsigned>(v + ScoreMateLimit) > 2u * ScoreMateLimit;
}

inline bool score_is_tablebase(int v) {
    const int magnitude = v < 0 ? -v : v;
    return magnitude > ScoreTablebaseLimit && magnitude <= ScoreTablebaseWin;
}

}  // namespace veskar
