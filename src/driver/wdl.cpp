// The win/draw/loss model. With m = material / 58 and a score s in centipawns,
//     win(s)  = 1 / (1 + exp(-(s - a) / b)),
//     a = A0 + A1 m + A2 m^2,   b = B0 + B1 m + B2 m^2,
//     loss(s) = win(-s),   draw = 1 - win - loss:
// a is the score at which the side to move wins half its games and b how fast the rate
// rises about it. In the engine's games a is largest with little material left (about
// 2.4 pawns with no pieces or pawns, 1.3 with half the material, 0.8 from there to the
// start: a lead in an endgame is more often held to a draw) and b grows with the
// material (the more pieces, the less a score is sure).
#include "driver/wdl.h"

#include <algorithm>
#include <cmath>

#include "board/square.h"
#include "eval/score.h"

namespace veskar {

namespace {

// The fitted constants, the one place they are kept: scripts/wdl_fit.py fitted them by
// maximum likelihood to tests/data/wdl-counts.txt, the positions of 500 games of the
// engine against itself (fastchess, 5 s + 0.05 s a game, one thread and 16 MB each,
// 250 rounds of two games with colours swapped taking the 100 openings of
// tests/data/openings.epd in turn), counted by material and score; the 100 games of
// every fifth round (20 of the openings) were held out of the fit.
// `scripts/wdl_fit.py fit` prints them again.
constexpr double CentreA0 = 236.37;
constexpr double CentreA1 = -261.90;
constexpr double CentreA2 = 108.19;
constexpr double SpreadB0 = 41.89;
constexpr double SpreadB1 = 50.90;
constexpr double SpreadB2 = -13.69;
constexpr double MaterialNorm = 58.0;
constexpr int MaterialCap = 78;

// Win per mille of a score, rounded.
int win_permille(int score, int material) {
    const double m = static_cast<double>(material) / MaterialNorm;
    const double centre = CentreA0 + (CentreA1 + CentreA2 * m) * m;
    const double spread = SpreadB0 + (SpreadB1 + SpreadB2 * m) * m;
    const double win = 1.0 / (1.0 + std::exp(-(static_cast<double>(score) - centre) / spread));
    return static_cast<int>(std::lround(win * 1000.0));
}

}  // namespace

int wdl_material(const Board& board) {
    const auto count = [&board](int white, int black) {
        return board.kind_count[piece_to_index[white]] + board.kind_count[piece_to_index[black]];
    };
    const int minors = count(WhiteKnight, BlackKnight) + count(WhiteBishop, BlackBishop);
    const int material = count(WhitePawn, BlackPawn) + 3 * minors + 5 * count(WhiteRook, BlackRook) +
                         9 * count(WhiteQueen, BlackQueen);
    return std::min(material, MaterialCap);
}

Wdl wdl_model(int score, int material) {
    material = std::clamp(material, 0, MaterialCap);
    int win = win_permille(score, material);
    int loss = win_permille(-score, material);
    // Both rounded up past 1000 together: the larger gives way, so that -score still
    // mirrors score.
    const int over = win + loss - 1000;
    if (over > 0) (win > loss ? win : loss) -= over;
    return Wdl{win, 1000 - win - loss, loss};
}

Wdl wdl_of_score(int score, int material, bool tablebase_draw) {
    if (score_is_mate(score) || score_is_tablebase(score)) return score > 0 ? Wdl{1000, 0, 0} : Wdl{0, 0, 1000};
    if (tablebase_draw && score == ScoreDraw) return Wdl{0, 1000, 0};
    return wdl_model(score, material);
}

}  // namespace veskar
