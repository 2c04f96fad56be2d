// Score conventions of the search: centipawns from the side to move's view, mate
// scores counted from the root, and the three node types of the principal-variation
// search.
#pragma once

namespace veskar {

constexpr int ScoreMate = 30000;        // mated at height h scores h - ScoreMate
constexpr int ScoreMateLimit = 29744;   // beyond it a score is a mate score
constexpr int ScoreNone = -32767;       // best score of a node before any move
constexpr int ScoreDraw = 0;

// Node types: a PV node has a full window, the others a null window with the
// expected outcome (a cut node is expected to fail high).
constexpr int PvNode = 0;
constexpr int CutNode = 1;
constexpr int AllNode = -1;

inline bool score_is_mate(int v) {
    return static_cast<unsigned>(v + ScoreMateLimit) > 2u * ScoreMateLimit;
}

}  // namespace veskar
